/*
 * Plays a file or address through a DirectShow filter graph. Open builds that graph with an audio
 * tap that carries channel mode, spectrum and equalizer, and it can be cancelled from another
 * thread through openMutex_. Except for network streams, Open also builds a second, silent capture
 * graph that GrabFrame seeks without moving playback. The transport calls drive the graph's
 * control and seeking interfaces, and each state change posts an event. GetEvent turns graph
 * events into queue events. The current graph is published under its own mutex so media
 * information can be read from any thread.
 */
#include "engine/sources/dshow/dshow_player.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "engine/graph/media_module.h"
#include "engine/graph/remove_unconnected_filters.h"
#include "engine/helpers/special_file.h"
#include "platform/base/log.h"
#include "platform/base/log_context.h"
#include "platform/base/text_encoding.h"
#include "platform/media/base/network_address.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {
// DirectShow reference time counts 100 ns units, so one second is ten million of them.
constexpr LONGLONG kUnitsPerSecond = 10'000'000;

// Case-insensitive, so "FILE:" and "file:" both match.
bool StartsWithFile(const char* address) { return strncasecmp(address, "file:", 5) == 0; }

// The rate of a rate code this player knows (5..10), or a negative value.
double RateOf(int code) {
  switch (code) {
    case kRatePaused: return 0.0;
    case kRateSlow8: return 0.125;
    case kRateSlow4: return 0.25;
    case kRateSlow2: return 0.5;
    case kRateNormal: return 1.0;
    case kRateFast2: return 2.0;
    // A negative rate makes SetRate answer kPlayerNotNow.
    default: return -1.0;
  }
}
}  // namespace

IVMPlayer* CreateDShowPlayer() { return CreatePlayerObject<CDShowPlayer>(); }

// The first event a client reads reports that there is no media yet.
CDShowPlayer::CDShowPlayer() { EventQueue().Post(kEventCategoryNotify, kEventStateChanged, kStateNoMedia, false); }

CDShowPlayer::~CDShowPlayer() { Close(0); }

// Every state change posts kEventStateChanged carrying the new state.
void CDShowPlayer::SetState(int state) {
  state_ = state;
  PostEvent(kEventCategoryNotify, kEventStateChanged, state);
}

// Adds no decoder filter and lets the build go on.
bool CDShowPlayer::AddDecoderFilters(IGraphBuilder*) { return true; }

bool CDShowPlayer::RenderSource(IGraphBuilder* graph, const char* path) {
  return SUCCEEDED(graph->RenderFile(path, nullptr));
}

bool CDShowPlayer::BeginBuilding(ComPtr<IGraphBuilder> graph) {
  // Publishes the graph under openMutex_ so CancelOpen can abort a render under way. It returns
  // false when a cancel came first.
  platform::MutexLock lock(openMutex_);
  buildingGraph_ = std::move(graph);
  return !openCancelled_;
}

// Clears the published graph and reports whether a cancel arrived while rendering.
bool CDShowPlayer::EndBuilding() { return BeginBuilding(nullptr); }

void CDShowPlayer::CancelOpen() {
  platform::MutexLock lock(openMutex_);
  // The cancelled flag also stops any later BeginBuilding, so an open that starts after the cancel
  // fails too.
  openCancelled_ = true;
  if (buildingGraph_) buildingGraph_->Abort();
}

bool CDShowPlayer::BuildGraph(const std::string& path) {
  const platform::log::ScopedContext context("playback");
  graph_ = engine::graph::CreateFilterGraph();
  if (!graph_ || !AddDecoderFilters(graph_.Get())) return false;
  ComPtr<CAudioTapFilter> tap(new CAudioTapFilter());
  if (FAILED(graph_->AddFilter(tap.Get(), "VAudioSF Filter"))) return false;
  tap_ = tap.As<IAudioTapControl>(IID_IAudioTapControl);
  // The tap is already in the graph and takes PCM, so automatic connection puts it between
  // the audio decoder and the audio renderer.
  const bool started = BeginBuilding(graph_);
  const bool rendered = started && RenderSource(graph_.Get(), path.c_str());
  // Checked before the render result, so a render cut short by Abort is logged as cancelled rather
  // than as a file no graph renders.
  if (!EndBuilding()) {
    MORVANE_LOG(engine, Info, "%s: the open was cancelled", platform::log::WithoutCredentials(path).c_str());
    return false;
  }
  if (!rendered) {
    MORVANE_LOG(engine, Error, "%s: no graph renders the file", platform::log::WithoutCredentials(path).c_str());
    return false;
  }
  seeking_ = graph_.As<IMediaSeeking>(IID_IMediaSeeking);
  // TakeGraphInterfaces must succeed and the seeking interface must exist, since the transport
  // methods use both without checking.
  if (!TakeGraphInterfaces() || !seeking_) {
    MORVANE_LOG(engine, Error, "%s: the graph lacks a control interface", platform::log::WithoutCredentials(path).c_str());
    return false;
  }
  // A stream from the network is not opened a second time for frame capture.
  if (!IsNetworkAddress(path)) BuildCaptureGraph(path);
  return true;
}

