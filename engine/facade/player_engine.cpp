/*
 * Implements the process-wide engine object behind the library export. CreateOrGet keeps at most
 * one live CPlayerEngine, which holds at most one current source player and passes most IVMPlayer
 * calls on to it. Open runs the chosen source's open outside the lock and makes the source current
 * only afterwards; an open ticket lets a Close or another Open cancel it meanwhile. sourceMutex_
 * guards source_, opening_, openTicket_ and settings_, and calls are made on counted copies, so a
 * source's destructor never runs under the lock. Disc, drive and file-type queries need no source.
 */
#include "engine/facade/player_engine.h"

#include <cstring>
#include <new>

#include "engine/facade/cd_drive_list.h"
#include "engine/facade/disc_type_probe.h"
#include "engine/facade/file_type_table.h"
#include "engine/facade/source_selection.h"
#include "platform/base/log.h"
#include "platform/disc/drive_table.h"

namespace {
// The process-wide engine; cleared by the engine's destructor.
std::mutex instanceMutex;
// Read and written only while instanceMutex is held.
CPlayerEngine* instance = nullptr;

// The source's paced spectrum rows, when it has them.
ComPtr<IVMSpectrumRows> SpectrumRowsOf(IVMPlayer* source) {
  // A source without the interface yields null rather than an error.
  ComPtr<IVMSpectrumRows> rows;
  if (FAILED(source->QueryInterface(IID_IVMSpectrumRows, rows.PutVoid()))) return nullptr;
  return rows;
}
}  // namespace

