/*
 * Wraps the encoder library as a component. The constructor binds the library, sets up a message
 * target and starts a TEncodeThread worker, and the destructor undoes these in reverse. Configure
 * pushes the properties into the library and reads the frame count; Start posts the start message,
 * and the worker's posted reports reach WindowProc, which raises OnProgress, OnError and OnFinish.
 * In memory mode the caller feeds samples with WriteMemory into a locked ring that the library
 * drains on the worker thread through ReadMemory.
 */
#include "ripper/core/gogo_tea.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace ripper {

namespace {
// Availability bit of each unit position 0 to 5; a 0 means no check, so that position keeps the
// caller's choice.
constexpr unsigned kUnitBits[6] = {kMpgeUnitBitMmx, kMpgeUnitBit3dNow, kMpgeUnitBitSse,
                                   kMpgeUnitBitEx3dNow, 0, 0};
constexpr uintptr_t kEmphasisValues[3] = {0, 1, 3};

bool Within(int value, int low, int high) { return value >= low && value <= high; }
}  // namespace

TGogoTea::TGogoTea(HiddenWindowFactory windowFactory) {
  Reset();
  if (!LoadEncoderLibrary()) throw EGogoTeaError(kErrInitialize);
  library_ = EncoderEntries();
  // The handler checks this shared flag before calling WindowProc; the destructor clears it, so
  // messages dispatched after this object is gone return 0.
  auto token = std::make_shared<std::atomic<bool>>(true);
  liveToken_ = token;
  platform::MessageQueueTarget::Handler handler = [this, token](const platform::Message& m) {
    return token->load() ? WindowProc(m) : LRESULT{0};
  };
  std::shared_ptr<platform::IMessageTarget> target;
  if (windowFactory) {
    target = windowFactory(handler);
  } else {
    ownQueue_ = std::make_shared<platform::MessageQueueTarget>(handler);
    target = ownQueue_;
  }
  window_ = platform::RegisterWindowTarget(target);
  worker_ = std::make_unique<TEncodeThread>(library_, window_);
  alive_ = true;
  worker_->Resume();
}

TGogoTea::~TGogoTea() {
  // Cleared first so that a ReadMemory wait in the worker leaves its loop and the quit message can
  // be handled; the library is unloaded only after the worker has been joined.
  alive_ = false;
  if (worker_) {
    worker_->PostThreadMessage(kEncodeQuit, 0, 0);
    worker_->WaitFor();
    worker_.reset();
  }
  if (liveToken_) liveToken_->store(false);
  if (window_) platform::UnregisterWindowTarget(window_);
  UnloadEncoderLibrary();
}

void TGogoTea::Reset() {
  priority_ = TThreadPriority::tpIdle;
  allFrames_ = 0;
  frequency_ = 100;
  sourceFile_.clear();
  destinationFile_.clear();
  isEncoding_ = false;
  processors_ = 1;
  emphasis_ = _NO_EMPH;
  usePsyAnalize_ = useLPF_ = useVBR_ = false;
  vbrLevel_ = 5;
  optimization_.reset();
  for (TUseUnit unit : {_USE_MMX, _USE_3DNOW, _USE_KNI, _USE_EX_3DNOW}) optimization_.set(unit);
  encodeFormat_ = _FORMAT_OF_MP3;
  encodeMode_ = _FILE;
  encodeType_ = _JOINT;
  encodeResult_ = 0;
  bitRate_ = 128;
  extFilter_ = {};
  vbrBitrate_ = {};
  msSetting_ = {};
}

// Only an own queue is dispatched here (0 otherwise): it waits up to waitMs for one message, then
// handles everything already pending, and returns how many were handled.
int TGogoTea::DispatchMessages(DWORD waitMs) {
  if (!ownQueue_) return 0;
  int count = 0;
  platform::Message first;
  if (waitMs > 0 && ownQueue_->Take(&first, waitMs)) {
    ownQueue_->Send(first);
    ++count;
  }
  return count + ownQueue_->DispatchPending();
}

// ---- library questions ----

unsigned TGogoTea::UnitStates() const {
  unsigned units = 0;
  return library_.getUnitStates && library_.getUnitStates(&units) == 0 ? units : 0;
}

