// VarnRipper's dialog templates (in pixels), menus and strings.
#pragma once

#include "platform/ui/program_resources.h"

namespace varnripper {
const platform::ui::ProgramResources& Resources();
}
