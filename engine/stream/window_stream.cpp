/*
 * Presents length bytes of a base stream, starting at start, as a stream of its own, with
 * windowPos_ as the position inside the window. On a seekable base each raw read, peek or write
 * first seeks the base to start_ + windowPos_, so the base being moved elsewhere does not disturb
 * the window. A sequential base is used from wherever it stands. Remaining caps every transfer so
 * nothing past the window's end is touched, and seeks only move windowPos_.
 */
#include "engine/stream/window_stream.h"

#include <algorithm>
#include <climits>

namespace vplayer {

CWindowStream::~CWindowStream() { Close(); }

int CWindowStream::OpenWindow(CByteStream* base, int64_t start, int64_t length) {
  Close();
  if (!base) return -1;
  // The window takes the base's flags, less kOpen and kReadWriteFile; it refuses when none are
  // left or the base is not open.
  int flags = base->GetFlags() & ~kReadWriteFile & ~kOpen;
  if (flags == 0 || !(base->GetFlags() & kOpen)) return -1;
  start = std::max<int64_t>(start, 0);
  length = std::max<int64_t>(length, 0);
  if (flags & kSeekable) {
    const int64_t baseSize = base->Control(kCtlSize);
    start = std::min(start, baseSize);
    // For a base of 1000 bytes, start 900 with length 500 clamps to 100.
    length = std::min(length, baseSize - start);
    seekableBase_ = true;
  } else {
    // A sequential window must start exactly at the base's current position, and it is read-only.
    if (!(flags & kReadable) || start != base->Control(kCtlPosition)) return -1;
    flags = kReadable;
    seekableBase_ = false;
  }
  base_ = base;
  start_ = start;
  length_ = length;
  windowPos_ = 0;
  Open(flags, 0, length);
  return 0;
}

int CWindowStream::CloseStream() {
  Finish();
  base_ = nullptr;
  return 0;
}

int CWindowStream::Remaining() const {
  // The count left in the window, clamped to [0, INT_MAX] so it fits an int transfer count.
  return static_cast<int>(std::clamp<int64_t>(length_ - windowPos_, 0, INT_MAX));
}

int CWindowStream::ReadRaw(char* buf, int count) {
  if (!base_) return 0;
  if (seekableBase_) base_->Seek(start_ + windowPos_);
  const int got = base_->Read(buf, std::min(count, Remaining()));
  windowPos_ += got;
  return got;
}

int CWindowStream::PeekRaw(char* buf, int count) {
  if (!base_) return 0;
  if (seekableBase_) base_->Seek(start_ + windowPos_);
  // A peek leaves windowPos_ unchanged, so the next read returns the same bytes.
  return base_->Peek(buf, std::min(count, Remaining()));
}

int CWindowStream::WriteRaw(const char* buf, int count) {
  if (!base_) return 0;
  if (seekableBase_) base_->Seek(start_ + windowPos_);
  const int put = base_->Write(buf, std::min(count, Remaining()));
  windowPos_ += put;
  return put;
}

int64_t CWindowStream::SeekRaw(int64_t position) {
  // The position is clamped to [0, length_], so seeking past the end lands on the window's end.
  windowPos_ = std::clamp<int64_t>(position, 0, length_);
  return windowPos_;
}

}  // namespace vplayer
