// The engine's byte stream: buffered byte and bit input/output over seven virtual operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vplayer {

// Control codes answered by the base class.
enum StreamControl : int {
  kCtlPosition = 0,
  kCtlTotal = 1,
  kCtlAtEndOfInput = 2,
  kCtlAtEndOfOutput = 3,
  kCtlSize = 4,
  kCtlShortRead = 9,
  kCtlShortReadClear = 10,
  kCtlShortWrite = 11,
  kCtlShortWriteClear = 12,
  kCtlRemaining = 13,
  kCtlRemaining2 = 14,
  kCtlSetBufferCapacity = 15,
  kCtlGetBufferCapacity = 16,
  kCtlBufferedUnread = 17,
  kCtlSetWriteCapacity = 18,
  kCtlGetWriteCapacity = 19,
  kCtlBufferOffset = 20,
  kCtlSetFillByte = 21,
  kCtlGetFillByte = 22,
  kCtlSetBitOrder = 23,
  kCtlGetBitOrder = 24,
  kCtlSetByteSwap = 25,
  kCtlGetByteSwap = 26,
  kCtlSetPadding = 27,
  kCtlGetPadding = 28,
  kCtlFlushKeep = 29,
  kCtlFlushDiscard = 30,
  kCtlFlushReset = 31,
  kCtlWriteFlushKeep = 32,
  kCtlWriteFlushDiscard = 33,
  kCtlWriteFlushReset = 34,
  kCtlEndReading = 42,
  kCtlEndWriting = 43,
  kCtlFlushOutput = 44,
  kCtlDeviceAtEnd = 49,
  kCtlDeviceOutputAtEnd = 50,
  kCtlSetTee = 51,
};

class CByteStream {
 public:
  enum Flags : int {
    kOpen = 1,
    kReadable = 2,
    kWritable = 4,
    kSeekable = 8,
    kReadWriteFile = 0x10,
  };

  CByteStream() = default;
  CByteStream(const CByteStream&) = delete;
  CByteStream& operator=(const CByteStream&) = delete;
  virtual ~CByteStream();

  int Close();
  void Finish();

  int Read(void* buf, int count);
  int Peek(void* buf, int count);
  int Write(const void* buf, int count);
  int64_t Seek(int64_t position);
  int64_t SeekBy(int64_t delta);
  int64_t SeekFromEnd(int64_t delta);
  int GetFlags() const;

  int ReadByte();
  uint32_t ReadBE16();
  uint32_t ReadBE32();
  uint32_t PeekBE16();
  uint32_t PeekBE32();

  // Bit input (most significant bit first unless the bit-order flag is set).
  uint32_t ReadBits(int n);
  void SkipBits(int n);
  void AlignToByte();
  // Bit output; the last byte is padded with the padding value.
  void WriteBits(uint32_t value, int n);
  void FlushBits();

  // Forwards every operation to another stream; an owned one is closed and deleted with this one.
  void SetRedirect(CByteStream* target, bool owned);

  virtual int64_t Control(int code, void* ptr = nullptr, int64_t arg = 0);

 protected:
  virtual int CloseStream();
  virtual int ReadRaw(char* buf, int count);
  virtual int PeekRaw(char* buf, int count);
  virtual int WriteRaw(const char* buf, int count);
  virtual int64_t SeekRaw(int64_t position);

  // Called by a derived class once its device is ready.
  void Open(int flags, int64_t position, int64_t size);

  int64_t position() const { return position_; }
  int64_t size() const { return size_; }

 private:
  CByteStream* Innermost();
  const CByteStream* Innermost() const;
  bool Seekable() const { return (flags_ & kSeekable) != 0; }
  void ResetState();
  int ReadBuffered(char* buf, int count);
  int ReadDevice(char* buf, int count);
  int WriteBuffered(const char* buf, int count);
  int WriteDevice(const char* buf, int count);
  void FlushReadWriteBuffer();
  void FlushWriteBuffer();
  void DropBuffer();
  void PadShortRead(char* buf, int got, int count);
  int64_t ControlBase(int code, void* ptr, int64_t arg);

  int flags_ = 0;
  int64_t position_ = 0;
  int64_t size_ = 0;
  int64_t total_ = 0;

  // Shared read/write buffer (read buffer of a non-seekable stream).
  std::vector<char> buffer_;
  int capacity_ = 0;
  int fill_ = 0;
  int offset_ = 0;
  int64_t bufferStart_ = 0;
  bool dirty_ = false;
  // Write buffer of a non-seekable stream.
  std::vector<char> writeBuffer_;
  int writeCapacity_ = 0;
  int writeFill_ = 0;

  int fillByte_ = -1;
  bool shortRead_ = false;
  bool shortWrite_ = false;

  int readBitOffset_ = 0;
  uint8_t readByte_ = 0;
  int writeBitsPending_ = 0;
  uint32_t writeBitValue_ = 0;
  bool paddingOnes_ = false;
  bool byteSwap_ = false;
  bool lsbFirst_ = false;

  CByteStream* redirect_ = nullptr;
  bool redirectOwned_ = false;
  CByteStream* tee_ = nullptr;
};

}  // namespace vplayer
