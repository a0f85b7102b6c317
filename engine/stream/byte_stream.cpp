/*
 * Implements a byte stream over virtual device hooks (ReadRaw, PeekRaw, WriteRaw, SeekRaw), which
 * in the base transfer nothing. A stream may redirect to another one, and the public calls follow
 * that chain to the innermost stream and act there. Seekable streams share one buffer between
 * reading and writing, tracked by bufferStart_, offset_, fill_ and a dirty_ flag; other streams
 * read through buffer_ and write through a separate writeBuffer_. Bit reading and writing sit on
 * the byte calls, and Control reads and sets sizes, flags, buffer capacities, fill and bit
 * settings, and flushes by code.
 */
#include "engine/stream/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace vplayer {

// Only an owned redirect target is deleted.
CByteStream::~CByteStream() {
  if (redirect_ && redirectOwned_) {
    delete redirect_;
  }
}

CByteStream* CByteStream::Innermost() {
  CByteStream* s = this;
  while (s->redirect_) s = s->redirect_;
  return s;
}

const CByteStream* CByteStream::Innermost() const {
  const CByteStream* s = this;
  while (s->redirect_) s = s->redirect_;
  return s;
}

void CByteStream::SetRedirect(CByteStream* target, bool owned) {
  // The old target is deleted only when owned and not the one being set again, so setting the same
  // target again keeps it alive.
  if (redirect_ && redirectOwned_ && redirect_ != target) delete redirect_;
  redirect_ = target;
  // Ownership is recorded only for a non-null target.
  redirectOwned_ = target && owned;
}

// Everything except the redirect fields returns to the closed state; shrink_to_fit releases the
// buffers' memory.
void CByteStream::ResetState() {
  flags_ = 0;
  position_ = size_ = total_ = 0;
  buffer_.clear();
  buffer_.shrink_to_fit();
  capacity_ = fill_ = offset_ = 0;
  bufferStart_ = 0;
  dirty_ = false;
  writeBuffer_.clear();
  writeBuffer_.shrink_to_fit();
  writeCapacity_ = writeFill_ = 0;
  fillByte_ = -1;
  shortRead_ = shortWrite_ = false;
  readBitOffset_ = 0;
  readByte_ = 0;
  writeBitsPending_ = 0;
  writeBitValue_ = 0;
  paddingOnes_ = byteSwap_ = lsbFirst_ = false;
  tee_ = nullptr;
}

void CByteStream::Open(int flags, int64_t position, int64_t size) {
  ResetState();
  flags_ = flags | kOpen;
  // A negative position or size starts at 0.
  position_ = std::max<int64_t>(position, 0);
  size_ = std::max<int64_t>(size, 0);
  redirect_ = nullptr;
  redirectOwned_ = false;
}

int CByteStream::Close() {
  // With a redirect, the target is closed in this stream's place and deleted when owned; this
  // stream's own state stays as it was.
  if (redirect_) {
    CByteStream* target = redirect_;
    const bool owned = redirectOwned_;
    redirect_ = nullptr;
    redirectOwned_ = false;
    const int result = target->Close();
    if (owned) delete target;
    return result;
  }
  if (!(flags_ & kOpen)) return 0;
  const int result = CloseStream();
  // A negative result from CloseStream leaves the stream open with its state intact.
  if (result >= 0) ResetState();
  return result;
}

int CByteStream::CloseStream() {
  Finish();
  return 0;
}

void CByteStream::Finish() {
  CByteStream* s = Innermost();
  if (!(s->flags_ & kOpen)) return;
  // Pending bits go out first so a partial byte reaches the buffers before they are flushed.
  s->FlushBits();
  if (s->Seekable()) {
    s->FlushReadWriteBuffer();
    s->DropBuffer();
    s->buffer_.clear();
    s->buffer_.shrink_to_fit();
    s->capacity_ = 0;
    // After buffered reads the device may be ahead of position_, so it is moved back to the
    // logical position.
    s->SeekRaw(s->position_);
  } else {
    // A non-seekable stream drops unread buffered input and sends its pending output.
    s->DropBuffer();
    s->buffer_.clear();
    s->buffer_.shrink_to_fit();
    s->capacity_ = 0;
    s->FlushWriteBuffer();
    s->writeBuffer_.clear();
    s->writeBuffer_.shrink_to_fit();
    s->writeCapacity_ = 0;
  }
}