HRESULT CPlayerEngine::CreateOrGet(IVMPlayer** out) {
  if (out == nullptr) return E_POINTER;
  std::lock_guard lock(instanceMutex);
  // An engine whose last Release is under way is never handed out again.
  if (instance != nullptr && instance->ReferenceCount() > 0) {
    *out = instance;
    return S_OK;
  }
  CPlayerEngine* engine = nullptr;
  try {
    engine = new CPlayerEngine();
  } catch (const std::bad_alloc&) {
    // Also a failed allocation inside the constructor: nothing is thrown to the client.
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  // This is the reference handed to the caller. instance is set only after construction succeeds,
  // so a failed construction leaves no instance behind.
  engine->AddRef();
  instance = engine;
  *out = engine;
  return S_OK;
}

// A selector supplied in the options replaces SelectSourcePlayer. The notify window posts into
// this engine's own EventQueue.
CPlayerEngine::CPlayerEngine(EngineOptions options)
    : selectSource_(options.selectSource ? std::move(options.selectSource) : SourceSelector(&SelectSourcePlayer)),
      notifyWindow_(std::make_unique<NotifyWindow>(&EventQueue())) {
  // The watcher targets the notify window's handle, which is why that window is built first.
  if (options.watchDiscs) discWatcher_ = std::make_unique<platform::disc::DiscWatcher>(notifyWindow_->hwnd());
}

CPlayerEngine::~CPlayerEngine() {
  {
    // Cleared first, and only when it still points here, so CreateOrGet stops handing out an
    // engine that is being destroyed.
    std::lock_guard lock(instanceMutex);
    if (instance == this) instance = nullptr;
  }
  Close(0);
  // The watcher targets the window's handle, so it goes before the window.
  discWatcher_.reset();
  notifyWindow_.reset();
}

ComPtr<IVMPlayer> CPlayerEngine::CurrentSource() const {
  platform::MutexLock lock(sourceMutex_);
  // The counted copy keeps the source alive for the caller even if a Close replaces it meanwhile.
  return source_;
}

ComPtr<IVMPlayer> CPlayerEngine::ReplaceSource(ComPtr<IVMPlayer> source) {
  platform::MutexLock lock(sourceMutex_);
  // The previous source comes back to the caller, who releases it outside the lock.
  std::swap(source_, source);
  return source;
}

int CPlayerEngine::Open(const char* address) {
  // Addresses shorter than six characters are refused before anything is closed.
  if (address == nullptr || std::strlen(address) < 6) return kPlayerBadArgument;
  // Any current or pending source is dropped first, so at most one exists at a time.
  Close(0);
  // Attach takes over the reference returned by the selector without adding another.
  ComPtr<IVMPlayer> source = ComPtr<IVMPlayer>::Attach(selectSource_(address));
  if (!source) {
    MORVANE_LOG(engine, Error, "Open %s: no source takes the address", platform::log::WithoutCredentials(address).c_str());
    return kPlayerFailed;
  }
  // The settings are copied under the lock and applied before the source opens. The source starts
  // with the client's video owner, notify target and channel mode.
  const SourceSettings settings = Settings();
  source->SetVideoOwner(settings.videoOwner);
  source->SetNotifyWindow(settings.notifyTarget, settings.notifyMessage, settings.notifyLParam);
  source->SetChannelMode(0, settings.channelMode);
  std::uint64_t ticket = 0;
  {
    platform::MutexLock lock(sourceMutex_);
    // opening_ lets a Close on another thread find and cancel this source, and the ticket
    // identifies this open.
    opening_ = source;
    ticket = ++openTicket_;
  }
  // The source becomes current when its open has ended, failed or not: a client may open a
  // network address on a thread of its own, and its other calls meanwhile see no medium. A
  // Close (or another Open) meanwhile cancels it: it is then dropped, and the open fails.
  int result = source->Open(address);
  bool cancelled = false;
  {
    platform::MutexLock lock(sourceMutex_);
    // Cleared only while it still holds this source; if a Close has already taken it, it is left
    // alone.
    if (opening_.Get() == source.Get()) opening_.Reset();
    // A Close or Open since this open started has bumped the counter. For example, ticket 5
    // against openTicket_ 6 means this open was cancelled.
    cancelled = ticket != openTicket_;
    if (!cancelled) std::swap(source_, source);  // `source` now holds what was current (none)
  }
  if (cancelled) {
    MORVANE_LOG(engine, Info, "Open %s: a Close ended it", platform::log::WithoutCredentials(address).c_str());
    // A cancelled open reports failure whatever the source answered, and its source is released
    // below.
    result = kPlayerFailed;
  } else if (result != kPlayerOk) {
    MORVANE_LOG(engine, Error, "Open %s: the source refused it (result %d)",
                platform::log::WithoutCredentials(address).c_str(), result);
  }
  source.Reset();  // outside the lock: a destructor stops and unloads
  return result;
}

CPlayerEngine::SourceSettings CPlayerEngine::Settings() const {
  platform::MutexLock lock(sourceMutex_);
  return settings_;
}

int CPlayerEngine::Close(int q) {
  ComPtr<IVMPlayer> opening;
  {
    platform::MutexLock lock(sourceMutex_);
    if (!source_ && !opening_) return kPlayerNotNow;
    // A non-zero q returns here whenever something is open or opening, and changes nothing.
    if (q != 0) return kPlayerOk;
    // An open under way on another thread is cancelled; it drops its source when it ends.
    opening = std::exchange(opening_, nullptr);
    // The bump makes the pending Open see itself as cancelled once its source's open returns.
    if (opening) ++openTicket_;
  }
  // Only sources built on CMediaPlayerBase can be told to end a blocking open early. Others are
  // dropped when their open returns.
  if (auto* pending = dynamic_cast<CMediaPlayerBase*>(opening.Get())) pending->CancelOpen();
  opening.Reset();
  ReplaceSource(nullptr).Reset();  // the source's destructor stops and unloads it
  CPlayerEventQueue& queue = EventQueue();
  // Posted after the source is gone, telling the client there is no medium, the rate is paused and
  // the state is no-media.
  queue.Post(kEventCategoryNotify, kEventMediaChanged, 0, false);
  queue.Post(kEventCategoryNotify, kEventRateChanged, kRatePaused, false);
  queue.Post(kEventCategoryNotify, kEventStateChanged, kStateNoMedia, false);
  return kPlayerOk;
}

int CPlayerEngine::Play(int q) {
  const int result = Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Play(q); });
  // Failures are logged only when q is 0.
  if (result != kPlayerOk && q == 0) MORVANE_LOG(engine, Error, "Play: the source answers %d", result);
  return result;
}
int CPlayerEngine::Pause(int q) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Pause(q); }); }
int CPlayerEngine::StepFrame(int q) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->StepFrame(q); }); }
int CPlayerEngine::Previous(int q) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Previous(q); }); }
int CPlayerEngine::Next(int q) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Next(q); }); }
int CPlayerEngine::SeekBackward(int q, int seconds) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SeekBackward(q, seconds); });
}
int CPlayerEngine::SeekForward(int q, int seconds) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SeekForward(q, seconds); });
}
int CPlayerEngine::GetDuration(int* ms) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetDuration(ms); }); }
int CPlayerEngine::GetPosition(int* ms) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetPosition(ms); }); }
int CPlayerEngine::SetPosition(int q, int ms) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetPosition(q, ms); });
}

int CPlayerEngine::SetVideoOwner(HWND owner) {
  {
    platform::MutexLock lock(sourceMutex_);
    // Stored so that the next source opened gets the owner too.
    settings_.videoOwner = owner;
  }
  if (auto source = CurrentSource()) source->SetVideoOwner(owner);
  return kPlayerOk;
}

