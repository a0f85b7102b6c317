// A window of a base stream: length bytes starting at start. The base stays owned by the caller.
#pragma once

#include "engine/stream/byte_stream.h"

namespace vplayer {

class CWindowStream : public CByteStream {
 public:
  CWindowStream() = default;
  ~CWindowStream() override;

  int OpenWindow(CByteStream* base, int64_t start, int64_t length);

 protected:
  int CloseStream() override;
  int ReadRaw(char* buf, int count) override;
  int PeekRaw(char* buf, int count) override;
  int WriteRaw(const char* buf, int count) override;
  int64_t SeekRaw(int64_t position) override;

 private:
  int Remaining() const;

  CByteStream* base_ = nullptr;
  int64_t start_ = 0;
  int64_t length_ = 0;
  int64_t windowPos_ = 0;
  bool seekableBase_ = false;
};

}  // namespace vplayer
