// The audio player's hold on the engine: drains its events into five hooks, and after a
// playback error closes the item and, one second later, looks for what comes next. The
// second is a timer on the GUI thread (the site's), cancelled when the window closes, so
// the hooks always run on the GUI thread and never after the close began.
#pragma once

#include "engine/interface/ivm_player.h"

namespace varnamp {

class IAudioEngineSite {
 public:
  virtual void ResetPlayModes(int unused) = 0;
  virtual void OnMediaChanged() = 0;
  virtual void UpdateControlStates() = 0;
  virtual void OnPlayStateChanged(int rateCode) = 0;
  virtual void OnItemEnded() = 0;
  // One-shot GUI-thread timer of the next-item step; OnNextItemTimer when it fires.
  virtual void StartNextItemTimer(int milliseconds) = 0;
  virtual void StopNextItemTimer() = 0;

 protected:
  ~IAudioEngineSite() = default;
};

class CAudioEngineHost {
 public:
  static constexpr int kNextItemDelayMs = 1000;

  explicit CAudioEngineHost(IAudioEngineSite& site) : site_(site) {}
  ~CAudioEngineHost();
  CAudioEngineHost(const CAudioEngineHost&) = delete;
  CAudioEngineHost& operator=(const CAudioEngineHost&) = delete;

  // Takes over one reference. False for a null engine: the window refuses to start.
  bool AttachEngine(IVMPlayer* engine);
  IVMPlayer* Engine() const { return engine_; }

  // Drains the engine's events (the window's engine message).
  void OnEngineEvent();
  // The item failed (the engine's playback error, or an item that would not start while the
  // list moved on by itself): it is closed, and the next-item step follows in a second.
  void OnPlaybackError();
  // The one-second timer fired: the play state decides whether the item is left.
  void OnNextItemTimer();
  // The window begins to close: no next-item step any more, a waiting one is cancelled.
  void BeginClose();
  // Closes the media and releases the engine (the window is gone).
  void Shutdown();

  bool NextItemPending() const { return nextItemPending_; }
  bool Closing() const { return closing_; }

 private:
  IAudioEngineSite& site_;
  IVMPlayer* engine_ = nullptr;
  bool nextItemPending_ = false;
  bool closing_ = false;
};

}  // namespace varnamp
