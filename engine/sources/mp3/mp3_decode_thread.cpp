#include "engine/sources/mp3/mp3_decode_thread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "engine/audio/wave_out_stream.h"
#include "platform/base/thread_priority.h"
#include "engine/sources/mp3/mp3_audio_locator.h"
#include "engine/stream/file_stream.h"
#include "engine/stream/window_stream.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace vplayer {
namespace {

constexpr int kWaveBuffers = 4;
constexpr int kFramesPerBufferPerChannel = 2304;

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// Settings that commands change in both loops.
struct Mp3Controls {
  Mp3EqualizerRecord equalizer;
  bool equalizerChanged = false;
  int volumeStep = 0;
  bool volumeChanged = false;
};

// Commands 5 and 6, the same in both loops. True when the command was one of them.
bool ApplySettingCommand(const Mp3CommandSlot& slot, Mp3Controls& controls, Mp3ThreadBlock& block) {
  if (slot.command == kMp3Equalizer) {
    controls.equalizer = ClampEqualizer(slot.equalizer);
    controls.equalizerChanged = true;
    block.SetReply(kMp3Equalizer);
    return true;
  }
  if (slot.command == kMp3Volume) {
    controls.volumeStep = std::clamp(slot.argument, -20, 20);
    controls.volumeChanged = true;
    block.SetReply(kMp3Volume);
    return true;
  }
  return false;
}

// Waits for Play; false when the thread is to end instead.
bool IdleUntilPlay(Mp3ThreadContext& context, Mp3Controls& controls) {
  Mp3ThreadBlock& block = context.block;
  Mp3CommandSlot slot;
  for (;;) {
    if (context.abandon.load()) return false;
    if (!block.PeekCommand(&slot)) {
      block.WaitForCommand(INFINITE);  // the player wakes it when it gives up
      continue;
    }
    ApplySettingCommand(slot, controls, block);
    block.ClearCommand();
    if (slot.command == kMp3Play) return true;
    if (slot.command == kMp3Stop) return false;
  }
}

class Mp3Playback {
 public:
  Mp3Playback(Mp3ThreadContext& context, Mp3Controls& controls) : context_(context), controls_(controls) {}
  ~Mp3Playback() { CloseAll(); }

  // Steps 2-7: file, audio window, probe, decoder, wave output. False after an error reply.
  bool Start();
  // Step 8; returns when the file ends, a stop arrives or the player gives up.
  void Run();
  void Finish() { CloseAll(); }

 private:
  void HandleCommand(const Mp3CommandSlot& slot);
  void ApplyControls();
  void PublishStatus();
  void CloseAll();