std::string TGogoTea::VersionString() const {
  unsigned code = 0;
  char text[kMpgeVersionTextBytes] = {};
  if (!library_.getVersion || library_.getVersion(&code, text) != 0) return {};
  text[sizeof text - 1] = '\0';
  return text;
}

unsigned TGogoTea::VersionCode() const {
  unsigned code = 0;
  char text[kMpgeVersionTextBytes];
  return library_.getVersion && library_.getVersion(&code, text) == 0 ? code : 0;
}

std::string TGogoTea::DLLPath() const { return EncoderSettingPath(); }

bool TGogoTea::VersionAtLeast(unsigned major, unsigned minor) const {
  const unsigned code = VersionCode();
  // The high byte is the major version and the low byte the minor: code 0x0230 passes (2, 48) but
  // not (2, 49), and any major 3 passes. An unbound library gives code 0, which passes only (0,
  // 0).
  const unsigned haveMajor = (code >> 8) & 0xFF;
  const unsigned haveMinor = code & 0xFF;
  return haveMajor != major ? haveMajor > major : haveMinor >= minor;
}

// ---- operations ----

void TGogoTea::SetItem(unsigned item, uintptr_t value, uintptr_t pointer) {
  library_.setConfigure(item, value, pointer);
}

void TGogoTea::Configure() {
  // configured_ is cleared only by an error or finish message, so configuring twice without an
  // encode in between is refused.
  if (isEncoding_ || configured_) throw EGogoTeaError(kErrLocked);
  inputEnded_ = false;
  const int init = library_.initializeWork();
  if (init != 0) {
    // A failed initializeWork keeps its code in encodeResult_ and is reported as kErrNoFpu.
    encodeResult_ = init;
    throw EGogoTeaError(kErrNoFpu);
  }
  if (encodeMode_ == _MEMORY) {
    // The library pulls memory-mode samples through ReadMemory, with this object as its context.
    memoryInput_ = {&TGogoTea::ReadMemory, -1, 16, 44100, 2, this};
    SetItem(kMpgeInput, kMpgeInputMemory, reinterpret_cast<uintptr_t>(&memoryInput_));
  } else {
    SetItem(kMpgeInput, kMpgeInputFile, reinterpret_cast<uintptr_t>(sourceFile_.c_str()));
  }
  SetItem(kMpgeOutput, 0, reinterpret_cast<uintptr_t>(destinationFile_.c_str()));
  SetItem(kMpgePsyAnalysis, usePsyAnalize_ ? 1 : 0);
  SetItem(kMpgeBitRate, static_cast<uintptr_t>(bitRate_));
  SetItem(kMpgeLowPass, useLPF_ ? 1 : 0);
  if (useVBR_) SetItem(kMpgeVbrLevel, static_cast<uintptr_t>(vbrLevel_));
  TSetOfUseUnit units = optimization_;
  const unsigned available = UnitStates();
  for (int unit = 0; unit < 6; ++unit) {
    // Units the library reports unavailable are dropped: MMX and SSE chosen with only MMX
    // available sends SSE as 0.
    if (kUnitBits[unit] && !(available & kUnitBits[unit])) units.reset(unit);
  }
  for (int unit = 0; unit < 6; ++unit) SetItem(kMpgeUnitMmx + unit, units.test(unit) ? 1 : 0);
  SetItem(kMpgeEmphasis, kEmphasisValues[emphasis_]);
  SetItem(kMpgeMode, static_cast<uintptr_t>(encodeType_));
  SetItem(kMpgeProcessors, static_cast<uintptr_t>(processors_));
  // Extended items go only to version 2.48 or later and the output format only to 2.38 or later;
  // the VBR range also needs VBR to be on.
  if (VersionAtLeast(2, 48)) {
    if (extFilter_.Enabled)
      SetItem(kMpgeExtFilter, static_cast<uintptr_t>(extFilter_.Low),
              static_cast<uintptr_t>(extFilter_.High));
    if (vbrBitrate_.Enabled && useVBR_)
      SetItem(kMpgeVbrRange, static_cast<uintptr_t>(vbrBitrate_.Low),
              static_cast<uintptr_t>(vbrBitrate_.High));
    if (msSetting_.Enabled)
      SetItem(kMpgeMsSetting, static_cast<uintptr_t>(msSetting_.Threshold),
              static_cast<uintptr_t>(msSetting_.Power));
  }
  if (VersionAtLeast(2, 38)) SetItem(kMpgeOutputFormat, static_cast<uintptr_t>(encodeFormat_));
  int detected;
  // An exception from detection is reported like a refused setting, with kExceptionResult in
  // encodeResult_.
  try {
    detected = library_.detectConfigure();
  } catch (...) {
    detected = kExceptionResult;
  }
  encodeResult_ = detected;
  if (detected != 0) {
    configured_ = false;
    throw EGogoTeaError(kErrSettings);
  }
  {
    CAutoLock lock(&ringLock_);
    readPosition_ = writePosition_ = 0;
  }
  uint32_t frames = 0;
  // Its result is not checked, so a failed query leaves the frame count at 0.
  library_.getConfigure(kMpgeFrameCount, &frames);
  allFrames_ = static_cast<int>(frames);
  configured_ = true;
}

