// The encoded stream's file: bare MP3, or MP3 inside a RIFF WAVE or RIFF RMP3 container.
// The container header is reserved at creation and completed when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace mpge {

struct StreamFacts {
  int channels = 2;
  int rate = 44100;
  int bitRate = 128;  // kbit/s, average
  uint32_t samples = 0;
};

class Mp3Output {
 public:
  // Null when the file cannot be created.
  static std::unique_ptr<Mp3Output> Create(const std::string& path, int format);
  ~Mp3Output();

  bool Write(const uint8_t* bytes, std::size_t size);
  // Overwrites the first frame (the encoder's info frame) with its final contents.
  bool RewriteFirstFrame(const uint8_t* bytes, std::size_t size);
  // Completes the container header and closes the file. False on a write error.
  bool Close(const StreamFacts& facts);

 private:
  Mp3Output(std::FILE* file, std::string path, int format);
  // Marks the file failed; the first failure logs the operation and the system's reason.
  void Fail(const char* operation, int error);
  static constexpr std::size_t kBufferBytes = 1 << 16;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::FILE* file_;
  std::string path_;
  int format_;
  long dataOffset_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace mpge
