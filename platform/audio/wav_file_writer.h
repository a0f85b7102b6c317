// Writes PCM into a RIFF/WAVE file; the header's sizes are fixed up as data arrives, so the
// file is valid at every moment.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/pcm_format.h"

namespace platform::audio {

class WavFileWriter {
 public:
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Creates (or truncates) the file; null with `error` set when it cannot.
  static std::unique_ptr<WavFileWriter> Create(const std::string& path, const PcmFormat& format, std::string* error);

  bool Append(const std::uint8_t* data, std::size_t frames);
  // Removes the last `frames` frames.
  bool Unwrite(std::uint64_t frames);

 private:
  WavFileWriter(std::FILE* file, const PcmFormat& format) : file_(file), format_(format) {}
  [[nodiscard]] bool WriteHeader();

  std::FILE* file_;
  PcmFormat format_;
  std::uint64_t dataBytes_ = 0;
};

// The path the n-th WAV output of this process writes (n from 1): the first writes `path`,
// later ones insert "-n" before the extension, so outputs do not overwrite each other.
std::string NumberedWavPath(const std::string& path, unsigned n);

}  // namespace platform::audio
