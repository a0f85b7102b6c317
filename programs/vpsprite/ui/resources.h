// The converter's dialog templates and strings.
#pragma once

#include "platform/ui/program_resources.h"

namespace vpsprite {
const platform::ui::ProgramResources& Resources();
}
