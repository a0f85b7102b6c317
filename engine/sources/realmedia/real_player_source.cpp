/*
 * Implements the player interface over an engine module that is loaded for each presentation. Open
 * loads the library, creates the engine and its player, gives the player a CRealClientContext as
 * client context and error sink, and then opens the address. ReleaseAll undoes those steps in
 * reverse order, for Close, for every failing Open step and for the destructor. Transport calls go
 * straight to the outside player and post state and rate events. Position, length, video size,
 * site and clip texts come from the context, which the module updates from its own threads. Most
 * calls answer kPlayerNotNow without media, and a nonzero q only asks whether the call would be
 * accepted.
 */
#include "engine/sources/realmedia/real_player_source.h"

#include <algorithm>
#include <climits>

#include "platform/base/log.h"
#include "platform/base/text_encoding.h"

IVMPlayer* CreateRealPlayerSource() { return CreatePlayerObject<CRealPlayerSource>(); }

CRealPlayerSource::CRealPlayerSource() {
  // A new source first reports the no-media state.
  EventQueue().Post(kEventCategoryNotify, kEventStateChanged, kStateNoMedia, false);
}

CRealPlayerSource::~CRealPlayerSource() {
  // The outside player is stopped before ReleaseAll closes it.
  if (player_) player_->Stop();
  ReleaseAll();
}

void CRealPlayerSource::PostPlayerEvent(int category, int code) { EventQueue().Post(category, code, 0, false); }

void CRealPlayerSource::SetState(int state) {
  state_ = state;
  EventQueue().Post(kEventCategoryNotify, kEventStateChanged, state, false);
}

ComPtr<CRealClientContext> CRealPlayerSource::Context() const {
  platform::MutexLock lock(contextMutex_);
  return context_;
}

void CRealPlayerSource::ReleaseAll() {
  // The error sink is removed while both the player and the context still exist.
  if (errorSinkControl_ && errorSink_) errorSinkControl_->RemoveErrorSink(errorSink_.Get());
  errorSinkControl_.Reset();
  errorSink_.Reset();
  ComPtr<CRealClientContext> context;
  {
    platform::MutexLock lock(contextMutex_);
    // Once it is moved out under the lock, Context() on other threads returns null. The detach
    // then runs outside the lock, and later calls from the module into the context change nothing.
    context = std::move(context_);
  }
  if (context) context->Detach();
  context.Reset();
  // The player is closed before the engine. The library is unloaded last because CloseEngine is
  // one of its entry points.
  if (engine_ && player_) engine_->ClosePlayer(player_.Get());
  player_.Reset();
  if (engine_) library_.CloseEngine()(engine_);
  engine_ = nullptr;
  library_.Unload();
}

int CRealPlayerSource::Open(const char* address) {
  if (!address) return kPlayerBadArgument;
  // Both run, so an open presentation, or the leftovers of a failed Open, are gone before the
  // library is loaded again. Close alone answers kPlayerNotNow without media.
  Close(0);
  ReleaseAll();
  const auto folder = RealEngineFolder();
  if (!folder || !library_.Load(*folder / kRealEngineLibraryName)) {
    // Only a missing folder is logged here; Load logs its own failures.
    if (!folder) MORVANE_LOG(engine, Error, "RealMedia %s: no folder holds the engine module", platform::log::WithoutCredentials(address).c_str());
    return kPlayerFailed;
  }
  // Each failing step lets go of what the earlier ones made.
  auto fail = [this] {
    ReleaseAll();
    return kPlayerFailed;
  };
  // A non-S_OK result or a null engine leaves engine_ null, so ReleaseAll never calls CloseEngine
  // on it.
  if (library_.CreateEngine()(&engine_) != S_OK || !engine_) {
    engine_ = nullptr;
    return fail();
  }
  if (engine_->CreatePlayer(player_.Put()) != S_OK || !player_) return fail();
  // The context is published under contextMutex_ because getters on other threads read it through
  // Context().
  ComPtr<CRealClientContext> context = CRealClientContext::Create(player_.Get(), this);
  if (!context) return fail();
  {
    platform::MutexLock lock(contextMutex_);
    context_ = context;
  }
  // The cast picks one base, so a single pointer stands for the whole context.
  player_->SetClientContext(static_cast<IRealAuthenticationRequest*>(context.Get()));
  errorSinkControl_ = player_.As<IRealErrorSinkControl>(IID_IRealErrorSinkControl);
  if (errorSinkControl_) {
    errorSink_ = ComPtr<IRealErrorSink>(context.Get());
    // When adding the sink fails, errorSink_ is cleared and ReleaseAll removes nothing. Without
    // the control interface, no sink is added at all.
    if (FAILED(errorSinkControl_->AddErrorSink(errorSink_.Get(), kRealSeverityPanic, kRealSeverityInformational)))
      errorSink_.Reset();
  }
  if (const HRESULT hr = player_->OpenURL(address); hr != S_OK) {
    MORVANE_LOG(engine, Error, "RealMedia %s: the engine module refused it (0x%08X)",
                platform::log::WithoutCredentials(address).c_str(), static_cast<unsigned>(hr));
    return fail();
  }
  // Stopped is reported only after OpenURL succeeds. The stored video owner and notify target are
  // then applied again for the new presentation.
  SetState(kStateStopped);
  SetVideoOwner(owner_);
  SetNotifyWindow(notifyWindow_, notifyMessage_, notifyParam_);
  return kPlayerOk;
}

