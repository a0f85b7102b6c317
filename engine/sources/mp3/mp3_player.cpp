/*
 * Plays MPEG audio files through a decoder thread that shares one context with the player. Open
 * checks a file: address, builds a fresh context and starts RunMp3DecodeThread. Later operations
 * post one command at a time to the context's block and wait for the thread's progress counter,
 * reply or running flag, never longer than kWaitMs in all. The player tracks state and rate itself
 * and reports changes through the event queue, and GetEvent turns thread end or failure into a
 * single end or error event. A thread that does not answer in time is abandoned so it ends on its
 * own, and it is joined before a new thread replaces it or the player is destroyed.
 */
#include "engine/sources/mp3/mp3_player.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/helpers/special_file.h"
#include "engine/mpeg/mp3_info.h"
#include "engine/sources/mp3/mpeg_decoding.h"
#include "platform/base/clock.h"
#include "platform/base/text_encoding.h"

namespace vplayer {
namespace {

constexpr std::size_t kMediaTextBytes = 31;

// Only the first five characters are compared, case-insensitively. Callers check first that the
// address is longer than five characters, so no read passes its end.
bool StartsWithFileScheme(const char* address) {
  static constexpr char kScheme[] = "file:";
  for (int i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
  }
  return true;
}

bool HasPlayableExtension(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".MP1" || ext == ".MP2" || ext == ".MP3";
}

// DWORD subtraction wraps, so the elapsed time stays right across a timeGetTime rollover. MsLeft
// gives 0 once kWaitMs has passed.
bool TimeLeft(DWORD start) { return timeGetTime() - start < CMp3Player::kWaitMs; }
DWORD MsLeft(DWORD start) {
  const DWORD passed = timeGetTime() - start;
  return passed < CMp3Player::kWaitMs ? CMp3Player::kWaitMs - passed : 0;
}

// A tag text as UTF-8 without its outer blanks, cut to whole characters.
void CopyTagText(char* out, std::size_t outSize, const char* tagField, std::size_t fieldBytes) {
  // strnlen keeps the read inside the fixed tag field, which need not be terminated. The output is
  // capped at 32 bytes including its terminator.
  std::string text = platform::DecodeLegacyText(std::string_view(tagField, strnlen(tagField, fieldBytes)));
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  platform::CopyUtf8(out, std::min(outSize, kMediaTextBytes + 1), text);
}

}  // namespace

IVMPlayer* CreateMp3Player() { return CreatePlayerObject<CMp3Player>(); }

// An empty factory falls back to the engine's MPEG decoder.
CMp3Player::CMp3Player(Mp3DecodingFactory makeDecoding)
    : makeDecoding_(makeDecoding ? std::move(makeDecoding) : Mp3DecodingFactory(&MakeMpegDecoding)),
      tap_(std::make_shared<CPcmTap>()) {}

// Close may time out and leave the thread running. Abandon then asks it to end as soon as possible
// before the join.
CMp3Player::~CMp3Player() {
  Close(0);
  if (context_) context_->Abandon();
  if (thread_.joinable()) thread_.join();  // never leave a thread running on freed memory
}

bool CMp3Player::ThreadExists() const { return context_ && context_->running.load(std::memory_order_acquire); }

int CMp3Player::ThreadState() const {
  if (!ThreadExists()) return 0;
  return context_->block.CommandPending() ? -1 : 1;
}

bool CMp3Player::PostWithin(DWORD start, int command, int argument, const Mp3EqualizerRecord* equalizer) {
  do {
    // The counter is read before the post, so progress made between a refused post and the wait
    // still ends the wait. A refused post is retried until kWaitMs after start.
    const std::uint64_t seen = context_ ? context_->block.Progress() : 0;
    if (!ThreadExists()) return false;
    if (context_->block.PostCommand(command, argument, equalizer)) return true;
    context_->block.WaitForProgress(seen, MsLeft(start));  // until the thread takes the last command
  } while (TimeLeft(start));
  return false;
}

void CMp3Player::JoinFinishedThread() {
  if (thread_.joinable() && !ThreadExists()) thread_.join();
}

void CMp3Player::SetState(int state) {
  // Only changes are posted, whereas SetRate posts on every call.
  if (state == state_) return;
  state_ = state;
  EventQueue().Post(kEventCategoryNotify, kEventStateChanged, state, false);
}

void CMp3Player::SetRate(int rate) {
  rate_ = rate;
  EventQueue().Post(kEventCategoryNotify, kEventRateChanged, rate, false);
}

int CMp3Player::StartThread(const char* path) {
  const std::size_t length = std::strlen(path);
  // A 599-character path fits the 600-byte block with its zero; a 600-character path does not.
  if (length + 1 > kPathBlockBytes || !HasPlayableExtension(path)) return kPlayerBadArgument;
  if (IsSpecialFile(path)) return kPlayerFailed;
  if (context_) context_->Abandon();  // a thread that outlived its Close
  // Assigning to a joinable std::thread calls std::terminate, so the previous thread is told to
  // end and joined first.
  if (thread_.joinable()) thread_.join();
  auto context = std::make_shared<Mp3ThreadContext>();
  context->path = path;
  context->tap = tap_;
  context->makeDecoding = makeDecoding_;
  // The flag is set before the thread starts, so ThreadExists is already true on return and the
  // thread's own clearing of it comes afterwards.
  context->running.store(true);
  try {
    thread_ = std::thread(RunMp3DecodeThread, context);
  } catch (const std::system_error&) {
    // The thread could not be created. The new context is dropped and context_ keeps the old one.
    return kPlayerBadArgument;
  }
  context_ = std::move(context);
  return kPlayerOk;
}

int CMp3Player::Open(const char* address) {
  if (address == nullptr || std::strlen(address) <= 5 || !StartsWithFileScheme(address)) return kPlayerBadArgument;
  if (ThreadExists() || state_ != kStateNoMedia) Close(0);
  const int started = StartThread(address + 5);
  if (started != kPlayerOk) return started;
  cachedDurationMs_ = cachedPositionMs_ = 0;
  playbackFailed_ = failureReported_ = false;
  // Lets GetEvent report end of media again once this file's thread ends.
  endReported_ = false;
  SetState(kStateStopped);
  EventQueue().Post(kEventCategoryNotify, kEventMediaChanged, 0, false);
  // Hands the saved notify target to the event queue again.
  if (notifyWindow_ != nullptr) SetNotifyWindow(notifyWindow_, notifyMessage_, notifyLParam_);
  return kPlayerOk;
}

int CMp3Player::Play(int q) {
  // A nonzero q returns success without acting, as in every method here that takes one.
  if (q) return kPlayerOk;
  const DWORD start = timeGetTime();
  if (state_ == kStatePlaying) {
    SetRate(kRateNormal);
    return kPlayerOk;
  }
  if (state_ == kStatePaused) {  // resume
    if (!PostWithin(start, kMp3PauseToggle, 0)) return kPlayerFailed;
    SetState(kStatePlaying);
    SetRate(kRateNormal);
    return kPlayerOk;
  }
  // From the stopped state, the thread must take kMp3Play and then set started. An error reply, or
  // a thread that ended without starting, counts as failure.
  if (ThreadExists() && PostWithin(start, kMp3Play, 0)) {
    Mp3ThreadBlock& block = context_->block;
    while (TimeLeft(start)) {
      const std::uint64_t seen = block.Progress();
      if (block.TakeReply(Mp3ThreadBlock::kErrorReply) != 0) break;
      const bool ended = !ThreadExists();
      // Started, even when a very short file has already ended again.
      if (context_->started.load(std::memory_order_acquire)) {
        SetState(kStatePlaying);
        SetRate(kRateNormal);
        return kPlayerOk;
      }
      if (ended) break;
      block.WaitForProgress(seen, MsLeft(start));
    }
  }
  // GetEvent turns this into a single playback error event.
  playbackFailed_ = true;
  return kPlayerFailed;
}

int CMp3Player::Pause(int q) {
  if (q) return kPlayerOk;
  if (state_ != kStatePlaying && state_ != kStatePaused) return kPlayerOk;  // nothing plays: no action
  const DWORD start = timeGetTime();
  // The player's own state, not the thread's status, which may not yet show the last toggle.
  const bool nowPlaying = state_ == kStatePaused;
  if (!PostWithin(start, kMp3PauseToggle, 0)) return kPlayerFailed;
  SetState(nowPlaying ? kStatePlaying : kStatePaused);
  SetRate(nowPlaying ? kRateNormal : kRatePaused);
  return kPlayerOk;
}

int CMp3Player::Close(int q) {
  if (q) return kPlayerOk;
  if (state_ == kStateNoMedia) return kPlayerNotNow;
  const DWORD start = timeGetTime();
  if (ThreadExists()) {
    // A refused post with the thread already gone is no failure, and cleanup goes on. If the
    // thread is still alive it is abandoned and state_ stays unchanged.
    if (!PostWithin(start, kMp3Stop, 0) && ThreadExists()) {
      context_->Abandon();
      return kPlayerFailed;
    }
    // Waits in the time left for the thread to end after it takes kMp3Stop.
    while (true) {
      const std::uint64_t seen = context_->block.Progress();
      if (!ThreadExists()) break;
      if (!TimeLeft(start)) {
        context_->Abandon();
        return kPlayerFailed;
      }
      context_->block.WaitForProgress(seen, MsLeft(start));
    }
  }
  JoinFinishedThread();
  tap_->Reset();
  // The queue is cleared before the state, rate and media notifications are posted, so those
  // survive. The end-of-media event that GetEvent posts after calling Close(0) also survives.
  EventQueue().Clear();
  SetState(kStateNoMedia);
  SetRate(kRatePaused);
  EventQueue().Post(kEventCategoryNotify, kEventMediaChanged, 0, false);
  cachedDurationMs_ = cachedPositionMs_ = 0;
  return kPlayerOk;
}

int CMp3Player::SeekForward(int q, int seconds) {
  if (q) return kPlayerOk;
  if (!context_) return kPlayerNotNow;
  // The sum is taken in 64 bits so it cannot overflow. For example, 3000 ms and -10 s give -7000,
  // which is clamped to 0.
  const int64_t target = int64_t{context_->block.ReadStatus().positionMs} + int64_t{seconds} * 1000;
  const int clamped = static_cast<int>(std::clamp<int64_t>(target, 0, INT32_MAX));
  return PostWithin(timeGetTime(), kMp3Seek, clamped) ? kPlayerOk : kPlayerFailed;
}

int CMp3Player::SeekBackward(int q, int seconds) {
  // Negating INT32_MIN overflows, so it maps to INT32_MAX, the nearest representable amount.
  return SeekForward(q, seconds == INT32_MIN ? INT32_MAX : -seconds);
}

int CMp3Player::SetPosition(int q, int ms) {
  if (q) return kPlayerOk;
  if (!context_) return kPlayerNotNow;
  ms = std::max(0, ms);
  if (!PostWithin(timeGetTime(), kMp3Seek, ms)) return kPlayerFailed;
  // Publishes the target at once, so GetPosition reports it before the thread finishes seeking.
  context_->block.SetStatusPosition(ms);
  return kPlayerOk;
}

int CMp3Player::GetDuration(int* ms) {
  if (ms == nullptr) return kPlayerBadArgument;
  if (state_ == kStateNoMedia) return kPlayerNotNow;
  // A duration once seen is kept; 0 means the thread has not yet published one.
  if (cachedDurationMs_ != 0) {
    *ms = cachedDurationMs_;
    return kPlayerOk;
  }
  const DWORD start = timeGetTime();
  while (ThreadExists() && TimeLeft(start)) {
    const std::uint64_t seen = context_->block.Progress();
    const int duration = context_->block.ReadStatus().durationMs;
    if (duration != 0) {
      cachedDurationMs_ = *ms = duration;
      return kPlayerOk;
    }
    context_->block.WaitForProgress(seen, MsLeft(start));
  }
  return kPlayerFailed;
}

int CMp3Player::GetPosition(int* ms) {
  if (ms == nullptr) return kPlayerBadArgument;
  if (state_ == kStateNoMedia) return kPlayerNotNow;
  const int position = context_ ? context_->block.ReadStatus().positionMs : 0;
  const int last = cachedPositionMs_;
  // A zero position is acted on only when the thread's last command reply is kMp3Stop. The player
  // is then closed and the last nonzero position is returned; otherwise the cached value stands.
  if (position != 0) {
    cachedPositionMs_ = position;
  } else if (context_ && context_->block.TakeReply(Mp3ThreadBlock::kLastCommandReply) == kMp3Stop) {
    Close(0);  // the thread has ended; its events bring the client to GetEvent
    *ms = last;
    return kPlayerOk;
  }
  *ms = cachedPositionMs_;
  return kPlayerOk;
}

int CMp3Player::GetState(int* state) {
  if (state == nullptr) return kPlayerBadArgument;
  *state = state_;
  return kPlayerOk;
}

int CMp3Player::SetVolume(int q, int volume) {
  if (q) return kPlayerOk;
  // Volume travels in steps of 500 with truncation: 1250 becomes step 2 and reads back as 1000.
  return PostWithin(timeGetTime(), kMp3Volume, volume / 500) ? kPlayerOk : kPlayerFailed;
}

int CMp3Player::GetVolume(int* volume) {
  if (volume == nullptr) return kPlayerBadArgument;
  *volume = context_ ? context_->block.ReadStatus().volumeStep * 500 : 0;
  return kPlayerOk;
}

int CMp3Player::HasVideo(int*) { return kPlayerFailed; }

int CMp3Player::HasAudio(int* yes) {
  if (yes == nullptr) return kPlayerBadArgument;
  *yes = 1;
  return kPlayerOk;
}

int CMp3Player::SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                    SpectrumCallback callback, void* user) {
  if (q) return kPlayerOk;
  int duration = 0;
  // Success here means media is open and a duration exists, so context_ is set and the status
  // holds the rate and channels.
  if (GetDuration(&duration) != kPlayerOk) return kPlayerFailed;
  const Mp3Status status = context_->block.ReadStatus();
  tap_->Configure(status.sampleRate, 2, status.stereo ? 2 : 1, windowMs, intervalMs, kind, barCount, maxHeight,
                  callback, user);
  return kPlayerOk;
}