void TGogoTea::Start() {
  // File mode configures here. Memory mode relies on an earlier Configure, which also empties the
  // ring, so WriteMemory calls belong after it.
  if (encodeMode_ == _FILE) Configure();
  encodeResult_ = 0;
  abortAsked_ = false;
  // The worker applies this priority when it handles the start message; frequency_ is the progress
  // step, so 100 reports every 100 frames.
  worker_->SetPriority(priority_);
  isEncoding_ = true;
  worker_->PostThreadMessage(kEncodeStart, static_cast<WPARAM>(allFrames_),
                             static_cast<LPARAM>(frequency_));
}

void TGogoTea::Abort() {
  if (!isEncoding_) return;
  abortAsked_ = true;
  worker_->PostThreadMessage(kEncodeAbort, 0, 0);
}

LRESULT TGogoTea::WindowProc(const platform::Message& message) {
  // Error and finish both unlock the properties and allow a new Configure; after a failed close
  // the worker posts an error and then a finish, so both callbacks fire.
  switch (message.message) {
    case kEncoderError:
      isEncoding_ = false;
      configured_ = false;
      encodeResult_ = static_cast<int>(message.wParam);
      if (OnError) OnError(this, static_cast<int>(message.wParam));
      return 0;
    case kEncoderFinish:
      isEncoding_ = false;
      configured_ = false;
      // The flag is true for wParam -1, an abort or failure, and false for a completed file.
      if (OnFinish) OnFinish(this, message.wParam != 0);
      return 0;
    case kEncoderProgress:
      if (OnProgress) OnProgress(this, static_cast<int>(message.wParam), static_cast<int>(message.lParam));
      return 0;
    default:
      return 0;
  }
}

// ---- memory ring ----

std::size_t TGogoTea::WriteMemory(const void* data, std::size_t bytes) {
  CAutoLock lock(&ringLock_);
  // Positions are free-running counters: their difference is the number of bytes held even after
  // they wrap, and the mask picks the slot.
  const std::size_t room = kRingBytes - (writePosition_ - readPosition_);
  // Takes only what fits and returns that count, so the caller must offer the rest again; 300
  // bytes against 100 free returns 100.
  const std::size_t take = std::min(room, bytes);
  const auto* from = static_cast<const uint8_t*>(data);
  for (std::size_t i = 0; i < take; ++i) ring_[(writePosition_ + i) & kRingMask] = from[i];
  writePosition_ += take;
  return take;
}

void TGogoTea::EndMemoryInput() { inputEnded_ = true; }

