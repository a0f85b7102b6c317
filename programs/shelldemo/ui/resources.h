// The shell demo's resource tables.
#pragma once

#include "platform/ui/program_resources.h"

namespace shelldemo {
const platform::ui::ProgramResources& Resources();
}  // namespace shelldemo