int CByteStream::GetFlags() const { return Innermost()->flags_; }

// ---- reading ----

int CByteStream::ReadDevice(char* buf, int count) {
  // With a buffer, the device may sit elsewhere after buffered reads or a write-back, so it is
  // placed at position_ first; a negative result counts as 0 bytes.
  if (Seekable() && capacity_ > 0) SeekRaw(position_);
  const int got = std::max(0, ReadRaw(buf, count));
  return got;
}

void CByteStream::PadShortRead(char* buf, int got, int count) {
  if (got >= count) return;
  shortRead_ = true;
  // A fill byte of -1 leaves the rest as it was; with count 10, got 6 and fill byte 0, bytes 6 to
  // 9 become zero.
  if (fillByte_ >= 0 && buf) std::memset(buf + got, fillByte_, static_cast<size_t>(count - got));
}

int CByteStream::ReadBuffered(char* buf, int count) {
  int done = 0;
  while (done < count) {
    // Bytes already buffered are served first.
    if (offset_ < fill_) {
      const int n = std::min(fill_ - offset_, count - done);
      std::memcpy(buf + done, buffer_.data() + offset_, static_cast<size_t>(n));
      offset_ += n;
      position_ += n;
      done += n;
      continue;
    }
    // An emptied buffer is written back if dirty, then restarts at the current position.
    FlushReadWriteBuffer();
    bufferStart_ = position_;
    fill_ = offset_ = 0;
    const int want = count - done;
    // A request at least as large as the buffer bypasses it: capacity 4096, 100 bytes buffered and
    // count 10000 copy 100, then read 9900 straight from the device.
    if (want >= capacity_) {
      const int got = ReadDevice(buf + done, want);
      position_ += got;
      bufferStart_ = position_;
      done += got;
      break;
    }
    const int got = ReadDevice(buffer_.data(), capacity_);
    // A device that gives nothing ends the read short.
    if (got <= 0) break;
    fill_ = got;
  }
  return done;
}

int CByteStream::Read(void* out, int count) {
  CByteStream* s = Innermost();
  if (s != this) return s->Read(out, count);
  if (!(flags_ & kReadable) || count <= 0) return 0;
  // A null destination skips bytes by reading into scratch space in 256-byte steps, stopping at
  // the first short step; skipping 600 reads 256, 256 and 88.
  if (!out) {
    char scratch[256];
    int skipped = 0;
    while (skipped < count) {
      const int step = std::min<int>(count - skipped, sizeof scratch);
      const int got = Read(scratch, step);
      skipped += got;
      if (got < step) break;
    }
    return skipped;
  }
  char* buf = static_cast<char*>(out);
  // A byte read drops any partly used bit byte.
  readBitOffset_ = 0;
  int got;
  if (capacity_ > 0) {
    got = ReadBuffered(buf, count);
  } else {
    got = std::max(0, ReadRaw(buf, count));
    position_ += got;
  }
  total_ += got;
  // Padding comes after the count is taken, so the return value stays the number of bytes really
  // read.
  PadShortRead(buf, got, count);
  // The tee receives only bytes actually read.
  if (tee_ && got > 0) tee_->Write(buf, got);
  return got;
}

int CByteStream::Peek(void* out, int count) {
  CByteStream* s = Innermost();
  if (s != this) return s->Peek(out, count);
  if (!(flags_ & kReadable) || count <= 0 || !out) return 0;
  char* buf = static_cast<char*>(out);
  // A seekable peek reads and then seeks back, restoring total_, so position and count look
  // untouched.
  if (Seekable()) {
    CByteStream* tee = tee_;
    tee_ = nullptr;  // a peek is not a read
    const int64_t start = position_;
    const int64_t total = total_;
    const int got = Read(buf, count);
    Seek(start);
    total_ = total;
    tee_ = tee;
    return got;
  }
  int got;
  if (capacity_ > 0) {
    // Without seeking, unread bytes are moved to the front, the buffer is grown to hold count, and
    // the device is read until count bytes are held or it gives nothing; the next Read then
    // returns the same bytes.
    if (offset_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + offset_, static_cast<size_t>(fill_ - offset_));
      fill_ -= offset_;
      offset_ = 0;
    }
    if (buffer_.size() < static_cast<size_t>(std::max(capacity_, count))) {
      buffer_.resize(static_cast<size_t>(std::max(capacity_, count)));
    }
    while (fill_ < count) {
      const int r = ReadRaw(buffer_.data() + fill_, static_cast<int>(buffer_.size()) - fill_);
      if (r <= 0) break;
      fill_ += r;
    }
    got = std::min(fill_, count);
    std::memcpy(buf, buffer_.data(), static_cast<size_t>(got));
  } else {
    // An unbuffered stream leaves peeking to the device.
    got = std::max(0, PeekRaw(buf, count));
  }
  PadShortRead(buf, got, count);
  return got;
}

