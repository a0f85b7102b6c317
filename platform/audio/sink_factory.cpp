/*
 * Checks a PCM format against the layouts wave output accepts, then opens the back end that a spec
 * string names.
 */
#include <atomic>
#include <cstdlib>

#include "platform/audio/alsa_sink.h"
#include "platform/audio/clocked_sink.h"
#include "platform/audio/pcm_sink.h"

namespace platform::audio {
namespace {
// Counts the wav: outputs opened in this process; the pre-increment passes 1 for the first.
std::atomic<unsigned> g_wavOutputs{0};
}

bool IsSupportedFormat(const PcmFormat& format) {
  const unsigned bits = format.bitsPerSample;
  // Float is accepted only at 32 bits; integer samples at 8, 16, 24 or 32 bits.
  const bool bitsOk = format.isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  return format.channels >= 1 && format.channels <= 8 && bitsOk && format.rate >= 1000 && format.rate <= 384000;
}

std::string SinkSpecFromEnvironment() {
  const char* value = std::getenv("MORVANE_AUDIO");
  return value ? value : "";
}

std::unique_ptr<IPcmSink> OpenSink(const std::string& spec, const PcmFormat& format, std::string* error) {
  if (!IsSupportedFormat(format)) {
    if (error) *error = "unsupported PCM format";
    return nullptr;
  }
  if (spec == "null") return std::make_unique<ClockedSink>(format, nullptr);
  // rfind at position 0 tests for the prefix only.
  if (spec.rfind("wav:", 0) == 0) {
    const std::string path = NumberedWavPath(spec.substr(4), ++g_wavOutputs);
    auto wav = WavFileWriter::Create(path, format, error);
    if (!wav) return nullptr;
    return std::make_unique<ClockedSink>(format, std::move(wav));
  }
  if (spec.empty() || spec == "default" || spec == "alsa") return OpenAlsaSink("default", format, error);
  if (spec.rfind("alsa:", 0) == 0) return OpenAlsaSink(spec.substr(5), format, error);
  if (error) *error = "unknown MORVANE_AUDIO back end: " + spec;
  return nullptr;
}

}  // namespace platform::audio