void CDShowPlayer::BuildCaptureGraph(const std::string& path) {
  ComPtr<CFrameCaptureFilter> filter(new CFrameCaptureFilter());
  captureGraph_ = engine::graph::CreateFilterGraph();
  // When this fails, capture_ stays empty and GrabFrame answers kPlayerFailed.
  if (!captureGraph_ || FAILED(captureGraph_->AddFilter(filter.Get(), "VM Video Capture"))) return;
  capture_ = filter;
  captureGraph_->RenderFile(path.c_str(), nullptr);
  // The capture graph stays silent and invisible: its renderers go.
  for (bool removed = true; removed;) {
    removed = false;
    for (auto& f : FiltersOf(captureGraph_.Get())) {
      if (f.As<IVideoWindow>(IID_IVideoWindow) || f.As<IBasicAudio>(IID_IBasicAudio)) {
        captureGraph_->RemoveFilter(f.Get());
        removed = true;
        break;
      }
    }
  }
  // Then drops the filters those removals left without a connection.
  RemoveUnconnectedFilters(captureGraph_.Get());
}

ComPtr<IGraphBuilder> CDShowPlayer::SharedGraph() const {
  // sharedGraph_ has its own mutex because GetMediaInfo with no address may read it from another
  // thread.
  platform::MutexLock lock(sharedGraphMutex_);
  return sharedGraph_;
}

void CDShowPlayer::ShareGraph(ComPtr<IGraphBuilder> graph) {
  platform::MutexLock lock(sharedGraphMutex_);
  sharedGraph_ = std::move(graph);
}

void CDShowPlayer::ReleaseAll() {
  // The graph is unshared first, so another thread cannot pick it up while it is torn down.
  ShareGraph(nullptr);
  if (captureGraph_)
    if (auto control = captureGraph_.As<IMediaControl>(IID_IMediaControl)) control->Stop();
  seeking_.Reset();
  tap_.Reset();
  ReleaseGraph();
  capture_.Reset();
  captureGraph_.Reset();
}

int CDShowPlayer::Open(const char* address) {
  // "file:" alone is five characters, so at least one more character is needed. Addresses without
  // that prefix are rendered whole.
  if (!address || std::strlen(address) < 6) return kPlayerBadArgument;
  // The whole path, however long: a cut path could name a different file.
  const std::string path = StartsWithFile(address) ? std::string(address + 5) : std::string(address);
  // Any open media is closed first. With nothing open, Close answers kPlayerNotNow, which is
  // ignored here.
  Close(0);
  if (StartsWithFile(address) && IsSpecialFile(path)) return kPlayerFailed;
  if (!BuildGraph(path)) {
    // A failed build releases whatever part of the graph was made, and the state stays
    // kStateNoMedia.
    ReleaseAll();
    return kPlayerFailed;
  }
  ShareGraph(graph_);
  SetState(kStateStopped);
  PostEvent(kEventCategoryNotify, kEventMediaChanged);
  // The window, rectangle, notify window and channel mode set before the open are applied to the
  // new graph now.
  SetVideoRect(rect_[0], rect_[1], rect_[2], rect_[3]);
  SetVideoOwner(owner_);
  RestoreNotifyWindow();
  if (tap_) tap_->SetChannelMode(channelMode_);
  return kPlayerOk;
}

int CDShowPlayer::Play(int q) {
  if (!HasMedia() || state_ == kStatePlaying) return kPlayerNotNow;
  // A nonzero q only asks whether the call would be taken and changes nothing. Every q check in
  // this file works this way.
  if (q) return kPlayerOk;
  // A graph that does not run is reported, and the state stays as it was.
  if (FAILED(control_->Run())) return kPlayerFailed;
  SetState(kStatePlaying);
  // Reports the stored rate code again now that sound runs.
  PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode_);
  return kPlayerOk;
}

