/*
 * Serves a CByteStream from a vector owned by the object, with cursor_ as the device position
 * shared by raw reads, peeks, writes and seeks. Reads copy bytes out at the cursor and then
 * advance it. Writes overwrite bytes at the cursor and grow the vector when they pass its end.
 */
#include "engine/stream/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace vplayer {

CMemoryStream::~CMemoryStream() { Close(); }

int CMemoryStream::OpenMemory(std::vector<char> bytes, bool seekable) {
  Close();
  bytes_ = std::move(bytes);
  cursor_ = 0;
  const int64_t size = static_cast<int64_t>(bytes_.size());
  // A sequential stream opens with size 0 and without the seek flag.
  Open(seekable ? kReadable | kSeekable : kReadable, 0, seekable ? size : 0);
  return 0;
}

int CMemoryStream::OpenWritable() {
  Close();
  bytes_.clear();
  cursor_ = 0;
  Open(kWritable, 0, 0);
  return 0;
}

int CMemoryStream::CloseStream() {
  Finish();
  cursor_ = 0;
  return 0;
}

int CMemoryStream::ReadRaw(char* buf, int count) {
  // A read is a peek followed by moving the cursor past the bytes that were copied.
  const int got = PeekRaw(buf, count);
  cursor_ += static_cast<size_t>(got);
  return got;
}

int CMemoryStream::PeekRaw(char* buf, int count) {
  if (count <= 0 || cursor_ >= bytes_.size()) return 0;
  const size_t n = std::min(static_cast<size_t>(count), bytes_.size() - cursor_);
  std::memcpy(buf, bytes_.data() + cursor_, n);
  return static_cast<int>(n);
}

int CMemoryStream::WriteRaw(const char* buf, int count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector: with the cursor at 8, a 4-byte write into 10 bytes
  // resizes it to 12.
  if (cursor_ + static_cast<size_t>(count) > bytes_.size()) bytes_.resize(cursor_ + static_cast<size_t>(count));
  std::memcpy(bytes_.data() + cursor_, buf, static_cast<size_t>(count));
  cursor_ += static_cast<size_t>(count);
  return count;
}

int64_t CMemoryStream::SeekRaw(int64_t position) {
  // The position is clamped to [0, size]: over 100 bytes, -5 gives 0 and 500 gives 100.
  cursor_ = static_cast<size_t>(std::clamp<int64_t>(position, 0, static_cast<int64_t>(bytes_.size())));
  return static_cast<int64_t>(cursor_);
}

}  // namespace vplayer
