/*
 * Connects one TRipTrackThread to the encoder component on the owner's thread. The thread posts
 * messages, which HandleMessage turns into callbacks or an encoder start. The encoder's events go
 * back to the thread so that its wait for each MP3 ends. encoding_ is true from a successful Start
 * until OnEncoderFinished, and every encoder event checks it, so events that belong to no encode
 * of this session are dropped.
 */
#include "programs/varnripper/core/rip_session.h"

#include "programs/varnripper/core/encoder_settings.h"

namespace varnripper {

RipSession::RipSession(ripper::TGogoTea& encoder, RipperSettings settings)
    : encoder_(encoder), settings_(std::move(settings)) {}

RipSession::~RipSession() {
  // An encode still running when the session goes is aborted.
  if (encoding_) encoder_.Abort();
}

void RipSession::Start(RipJob job, HWND notifyWindow) {
  thread_ = std::make_unique<TRipTrackThread>(std::move(job), notifyWindow);
}

void RipSession::Stop() {
  if (!thread_) return;
  thread_->Stop();
  if (encoding_) encoder_.Abort();
}

bool RipSession::HandleMessage(const platform::Message& message) {
  // With no thread (before Start or after the end), late rip messages are still claimed but do
  // nothing.
  if (!thread_) return message.message == kRipProgressMessage || message.message == kRipEncodeMessage ||
                       message.message == kRipEndedMessage;
  switch (message.message) {
    case kRipProgressMessage:
      if (onProgress) onProgress(thread_->TakeProgress());
      return true;
    case kRipEncodeMessage:
      StartEncoder();
      return true;
    case kRipEndedMessage: {
      // Joining before reading Result makes sure the thread has written its outcome; thread_ is
      // reset before onEnded so the callback already sees Running() false.
      thread_->Join();
      const RipResult result = thread_->Result();
      thread_.reset();
      if (onEnded) onEnded(result);
      return true;
    }
    default:
      return false;
  }
}

void RipSession::StartEncoder() {
  // A stop asked before the encode starts is answered at once as aborted, so the thread's wait
  // ends without an encoder run.
  if (thread_->StopAsked()) {
    thread_->EncoderFinished(true);
    return;
  }
  const EncodeRequest request = thread_->PendingEncode();
  try {
    ApplyEncoderSettings(encoder_, settings_);
    encoder_.SetSourceFile(request.source);
    encoder_.SetDestinationFile(request.destination);
    encoder_.Start();
    // Set only after Start succeeded; a throw leaves it false and EncoderFailed wakes the thread
    // instead.
    encoding_ = true;
  } catch (const ripper::EGogoTeaError& error) {
    thread_->EncoderFailed(std::string("对不起，压缩MP3文件时出现错误! ") + error.what());
  }
}

void RipSession::OnEncoderProgress(int now, int all) {
  if (thread_ && encoding_) thread_->EncoderProgress(now, all);
}

void RipSession::OnEncoderError(int code) {
  if (thread_ && encoding_) thread_->Fail("对不起，压缩MP3文件时出现错误! 错误号为: " + std::to_string(code));
}

void RipSession::OnEncoderFinished(bool aborted) {
  if (!thread_ || !encoding_) return;
  encoding_ = false;
  // An aborted encode also stops the rip, so the remaining tracks are skipped.
  if (aborted) thread_->Stop();
  thread_->EncoderFinished(aborted);
}

}  // namespace varnripper