int CDShowPlayer::Pause(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Pause toggles: from paused it runs again, from playing it pauses. When stopped it does nothing
  // and still answers kPlayerOk.
  if (state_ == kStatePaused) {
    if (FAILED(control_->Run())) return kPlayerFailed;
    SetState(kStatePlaying);
    PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode_);
  } else if (state_ == kStatePlaying) {
    if (FAILED(control_->Pause())) return kPlayerFailed;
    SetState(kStatePaused);
    PostEvent(kEventCategoryNotify, kEventRateChanged, kRatePaused);
  }
  return kPlayerOk;
}

int CDShowPlayer::Close(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  ReleaseAll();
  // Events still queued for the old media are dropped, so the client reads only the no-media state
  // and the media change.
  EventQueue().Clear();
  SetState(kStateNoMedia);
  PostEvent(kEventCategoryNotify, kEventMediaChanged);
  return kPlayerOk;
}

int CDShowPlayer::StepFrame(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  const ComPtr<IVideoFrameStep> step = FrameStepper();
  if (!step) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Stepping needs a paused graph, so a playing one is paused first and reported as paused.
  if (state_ == kStatePlaying) {
    if (FAILED(control_->Pause())) return kPlayerFailed;
    SetState(kStatePaused);
    PostEvent(kEventCategoryNotify, kEventRateChanged, kRatePaused);
  }
  return SUCCEEDED(step->Step(1, nullptr)) ? kPlayerOk : kPlayerFailed;
}

int CDShowPlayer::SeekTo(LONGLONG position) {
  return SUCCEEDED(seeking_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning))
             ? kPlayerOk
             : kPlayerFailed;
}

int CDShowPlayer::SeekBackward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  LONGLONG now = 0;
  if (FAILED(seeking_->GetCurrentPosition(&now))) return kPlayerFailed;
  LONGLONG target = now - static_cast<LONGLONG>(seconds) * kUnitsPerSecond;
  // Clamped at 0: at 3 s, going back 5 s gives -20,000,000 units, so the seek goes to 0. Forward
  // seeks are not clamped here.
  return SeekTo(target < 0 ? 0 : target);
}

int CDShowPlayer::SeekForward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  LONGLONG now = 0;
  if (FAILED(seeking_->GetCurrentPosition(&now))) return kPlayerFailed;
  return SeekTo(now + static_cast<LONGLONG>(seconds) * kUnitsPerSecond);
}

int CDShowPlayer::GetDuration(int* ms) {
  if (!ms) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  LONGLONG d = 0;
  if (FAILED(seeking_->GetDuration(&d))) return kPlayerFailed;
  *ms = static_cast<int>(d / 10000);
  return kPlayerOk;
}

int CDShowPlayer::GetPosition(int* ms) {
  if (!ms) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  LONGLONG p = 0;
  if (FAILED(seeking_->GetCurrentPosition(&p))) return kPlayerFailed;
  *ms = static_cast<int>(p / 10000);
  return kPlayerOk;
}

int CDShowPlayer::SetPosition(int q, int ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return SeekTo(static_cast<LONGLONG>(ms) * 10000);
}

int CDShowPlayer::SetVideoOwner(HWND owner) {
  // The owner is kept even without media, and Open applies it to the next video window.
  if (HasMedia() && window_) PlaceVideoWindow(owner, WS_CHILD);
  owner_ = owner;
  return kPlayerOk;
}

int CDShowPlayer::SetVideoRect(int x, int y, int w, int h) {
  // A 0 by 0 rectangle is stored but not applied to the window.
  if (HasMedia() && window_ && (w != 0 || h != 0)) window_->SetWindowPosition(x, y, w, h);
  rect_[0] = x;
  rect_[1] = y;
  rect_[2] = w;
  rect_[3] = h;
  return kPlayerOk;
}

int CDShowPlayer::ShowVideo(int visible) {
  if (HasMedia() && window_) window_->put_Visible(visible ? OATRUE : OAFALSE);
  return kPlayerOk;
}

int CDShowPlayer::HideCursor(int hide) {
  if (!HasMedia()) return kPlayerNotNow;
  return SUCCEEDED(window_->HideCursor(hide ? OATRUE : OAFALSE)) ? kPlayerOk : kPlayerFailed;
}

int CDShowPlayer::GetState(int* state) {
  if (!state) return kPlayerBadArgument;
  *state = state_;
  return kPlayerOk;
}

