/*
 * Implements the test engine. Every operation goes through Record, which logs the call, looks up a
 * result set by SetResult or a handler set by OnCall, and tells the caller whether the normal
 * effect may run; only then does the operation change Values, under the recursive mutex. Events go
 * through EventQueue(), the same queue GetEvent reads and SetNotifyWindow targets. Spectrum data
 * reaches the program either at once through FeedSpectrum, or as paced rows queued by
 * QueueSpectrumRow and handed out by TakeSpectrumRows once their time has come.
 */
#include "tests/support/fake_vm_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/clock.h"
#include "platform/base/text_encoding.h"

namespace {
// Copies a text into a caller's buffer: NUL ended, never cut inside a character.
void CopyText(const std::string& text, char* buffer, int size, int* length) {
  // The length reported is the whole text's byte count, even when the buffer is too small for it,
  // so a caller can learn the size it needs.
  if (length) *length = static_cast<int>(text.size());
  if (buffer && size > 0) platform::CopyUtf8(buffer, static_cast<std::size_t>(size), text);
}

template <typename T>
void Put(T* out, T value) {
  // Null out-pointers are skipped, so callers may ask for only some of the outputs.
  if (out) *out = value;
}
}  // namespace

FakeVMPlayer* FakeVMPlayer::Create() {
  // With nothrow new, a failed allocation makes Create return null; otherwise the caller gets the
  // one reference taken here.
  auto* player = new (std::nothrow) FakeVMPlayer;
  if (player) player->AddRef();
  return player;
}

void FakeVMPlayer::SetResult(const std::string& operation, int result) {
  std::lock_guard lock(mutex_);
  // A later call for the same operation replaces the earlier result.
  results_[operation] = result;
}

void FakeVMPlayer::OnCall(const std::string& operation, std::function<int(const Call&)> handler) {
  std::lock_guard lock(mutex_);
  // Replaces any handler set before for the operation; Record copies it out and runs it.
  handlers_[operation] = std::move(handler);
}

int FakeVMPlayer::Record(const std::string& name, std::vector<std::intptr_t> args, std::string text, bool* applied) {
  std::function<int(const Call&)> handler;
  // The call is logged before any handler runs, so a handler that reads Calls sees its own call.
  Call call{name, std::move(args), std::move(text)};
  int result = kPlayerOk;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (auto it = handlers_.find(name); it != handlers_.end()) handler = it->second;
    // A handler's return value overrides a result set with SetResult; with neither of them, the
    // answer is kPlayerOk.
    if (auto it = results_.find(name); it != results_.end()) result = it->second;
  }
  if (handler) result = handler(call);  // outside the lock: it may call back into the fake
  // A handler that returns kPlayerOk still leaves applied false, so a handler takes over the whole
  // effect and the operation's Values update is skipped.
  if (applied) *applied = !handler && result == kPlayerOk;
  return result;
}

bool FakeVMPlayer::RaiseEvent(int category, int code, std::intptr_t param) {
  // Post returning zero counts as success; the last argument is false here, while RaiseTextEvent
  // passes true along with its copied string.
  return EventQueue().Post(category, code, param, false) == 0;
}

bool FakeVMPlayer::RaiseTextEvent(int category, int code, const std::string& text) {
  char* owned = DuplicateEventText(text);
  if (EventQueue().Post(category, code, reinterpret_cast<std::intptr_t>(owned), true) == 0) return true;
  // When the post fails, the copy is freed here; after a successful post it is left for the queue.
  FreeEventText(reinterpret_cast<std::intptr_t>(owned));
  return false;
}

bool FakeVMPlayer::FeedSpectrum(std::uint8_t kind, const std::vector<std::uint8_t>& bars, std::uint8_t maxHeight) {
  SpectrumCallback callback;
  void* user;
  {
    std::lock_guard lock(mutex_);
    // The callback and its user pointer are copied under the lock and called after it is released,
    // so program code never runs while this fake holds the mutex.
    callback = spectrum_;
    user = spectrumUser_;
  }
  if (!callback) return false;
  // The bar count is cut to eight bits: 300 bars are reported as 44.
  callback(kind, static_cast<std::uint8_t>(bars.size()), maxHeight, bars.data(), user);
  return true;
}

