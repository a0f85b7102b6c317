/*
 * Plays or converts a PCM input on a single worker thread, started by the constructor and joined
 * by the destructor. The worker waits on wake_ for play, drop or quit, decodes input_ in chunks of
 * kChunkFrames, and hands each chunk to a WAVE writer or a sound sink, posting state, position and
 * timecode messages. Public calls change the shared fields under mutex_ and wake the worker. Stop
 * bumps generation_, and a seek sets seekTo_ and dropSink_, so a worker waiting on the device or
 * draining it gives up. Output opens lazily on the first chunk, from the name OutputOpen stored.
 */
#include "programs/varnripper/core/xaudio_player.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/audio/pcm_sink.h"
#include "platform/audio/wav_file_writer.h"
#include "platform/base/messages.h"

namespace varnripper {
namespace {
constexpr std::size_t kChunkFrames = 16384;
constexpr const char* kFilePrefix = "wav:";
}  // namespace

TXaudioPlayer::TXaudioPlayer(HWND notifyWindow, UINT messageBase) : notify_(notifyWindow), base_(messageBase) {
  // worker_ is declared last and is only assigned in the body, so every field the thread reads is
  // already constructed.
  worker_ = std::thread([this] { Run(); });
}

TXaudioPlayer::~TXaudioPlayer() {
  {
    // Quit and the generation bump happen under the lock, so a worker waiting, writing or draining
    // sees them. join then runs before any member is destroyed.
    std::lock_guard lock(mutex_);
    quit_ = true;
    ++generation_;
  }
  wake_.notify_all();
  worker_.join();
}

void TXaudioPlayer::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  PostMessage(notify_, base_ + message, wParam, lParam);
}

bool TXaudioPlayer::InputOpen(const std::string& path) {
  // Stopping first keeps the worker from playing the old input. The new input is opened before
  // taking the lock.
  Stop();
  auto input = OpenPcmInput(path);
  std::lock_guard lock(mutex_);
  input_ = std::move(input);
  frame_ = 0;
  // Resetting the last posted values makes the next position and timecode always post.
  lastPermille_ = lastSecond_ = -1;
  if (!input_) {
    lastError_ = "无法打开文件 " + path;
    return false;
  }
  Post(kXaInputStateMessage, 0, 0);
  return true;
}

void TXaudioPlayer::InputClose() {
  Stop();
  std::lock_guard lock(mutex_);
  input_.reset();
}

bool TXaudioPlayer::OutputOpen(const std::string& name) {
  std::lock_guard lock(mutex_);
  // Only the name is recorded; any open writer or sink is dropped, so the next play opens output
  // under the new name.
  outputName_ = name;
  writer_.reset();
  sink_.reset();
  return true;
}

void TXaudioPlayer::OutputClose() {
  Stop();
  std::lock_guard lock(mutex_);
  writer_.reset();
  sink_.reset();
}

void TXaudioPlayer::OutputReset() {
  OutputClose();
  std::lock_guard lock(mutex_);
  outputName_.clear();
}

bool TXaudioPlayer::Play() {
  {
    std::lock_guard lock(mutex_);
    // Without an input there is nothing to play. Play while already playing succeeds without
    // posting again.
    if (!input_) return false;
    if (playing_) return true;
    playing_ = true;
  }
  wake_.notify_all();
  Post(kXaPlayerStateMessage, kXaPlaying, 0);
  return true;
}

void TXaudioPlayer::Stop() {
  bool wasPlaying;
  {
    std::lock_guard lock(mutex_);
    wasPlaying = playing_;
    playing_ = false;
    // The generation bump and drop request happen even when not playing, so buffered device audio
    // is always discarded. "Stopped" is posted only on a real transition.
    ++generation_;
    dropSink_ = true;
  }
  wake_.notify_all();
  if (wasPlaying) Post(kXaPlayerStateMessage, kXaStopped, 0);
}

void TXaudioPlayer::InputSeek(int offset, int range) {
  std::lock_guard lock(mutex_);
  if (!input_ || range <= 0) return;
  // Example: 132300 total frames with offset 500 of range 1000 give frame 66150. The worker
  // applies it before its next chunk, and dropSink_ discards what the device still holds.
  seekTo_ = input_->TotalFrames() * static_cast<std::uint64_t>(std::clamp(offset, 0, range)) / range;
  dropSink_ = true;
  wake_.notify_all();
}

std::string TXaudioPlayer::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

void TXaudioPlayer::PostPosition(std::uint64_t frame, bool force) {
  // Called with the lock held, since it reads input_.
  const std::uint64_t total = input_->TotalFrames();
  // Example: frame 66150 of 132300 is 500 permille. It posts only when the value changes unless
  // forced.
  const int permille = total ? static_cast<int>(std::min<std::uint64_t>(frame * kXaPositionRange / total, kXaPositionRange)) : 0;
  if (force || permille != lastPermille_) {
    lastPermille_ = permille;
    Post(kXaInputPositionMessage, static_cast<WPARAM>(permille), kXaPositionRange);
  }
  // The max with 1 avoids division by zero for a zero rate; 66150 frames at 44100 Hz is second 1,
  // posted as 0 minutes 1 second.
  const int second = static_cast<int>(frame / std::max(1u, input_->Format().rate));
  if (force || second != lastSecond_) {
    lastSecond_ = second;
    Post(kXaInputTimecodeMessage, static_cast<WPARAM>(second / 60), second % 60);
  }
}

