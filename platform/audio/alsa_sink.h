// A back end on an ALSA PCM ("default" reaches PipeWire or PulseAudio on a desktop).
#pragma once

#include <memory>
#include <string>

#include "platform/audio/pcm_sink.h"

namespace platform::audio {

std::unique_ptr<IPcmSink> OpenAlsaSink(const std::string& device, const PcmFormat& format, std::string* error);

}  // namespace platform::audio