int CPlayerEngine::SetVideoRect(int x, int y, int width, int height) {
  return Forward(kPlayerFailed, [&](IVMPlayer* s) { return s->SetVideoRect(x, y, width, height); });
}
int CPlayerEngine::ShowVideo(int visible) {
  return Forward(kPlayerFailed, [&](IVMPlayer* s) { return s->ShowVideo(visible); });
}
int CPlayerEngine::GetVideoSize(int* width, int* height) {
  return Forward(kPlayerFailed, [&](IVMPlayer* s) { return s->GetVideoSize(width, height); });
}
int CPlayerEngine::HideCursor(int hide) { return Forward(kPlayerFailed, [&](IVMPlayer* s) { return s->HideCursor(hide); }); }

int CPlayerEngine::GetState(int* state) {
  // Without a source, the engine reports the no-media state itself instead of failing.
  if (auto source = CurrentSource()) return source->GetState(state);
  if (state == nullptr) return kPlayerBadArgument;
  *state = kStateNoMedia;
  return kPlayerOk;
}

int CPlayerEngine::SetRate(int q, int rateCode) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetRate(q, rateCode); });
}
int CPlayerEngine::GetRate(int* rateCode) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetRate(rateCode); }); }
int CPlayerEngine::Reserved23(int a, int b) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved23(a, b); }); }
int CPlayerEngine::Reserved24(int a) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved24(a); }); }
int CPlayerEngine::SetVolume(int q, int volume) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetVolume(q, volume); });
}
int CPlayerEngine::GetVolume(int* volume) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetVolume(volume); }); }
int CPlayerEngine::HasVideo(int* yes) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->HasVideo(yes); }); }
int CPlayerEngine::HasAudio(int* yes) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->HasAudio(yes); }); }

int CPlayerEngine::GetFileTypeCounts(int* typeCount, int* categoryCount) {
  // Null pointers are skipped. Both counts are constants of the file-type table.
  if (typeCount != nullptr) *typeCount = kFileTypeCount;
  if (categoryCount != nullptr) *categoryCount = kFileTypeCategoryCount;
  return kPlayerNotSupported;  // callers rely on this value
}

int CPlayerEngine::GetFileTypeInfo(int index, int* category, char* ext, int extSize, int* extLen, char* desc,
                                   int descSize, int* descLen) {
  return GetFileTypeInfoFromTable(index, category, ext, extSize, extLen, desc, descSize, descLen);
}

int CPlayerEngine::EnumCdDrives(int* count, char* buf, int bufSize, int* bytes) {
  std::vector<std::string> roots;
  // Every drive's root is passed on, and EnumCdDrivesInto keeps only three-character roots.
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) roots.push_back(drive.Root());
  return EnumCdDrivesInto(roots, count, buf, bufSize, bytes);
}

int CPlayerEngine::IsFullScreen(int* on) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->IsFullScreen(on); }); }
int CPlayerEngine::SetFullScreen(int on) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetFullScreen(on); }); }
int CPlayerEngine::GetTitleInfo(int* count, int* current) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetTitleInfo(count, current); });
}
int CPlayerEngine::GetChapterInfo(int title, int* count, int* current) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetChapterInfo(title, count, current); });
}
int CPlayerEngine::PlayChapter(int q, int title, int number) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->PlayChapter(q, title, number); });
}

int CPlayerEngine::GetDiscType(const char* drive, int* type) { return ProbeDiscType(drive, type); }

int CPlayerEngine::SetChannelMode(int q, int mode) {
  // Only a q of 0 changes the stored mode, which Open passes to the next source.
  if (q == 0) {
    platform::MutexLock lock(sourceMutex_);
    settings_.channelMode = mode;
  }
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetChannelMode(q, mode); });
}

int CPlayerEngine::GetChannelMode(int* mode) {
  // With no source, the stored channel mode is reported.
  if (auto source = CurrentSource()) return source->GetChannelMode(mode);
  if (mode == nullptr) return kPlayerBadArgument;
  *mode = Settings().channelMode;
  return kPlayerOk;
}

int CPlayerEngine::SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                       SpectrumCallback callback, void* user) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) {
    return s->SetSpectrumCallback(q, windowMs, intervalMs, kind, barCount, maxHeight, callback, user);
  });
}

HRESULT CPlayerEngine::QueryInterface(REFIID iid, void** out) {
  return QueryPlayerOrSpectrumRows(*this, spectrumRows_, iid, out);
}

int CPlayerEngine::PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) {
    // A source without paced spectrum rows answers kPlayerNotSupported.
    const ComPtr<IVMSpectrumRows> rows = SpectrumRowsOf(s);
    return rows ? rows->PaceSpectrumRows(waiting, user) : kPlayerNotSupported;
  });
}

