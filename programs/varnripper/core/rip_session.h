// One rip as the main form runs it: the rip thread, and the encoder component driven on
// the owner's thread for each MP3 track. The owner's window hands the thread's messages
// to HandleMessage and the encoder's events to OnEncoderProgress / OnEncoderError /
// OnEncoderFinished.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/base/messages.h"
#include "programs/varnripper/core/rip_track_thread.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "ripper/core/gogo_tea.h"

namespace varnripper {

class RipSession {
 public:
  std::function<void(const RipProgress&)> onProgress;
  std::function<void(const RipResult&)> onEnded;

  RipSession(ripper::TGogoTea& encoder, RipperSettings settings);
  ~RipSession();

  void Start(RipJob job, HWND notifyWindow);
  // Asks the rip to end (the encoder is aborted); returns at once.
  void Stop();
  bool Running() const { return thread_ != nullptr; }
  bool Encoding() const { return encoding_; }
  // True when the message was the rip's.
  bool HandleMessage(const platform::Message& message);
  void OnEncoderProgress(int now, int all);
  // An error of the running encode (its finish, aborted, follows): the rip fails with it.
  void OnEncoderError(int code);
  void OnEncoderFinished(bool aborted);

 private:
  void StartEncoder();

  ripper::TGogoTea& encoder_;
  RipperSettings settings_;
  std::unique_ptr<TRipTrackThread> thread_;
  std::atomic<bool> encoding_{false};  // read by Stop from any thread
};

}  // namespace varnripper