int CByteStream::ReadByte() {
  unsigned char b = 0;
  // Returns 0 both for a zero byte and for a failed read.
  return Read(&b, 1) == 1 ? b : 0;
}

uint32_t CByteStream::ReadBE16() {
  unsigned char b[2] = {0, 0};
  // Bytes a short read misses take the fill byte if one is set, otherwise they stay 0; bytes 0x12
  // 0x34 give 0x1234.
  Read(b, 2);
  return (uint32_t{b[0]} << 8) | b[1];
}

uint32_t CByteStream::ReadBE32() {
  unsigned char b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

uint32_t CByteStream::PeekBE16() {
  unsigned char b[2] = {0, 0};
  const int got = Peek(b, 2);
  // Unlike the reads, missing bytes are forced to 0 here even when a fill byte is set.
  for (int i = std::max(got, 0); i < 2; ++i) b[i] = 0;
  return (uint32_t{b[0]} << 8) | b[1];
}

uint32_t CByteStream::PeekBE32() {
  unsigned char b[4] = {0, 0, 0, 0};
  const int got = Peek(b, 4);
  for (int i = std::max(got, 0); i < 4; ++i) b[i] = 0;
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

uint32_t CByteStream::ReadBits(int n) {
  CByteStream* s = Innermost();
  if (s != this) return s->ReadBits(n);
  uint32_t value = 0;
  // At most 32 bits are taken, whatever n is.
  for (int i = 0; i < n && i < 32; ++i) {
    // A new byte is fetched at each byte boundary; a failed read supplies 0.
    if (readBitOffset_ == 0) {
      unsigned char b = 0;
      const int keep = 0;
      (void)keep;
      if (Read(&b, 1) != 1) b = 0;
      readByte_ = b;
    }
    const int shift = lsbFirst_ ? readBitOffset_ : 7 - readBitOffset_;
    const uint32_t bit = (readByte_ >> shift) & 1u;
    // Most significant bit first by default: byte 0xA0 read with ReadBits(3) gives bits 1, 0, 1
    // and the value 5. In lsbFirst_ mode, bit i of the value comes from bit i of the stream.
    value = lsbFirst_ ? (value | (bit << i)) : ((value << 1) | bit);
    readBitOffset_ = (readBitOffset_ + 1) & 7;
  }
  return value;
}

void CByteStream::SkipBits(int n) {
  while (n > 0) {
    // Taken in steps of 24 bits, within the 32 that ReadBits can return.
    const int step = std::min(n, 24);
    ReadBits(step);
    n -= step;
  }
}

// The rest of a partly read byte is dropped.
void CByteStream::AlignToByte() { Innermost()->readBitOffset_ = 0; }

// ---- writing ----

int CByteStream::WriteDevice(const char* buf, int count) {
  // A device returning less than count, with a negative result counted as 0, marks shortWrite_.
  const int put = std::max(0, WriteRaw(buf, count));
  if (put < count) shortWrite_ = true;
  return put;
}

void CByteStream::FlushReadWriteBuffer() {
  if (!dirty_) return;
  // The whole filled part goes back at bufferStart_; dirty_ is cleared even if the device took
  // fewer bytes, which shortWrite_ records.
  SeekRaw(bufferStart_);
  WriteDevice(buffer_.data(), fill_);
  dirty_ = false;
}

void CByteStream::FlushWriteBuffer() {
  if (writeFill_ <= 0) return;
  const int put = WriteDevice(writeBuffer_.data(), writeFill_);
  // A partial write keeps the unsent tail at the front for the next flush.
  if (put > 0 && put < writeFill_) {
    std::memmove(writeBuffer_.data(), writeBuffer_.data() + put, static_cast<size_t>(writeFill_ - put));
  }
  writeFill_ = put >= writeFill_ ? 0 : writeFill_ - std::max(put, 0);
  if (put <= 0) writeFill_ = 0;  // a device that takes nothing would block forever
}

void CByteStream::DropBuffer() {
  // Buffered bytes are discarded unwritten and the buffer restarts at position_.
  fill_ = offset_ = 0;
  bufferStart_ = position_;
  dirty_ = false;
}

int CByteStream::WriteBuffered(const char* buf, int count) {
  int done = 0;
  if (Seekable()) {
    while (done < count) {
      // A full buffer is written back and emptied before more is copied in.
      if (offset_ >= capacity_) {
        FlushReadWriteBuffer();
        DropBuffer();
      }
      // When the buffer is empty and the remainder is at least its capacity, the data goes
      // straight to the device.
      if (offset_ == 0 && fill_ == 0 && count - done >= capacity_) {
        SeekRaw(position_);
        const int put = WriteDevice(buf + done, count - done);
        position_ += put;
        bufferStart_ = position_;
        done += put;
        break;
      }
      const int n = std::min(capacity_ - offset_, count - done);
      std::memcpy(buffer_.data() + offset_, buf + done, static_cast<size_t>(n));
      offset_ += n;
      // Writing over bytes that were read in keeps fill_ at the end of the read data, so
      // write-back covers those bytes too.
      fill_ = std::max(fill_, offset_);
      position_ += n;
      dirty_ = true;
      done += n;
    }
    // A write beyond the end grows the known size.
    size_ = std::max(size_, position_);
    return done;
  }
  while (done < count) {
    if (writeFill_ >= writeCapacity_) {
      FlushWriteBuffer();
      // If flushing frees no room, the write returns fewer bytes than asked.
      if (writeFill_ >= writeCapacity_) break;
    }
    if (writeFill_ == 0 && count - done >= writeCapacity_) {
      const int put = WriteDevice(buf + done, count - done);
      done += put;
      break;
    }
    const int n = std::min(writeCapacity_ - writeFill_, count - done);
    std::memcpy(writeBuffer_.data() + writeFill_, buf + done, static_cast<size_t>(n));
    writeFill_ += n;
    done += n;
  }
  position_ += done;
  return done;
}

int CByteStream::Write(const void* in, int count) {
  CByteStream* s = Innermost();
  if (s != this) return s->Write(in, count);
  if (!(flags_ & kWritable) || count <= 0 || !in) return 0;
  const char* buf = static_cast<const char*>(in);
  int put;
  // Seekable streams buffer writes in the shared buffer, others in writeBuffer_.
  const bool buffered = Seekable() ? capacity_ > 0 : writeCapacity_ > 0;
  if (buffered) {
    put = WriteBuffered(buf, count);
  } else {
    put = WriteDevice(buf, count);
    position_ += put;
    // size_ is tracked only for seekable streams.
    if (Seekable()) size_ = std::max(size_, position_);
  }
  total_ += put;
  return put;
}

void CByteStream::WriteBits(uint32_t value, int n) {
  CByteStream* s = Innermost();
  if (s != this) return s->WriteBits(value, n);
  // Widths outside 0 to 32 are clamped.
  n = std::clamp(n, 0, 32);
  if (byteSwap_ && n > 8 && n % 8 == 0) {
    // Store the value's bytes least significant first instead.
    uint32_t swapped = 0;
    // Applies only to widths above 8 that are whole bytes: with n 16, 0x1234 becomes 0x3412.
    for (int i = 0; i < n / 8; ++i) swapped = (swapped << 8) | ((value >> (8 * i)) & 0xFF);
    value = swapped;
  }
  for (int i = 0; i < n; ++i) {
    // Most significant bit first by default; in lsbFirst_ mode, bits are taken from the low end
    // and placed at the pending position.
    const uint32_t bit = lsbFirst_ ? (value >> i) & 1u : (value >> (n - 1 - i)) & 1u;
    if (lsbFirst_) {
      writeBitValue_ |= bit << writeBitsPending_;
    } else {
      writeBitValue_ = (writeBitValue_ << 1) | bit;
    }
    // Each completed byte goes out through Write.
    if (++writeBitsPending_ == 8) {
      const char b = static_cast<char>(writeBitValue_ & 0xFF);
      writeBitsPending_ = 0;
      writeBitValue_ = 0;
      Write(&b, 1);
    }
  }
}

void CByteStream::FlushBits() {
  CByteStream* s = Innermost();
  if (s != this) return s->FlushBits();
  if (writeBitsPending_ == 0) return;
  const int missing = 8 - writeBitsPending_;
  // Missing bits are filled with ones or zeros; MSB-first pending bits 101 with ones padding give
  // (101 << 5) | 11111, which is 0xBF.
  const uint32_t pad = paddingOnes_ ? (1u << missing) - 1 : 0;
  uint32_t byte;
  if (lsbFirst_) {
    byte = writeBitValue_ | (pad << writeBitsPending_);
  } else {
    byte = (writeBitValue_ << missing) | pad;
  }
  writeBitsPending_ = 0;
  writeBitValue_ = 0;
  const char b = static_cast<char>(byte & 0xFF);
  Write(&b, 1);
}

// ---- seeking ----

int64_t CByteStream::Seek(int64_t target) {
  // A non-seekable stream reports its position unchanged; negative targets become 0.
  CByteStream* s = Innermost();
  if (s != this) return s->Seek(target);
  if (!Seekable()) return position_;
  target = std::max<int64_t>(target, 0);
  if (target != position_) {
    readBitOffset_ = 0;
    // A target inside the buffered range only moves offset_: with bufferStart_ 4096 and fill_
    // 1000, a target of 4500 gives offset 404.
    if (capacity_ > 0 && target >= bufferStart_ && target <= bufferStart_ + fill_) {
      offset_ = static_cast<int>(target - bufferStart_);
      position_ = target;
    } else {
      FlushReadWriteBuffer();
      // Outside the buffer, the target is capped at size_ and position_ takes what SeekRaw
      // returns.
      position_ = SeekRaw(std::min(target, size_));
      DropBuffer();
    }
  }
  // The tee is kept at the same position.
  if (tee_) tee_->Seek(position_);
  return position_;
}

// Offsets are taken from the innermost stream's position and size.
int64_t CByteStream::SeekBy(int64_t delta) { return Seek(Innermost()->position_ + delta); }
int64_t CByteStream::SeekFromEnd(int64_t delta) { return Seek(Innermost()->size_ + delta); }

// ---- virtual defaults ----

int CByteStream::ReadRaw(char*, int) { return 0; }
int CByteStream::PeekRaw(char*, int) { return 0; }
int CByteStream::WriteRaw(const char*, int) { return 0; }
// In the base, the raw hooks move no bytes and SeekRaw reports 0.
int64_t CByteStream::SeekRaw(int64_t) { return 0; }

int64_t CByteStream::Control(int code, void* ptr, int64_t arg) {
  CByteStream* s = Innermost();
  // Codes are answered by the innermost stream.
  if (s != this) return s->Control(code, ptr, arg);
  return ControlBase(code, ptr, arg);
}

int64_t CByteStream::ControlBase(int code, void* ptr, int64_t arg) {
  switch (code) {
    case kCtlPosition: return position_;
    // Non-seekable streams report bytes transferred instead of a position.
    case kCtlTotal: return Seekable() ? position_ : total_;
    case kCtlAtEndOfInput:
      if (!(flags_ & kReadable)) return 1;
      // Unread buffered bytes mean input has not ended; otherwise kCtlDeviceAtEnd decides, which
      // in the base compares position_ with size_.
      if (offset_ < fill_) return 0;
      return Control(kCtlDeviceAtEnd);
    case kCtlAtEndOfOutput:
      if (!(flags_ & kWritable)) return 1;
      if (!Seekable()) return Control(kCtlDeviceOutputAtEnd);
      // A seekable stream's output is at its end when position_ reaches size_, unless the stream
      // is flagged kReadWriteFile.
      return position_ == size_ && !(flags_ & kReadWriteFile) ? 1 : 0;
    case kCtlSize: return size_;
    case kCtlShortRead: return shortRead_;
    case kCtlShortReadClear: { const bool old = shortRead_; shortRead_ = false; return old; }
    case kCtlShortWrite: return shortWrite_;
    case kCtlShortWriteClear: { const bool old = shortWrite_; shortWrite_ = false; return old; }
    case kCtlRemaining:
    case kCtlRemaining2: return size_ - position_;
    case kCtlSetBufferCapacity:
      // Capacity may change only while the buffer is empty and clean, within 0 to 1 << 26 bytes
      // (64 MiB); 0 turns buffering off.
      if (fill_ != 0 || dirty_ || arg < 0 || arg > (1 << 26)) return 0;
      capacity_ = static_cast<int>(arg);
      buffer_.assign(static_cast<size_t>(capacity_), 0);
      offset_ = 0;
      bufferStart_ = position_;
      return 1;
    case kCtlGetBufferCapacity: return capacity_;
    case kCtlBufferedUnread: return fill_ - offset_;
    case kCtlSetWriteCapacity:
      // Seekable streams have one shared buffer, so their write capacity is that buffer's.
      if (Seekable()) return ControlBase(kCtlSetBufferCapacity, ptr, arg);
      if (writeFill_ != 0 || arg < 0 || arg > (1 << 26)) return 0;
      writeCapacity_ = static_cast<int>(arg);
      writeBuffer_.assign(static_cast<size_t>(writeCapacity_), 0);
      return 1;
    case kCtlGetWriteCapacity: return Seekable() ? capacity_ : writeCapacity_;
    case kCtlBufferOffset: return offset_;
    case kCtlSetFillByte: {
      const int old = fillByte_;
      // A negative value turns filling off; other values keep their low byte, so 0x1FF sets 0xFF.
      fillByte_ = arg < 0 ? -1 : static_cast<int>(arg & 0xFF);
      return old;
    }
    case kCtlGetFillByte: return fillByte_;
    case kCtlSetBitOrder: { const bool old = lsbFirst_; lsbFirst_ = arg != 0; return old; }
    case kCtlGetBitOrder: return lsbFirst_;
    case kCtlSetByteSwap: { const bool old = byteSwap_; byteSwap_ = arg != 0; return old; }
    case kCtlGetByteSwap: return byteSwap_;
    // Returns the old padding as 0xFF for ones and 0 for zeros.
    case kCtlSetPadding: { const bool old = paddingOnes_; paddingOnes_ = arg != 0; return old ? 0xFF : 0; }
    case kCtlGetPadding: return paddingOnes_ ? 0xFF : 0;
    case kCtlFlushKeep:
      FlushReadWriteBuffer();
      return 1;
    case kCtlFlushDiscard:
      // Discarding drops dirty data unwritten and puts the device back at position_.
      if (Seekable()) {
        dirty_ = false;
        DropBuffer();
        SeekRaw(position_);
      } else {
        DropBuffer();
      }
      return 1;
    case kCtlFlushReset:
      FlushReadWriteBuffer();
      DropBuffer();
      if (Seekable()) SeekRaw(position_);
      return 1;
    case kCtlWriteFlushKeep:
      if (Seekable()) return ControlBase(kCtlFlushKeep, ptr, arg);
      FlushWriteBuffer();
      return 1;
    case kCtlWriteFlushDiscard:
      if (Seekable()) return ControlBase(kCtlFlushDiscard, ptr, arg);
      writeFill_ = 0;
      return 1;
    case kCtlWriteFlushReset:
      if (Seekable()) return ControlBase(kCtlFlushReset, ptr, arg);
      FlushWriteBuffer();
      writeFill_ = 0;
      return 1;
    case kCtlEndReading:
      readBitOffset_ = 0;
      // Only a non-seekable stream loses its readable flag.
      if (!Seekable()) flags_ &= ~kReadable;
      return 1;
    case kCtlEndWriting:
      FlushBits();
      if (Seekable()) FlushReadWriteBuffer(); else FlushWriteBuffer();
      // Pending bits and buffered output are flushed before writing is turned off.
      flags_ &= ~kWritable;
      return 1;
    case kCtlFlushOutput:
      FlushBits();
      if (Seekable()) FlushReadWriteBuffer(); else FlushWriteBuffer();
      return 1;
    case kCtlDeviceAtEnd: return position_ == size_ ? 1 : 0;
    // A null pointer turns the tee off.
    case kCtlSetTee: tee_ = static_cast<CByteStream*>(ptr); return 1;
    default: return 0;
  }
}

}  // namespace vplayer
