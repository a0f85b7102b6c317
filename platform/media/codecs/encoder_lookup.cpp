#include "platform/media/codecs/encoder_lookup.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

// A null name counts as having no encoder.
bool LibavcodecHasEncoder(const char* encoderName) {
  return encoderName && avcodec_find_encoder_by_name(encoderName) != nullptr;
}