// Called by the library on the worker thread; it polls every millisecond until length bytes are
// held, input has ended, the owner aborts or the object is being destroyed.
int TGogoTea::ReadMemory(void* context, void* buffer, unsigned long length) {
  auto* self = static_cast<TGogoTea*>(context);
  auto* out = static_cast<uint8_t*>(buffer);
  while (self->alive_) {
    {
      CAutoLock lock(&self->ringLock_);
      const std::size_t available = self->writePosition_ - self->readPosition_;
      const bool ended = self->inputEnded_;
      if (available >= length || ended) {
        const std::size_t take = std::min<std::size_t>(available, length);
        for (std::size_t i = 0; i < take; ++i)
          out[i] = self->ring_[(self->readPosition_ + i) & kRingMask];
        self->readPosition_ += take;
        // A short final block is padded with zeros: 1000 bytes held against length 4096 copies
        // 1000, zeros 3096 and returns 0. The return is 1 only once input has ended and nothing is
        // left.
        if (take < length) std::memset(out + take, 0, length - take);
        return available >= length ? 0 : (take == 0 ? 1 : 0);
      }
    }
    if (self->abortAsked_) {
      // The owner gave up waiting for input: hand over silence so the worker returns to
      // its queue and carries out the abort.
      std::memset(out, 0, length);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// ---- property setters ----

void TGogoTea::CheckUnlocked() const {
  // Every setter except SetPriority throws kErrLocked during an encode; priority goes to the
  // worker at once.
  if (isEncoding_) throw EGogoTeaError(kErrLocked);
}

void TGogoTea::SetPriority(TThreadPriority value) {
  priority_ = value;
  if (worker_) worker_->SetPriority(value);
}

void TGogoTea::SetFrequency(int value) {
  CheckUnlocked();
  // Must be positive, because it is the progress step.
  if (value <= 0) throw EGogoTeaError(kErrRange);
  frequency_ = value;
}

void TGogoTea::SetSourceFile(const std::string& value) { CheckUnlocked(); sourceFile_ = value; }
void TGogoTea::SetDestinationFile(const std::string& value) { CheckUnlocked(); destinationFile_ = value; }
void TGogoTea::SetProcessors(int value) { CheckUnlocked(); processors_ = value; }
void TGogoTea::SetEmphasis(TEmphasis value) { CheckUnlocked(); emphasis_ = value; }
void TGogoTea::SetUsePsyAnalize(bool value) { CheckUnlocked(); usePsyAnalize_ = value; }
void TGogoTea::SetUseLPF(bool value) { CheckUnlocked(); useLPF_ = value; }
void TGogoTea::SetUseVBR(bool value) { CheckUnlocked(); useVBR_ = value; }
void TGogoTea::SetOptimization(TSetOfUseUnit value) { CheckUnlocked(); optimization_ = value; }
void TGogoTea::SetEncodeFormat(TEncodeFormat value) { CheckUnlocked(); encodeFormat_ = value; }
void TGogoTea::SetEncodeMode(TEncodeMode value) { CheckUnlocked(); encodeMode_ = value; }
void TGogoTea::SetEncodeType(TEncodeType value) { CheckUnlocked(); encodeType_ = value; }
void TGogoTea::SetBitRate(int value) { CheckUnlocked(); bitRate_ = value; }

void TGogoTea::SetVBRLevel(int value) {
  CheckUnlocked();
  if (!Within(value, 0, 9)) throw EGogoTeaError(kErrRange);
  vbrLevel_ = value;
}

void TGogoTea::SetExtFilter(const TExtFilter& value) {
  CheckUnlocked();
  if (!Within(value.Low, 0, 100) || !Within(value.High, 0, 100)) throw EGogoTeaError(kErrRange);
  extFilter_.Low = value.Low;
  extFilter_.High = value.High;
  extFilter_.Enabled = value.Enabled;
}

void TGogoTea::SetVBRBitrate(const TVBRBitrate& value) {
  CheckUnlocked();
  if (value.Low < 0 || value.High < 0) throw EGogoTeaError(kErrRange);
  vbrBitrate_.Enabled = value.Enabled;
  vbrBitrate_.Low = value.Low;
  vbrBitrate_.High = value.High;
}

void TGogoTea::SetMSSetting(const TMSSetting& value) {
  CheckUnlocked();
  if (!Within(value.Threshold, 0, 100) || !Within(value.Power, 0, 100)) throw EGogoTeaError(kErrRange);
  msSetting_.Enabled = value.Enabled;
  msSetting_.Threshold = value.Threshold;
  msSetting_.Power = value.Power;
}

}  // namespace ripper
