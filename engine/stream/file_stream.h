// A byte stream over a file opened with the system's low-level file functions.
#pragma once

#include "engine/stream/byte_stream.h"

namespace vplayer {

enum FileStreamControl : int {
  kCtlSetTruncateAtClose = 36,
  kCtlGetTruncateAtClose = 37,
};

class CFileStream : public CByteStream {
 public:
  // mode & 3: 0 read, 1 write (append), 2 random-access read, 3 read-write.
  // mode & 12: 0 open only, 4 create when missing, 8 create or truncate, 12 create new only.
  enum Mode : int {
    kRead = 0, kWrite = 1, kRandomRead = 2, kReadWrite = 3,
    kCreate = 4, kCreateTruncate = 8, kCreateNew = 12,
  };

  CFileStream() = default;
  ~CFileStream() override;

  int OpenFile(const char* path, int mode);
  int64_t Control(int code, void* ptr = nullptr, int64_t arg = 0) override;

 protected:
  int CloseStream() override;
  int ReadRaw(char* buf, int count) override;
  int PeekRaw(char* buf, int count) override;
  int WriteRaw(const char* buf, int count) override;
  int64_t SeekRaw(int64_t position) override;

 private:
  int fd_ = -1;
  bool truncateAtClose_ = false;
};

}  // namespace vplayer