HRESULT FakeVMPlayer::QueryInterface(REFIID iid, void** out) {
  // Until OfferSpectrumRows is called, the paced-rows interface is refused; every other id goes to
  // QueryPlayerOrSpectrumRows together with the tear-off.
  if (!offerRows_ && iid == IID_IVMSpectrumRows) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QueryPlayerOrSpectrumRows(*this, spectrumRows_, iid, out);
}

int FakeVMPlayer::PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user) {
  std::lock_guard lock(mutex_);
  // The call is logged as 1 when a waiting callback is given and as 0 when it is cleared. Record
  // runs with the lock held here, which the recursive mutex allows, and the callback is stored
  // whatever the answer is.
  const int result = Record("PaceSpectrumRows", {waiting != nullptr ? 1 : 0});
  rowsWaiting_ = waiting;
  rowsWaitingUser_ = user;
  return result;
}

bool FakeVMPlayer::SpectrumRowsPaced() const {
  std::lock_guard lock(mutex_);
  return rowsWaiting_ != nullptr;
}

void FakeVMPlayer::QueueSpectrumRow(DWORD heardAt, const std::vector<std::uint8_t>& bars, std::uint8_t maxHeight) {
  SpectrumRowsWaiting waiting = nullptr;
  void* user = nullptr;
  {
    std::lock_guard lock(mutex_);
    // The waiting callback fires only when the queue was empty before this row, so rows queued
    // before any are taken give a single notice.
    if (pacedRows_.empty()) {
      waiting = rowsWaiting_;
      user = rowsWaitingUser_;
    }
    pacedRows_.push_back({heardAt, bars, maxHeight});
  }
  // Called after the lock is released, so the client may call TakeSpectrumRows from inside it.
  if (waiting) waiting(user);
}

int FakeVMPlayer::TakeSpectrumRows(int* nextMs) {
  // Neither this check nor the take below is recorded in the call log.
  if (nextMs == nullptr) return kPlayerBadArgument;
  std::vector<PacedRow> due;
  SpectrumCallback callback;
  void* user;
  {
    std::lock_guard lock(mutex_);
    const DWORD now = timeGetTime();
    // The difference is read as signed, so the check still holds when timeGetTime wraps around:
    // heardAt 5 with now 0xFFFFFFF0 gives 21, so the row is not yet due.
    const auto heard = [now](const PacedRow& row) { return static_cast<std::int32_t>(row.heardAt - now) <= 0; };
    // Only the leading run of due rows is taken; a due row queued behind one that is still waiting
    // stays in the queue, so rows must be queued in heardAt order.
    const auto firstWaiting = std::find_if_not(pacedRows_.begin(), pacedRows_.end(), heard);
    due.assign(pacedRows_.begin(), firstWaiting);
    pacedRows_.erase(pacedRows_.begin(), firstWaiting);
    *nextMs = pacedRows_.empty() ? -1 : static_cast<int>(pacedRows_.front().heardAt - now);
    callback = spectrum_;
    user = spectrumUser_;
  }
  // Taken rows are always delivered as kind 1; with no callback set they are dropped.
  if (callback) {
    for (const PacedRow& row : due)
      callback(1, static_cast<std::uint8_t>(row.bars.size()), row.maxHeight, row.bars.data(), user);
  }
  return kPlayerOk;
}

std::vector<FakeVMPlayer::Call> FakeVMPlayer::Calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so a test can read it while the program keeps calling.
  return calls_;
}

std::vector<FakeVMPlayer::Call> FakeVMPlayer::CallsOf(const std::string& operation) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> out;
  for (const Call& call : calls_)
    if (call.name == operation) out.push_back(call);
  return out;
}

void FakeVMPlayer::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

HWND FakeVMPlayer::NotifyWindow() const {
  std::lock_guard lock(mutex_);
  return notifyWindow_;
}

UINT FakeVMPlayer::NotifyMessage() const {
  std::lock_guard lock(mutex_);
  return notifyMessage_;
}

// Playback.

