/*
 * Implements the shared operations of the filter-graph players. After a subclass builds graph_,
 * TakeGraphInterfaces queries the control, event, window, picture and sound interfaces, and the
 * query methods below read them. HasMedia, supplied by the subclass, gates the public operations,
 * and ReleaseGraph stops the graph and drops every interface. The notify target is kept both in
 * members and in the event queue, so a window set before any graph exists can be handed to the
 * graph by RestoreNotifyWindow once one is built.
 */
#include "engine/source_base/graph_player_base.h"

void CGraphPlayerBase::PostEvent(int category, int code, std::intptr_t param) {
  EventQueue().Post(category, code, param, false);
}

bool CGraphPlayerBase::TakeGraphInterfaces() {
  // Every interface is queried even when an earlier one is missing, so whatever was found stays in
  // its member until ReleaseGraph resets it.
  control_ = graph_.As<IMediaControl>(IID_IMediaControl);
  events_ = graph_.As<IMediaEventEx>(IID_IMediaEventEx);
  window_ = graph_.As<IVideoWindow>(IID_IVideoWindow);
  video_ = graph_.As<IBasicVideo>(IID_IBasicVideo);
  audio_ = graph_.As<IBasicAudio>(IID_IBasicAudio);
  return control_ && events_ && window_ && video_ && audio_;
}

void CGraphPlayerBase::ReleaseGraph() {
  // Each step is skipped for an interface that was never obtained, so this also works after a
  // TakeGraphInterfaces that returned false.
  if (control_) control_->Stop();
  if (events_) events_->SetNotifyWindow(0, 0, 0);
  if (window_) {
    window_->put_Visible(OAFALSE);
    window_->put_Owner(0);
  }
  control_.Reset();
  events_.Reset();
  window_.Reset();
  video_.Reset();
  audio_.Reset();
  graph_.Reset();
}

bool CGraphPlayerBase::PlaceVideoWindow(HWND owner, LONG style) {
  const auto handle = reinterpret_cast<OAHWND>(owner);
  // All three calls are made even when one fails; the result is true only if every one succeeded.
  const bool owned = SUCCEEDED(window_->put_Owner(handle));
  const bool styled = SUCCEEDED(window_->put_WindowStyle(style));
  const bool drained = SUCCEEDED(window_->put_MessageDrain(handle));
  return owned && styled && drained;
}

void CGraphPlayerBase::RestoreNotifyWindow() {
  if (notifyWindow_) SetNotifyWindow(notifyWindow_, notifyMessage_, notifyParam_);
}

ComPtr<IVideoFrameStep> CGraphPlayerBase::FrameStepper() {
  ComPtr<IVideoFrameStep> step = graph_.As<IVideoFrameStep>(IID_IVideoFrameStep);
  // Only S_OK counts as able to step; any other answer, including S_FALSE, gives null.
  return step && step->CanStep(0, nullptr) == S_OK ? step : nullptr;
}

int CGraphPlayerBase::GetVideoSize(int* width, int* height) {
  if (!width || !height) return kPlayerBadArgument;
  if (!HasMedia() || !video_) return kPlayerNotNow;
  LONG w = 0, h = 0;
  // The outputs are written only on success; on failure they keep whatever the caller had.
  if (FAILED(video_->GetVideoSize(&w, &h))) return kPlayerFailed;
  *width = w;
  *height = h;
  return kPlayerOk;
}

int CGraphPlayerBase::HasVideo(int* yes) {
  if (!yes) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  LONG visible = 0;
  *yes = SUCCEEDED(window_->get_Visible(&visible)) ? 1 : 0;
  return kPlayerOk;
}

int CGraphPlayerBase::HasAudio(int* yes) {
  if (!yes) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  LONG volume = 0;
  *yes = SUCCEEDED(audio_->get_Volume(&volume)) ? 1 : 0;
  return kPlayerOk;
}

int CGraphPlayerBase::IsFullScreen(int* on) {
  if (!on) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  LONG mode = OAFALSE;
  if (FAILED(window_->get_FullScreenMode(&mode))) return kPlayerFailed;
  *on = mode == OATRUE ? 1 : 0;
  return kPlayerOk;
}

int CGraphPlayerBase::SetFullScreen(int on) {
  if (!HasMedia()) return kPlayerNotNow;
  const HRESULT hr = window_->put_FullScreenMode(on ? OATRUE : OAFALSE);
  // Leaving full screen also brings the window to the foreground, even when the mode change
  // failed; the result reflects only the mode change.
  if (!on) window_->SetWindowForeground(OATRUE);
  return FAILED(hr) ? kPlayerFailed : kPlayerOk;
}

int CGraphPlayerBase::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  // With no graph open the target is only recorded and kPlayerOk is returned; a failed hand-over
  // to an open graph returns before anything is recorded.
  if (HasMedia() && events_ &&
      FAILED(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(hwnd), static_cast<LONG>(message), lParam)))
    return kPlayerFailed;
  notifyWindow_ = hwnd;
  notifyMessage_ = message;
  notifyParam_ = lParam;
  EventQueue().SetNotifyTarget(hwnd, message, lParam);
  return kPlayerOk;
}