int CRealPlayerSource::Begin() {
  if (player_->Begin() != S_OK) return kPlayerFailed;
  SetState(kStatePlaying);
  EventQueue().Post(kEventCategoryNotify, kEventRateChanged, kRateNormal, false);
  return kPlayerOk;
}

int CRealPlayerSource::PauseOutside() {
  if (player_->Pause() != S_OK) return kPlayerFailed;
  SetState(kStatePaused);
  EventQueue().Post(kEventCategoryNotify, kEventRateChanged, kRatePaused, false);
  return kPlayerOk;
}

int CRealPlayerSource::Play(int q) {
  // A presentation that is already playing answers kPlayerNotNow. From stopped or paused, Begin
  // starts it.
  if (!HasMedia() || state_ == kStatePlaying) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return Begin();
}

int CRealPlayerSource::Pause(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Pause toggles: paused resumes, playing pauses, and stopped is left alone with kPlayerOk.
  if (state_ == kStatePaused) return Begin();
  if (state_ == kStatePlaying) return PauseOutside();
  return kPlayerOk;
}

int CRealPlayerSource::Close(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  player_->Stop();
  ReleaseAll();
  // Events still queued from the closed presentation are dropped, so the no-media state posted
  // next is what the client sees.
  EventQueue().Clear();
  SetState(kStateNoMedia);
  return kPlayerOk;
}

int CRealPlayerSource::Seek(long long ms) {
  // A target before the start is the start.
  const auto target = static_cast<ULONG>(std::clamp<long long>(ms, 0, UINT_MAX));
  return player_->Seek(target) == S_OK ? kPlayerOk : kPlayerFailed;
}

int CRealPlayerSource::SeekBackward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  const auto context = Context();
  if (!context) return kPlayerFailed;
  // With position 2500 and 5 seconds the target is -2500, which Seek turns into 0. The long long
  // arithmetic keeps large second counts from overflowing int.
  return Seek(static_cast<long long>(context->PositionMs()) - 1000LL * seconds);
}

int CRealPlayerSource::SeekForward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  const auto context = Context();
  if (!context) return kPlayerFailed;
  return Seek(static_cast<long long>(context->PositionMs()) + 1000LL * seconds);
}

int CRealPlayerSource::GetDuration(int* ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (!ms) return kPlayerBadArgument;
  const auto context = Context();
  if (!context) return kPlayerFailed;
  *ms = context->LengthMs();
  return kPlayerOk;
}

int CRealPlayerSource::GetPosition(int* ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (!ms) return kPlayerBadArgument;
  const auto context = Context();
  if (!context) return kPlayerFailed;
  *ms = context->PositionMs();
  return kPlayerOk;
}

int CRealPlayerSource::SetPosition(int q, int ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return Seek(ms);
}