bool TXaudioPlayer::StartOutput(std::string* error) {
  // Output opens once and is then reused. Finish drops a file writer, but a sink stays open across
  // plays.
  if (writer_ || sink_) return true;
  if (outputName_.rfind(kFilePrefix, 0) == 0) {
    // The file name is what follows the four-character "wav:" prefix.
    writer_ = platform::audio::WavFileWriter::Create(outputName_.substr(4), input_->Format(), error);
    return writer_ != nullptr;
  }
  sink_ = platform::audio::OpenSink(platform::audio::SinkSpecFromEnvironment(), input_->Format(), error);
  return sink_ != nullptr;
}

bool TXaudioPlayer::WriteOut(std::unique_lock<std::mutex>& lock, const std::uint8_t* data, std::size_t frames,
                             std::string* error) {
  if (writer_) {
    // A file takes the whole chunk at once, so conversion runs as fast as decoding.
    if (writer_->Append(data, frames)) return true;
    *error = "无法写入文件 " + outputName_.substr(4);
    return false;
  }
  // The device takes what it has room for; the rest waits without holding the lock.
  const std::uint64_t generation = generation_;
  // A Stop, seek or drop abandons the rest of the chunk, and true is still returned, so these are
  // not errors.
  while (frames > 0 && generation == generation_ && !seekTo_ && !dropSink_ && sink_) {
    const std::size_t took = sink_->Write(data, frames);
    sinkWritten_ += took;
    data += took * input_->Format().FrameBytes();
    frames -= took;
    if (frames == 0) break;
    // The local copy keeps the sink alive if OutputClose resets sink_ while the lock is released.
    const std::shared_ptr<platform::audio::IPcmSink> sink = sink_;
    lock.unlock();
    sink->Wait(20, 0);
    lock.lock();
  }
  return true;
}

std::uint64_t TXaudioPlayer::HeardFrame() {
  // The device's played count is capped at what was handed to it and offset by the frame it
  // started from. A file writer has no device, so the decode position is used.
  return sink_ ? sinkBase_ + std::min(sink_->PlayedFrames(), sinkWritten_) : frame_;
}

// Runs with the lock held. lParam is 1 only when this call carries an error. The writer reset
// completes the file.
void TXaudioPlayer::Finish(XaPlayerState state, std::string error) {
  playing_ = false;
  if (!error.empty()) lastError_ = error;
  writer_.reset();  // the file is complete (its header is kept current)
  Post(kXaPlayerStateMessage, static_cast<WPARAM>(state), lastError_.empty() || error.empty() ? 0 : 1);
}

void TXaudioPlayer::Run() {
  std::vector<std::uint8_t> buffer;
  std::unique_lock lock(mutex_);
  while (!quit_) {
    // A drop is handled even while stopped, so Stop can empty the device without playing.
    wake_.wait(lock, [&] { return quit_ || dropSink_ || (playing_ && input_); });
    if (quit_) break;
    if (dropSink_) {
      // The sink is used by this thread only.
      dropSink_ = false;
      if (sink_) sink_->Drop();
      // After a drop, the device counts again from the current decode frame.
      sinkBase_ = frame_;
      sinkWritten_ = 0;
      continue;
    }
    std::string error;
    if (!StartOutput(&error)) {
      Finish(kXaStopped, error);
      continue;
    }
    // A pending seek is applied before reading, so the next chunk starts at the sought frame.
    if (seekTo_) {
      frame_ = *seekTo_;
      seekTo_.reset();
      input_->SeekFrame(frame_);
      sinkBase_ = frame_;
      sinkWritten_ = 0;
    }
    buffer.resize(kChunkFrames * input_->Format().FrameBytes());
    const std::size_t got = input_->Read(buffer.data(), kChunkFrames);
    // End of input: with a device, end of stream is reported only after it has played everything
    // it was given.
    if (got == 0) {
      if (sink_) {
        // Let the device play what it holds before reporting the end.
        sink_->Drain();
        const std::uint64_t generation = generation_;
        while (generation == generation_ && !seekTo_ && sink_ && sink_->PlayedFrames() < sinkWritten_) {
          PostPosition(HeardFrame(), false);
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          lock.lock();
        }
        // A Stop, seek or lost sink during the drain cancels the end-of-stream report. After a
        // seek the loop keeps playing from the new frame.
        if (generation != generation_ || seekTo_ || !sink_) continue;
      }
      // The final position is forced so the last permille and second are always posted.
      PostPosition(frame_, true);
      Finish(kXaEndOfStream);
      continue;
    }
    frame_ += got;
    if (!WriteOut(lock, buffer.data(), got, &error)) {
      Finish(kXaStopped, error);
      continue;
    }
    // No position is posted once a Stop has landed during the write.
    if (playing_) PostPosition(HeardFrame(), false);
  }
}

}  // namespace varnripper
