// The converter's dialog templates and strings.
#pragma once

#include "platform/ui/program_resources.h"

namespace vpsprite {
const platform::ui::ProgramResources& Resources();

// Title of the converter's message boxes.
inline constexpr const char* kConverterCaption = "视频转换器";
}
