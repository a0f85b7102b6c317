// The form's encoder settings applied to the encoder component before each encode.
#pragma once

#include "programs/varnripper/core/ripper_settings.h"
#include "ripper/core/gogo_tea.h"

namespace varnripper {

ripper::TEncodeType EncodeTypeOfChannel(int channel);
void ApplyEncoderSettings(ripper::TGogoTea& encoder, const RipperSettings& settings);

}  // namespace varnripper
