/*
 * Holds one engine reference and turns the engine's queued events into calls on the site. A
 * playback error closes the item and starts the site's one-shot timer. When the timer fires, the
 * host checks the play state to decide whether to move on. nextItemPending_ keeps at most one such
 * step waiting. closing_, set by BeginClose, stops new steps and makes a late firing do nothing.
 */
#include "programs/varnamp/core/audio_engine_host.h"

#include <cstdint>

namespace varnamp {

// The site may be gone already: only the engine is let go here.
CAudioEngineHost::~CAudioEngineHost() {
  if (engine_ == nullptr) return;
  engine_->Close(0);
  engine_->Release();
}

bool CAudioEngineHost::AttachEngine(IVMPlayer* engine) {
  // Attaching again releases the reference held before.
  if (engine_ != nullptr) engine_->Release();
  engine_ = engine;
  return engine_ != nullptr;
}

void CAudioEngineHost::OnEngineEvent() {
  int category = 0;
  int code = 0;
  std::intptr_t param = 0;
  // Drains until GetEvent returns non-zero; of the error events, only a playback error is acted
  // on.
  while (engine_ != nullptr && engine_->GetEvent(&category, &code, &param, 0) == 0) {
    if (category == kEventCategoryError) {
      if (code == kEventPlaybackError) OnPlaybackError();
      continue;
    }
    if (category != kEventCategoryNotify) continue;
    switch (code) {
      case kEventRateChanged: site_.OnPlayStateChanged(static_cast<int>(param)); break;
      case kEventStateChanged: site_.UpdateControlStates(); break;
      case kEventMediaChanged: site_.OnMediaChanged(); break;
      case kEventEndOfMedia: site_.OnItemEnded(); break;
      default: break;  // disc arrival and removal are the video player's business
    }
  }
}

void CAudioEngineHost::OnPlaybackError() {
  engine_->Close(0);
  // The item is closed even while closing or already pending; only a second timer is prevented.
  if (closing_ || nextItemPending_) return;
  nextItemPending_ = true;
  site_.StartNextItemTimer(kNextItemDelayMs);
}

void CAudioEngineHost::OnNextItemTimer() {
  // The timer is stopped on every firing, even one that then returns early.
  site_.StopNextItemTimer();
  if (!nextItemPending_ || closing_ || engine_ == nullptr) return;
  int state = 0;
  engine_->GetState(&state);
  nextItemPending_ = false;
  site_.ResetPlayModes(0);
  // If something is playing or paused by now, nothing more happens; otherwise the list moves on as
  // if the item had ended.
  if (state != kStatePlaying && state != kStatePaused) site_.OnItemEnded();
}

void CAudioEngineHost::BeginClose() {
  closing_ = true;
  if (nextItemPending_) site_.StopNextItemTimer();
  nextItemPending_ = false;
}

void CAudioEngineHost::Shutdown() {
  BeginClose();
  if (engine_ == nullptr) return;
  engine_->Close(0);
  engine_->Release();
  // Nulling the engine keeps the destructor from closing and releasing it a second time.
  engine_ = nullptr;
}

}  // namespace varnamp