int CDShowPlayer::SetRate(int q, int rateCode) {
  if (!HasMedia()) return kPlayerNotNow;
  const double rate = RateOf(rateCode);
  // An unknown code is refused before the q check, so a query for it also answers kPlayerNotNow.
  if (rate < 0) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Rate 0 while playing only pauses and keeps rateCode_, so resuming plays at the previous rate
  // again.
  if (rate == 0.0 && state_ == kStatePlaying) {
    if (FAILED(control_->Pause())) return kPlayerFailed;
    SetState(kStatePaused);
    PostEvent(kEventCategoryNotify, kEventRateChanged, kRatePaused);
    return kPlayerOk;
  }
  if (FAILED(seeking_->SetRate(rate))) return kPlayerFailed;
  // A nonzero rate also starts a stopped or paused graph.
  if (state_ != kStatePlaying) {
    if (FAILED(control_->Run())) return kPlayerFailed;
    SetState(kStatePlaying);
  }
  rateCode_ = rateCode;
  PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode);
  return kPlayerOk;
}

int CDShowPlayer::GetRate(int* rateCode) {
  if (!rateCode) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  *rateCode = state_ == kStatePaused ? kRatePaused : rateCode_;
  return kPlayerOk;
}

int CDShowPlayer::SetChannelMode(int q, int mode) {
  // The mode is stored even with no media, so the next Open applies it to its tap.
  if (!q) channelMode_ = mode;
  if (!HasMedia()) return kPlayerNotNow;
  const bool connected = tap_ && tap_->IsConnected();
  if (q) return connected ? kPlayerOk : kPlayerNotNow;
  if (!tap_ || FAILED(tap_->SetChannelMode(mode))) return kPlayerFailed;
  // Sound already queued is replaced by sound mixed the new way.
  LONGLONG now = 0;
  // Seeking to where playback stands replaces sound already queued with sound mixed the new way.
  if (SUCCEEDED(seeking_->GetCurrentPosition(&now))) SeekTo(now);
  return kPlayerOk;
}

int CDShowPlayer::GetChannelMode(int* mode) {
  if (!mode) return kPlayerFailed;
  if (!HasMedia()) return kPlayerNotNow;
  if (!tap_ || FAILED(tap_->GetChannelMode(mode))) return kPlayerNotNow;
  return kPlayerOk;
}

int CDShowPlayer::SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                                      SpectrumCallback callback, void* user) {
  if (!HasMedia()) return kPlayerNotNow;
  const bool connected = tap_ && tap_->IsConnected();
  if (q) return connected ? kPlayerOk : kPlayerNotNow;
  if (!tap_) return kPlayerNotNow;
  tap_->SetSpectrumCallback(windowMs, intervalMs, kind, barCount, maxHeight, callback, user);
  return kPlayerOk;
}

int CDShowPlayer::SetEqualizer(int q, int preamp, const int* bands, int count) {
  if (!HasMedia()) return kPlayerNotNow;
  const bool connected = tap_ && tap_->IsConnected();
  if (q) return connected ? kPlayerOk : kPlayerNotNow;
  if (!tap_) return kPlayerNotNow;
  tap_->SetEqualizer(preamp, bands, count);
  return kPlayerOk;
}

int CDShowPlayer::DescribeGraph(IGraphBuilder* graph, MediaInfo* info) {
  // info is cleared first. durationMs is -1 when the graph gives no duration.
  std::memset(info, 0, sizeof *info);
  LONGLONG duration = 0;
  ComPtr<IMediaSeeking> seeking = ComPtr<IGraphBuilder>(graph).As<IMediaSeeking>(IID_IMediaSeeking);
  info->durationMs = seeking && SUCCEEDED(seeking->GetDuration(&duration)) ? static_cast<std::int32_t>(duration / 10000) : -1;
  // Author and title come from the first filter that offers media content. With none, the answer
  // is kPlayerFailed, though the duration is already written.
  for (auto& filter : FiltersOf(graph)) {
    ComPtr<IAMMediaContent> content = filter.As<IAMMediaContent>(IID_IAMMediaContent);
    if (!content) continue;
    std::string author, title;
    content->get_AuthorName(&author);
    content->get_Title(&title);
    // At most 127 bytes and the terminator, never cutting a character.
    platform::CopyUtf8(info->author, sizeof info->author, author);
    platform::CopyUtf8(info->title, sizeof info->title, title);
    return kPlayerOk;
  }
  return kPlayerFailed;
}

