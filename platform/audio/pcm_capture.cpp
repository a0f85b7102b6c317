/*
 * Keeps a process-wide list of captured streams under one mutex, filled only between
 * StartPcmCapture and StopPcmCapture. Each recorder shares its stream with the list. It appends
 * PCM bytes and one segment per queued chunk, trims both on a drop, and marks the stream closed
 * when destroyed. Snapshots and stop return copies taken under the lock. A recorder that outlives
 * StopPcmCapture keeps writing into its own stream, which is no longer listed.
 */
#include "platform/audio/pcm_capture.h"

#include <algorithm>
#include <mutex>

namespace platform::audio {
namespace {
std::mutex g_captureMutex;
bool g_capturing = false;
std::vector<std::shared_ptr<CapturedStream>> g_streams;

std::vector<CapturedStream> CopyStreamsLocked() {
  std::vector<CapturedStream> copies;
  copies.reserve(g_streams.size());
  for (const auto& s : g_streams) copies.push_back(*s);
  return copies;
}
}  // namespace

std::uint64_t CapturedStream::HeardAtMs(std::uint64_t frame) const {
  for (const CaptureSegment& s : segments) {
    if (frame >= s.firstFrame && frame < s.firstFrame + s.frames) {
      // Linear search: the time inside a segment is its heard time plus the offset at the rate, so
      // frame 441 into a 44100 Hz segment comes 10 ms later.
      return s.heardAtMs + (frame - s.firstFrame) * 1000 / std::max(1u, format.rate);
    }
  }
  return 0;
}

void StartPcmCapture() {
  std::lock_guard lock(g_captureMutex);
  g_capturing = true;
  // Starting again discards the streams recorded earlier.
  g_streams.clear();
}

std::vector<CapturedStream> SnapshotPcmCapture() {
  std::lock_guard lock(g_captureMutex);
  return CopyStreamsLocked();
}

std::vector<CapturedStream> StopPcmCapture() {
  std::lock_guard lock(g_captureMutex);
  g_capturing = false;
  auto copies = CopyStreamsLocked();
  g_streams.clear();
  return copies;
}

std::unique_ptr<CaptureRecorder> CaptureRecorder::ForNewStream(const PcmFormat& format) {
  std::lock_guard lock(g_captureMutex);
  if (!g_capturing) return nullptr;
  auto stream = std::make_shared<CapturedStream>();
  stream->format = format;
  g_streams.push_back(stream);
  return std::unique_ptr<CaptureRecorder>(new CaptureRecorder(std::move(stream)));
}

CaptureRecorder::~CaptureRecorder() {
  std::lock_guard lock(g_captureMutex);
  stream_->closed = true;
}

void CaptureRecorder::Queued(const std::uint8_t* data, std::size_t frames, std::uint64_t heardAtMs) {
  std::lock_guard lock(g_captureMutex);
  const std::size_t bytes = frames * stream_->format.FrameBytes();
  // Segment frame indices are positions in the stream's PCM, derived from its byte length.
  const std::uint64_t first = stream_->pcm.size() / stream_->format.FrameBytes();
  stream_->pcm.insert(stream_->pcm.end(), data, data + bytes);
  stream_->segments.push_back({first, frames, heardAtMs});
}

void CaptureRecorder::Dropped(std::uint64_t frames) {
  std::lock_guard lock(g_captureMutex);
  const std::uint64_t frameBytes = stream_->format.FrameBytes();
  const std::uint64_t total = stream_->pcm.size() / frameBytes;
  const std::uint64_t keep = total - std::min(total, frames);
  stream_->pcm.resize(keep * frameBytes);
  auto& segs = stream_->segments;
  while (!segs.empty() && segs.back().firstFrame >= keep) segs.pop_back();
  if (!segs.empty() && segs.back().firstFrame + segs.back().frames > keep) {
    segs.back().frames = keep - segs.back().firstFrame;
  }
}

}  // namespace platform::audio
