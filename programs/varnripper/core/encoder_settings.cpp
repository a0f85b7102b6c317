/*
 * Sets the encoder to MP3 with the channel mode, bit rate and VBR choices before each encode;
 * Channel 1 is joint stereo, 2 stereo, 3 mono, and any other value dual channel.
 */
#include "programs/varnripper/core/encoder_settings.h"

namespace varnripper {

ripper::TEncodeType EncodeTypeOfChannel(int channel) {
  switch (channel) {
    case 1: return ripper::_JOINT;
    case 2: return ripper::_STEREO;
    case 3: return ripper::_MONO;
    default: return ripper::_DUALCHANNEL;
  }
}

void ApplyEncoderSettings(ripper::TGogoTea& encoder, const RipperSettings& settings) {
  encoder.SetEncodeFormat(ripper::_FORMAT_OF_MP3);
  encoder.SetEncodeType(EncodeTypeOfChannel(settings.Channel));
  encoder.SetBitRate(settings.BitRate());
  encoder.SetUseVBR(settings.UseVBR);
  encoder.SetVBRLevel(settings.VBRQuality);
}

}  // namespace varnripper