  Mp3ThreadContext& context_;
  Mp3Controls& controls_;
  CFileStream file_;
  CWindowStream window_;
  CByteStream* source_ = nullptr;
  std::unique_ptr<IMp3Decoding> decoder_;
  std::unique_ptr<CWaveOutStream> output_;
  Mp3StreamFacts facts_;
  int rate_ = 0;
  bool stereo_ = false;
  int64_t bytesPerSecond_ = 0;
  int blockAlign_ = 4;
  bool paused_ = false;
  bool stopped_ = false;
  int64_t seekTargetMs_ = -1;
  int64_t durationMs_ = 0;
  int64_t lastHeardBytes_ = -1;  // at the last publication
  bool deviceRunning_ = false;   // heard sound has grown since the start or the last resume
  int pendingBytes_ = 0;  // decoded, not yet taken by the output
};

bool Mp3Playback::Start() {
  Mp3ThreadBlock& block = context_.block;
  errno = 0;
  if (file_.OpenFile(context_.path.c_str(), CFileStream::kRandomRead) != 0) {
    const int error = errno;
    MORVANE_LOG(engine, Error, "MP3 %s: cannot open the file: %s", context_.path.c_str(),
                error != 0 ? std::strerror(error) : "not a regular file");
    block.SetErrorReply(kMp3FileNotOpened);
    return false;
  }
  source_ = &file_;
  if (file_.GetFlags() & CByteStream::kSeekable) {
    const Mp3AudioSpan span = LocateMp3Audio(file_);
    file_.Seek(span.start);
    if (window_.OpenWindow(&file_, span.start, span.length) == 0) source_ = &window_;
  }
  decoder_ = context_.makeDecoding ? context_.makeDecoding() : nullptr;
  if (!decoder_ || !decoder_->Probe(*source_, &facts_) || !decoder_->Open(*source_, &rate_, &stereo_) || rate_ <= 0) {
    MORVANE_LOG(engine, Error, "MP3 %s: no MPEG audio frames the decoder takes", context_.path.c_str());
    block.SetErrorReply(kMp3DecoderNotOpened);
    return false;
  }
  const int channels = stereo_ ? 2 : 1;
  output_ = std::make_unique<CWaveOutStream>(context_.tap.get());
  output_->NotifyBufferDone(block.WakeEvent());
  if (output_->OpenWaveOut(rate_, stereo_, true, kFramesPerBufferPerChannel * channels, kWaveBuffers) != 0) {
    MORVANE_LOG(engine, Error, "MP3 %s: the sound output refused %d Hz", context_.path.c_str(), rate_);
    block.SetErrorReply(kMp3WaveOutNotOpened);
    return false;
  }
  platform::RaiseCurrentThreadPriority();
  output_->Control(kCtlSetWaitWhenFull, nullptr, 0);
  decoder_->SetNeutralMix();
  blockAlign_ = 2 * channels;
  bytesPerSecond_ = int64_t{rate_} * blockAlign_;
  if (facts_.xingFound) {
    durationMs_ = Mp3XingDurationMs(facts_);
  } else if (decoder_->Size() > 0) {
    durationMs_ = decoder_->Size() * 1000 / bytesPerSecond_;
  }
  controls_.volumeChanged = true;
  ApplyControls();
  PublishStatus();  // the client may ask for the duration as soon as it hears that playing started
  context_.started.store(true, std::memory_order_release);
  block.SetReply(kMp3Play);
  return true;
}

void Mp3Playback::HandleCommand(const Mp3CommandSlot& slot) {
  Mp3ThreadBlock& block = context_.block;
  switch (slot.command) {
    case kMp3Play:  // Play while paused resumes
      if (paused_) {
        paused_ = false;
        output_->SetPaused(false);
        block.SetReply(kMp3Play);
      }
      break;
    case kMp3PauseToggle:
      paused_ = !paused_;
      output_->SetPaused(paused_);
      block.SetReply(paused_ ? kMp3Paused : kMp3Playing);
      break;
    case kMp3Stop:
      stopped_ = true;
      break;
    case kMp3Seek: {
      const int64_t target = std::max(0, slot.argument);
      if (durationMs_ > 0 && target >= durationMs_) {
        stopped_ = true;
        break;
      }
      int64_t bytes = target * bytesPerSecond_ / 1000;
      bytes -= bytes % blockAlign_;  // whole sample frames keep the channels in place
      decoder_->Seek(bytes);
      seekTargetMs_ = target;
      block.SetReply(kMp3Seek);
      break;
    }
    default:
      ApplySettingCommand(slot, controls_, block);
      break;
  }
}

void Mp3Playback::ApplyControls() {
  if (controls_.volumeChanged) {
    decoder_->SetBalance(static_cast<float>(controls_.volumeStep * 0.05));
    controls_.volumeChanged = false;
  }
  if (controls_.equalizerChanged) {
    if (facts_.layer == 2) {
      decoder_->SetLineEqualizer(EqualizerLineGains(controls_.equalizer));
    } else {
      decoder_->SetSubbandEqualizer(EqualizerSubbandGains(controls_.equalizer));
    }
    controls_.equalizerChanged = false;
  }
}

void Mp3Playback::PublishStatus() {
  if (bytesPerSecond_ <= 0) return;
  Mp3Status s;
  s.state = paused_ ? kMp3Paused : kMp3Playing;
  s.layer = facts_.layer;
  // What is heard, not what is decoded: the wave output still holds the difference.
  const int64_t unheardBytes = static_cast<int64_t>(output_->UnheardBytes());
  const int64_t heardBytes = std::max<int64_t>(0, decoder_->Position() - pendingBytes_ - unheardBytes);
  int64_t positionMs = heardBytes * 1000 / bytesPerSecond_;
  if (seekTargetMs_ >= 0) {
    if (positionMs < seekTargetMs_) {
      positionMs = seekTargetMs_;
    } else {
      seekTargetMs_ = -1;
    }
  }
  // A seek posted while this block was decoded: the client already shows its target.
  Mp3CommandSlot pending;
  if (context_.block.PeekCommand(&pending) && pending.command == kMp3Seek) positionMs = std::max(0, pending.argument);
  s.durationMs = ClampToInt32(durationMs_);
  s.positionMs = ClampToInt32(positionMs);
  s.sampleRate = rate_;
  s.stereo = stereo_ ? 1 : 0;
  s.bitRate = facts_.bitRate;
  s.volumeStep = controls_.volumeStep;
  s.equalizer[0] = controls_.equalizer.preamp;
  for (int i = 0; i < 10; ++i) s.equalizer[i + 1] = controls_.equalizer.bands[i];
  // Between publications the position moves on with the clock over what is queued, once the
  // device is seen playing (not while it starts or resumes, which may take a moment).
  if (paused_) deviceRunning_ = false;
  if (!paused_ && lastHeardBytes_ >= 0 && heardBytes > lastHeardBytes_) deviceRunning_ = true;
  lastHeardBytes_ = heardBytes;
  const int64_t aheadMs = deviceRunning_ ? unheardBytes * 1000 / bytesPerSecond_ : 0;
  context_.block.PublishStatus(s, ClampToInt32(aheadMs));
}

void Mp3Playback::Run() {
  Mp3ThreadBlock& block = context_.block;
  std::vector<char> pcm(kMp3PcmBlockBytes);
  int offset = 0;
  Mp3CommandSlot slot;
  uint64_t lastProgressMs = platform::MonotonicMilliseconds();
  while (!stopped_) {
    if (context_.abandon.load()) {
      stopped_ = true;
      break;
    }
    if (block.PeekCommand(&slot)) {
      HandleCommand(slot);
      if (slot.command == kMp3Seek) pendingBytes_ = 0;  // decoded before the seek: never heard
      // The status shows the command's effect by the time the client sees the mailbox empty.
      if (!stopped_) PublishStatus();
      block.ClearCommand();
      if (stopped_) break;
    }
    ApplyControls();
    if (paused_) {  // the output holds its sound; nothing is decoded until a command comes
      PublishStatus();
      block.WaitForCommand(INFINITE);
      lastProgressMs = platform::MonotonicMilliseconds();
      continue;
    }
    if (pendingBytes_ == 0) {
      if (decoder_->AtEnd()) break;
      const int got = decoder_->Read(pcm.data(), kMp3PcmBlockBytes);
      if (got <= 0) break;
      pendingBytes_ = got;
      offset = 0;
    }
    // The output does not block, so commands are seen while its buffers are all queued.
    const int taken = std::max(0, output_->Write(pcm.data() + offset, pendingBytes_));
    offset += taken;
    pendingBytes_ -= taken;
    const uint64_t now = platform::MonotonicMilliseconds();
    if (taken > 0) {
      lastProgressMs = now;
    } else if (now - lastProgressMs > CWaveOutStream::kStallLimitMs) {
      stopped_ = true;  // the device stopped taking sound: give up rather than hang
      break;
    }
    PublishStatus();
    if (pendingBytes_ > 0) {
      // Every buffer is queued: sleep until one is done or a command comes.
      block.WaitForCommand(static_cast<DWORD>(CWaveOutStream::kStallLimitMs + lastProgressMs - now + 1));
    }
  }
}

void Mp3Playback::CloseAll() {
  if (output_) {
    // Stopped: drop what is queued. At the natural end it plays out (bounded) at close.
    if (stopped_ || context_.abandon.load()) output_->Control(kCtlSetDrain, nullptr, 0);
    output_->Close();
    if (decoder_) PublishStatus();  // nothing is left unheard now
  }
  if (decoder_) decoder_->Close();
  window_.Close();
  file_.Close();
  output_.reset();
  decoder_.reset();
}

}  // namespace

int Mp3SamplesPerFrame(int version, int layer) {
  if (layer == 0) return 384;
  if (layer == 2 && version != 0) return 576;
  return 1152;
}

int64_t Mp3XingDurationMs(const Mp3StreamFacts& facts) {
  if (facts.sampleRate <= 0) return 0;
  return int64_t{facts.xingFrames} * Mp3SamplesPerFrame(facts.version, facts.layer) * 1000 / facts.sampleRate;
}

void RunMp3DecodeThread(std::shared_ptr<Mp3ThreadContext> context) {
  Mp3Controls controls;
  if (IdleUntilPlay(*context, controls)) {
    Mp3Playback playback(*context, controls);
    if (playback.Start()) playback.Run();
    playback.Finish();
  }
  // A cleared status (position 0) and the reply 3 tell GetPosition that the thread has ended.
  context->block.PublishStatus(Mp3Status{});
  context->block.SetReply(kMp3Stop);
  context->running.store(false, std::memory_order_release);
  context->block.ReportProgress();
}

}  // namespace vplayer