int CDShowPlayer::GetMediaInfo(const char* address, MediaInfo* info) {
  if (!info) return kPlayerBadArgument;
  if (!address) {
    // May come from any thread while the client opens or closes media.
    const ComPtr<IGraphBuilder> graph = SharedGraph();
    return graph ? DescribeGraph(graph.Get(), info) : kPlayerBadArgument;
  }
  if (!StartsWithFile(address)) return kPlayerBadArgument;
  if (IsSpecialFile(address + 5)) return kPlayerFailed;
  const platform::log::ScopedContext context("media information");
  // Any other file is described from a graph of its own, built only for this query and never run.
  ComPtr<IGraphBuilder> graph = engine::graph::CreateFilterGraph();
  if (!graph) return kPlayerFailed;
  if (const HRESULT hr = graph->RenderFile(address + 5, nullptr); FAILED(hr)) {
    MORVANE_LOG(engine, Info, "media information of %s: no graph renders it (0x%08X)", address + 5,
                static_cast<unsigned>(hr));
    return kPlayerFailed;
  }
  return DescribeGraph(graph.Get(), info);
}

int CDShowPlayer::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  if (HasMedia() && events_) {
    LONG ec;
    LONG_PTR p1, p2;
    // Graph events are drained without waiting. Completion becomes kEventEndOfMedia and an
    // aborting error becomes kEventPlaybackError; other events are freed and dropped.
    while (events_->GetEvent(&ec, &p1, &p2, 0) == S_OK) {
      if (ec == EC_COMPLETE)
        PostEvent(kEventCategoryNotify, kEventEndOfMedia);
      else if (ec == EC_ERRORABORT)
        PostEvent(kEventCategoryError, kEventPlaybackError);
      events_->FreeEventParams(ec, p1, p2);
    }
  }
  // Only then does it wait up to timeoutMs for a queued event.
  return EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs)) == S_OK ? kPlayerOk : kPlayerFailed;
}

int CDShowPlayer::GrabFrame(int q, int ms, IVMFrame** frame) {
  if (!HasMedia()) return kPlayerNotNow;
  // The query answers by whether the capture filter got connected.
  if (q) return capture_ && capture_->IsConnected() ? kPlayerOk : kPlayerNotNow;
  if (!frame) return kPlayerBadArgument;
  *frame = nullptr;
  LONGLONG target = 0;
  // ms -1 means the position the playing graph stands at now.
  if (ms == -1) {
    if (FAILED(seeking_->GetCurrentPosition(&target))) return kPlayerFailed;
  } else {
    target = static_cast<LONGLONG>(ms) * 10000;
  }
  if (!captureGraph_ || !capture_) return kPlayerFailed;
  ComPtr<IMediaSeeking> seeking = captureGraph_.As<IMediaSeeking>(IID_IMediaSeeking);
  ComPtr<IMediaControl> control = captureGraph_.As<IMediaControl>(IID_IMediaControl);
  if (!seeking || !control) return kPlayerFailed;
  // The capture is armed before the paused graph is moved, so the picture the seek cues (the
  // decoder decodes from the key frame before the target and drops what lies before it) is
  // the one taken. A cue still under way is waited for first: it would be taken instead.
  // Paused, the graph's state is settled once the cue is there or the stream has ended.
  const auto captureAt = [&](LONGLONG time) {
    const LONG wait = static_cast<LONG>(CFrameCaptureFilter::kWaitMs);
    FILTER_STATE state = State_Stopped;
    control->GetState(wait, &state);
    if (FAILED(capture_->Arm())) return E_ABORT;
    seeking->SetPositions(&time, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    if (state != State_Paused) control->Pause();
    control->GetState(wait, &state);
    return capture_->Collect(frame, 0);
  };
  HRESULT hr = captureAt(target);
  // A time in the second half of the last picture (or at the end, where a player stands after
  // playing) has no picture of its own: the one a frame earlier is what the window shows.
  REFERENCE_TIME perFrame = 0;
  if (FAILED(hr) && target > 0 && video_ && SUCCEEDED(video_->get_AvgTimePerFrame(&perFrame)) && perFrame > 0)
    hr = captureAt(std::max<LONGLONG>(0, target - perFrame));
  // For example, at 25 frames per second perFrame is 400,000 units, so a failed grab at 10 s is
  // tried again at 9.96 s.
  return SUCCEEDED(hr) ? kPlayerOk : kPlayerFailed;
}