int FakeVMPlayer::Open(const char* address) {
  bool applied = false;
  // A null address is logged as empty text. A successful Open sets the state to stopped and
  // rewinds to zero, but leaves the duration and the other values alone.
  const int result = Record("Open", {}, address ? address : "", &applied);
  std::lock_guard lock(mutex_);
  if (applied) {
    values_.state = kStateStopped;
    values_.positionMs = 0;
  }
  return result;
}

// Only q equal to 0 moves the state; any other q is still recorded and answered but changes
// nothing.
#define FAKE_STATE_CALL(NAME, NEW_STATE)                   \
  int FakeVMPlayer::NAME(int q) {                          \
    bool applied = false;                                  \
    const int result = Record(#NAME, {q}, {}, &applied);   \
    std::lock_guard lock(mutex_);                          \
    if (applied && q == 0) values_.state = NEW_STATE;     \
    return result;                                         \
  }
FAKE_STATE_CALL(Play, kStatePlaying)
FAKE_STATE_CALL(Pause, kStatePaused)
FAKE_STATE_CALL(Close, kStateStopped)
#undef FAKE_STATE_CALL

int FakeVMPlayer::StepFrame(int q) { return Record("StepFrame", {q}); }
// Previous and Next, like StepFrame, only record the call and answer; the position and chapter
// stay as the test set them.
int FakeVMPlayer::Previous(int q) { return Record("Previous", {q}); }
int FakeVMPlayer::Next(int q) { return Record("Next", {q}); }

int FakeVMPlayer::SeekBackward(int q, int seconds) {
  bool applied = false;
  const int result = Record("SeekBackward", {q, seconds}, {}, &applied);
  std::lock_guard lock(mutex_);
  // Clamped at zero: going back 3 seconds from 2000 ms gives 0. Unlike the state calls, q is not
  // checked here.
  if (applied) values_.positionMs = std::max(0, values_.positionMs - seconds * 1000);
  return result;
}

int FakeVMPlayer::SeekForward(int q, int seconds) {
  bool applied = false;
  const int result = Record("SeekForward", {q, seconds}, {}, &applied);
  std::lock_guard lock(mutex_);
  // Clamped to the duration: going forward 10 seconds from 55000 with a duration of 60000 gives
  // 60000. While the duration is 0, every forward seek ends at 0.
  if (applied) values_.positionMs = std::min(values_.durationMs, values_.positionMs + seconds * 1000);
  return result;
}

int FakeVMPlayer::SetPosition(int q, int ms) {
  bool applied = false;
  const int result = Record("SetPosition", {q, ms}, {}, &applied);
  std::lock_guard lock(mutex_);
  // Stored as given, without clamping to zero or to the duration.
  if (applied) values_.positionMs = ms;
  return result;
}

// Simple getters: the call is recorded, and an accepted answer fills the outputs.
#define FAKE_GET1(NAME, FIELD)                         \
  int FakeVMPlayer::NAME(int* out) {                   \
    const int result = Record(#NAME, {});              \
    std::lock_guard lock(mutex_);                      \
    if (result == kPlayerOk) Put(out, values_.FIELD);  \
    return result;                                     \
  }
// These getters test the result, not applied, so the outputs are filled whenever the answer is
// kPlayerOk, even when a handler gave that answer.
FAKE_GET1(GetDuration, durationMs)
FAKE_GET1(GetPosition, positionMs)
FAKE_GET1(GetState, state)
FAKE_GET1(GetRate, rate)
FAKE_GET1(GetVolume, volume)
FAKE_GET1(HasVideo, hasVideo)
FAKE_GET1(HasAudio, hasAudio)
FAKE_GET1(IsFullScreen, fullScreen)
FAKE_GET1(GetChannelMode, channelMode)
FAKE_GET1(GetClosedCaptions, closedCaptions)
#undef FAKE_GET1

#define FAKE_GET2(NAME, FIRST, SECOND)                                        \
  int FakeVMPlayer::NAME(int* a, int* b) {                                    \
    const int result = Record(#NAME, {});                                     \
    std::lock_guard lock(mutex_);                                             \
    if (result == kPlayerOk) { Put(a, values_.FIRST); Put(b, values_.SECOND); } \
    return result;                                                            \
  }
FAKE_GET2(GetVideoSize, videoWidth, videoHeight)
FAKE_GET2(GetTitleInfo, titleCount, currentTitle)
FAKE_GET2(GetAudioStreamInfo, audioStreamCount, currentAudioStream)
FAKE_GET2(GetAngleInfo, angleCount, currentAngle)
#undef FAKE_GET2

int FakeVMPlayer::GetChapterInfo(int title, int* count, int* current) {
  // The title is recorded but not used: the same chapter values answer for any title.
  const int result = Record("GetChapterInfo", {title});
  std::lock_guard lock(mutex_);
  if (result == kPlayerOk) {
    Put(count, values_.chapterCount);
    Put(current, values_.currentChapter);
  }
  return result;
}

int FakeVMPlayer::GetSubpictureInfo(int* count, int* current, int* on) {
  const int result = Record("GetSubpictureInfo", {});
  std::lock_guard lock(mutex_);
  if (result == kPlayerOk) {
    Put(count, values_.subpictureCount);
    Put(current, values_.currentSubpicture);
    Put(on, values_.subpictureOn);
  }
  return result;
}

int FakeVMPlayer::AnswerLanguage(const char* operation, const std::vector<Language> Values::*list, int stream,
                                 int* lcid, char* name, int nameSize) {
  // nameSize is logged along with the stream. A configured failure is returned first; only after
  // that does a stream out of range answer kPlayerBadArgument.
  const int result = Record(operation, {stream, nameSize});
  std::lock_guard lock(mutex_);
  if (result != kPlayerOk) return result;
  // The member pointer picks which list is read, so both language getters share this body.
  const std::vector<Language>& languages = values_.*list;
  if (stream < 0 || stream >= static_cast<int>(languages.size())) return kPlayerBadArgument;
  const Language& language = languages[static_cast<std::size_t>(stream)];
  Put(lcid, language.lcid);
  // No length is reported, and the name is written only to a non-null buffer with a positive size.
  CopyText(language.name, name, nameSize, nullptr);
  return result;
}

int FakeVMPlayer::GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) {
  return AnswerLanguage("GetSubpictureLanguage", &Values::subpictureLanguages, stream, lcid, name, nameSize);
}

int FakeVMPlayer::GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) {
  return AnswerLanguage("GetAudioStreamLanguage", &Values::audioLanguages, stream, lcid, name, nameSize);
}

// Setters: recorded; an accepted answer stores the value where a getter reads it.
#define FAKE_SET(NAME, FIELD)                                  \
  int FakeVMPlayer::NAME(int q, int value) {                   \
    bool applied = false;                                      \
    const int result = Record(#NAME, {q, value}, {}, &applied); \
    std::lock_guard lock(mutex_);                              \
    if (applied) values_.FIELD = value;                        \
    return result;                                             \
  }
// Values are stored without checks, so SelectAudioStream and SelectAngle may set a stream or angle
// past their counts.
FAKE_SET(SetRate, rate)
FAKE_SET(SetVolume, volume)
FAKE_SET(SetChannelMode, channelMode)
FAKE_SET(SetClosedCaptions, closedCaptions)
FAKE_SET(SelectAudioStream, currentAudioStream)
FAKE_SET(SelectAngle, currentAngle)
#undef FAKE_SET

int FakeVMPlayer::SetFullScreen(int on) {
  bool applied = false;
  const int result = Record("SetFullScreen", {on}, {}, &applied);
  std::lock_guard lock(mutex_);
  // Stored as given, so 2 reads back as 2 from IsFullScreen. There is no q, so every accepted call
  // takes effect.
  if (applied) values_.fullScreen = on;
  return result;
}

int FakeVMPlayer::SelectSubpicture(int q, int stream, int on) {
  bool applied = false;
  const int result = Record("SelectSubpicture", {q, stream, on}, {}, &applied);
  std::lock_guard lock(mutex_);
  if (applied) {
    values_.currentSubpicture = stream;
    values_.subpictureOn = on;
  }
  return result;
}

int FakeVMPlayer::PlayChapter(int q, int title, int number) {
  bool applied = false;
  const int result = Record("PlayChapter", {q, title, number}, {}, &applied);
  std::lock_guard lock(mutex_);
  // An accepted PlayChapter also sets the state to playing, whatever q is.
  if (applied) {
    values_.currentTitle = title;
    values_.currentChapter = number;
    values_.state = kStatePlaying;
  }
  return result;
}

// Video window.

int FakeVMPlayer::SetVideoOwner(HWND owner) { return Record("SetVideoOwner", {reinterpret_cast<std::intptr_t>(owner)}); }
int FakeVMPlayer::SetVideoRect(int x, int y, int width, int height) {
  return Record("SetVideoRect", {x, y, width, height});
}
// The video-window calls change no value; tests check them through CallsOf.
int FakeVMPlayer::ShowVideo(int visible) { return Record("ShowVideo", {visible}); }
int FakeVMPlayer::HideCursor(int hide) { return Record("HideCursor", {hide}); }

// Tables and discs.

int FakeVMPlayer::GetFileTypeCounts(int* typeCount, int* categoryCount) {
  const int result = Record("GetFileTypeCounts", {});
  std::lock_guard lock(mutex_);
  // Both counts are filled even when the answer is not kPlayerOk, unlike the getters above.
  Put(typeCount, static_cast<int>(values_.fileTypes.size()));
  Put(categoryCount, values_.fileTypeCategories);
  return result;
}

int FakeVMPlayer::GetFileTypeInfo(int index, int* category, char* ext, int extSize, int* extLen, char* desc,
                                  int descSize, int* descLen) {
  int result = Record("GetFileTypeInfo", {index});
  std::lock_guard lock(mutex_);
  // The range is checked before the configured result, so a bad index answers kPlayerBadArgument
  // even when another result was set.
  if (index < 0 || index >= static_cast<int>(values_.fileTypes.size())) return kPlayerBadArgument;
  if (result != kPlayerOk) return result;
  const FileType& type = values_.fileTypes[static_cast<std::size_t>(index)];
  Put(category, type.category);
  // Each length is the full byte count of its text, whatever size the buffer has.
  CopyText(type.extension, ext, extSize, extLen);
  CopyText(type.description, desc, descSize, descLen);
  return result;
}

int FakeVMPlayer::EnumCdDrives(int* count, char* buf, int bufSize, int* bytes) {
  const int result = Record("EnumCdDrives", {bufSize});
  std::lock_guard lock(mutex_);
  if (result != kPlayerOk) return result;
  Put(count, static_cast<int>(values_.cdDrives.size()));
  // The buffer is zeroed first, so each 4-byte slot ends in a NUL and slots left unwritten stay
  // empty.
  if (buf && bufSize > 0) std::memset(buf, 0, static_cast<std::size_t>(bufSize));
  int written = 0;
  for (const std::string& root : values_.cdDrives) {
    // A drive that does not fit whole ends the listing: a bufSize of 10 holds two slots, so a
    // third drive is left out, while count still reports every drive.
    if (!buf || written + 4 > bufSize) break;
    // Each root gets a 4-byte slot with at most 3 characters: "D:\" fills 3 bytes and the memset
    // supplies the ending zero; a longer root is cut to 3.
    std::memcpy(buf + written, root.c_str(), std::min<std::size_t>(root.size(), 3));
    written += 4;
  }
  // Without a buffer, bytes reports what all drives need (3 drives give 12); with a buffer, it
  // reports what was written.
  Put(bytes, buf ? written : 4 * static_cast<int>(values_.cdDrives.size()));
  return result;
}

int FakeVMPlayer::GetDiscType(const char* drive, int* type) {
  const int result = Record("GetDiscType", {}, drive ? drive : "");
  std::lock_guard lock(mutex_);
  if (result != kPlayerOk) return result;
  auto it = values_.discTypes.find(drive ? drive : "");
  // A drive that is not in the map, including a null drive looked up as empty text, answers
  // kDiscEmpty.
  Put(type, it == values_.discTypes.end() ? static_cast<int>(kDiscEmpty) : it->second);
  return result;
}

int FakeVMPlayer::GetMediaInfo(const char* address, MediaInfo* info) {
  const int result = Record("GetMediaInfo", {}, address ? address : "");
  std::lock_guard lock(mutex_);
  if (result != kPlayerOk) return result;
  auto it = values_.mediaInfo.find(address ? address : "");
  // An address that is not in the map answers kPlayerFailed, even when the configured result is
  // kPlayerOk.
  if (it == values_.mediaInfo.end()) return kPlayerFailed;
  if (info) *info = it->second;
  return result;
}

// Sound.

int FakeVMPlayer::SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                      SpectrumCallback callback, void* user) {
  bool applied = false;
  const int result = Record("SetSpectrumCallback", {q, windowMs, intervalMs, kind, barCount, maxHeight}, {}, &applied);
  std::lock_guard lock(mutex_);
  if (applied) {
    // Stored only when applied, so a failing result or a handler keeps the earlier callback;
    // storing a null callback makes FeedSpectrum return false.
    spectrum_ = callback;
    spectrumUser_ = user;
  }
  return result;
}

int FakeVMPlayer::SetEqualizer(int q, int preamp, const int* bands, int count) {
  std::vector<std::intptr_t> args{q, preamp, count};
  // The band values follow the three leading arguments; with null bands, count is logged but no
  // bands are.
  for (int i = 0; bands && i < count; ++i) args.push_back(bands[i]);
  return Record("SetEqualizer", std::move(args));
}

// Events: the engine's own queue.

int FakeVMPlayer::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  // The result of Record is ignored: the answer depends only on whether the queue delivers an
  // event within the timeout.
  Record("GetEvent", {timeoutMs});
  const HRESULT hr = EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs));
  return hr == S_OK ? kPlayerOk : kPlayerFailed;
}