int CPlayerEngine::TakeSpectrumRows(int* nextMs) {
  if (nextMs == nullptr) return kPlayerBadArgument;
  *nextMs = -1;
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) {
    const ComPtr<IVMSpectrumRows> rows = SpectrumRowsOf(s);
    return rows ? rows->TakeSpectrumRows(nextMs) : kPlayerNotSupported;
  });
}

int CPlayerEngine::SetEqualizer(int q, int preamp, const int* bands, int count) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetEqualizer(q, preamp, bands, count); });
}

int CPlayerEngine::GetMediaInfo(const char* address, MediaInfo* info) {
  // Also called from the audio player's worker thread: hold a reference for the call.
  int result = kPlayerFailed;
  if (ComPtr<IVMPlayer> source = CurrentSource()) {
    result = source->GetMediaInfo(address, info);
    // The open source describes only files of its own kind (the MP3 player no WAVE file, a
    // disc player none): a file it cannot describe is asked of a source of its own kind, so
    // the answer does not depend on what happens to be playing.
    if (result == kPlayerOk || address == nullptr) return result;
  }
  // A source chosen for the address describes the file and is released on return. If no source
  // takes the address, the current source's result, or kPlayerFailed, is returned.
  ComPtr<IVMPlayer> temporary = ComPtr<IVMPlayer>::Attach(selectSource_(address));
  if (!temporary) return result;
  return temporary->GetMediaInfo(address, info);
}

int CPlayerEngine::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  // The engine's own events, such as disc and close notices, are read first. The source is asked,
  // with the same timeout, only when Get does not return S_OK.
  if (EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs)) == S_OK) return kPlayerOk;
  return Forward(kPlayerFailed, [&](IVMPlayer* s) { return s->GetEvent(category, code, param, timeoutMs); });
}

int CPlayerEngine::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  {
    platform::MutexLock lock(sourceMutex_);
    settings_.notifyTarget = hwnd;
    settings_.notifyMessage = message;
    settings_.notifyLParam = lParam;
  }
  // The current source and the engine's own queue both notify the same window.
  if (auto source = CurrentSource()) source->SetNotifyWindow(hwnd, message, lParam);
  EventQueue().SetNotifyTarget(hwnd, message, lParam);
  return kPlayerOk;
}

int CPlayerEngine::Reserved45(int a) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved45(a); }); }
int CPlayerEngine::GrabFrame(int q, int ms, IVMFrame** frame) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GrabFrame(q, ms, frame); });
}
int CPlayerEngine::SetPlayMode(int mode) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetPlayMode(mode); }); }
// The navigation, stream, angle and caption calls from here on go unchanged to the current source
// through Forward.
int CPlayerEngine::SelectAtPosition(int x, int y) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SelectAtPosition(x, y); });
}
int CPlayerEngine::ActivateAtPosition(int x, int y) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->ActivateAtPosition(x, y); });
}
int CPlayerEngine::SelectRelativeButton(int q, int direction) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SelectRelativeButton(q, direction); });
}
int CPlayerEngine::ActivateButton(int q) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->ActivateButton(q); }); }
int CPlayerEngine::GetSubpictureInfo(int* count, int* current, int* on) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetSubpictureInfo(count, current, on); });
}
int CPlayerEngine::SelectSubpicture(int q, int stream, int on) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SelectSubpicture(q, stream, on); });
}
int CPlayerEngine::GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetSubpictureLanguage(stream, lcid, name, nameSize); });
}
int CPlayerEngine::GetAudioStreamInfo(int* count, int* current) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetAudioStreamInfo(count, current); });
}
int CPlayerEngine::SelectAudioStream(int q, int stream) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SelectAudioStream(q, stream); });
}
int CPlayerEngine::GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetAudioStreamLanguage(stream, lcid, name, nameSize); });
}
int CPlayerEngine::GetAngleInfo(int* count, int* current) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetAngleInfo(count, current); });
}
int CPlayerEngine::SelectAngle(int q, int angle) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SelectAngle(q, angle); }); }
int CPlayerEngine::Reserved60(int a, int b) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved60(a, b); }); }
int CPlayerEngine::Reserved61(int a) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved61(a); }); }
int CPlayerEngine::Reserved62(int a, int b, int c, int d) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->Reserved62(a, b, c, d); });
}
int CPlayerEngine::SetClosedCaptions(int q, int on) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->SetClosedCaptions(q, on); });
}
int CPlayerEngine::GetClosedCaptions(int* on) { return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->GetClosedCaptions(on); }); }
// Neither q nor command is checked here; the source judges both.
int CPlayerEngine::MenuCommand(int q, int command) {
  return Forward(kPlayerNotNow, [&](IVMPlayer* s) { return s->MenuCommand(q, command); });
}