HRESULT CMp3Player::QueryInterface(REFIID iid, void** out) {
  return QueryPlayerOrSpectrumRows(*this, spectrumRows_, iid, out);
}

int CMp3Player::PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user) {
  tap_->Pace(waiting, user);
  return kPlayerOk;
}

int CMp3Player::TakeSpectrumRows(int* nextMs) {
  if (nextMs == nullptr) return kPlayerBadArgument;
  *nextMs = tap_->TakeDue(timeGetTime());
  return kPlayerOk;
}

int CMp3Player::SetEqualizer(int q, int preamp, const int* bands, int count) {
  if (q) return kPlayerOk;
  count = std::clamp(count, 0, 10);
  // Bands beyond count keep their earlier values. The stored record is what travels with the
  // command.
  if (bands == nullptr && count > 0) return kPlayerBadArgument;
  for (int i = 0; i < count; ++i) equalizer_.bands[i] = bands[i];
  equalizer_.preamp = preamp;
  return PostWithin(timeGetTime(), kMp3Equalizer, 0, &equalizer_) ? kPlayerOk : kPlayerFailed;
}

int CMp3Player::GetMediaInfo(const char* address, MediaInfo* info) {
  if (info == nullptr || address == nullptr || std::strlen(address) <= 5) return kPlayerBadArgument;
  if (!StartsWithFileScheme(address)) return kPlayerBadArgument;
  if (IsSpecialFile(address + 5)) return kPlayerFailed;
  Mp3FileInfo file{};
  // Reads the file's facts directly, without any decoder thread.
  if (ReadMp3Info(address + 5, &file) != 1) return kPlayerFailed;
  std::memset(info, 0, sizeof *info);
  info->durationMs = static_cast<std::int32_t>(std::min<uint32_t>(file.durationMs, INT32_MAX));
  CopyTagText(info->author, sizeof info->author, file.artist, 30);
  CopyTagText(info->title, sizeof info->title, file.title, 30);
  info->flags = 7;
  return kPlayerOk;
}

int CMp3Player::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  const int t = ThreadState();
  // Each ending is reported once. A failure posts one error event and also sets endReported_, so
  // no end of media follows; otherwise an ended thread closes the player and posts end of media.
  if (playbackFailed_) {
    if (t == 0 && state_ != kStateNoMedia) Close(0);
    if (!failureReported_) {
      failureReported_ = true;
      endReported_ = true;
      EventQueue().Post(kEventCategoryError, kEventPlaybackError, 0, false);
    }
  } else if (t == 0 && !endReported_) {
    Close(0);
    endReported_ = true;
    EventQueue().Post(kEventCategoryNotify, kEventEndOfMedia, 0, false);
  }
  // A negative timeout is passed as 0.
  return EventQueue().Get(category, code, param, static_cast<DWORD>(std::max(0, timeoutMs))) == S_OK ? kPlayerOk
                                                                                                 : kPlayerFailed;
}

int CMp3Player::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  notifyWindow_ = hwnd;
  notifyMessage_ = message;
  notifyLParam_ = lParam;
  EventQueue().SetNotifyTarget(hwnd, message, lParam);
  return kPlayerOk;
}

}  // namespace vplayer