int FakeVMPlayer::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  bool applied = false;
  int result = Record("SetNotifyWindow", {reinterpret_cast<std::intptr_t>(hwnd), message, lParam}, {}, &applied);
  // A refused or handled call returns its result without touching the queue.
  if (!applied) return result;
  // As the engine: the queue keeps its old target for a null window, the answer is still 0.
  if (EventQueue().SetNotifyTarget(hwnd, message, lParam) == 0) {
    // NotifyWindow and NotifyMessage change only when SetNotifyTarget returns 0.
    std::lock_guard lock(mutex_);
    notifyWindow_ = hwnd;
    notifyMessage_ = message;
  }
  return kPlayerOk;
}

// Discs and menus.

int FakeVMPlayer::GrabFrame(int q, int ms, IVMFrame** frame) {
  // The out-pointer is cleared first, so every failing path leaves null behind.
  Put(frame, static_cast<IVMFrame*>(nullptr));
  const int result = Record("GrabFrame", {q, ms});
  if (result != kPlayerOk) return result;
  std::function<IVMFrame*(int)> frames;
  {
    std::lock_guard lock(mutex_);
    // The picture source is copied under the lock and run after it is released, because it is test
    // code.
    frames = values_.frames;
  }
  // An unset source answers kPlayerNotSupported and a source returning null answers kPlayerFailed.
  // No AddRef is taken here, so the returned picture's reference goes to the caller.
  if (!frames) return kPlayerNotSupported;
  IVMFrame* picture = frames(ms);
  if (picture == nullptr) return kPlayerFailed;
  Put(frame, picture);
  return kPlayerOk;
}
// These calls only record and answer; none of them changes Values.
int FakeVMPlayer::SetPlayMode(int mode) { return Record("SetPlayMode", {mode}); }
int FakeVMPlayer::SelectAtPosition(int x, int y) { return Record("SelectAtPosition", {x, y}); }
int FakeVMPlayer::ActivateAtPosition(int x, int y) { return Record("ActivateAtPosition", {x, y}); }
int FakeVMPlayer::SelectRelativeButton(int q, int direction) { return Record("SelectRelativeButton", {q, direction}); }
int FakeVMPlayer::ActivateButton(int q) { return Record("ActivateButton", {q}); }
int FakeVMPlayer::MenuCommand(int q, int command) { return Record("MenuCommand", {q, command}); }
