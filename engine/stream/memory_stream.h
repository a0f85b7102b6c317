// A byte stream over bytes held in memory (tests, fuzzing, probing headers).
#pragma once

#include <vector>

#include "engine/stream/byte_stream.h"

namespace vplayer {

class CMemoryStream : public CByteStream {
 public:
  CMemoryStream() = default;
  ~CMemoryStream() override;

  // Reads the bytes; sequential streams are neither seekable nor peekable past what remains.
  int OpenMemory(std::vector<char> bytes, bool seekable);
  // An empty writable stream that grows.
  int OpenWritable();
  const std::vector<char>& bytes() const { return bytes_; }

 protected:
  int CloseStream() override;
  int ReadRaw(char* buf, int count) override;
  int PeekRaw(char* buf, int count) override;
  int WriteRaw(const char* buf, int count) override;
  int64_t SeekRaw(int64_t position) override;

 private:
  std::vector<char> bytes_;
  size_t cursor_ = 0;
};

}  // namespace vplayer
