/*
 * Supplies the encoder with interleaved 16-bit PCM frames, either from a WAVE file or from a
 * caller's read callback. Open validates the file through ReadWaveLayout, seeks to the data chunk,
 * and reports kMpgeNoInput or kMpgeBadInput through *result. Read then counts frames down from the
 * layout's total. For 8-bit files, Read widens the bytes through a reused scratch buffer. Create
 * checks the memory format and the callback before any read, and that Read calls the callback
 * until it returns 1.
 */
#include "ripper/encoder/pcm_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/log.h"

namespace mpge {

std::unique_ptr<WaveFileSource> WaveFileSource::Open(const std::string& path, int* result) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    MORVANE_LOG(ripper, Error, "WAVE input %s: cannot open it: %s", path.c_str(), std::strerror(errno));
    *result = kMpgeNoInput;
    return nullptr;
  }
  std::string why;
  auto layout = ReadWaveLayout(file, &why);
  if (!layout || std::fseek(file, static_cast<long>(layout->dataOffset), SEEK_SET) != 0) {
    // A layout that was read means the seek failed, so the reason comes from errno instead of the
    // reader.
    if (layout) why = std::strerror(errno);
    MORVANE_LOG(ripper, Error, "WAVE input %s: refused: %s", path.c_str(), why.c_str());
    std::fclose(file);
    *result = kMpgeBadInput;
    return nullptr;
  }
  *result = kMpgeOk;
  return std::unique_ptr<WaveFileSource>(new WaveFileSource(file, path, *layout));
}

WaveFileSource::WaveFileSource(std::FILE* file, std::string path, WaveLayout layout)
    : file_(file), path_(std::move(path)), layout_(layout), framesLeft_(layout.SampleFrames()) {}

WaveFileSource::~WaveFileSource() { std::fclose(file_); }

int64_t WaveFileSource::ReadFailed() {
  const char* reason = std::ferror(file_) ? std::strerror(errno) : "the file ends early";
  MORVANE_LOG(ripper, Error, "WAVE input %s: cannot read the samples: %s", path_.c_str(), reason);
  return -1;
}

int64_t WaveFileSource::Read(int16_t* out, int64_t frames) {
  // Clamping to framesLeft_ stops reads at the end of the data chunk even when more chunks follow
  // it. Once framesLeft_ reaches 0, every call returns 0.
  frames = std::min(frames, framesLeft_);
  if (frames <= 0) return 0;
  const int64_t samples = frames * layout_.channels;
  if (layout_.bits == 16) {
    if (std::fread(out, 2, samples, file_) != static_cast<std::size_t>(samples)) return ReadFailed();
  } else {
    bytes_.resize(samples);
    if (std::fread(bytes_.data(), 1, samples, file_) != static_cast<std::size_t>(samples)) return ReadFailed();
    // 8-bit WAVE samples are unsigned and centred on 128. Subtracting 128 and shifting left by 8
    // maps 0 to -32768, 128 to 0 and 255 to 32512.
    for (int64_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>((bytes_[i] - 128) << 8);
  }
  framesLeft_ -= frames;
  return frames;
}

std::unique_ptr<MemorySource> MemorySource::Create(const MpgeMemoryInput& input, int* result) {
  if (!input.read || input.bits != 16 || input.channels < 1 || input.channels > 2 ||
      input.rate < 8000 || input.rate > 48000) {
    MORVANE_LOG(ripper, Error, "memory input refused: %d bits, %d channels, %d Hz, %s read function", input.bits,
                input.channels, input.rate, input.read ? "a" : "no");
    *result = kMpgeBadInput;
    return nullptr;
  }
  *result = kMpgeOk;
  return std::unique_ptr<MemorySource>(new MemorySource(input));
}

int64_t MemorySource::TotalFrames() const {
  // A negative size means the length is unknown. Otherwise the bytes are divided by the bytes per
  // frame, so 176400 stereo bytes give 44100 frames.
  return input_.size < 0 ? -1 : input_.size / (2 * input_.channels);
}

int64_t MemorySource::Read(int16_t* out, int64_t frames) {
  if (ended_) return 0;
  const unsigned long bytes = static_cast<unsigned long>(frames * 2 * input_.channels);
  // Zeroing first means any part the callback leaves unwritten reads as silence.
  std::memset(out, 0, bytes);
  // A callback result of 1 marks the end. The frames it wrote on that call are dropped, and later
  // calls return 0 without calling it.
  if (input_.read(input_.context, out, bytes) == 1) {
    ended_ = true;
    return 0;
  }
  return frames;
}

}  // namespace mpge
