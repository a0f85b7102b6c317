// The disc server's resource tables.
#pragma once

#include "platform/ui/program_resources.h"

namespace discsprite {
const platform::ui::ProgramResources& Resources();
}  // namespace discsprite