int CRealPlayerSource::SetVideoOwner(HWND owner) {
  owner_ = owner;
  return kPlayerOk;
}

int CRealPlayerSource::SetVideoRect(int x, int y, int w, int h) {
  if (!HasMedia()) return kPlayerNotNow;
  const auto context = Context();
  // A site exists only once the module has attached one; without it, the rectangle cannot be
  // applied.
  const ComPtr<IRealSite> site = context ? context->AttachedSite() : nullptr;
  if (!site) return kPlayerFailed;
  site->SetSize({w, h});
  site->SetPosition({x, y});
  return kPlayerOk;
}

int CRealPlayerSource::GetVideoSize(int* width, int* height) {
  if (!HasMedia()) return kPlayerNotNow;
  if (!width || !height) return kPlayerBadArgument;
  const auto context = Context();
  const RealSize size = context ? context->VideoSize() : RealSize{};
  // Either side being 0 means no size has been reported yet, so the call fails instead of
  // answering 0x0.
  if (size.cx == 0 || size.cy == 0) return kPlayerFailed;
  *width = size.cx;
  *height = size.cy;
  return kPlayerOk;
}

int CRealPlayerSource::HideCursor(int hide) {
  if (!HasMedia()) return kPlayerNotNow;
  // Without a context the call still succeeds and changes nothing.
  if (const auto context = Context()) context->SetCursorHidden(hide != 0);
  return kPlayerOk;
}

int CRealPlayerSource::GetState(int* state) {
  if (!state) return kPlayerBadArgument;
  *state = state_;
  return kPlayerOk;
}

int CRealPlayerSource::SetRate(int q, int rateCode) {
  if (!HasMedia()) return kPlayerNotNow;
  // Only paused and normal rates are supported. Any other code answers kPlayerNotNow, even for a
  // query.
  if (rateCode != kRatePaused && rateCode != kRateNormal) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // A rate that already matches the state, or any rate while stopped, is left alone with
  // kPlayerOk.
  if (rateCode == kRatePaused && state_ == kStatePlaying) return PauseOutside();
  if (rateCode == kRateNormal && state_ == kStatePaused) return Begin();
  return kPlayerOk;
}

int CRealPlayerSource::GetRate(int* rateCode) {
  if (!HasMedia()) return kPlayerNotNow;
  if (!rateCode) return kPlayerBadArgument;
  *rateCode = state_ == kStatePaused ? kRatePaused : kRateNormal;
  return kPlayerOk;
}

int CRealPlayerSource::HasVideo(int* yes) {
  if (!HasMedia()) return kPlayerNotNow;
  if (!yes) return kPlayerBadArgument;
  const auto context = Context();
  *yes = context && context->HasSite() ? 1 : 0;
  return kPlayerOk;
}

int CRealPlayerSource::GetMediaInfo(const char* address, MediaInfo* info) {
  if (!info) return kPlayerBadArgument;
  // Only the open presentation is described.
  if (address) return kPlayerNotNow;
  const auto context = Context();
  if (!HasMedia() || !context) return kPlayerNotNow;
  // The texts are copied as UTF-8 within each array's size, and no other field of info is written.
  platform::CopyUtf8(info->author, sizeof info->author, context->ClipText(CRealClipInfo::kAuthor));
  platform::CopyUtf8(info->title, sizeof info->title, context->ClipText(CRealClipInfo::kTitle));
  return kPlayerOk;
}

int CRealPlayerSource::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  // timeoutMs is cast to DWORD, so -1 becomes 0xFFFFFFFF.
  return EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs)) == S_OK ? kPlayerOk
                                                                                       : kPlayerFailed;
}

int CRealPlayerSource::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  notifyWindow_ = hwnd;
  notifyMessage_ = message;
  notifyParam_ = lParam;
  // The values are also stored so that Open can apply them to the next presentation.
  EventQueue().SetNotifyTarget(hwnd, message, lParam);
  return kPlayerOk;
}

// This source never grabs frames.
int CRealPlayerSource::GrabFrame(int, int, IVMFrame**) { return kPlayerNotNow; }
