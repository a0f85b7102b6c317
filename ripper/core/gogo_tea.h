// The MP3 encoder component: settings as properties, validation, configuration of the
// encoder library, and a worker that encodes while the owner's thread receives progress,
// error and finish events.
//
// Events arrive through the component's hidden window: a message target that delivers on
// the owner's thread. By default it is a queue the owner drains with DispatchMessages();
// a windowed program passes a factory for a target of its own event loop.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "platform/base/sync.h"
#include "ripper/core/encode_thread.h"
#include "ripper/core/thread_priority.h"

namespace ripper {

class EGogoTeaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kErrInitialize = "Fail to initialize VarnDec.DLL";
inline constexpr const char* kErrNoFpu = "Can not find FPU";
inline constexpr const char* kErrSettings = "Error on settings.";
inline constexpr const char* kErrLocked = "Settings can not be changed.";
inline constexpr const char* kErrRange = "Out of Range.";

enum TEncodeType { _MONO, _STEREO, _JOINT, _MSSTEREO, _DUALCHANNEL };
enum TEmphasis { _NO_EMPH, _5015MS_EMPH, _CCITT_EMPH };
enum TUseUnit { _USE_MMX, _USE_3DNOW, _USE_KNI, _USE_EX_3DNOW, _USE_SPC1, _USE_SPC2 };
using TSetOfUseUnit = std::bitset<6>;  // bit n = TUseUnit n
enum TEncodeFormat { _FORMAT_OF_MP3, _FORMAT_OF_RIFF_WAVE, _FORMAT_OF_RIFF_RMP };
enum TEncodeMode { _FILE, _MEMORY };

struct TExtFilter {
  int Low = 55;
  int High = 70;
  bool Enabled = false;
};
struct TVBRBitrate {
  bool Enabled = false;
  int Low = 40;
  int High = 128;
};
struct TMSSetting {
  bool Enabled = false;
  int Threshold = 75;
  int Power = 66;
};

class TGogoTea;
using TGogoTeaProgressEvent = std::function<void(TGogoTea* sender, int nowFrames, int allFrames)>;
using TGogoTeaEncodeError = std::function<void(TGogoTea* sender, int errorCode)>;
using TGogoTeaFinishEncode = std::function<void(TGogoTea* sender, bool isAborted)>;

using HiddenWindowFactory = std::function<std::shared_ptr<platform::IMessageTarget>(
    platform::MessageQueueTarget::Handler)>;

constexpr std::size_t kRingBytes = 1048576;
constexpr std::size_t kRingMask = 0xFFFFF;

class TGogoTea {
 public:
  // Throws EGogoTeaError(kErrInitialize) when the encoder library cannot be bound.
  explicit TGogoTea(HiddenWindowFactory windowFactory = {});
  ~TGogoTea();
  TGogoTea(const TGogoTea&) = delete;
  TGogoTea& operator=(const TGogoTea&) = delete;

  void Configure();
  void Start();
  void Abort();
  // Delivers the default hidden window's messages on the calling (owner's) thread, waiting
  // up to waitMs for the first one. Returns how many were delivered.
  int DispatchMessages(DWORD waitMs = 0);

  // Memory mode: PCM for the encoder (16-bit stereo 44.1 kHz). Returns the bytes taken.
  std::size_t WriteMemory(const void* data, std::size_t bytes);
  void EndMemoryInput();

  // Read-only properties.
  unsigned UnitStates() const;
  std::string VersionString() const;
  unsigned VersionCode() const;
  std::string DLLPath() const;
  int AllFrames() const { return allFrames_; }
  bool IsEncoding() const { return isEncoding_; }
  int EncodeResult() const { return encodeResult_; }

  // Properties.
  TThreadPriority Priority() const { return priority_; }
  void SetPriority(TThreadPriority value);
  int Frequency() const { return frequency_; }
  void SetFrequency(int value);
  const std::string& SourceFile() const { return sourceFile_; }
  void SetSourceFile(const std::string& value);
  const std::string& DestinationFile() const { return destinationFile_; }
  void SetDestinationFile(const std::string& value);
  int Processors() const { return processors_; }
  void SetProcessors(int value);
  TEmphasis Emphasis() const { return emphasis_; }
  void SetEmphasis(TEmphasis value);
  bool UsePsyAnalize() const { return usePsyAnalize_; }
  void SetUsePsyAnalize(bool value);
  bool UseLPF() const { return useLPF_; }
  void SetUseLPF(bool value);
  bool UseVBR() const { return useVBR_; }
  void SetUseVBR(bool value);
  int VBRLevel() const { return vbrLevel_; }
  void SetVBRLevel(int value);
  TSetOfUseUnit Optimization() const { return optimization_; }
  void SetOptimization(TSetOfUseUnit value);
  TEncodeFormat EncodeFormat() const { return encodeFormat_; }
  void SetEncodeFormat(TEncodeFormat value);
  TEncodeMode EncodeMode() const { return encodeMode_; }
  void SetEncodeMode(TEncodeMode value);
  TEncodeType EncodeType() const { return encodeType_; }
  void SetEncodeType(TEncodeType value);
  int BitRate() const { return bitRate_; }
  void SetBitRate(int value);
  const TExtFilter& ExtFilter() const { return extFilter_; }
  void SetExtFilter(const TExtFilter& value);
  const TVBRBitrate& VBRBitrate() const { return vbrBitrate_; }
  void SetVBRBitrate(const TVBRBitrate& value);
  const TMSSetting& MSSetting() const { return msSetting_; }
  void SetMSSetting(const TMSSetting& value);

  TGogoTeaProgressEvent OnProgress;
  TGogoTeaEncodeError OnError;
  TGogoTeaFinishEncode OnFinish;

 private:
  void Reset();
  void CheckUnlocked() const;
  bool VersionAtLeast(unsigned major, unsigned minor) const;
  void SetItem(unsigned item, uintptr_t value, uintptr_t pointer = 0);
  LRESULT WindowProc(const platform::Message& message);
  static int ReadMemory(void* context, void* buffer, unsigned long length);

  EncoderEntryPoints library_;
  std::shared_ptr<std::atomic<bool>> liveToken_;  // false once destroyed: late messages are dropped
  std::shared_ptr<platform::MessageQueueTarget> ownQueue_;
  HWND window_ = nullptr;
  std::unique_ptr<TEncodeThread> worker_;
  std::atomic<bool> alive_{false};
  bool configured_ = false;
  MpgeMemoryInput memoryInput_{};

  // Memory ring of this instance.
  CCritSec ringLock_;
  std::vector<uint8_t> ring_ GUARDED_BY(ringLock_) = std::vector<uint8_t>(kRingBytes);
  std::size_t readPosition_ GUARDED_BY(ringLock_) = 0;
  std::size_t writePosition_ GUARDED_BY(ringLock_) = 0;
  std::atomic<bool> inputEnded_{false};
  std::atomic<bool> abortAsked_{false};  // an abort is on its way: the read callback stops waiting

  TThreadPriority priority_ = TThreadPriority::tpIdle;
  int allFrames_ = 0;
  int frequency_ = 100;
  std::string sourceFile_;
  std::string destinationFile_;
  bool isEncoding_ = false;
  int processors_ = 1;
  TEmphasis emphasis_ = _NO_EMPH;
  bool usePsyAnalize_ = false;
  bool useLPF_ = false;
  bool useVBR_ = false;
  int vbrLevel_ = 5;
  TSetOfUseUnit optimization_;
  TEncodeFormat encodeFormat_ = _FORMAT_OF_MP3;
  TEncodeMode encodeMode_ = _FILE;
  TEncodeType encodeType_ = _JOINT;
  int encodeResult_ = 0;
  int bitRate_ = 128;
  TExtFilter extFilter_;
  TVBRBitrate vbrBitrate_;
  TMSSetting msSetting_;
};

}  // namespace ripper
