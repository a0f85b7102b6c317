/*
 * Runs a rip on its own thread. Run makes the output folder and rips each track by reading its
 * sectors into a temporary WAVE, then either renames that file to the final name or hands it to
 * the owner's encoder and waits. The rip thread and the owner's thread share progress_, result_,
 * the encode request and its answer under mutex_, and wake_ ends the encode wait; stop_ and
 * progressPosted_ are atomics read without the lock. Failures add messages to result_, and the
 * first track that fails ends the loop.
 */
#include "programs/varnripper/core/rip_track_thread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/log.h"
#include "platform/base/messages.h"
#include "programs/varnripper/core/ripper_global.h"
#include "toolkit/core/volume_serial.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
constexpr const char* kReadFailedText = "对不起，无法抓取当前的音轨!";

// Closes the file when a File leaves scope, so each early return of ReadTrack closes it.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string SystemError() { return std::strerror(errno); }

void RemoveIfPresent(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}
}  // namespace

TRipTrackThread::TRipTrackThread(RipJob job, HWND notifyWindow) : job_(std::move(job)), notify_(notifyWindow) {
  // The thread starts only after job_ and notify_ are set, since Run reads them at once.
  thread_ = std::thread([this] { Run(); });
}

TRipTrackThread::~TRipTrackThread() {
  Stop();
  {
    // Nobody starts or finishes an encode any more: a thread waiting for one (or about to ask
    // for one) ends its wait.
    std::lock_guard lock(mutex_);
    // Stop alone cannot end an encode wait, which waits only for an answer or stopping_; setting
    // stopping_ under the lock also makes any later WaitForEncoder return false at once.
    stopping_ = true;
  }
  wake_.notify_all();
  Join();
}

void TRipTrackThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TRipTrackThread::Stop() {
  stop_ = true;
  wake_.notify_all();
}

RipProgress TRipTrackThread::TakeProgress() {
  // The flag is cleared before the copy is taken, so a change made after the copy posts a fresh
  // message and is not lost.
  progressPosted_ = false;
  std::lock_guard lock(mutex_);
  return progress_;
}

EncodeRequest TRipTrackThread::PendingEncode() const {
  std::lock_guard lock(mutex_);
  return encode_;
}

void TRipTrackThread::EncoderProgress(int now, int all) {
  Update([&](RipProgress& p) {
    p.encodeAll = all;
    p.encodeNow = now;
  });
}

void TRipTrackThread::EncoderFinished(bool aborted) {
  {
    std::lock_guard lock(mutex_);
    encoderAborted_ = aborted;
  }
  wake_.notify_all();
}

void TRipTrackThread::EncoderFailed(std::string message) {
  Fail(std::move(message));
  // The finish, aborted, wakes WaitForEncoder, which then returns false.
  EncoderFinished(true);
}

RipResult TRipTrackThread::Result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

void TRipTrackThread::PostProgress() {
  // Only the first change since the last TakeProgress posts; later changes ride on the message
  // already queued.
  if (!progressPosted_.exchange(true)) PostMessage(notify_, kRipProgressMessage, 0, 0);
}

void TRipTrackThread::Fail(std::string message) {
  MORVANE_LOG(varnripper, Error, "rip: %s", message.c_str());
  std::lock_guard lock(mutex_);
  result_.outcome = RipOutcome::Failed;
  result_.messages.push_back(std::move(message));
}

void TRipTrackThread::Run() {
  // The folder is named by the disc's volume serial, so rips of one disc go into one folder.
  const fs::path folder = job_.outputDir / ("AudioCD" + std::to_string(GetVolumeSerial(job_.driveRoot)));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    Fail("无法创建文件夹 " + folder.string() + ": " + error.message());
  } else {
    for (const varnripper::RipTrack& track : job_.tracks) {
      // The loop ends at a stop or at the first track that fails; a failure has already recorded
      // its message.
      if (stop_ || !RipOneTrack(track, folder)) break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    // An outcome set by Fail is kept; otherwise a stop gives Stopped and a full run gives Done,
    // with the folder to open.
    if (result_.outcome == RipOutcome::Running) {
      result_.outcome = stop_ ? RipOutcome::Stopped : RipOutcome::Done;
      if (!stop_) result_.folder = folder;
    }
  }
  // Posted on every path, also when the folder could not be made, so the owner always gets to
  // join.
  PostMessage(notify_, kRipEndedMessage, 0, 0);
}

bool TRipTrackThread::RipOneTrack(const varnripper::RipTrack& track, const fs::path& folder) {
  const TTrackInfo& info = track.info;
  // Tracks of one rip never overwrite each other.
  const std::string name =
      UniqueTrackName(SafeFileComponent(track.caption, "Track" + std::to_string(info.TrackNumber)), takenNames_);
  const fs::path finalWave = folder / (name + ".wav");
  // The temporary name comes from the list index, and SafeFileComponent keeps final names from
  // ever taking that prefix.
  const fs::path temporary = folder / TemporaryWaveName(track.listIndex);
  Update([&](RipProgress& p) {
    // Each track starts from fresh progress, so no value of the previous track shows.
    p = RipProgress{};
    p.listIndex = track.listIndex;
    p.lengthText = info.LengthText;
    p.sizeMB = info.SizeMB;
    p.waveName = finalWave.string();
    p.ripMax = RipBarMaximum(info.EndSector - info.StartSector);
  });
  // Playback of this track would compete with the reads; the check is best effort.
  if (job_.pausePlaybackOf) job_.pausePlaybackOf(info.TrackNumber);

  if (!ReadTrack(track, temporary)) {
    // A failed or stopped read leaves no temporary file behind.
    RemoveIfPresent(temporary);
    return false;
  }
  if (job_.afterRead) job_.afterRead();
  if (job_.outputType == TOutputType::Mp3) {
    const fs::path mp3 = folder / (name + ".mp3");
    const bool encoded = WaitForEncoder(temporary.string(), mp3.string());
    // The temporary WAVE is removed whatever the outcome; the MP3 is kept only when the encode
    // finished without abort.
    RemoveIfPresent(temporary);
    if (!encoded) RemoveIfPresent(mp3);
    // Even a finished encode ends the loop when a stop came in meanwhile.
    return encoded && !stop_;
  }
  std::error_code error;
  fs::rename(temporary, finalWave, error);
  if (error) {
    // When the rename fails, the read data stays in the temporary file, and the message names its
    // path.
    Fail("无法保存文件 " + finalWave.string() + ": " + error.message() + "\n抓取的音轨保留在 " + temporary.string());
    return false;
  }
  return true;
}

bool TRipTrackThread::ReadTrack(const varnripper::RipTrack& track, const fs::path& temporary) {
  const TTrackInfo& info = track.info;
  // A leftover temporary file from an earlier run is removed first.
  RemoveIfPresent(temporary);
  File file(std::fopen(temporary.c_str(), "wb"));
  if (!file) {
    Fail("无法创建临时文件 " + temporary.string() + ": " + SystemError());
    return false;
  }
  const auto writeFailed = [&] {
    Fail("无法写入文件 " + temporary.string() + ": " + SystemError());
    return false;
  };
  // The header first claims the whole track; it is rewritten below when fewer bytes arrived.
  const uint32_t expected = static_cast<uint32_t>(info.EndSector - info.StartSector) * kCdFrameBytes;
  const auto header = WaveHeader(expected);
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return writeFailed();

  std::vector<uint8_t> storage(sizeof(CdReadRecord) + kFramesPerRead * kCdFrameBytes);
  auto* record = reinterpret_cast<CdReadRecord*>(storage.data());
  uint32_t written = 0;
  int sector = info.StartSector;
  for (const int count : ReadSizes(info.EndSector - info.StartSector)) {
    if (stop_) break;
    Update([](RipProgress& p) { p.stopEnabled = true; });
    // The record is cleared for each read, so no field left unset by the drive carries over from
    // the previous read.
    std::memset(record, 0, sizeof *record);
    record->startFrame = static_cast<uint32_t>(sector);
    record->frameCount = static_cast<uint32_t>(count);
    record->bufferLength = kFramesPerRead * kCdFrameBytes;
    // Only a return of 1 counts as a read.
    const bool read = ReadCDAudioLBA(job_.handle, record) == 1;
    // Length and offset are clamped so the write stays inside the buffer: with a buffer of B
    // bytes, length is at most B and offset at most B minus length.
    const std::size_t length = std::min<std::size_t>(record->returnedLength, record->bufferLength);
    const std::size_t offset = std::min<std::size_t>(static_cast<std::size_t>(std::max(record->startOffset, 0)),
                                                     record->bufferLength - length);
    if (!read) {
      MORVANE_LOG(varnripper, Error, "rip: the drive cannot read %d sectors from sector %d", count, sector);
      Fail(kReadFailedText);
      return false;
    }
    if (std::fwrite(record->buffer + offset, 1, length, file.get()) != length) return writeFailed();
    written += static_cast<uint32_t>(length);
    sector += count;
    Update([](RipProgress& p) { ++p.ripPos; });
  }
  // A stopped read returns without fixing the header; the caller removes the file.
  if (stop_) return false;
  if (written != expected) {
    // The header must tell what the file holds.
    const auto actual = WaveHeader(written);
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(actual.data(), 1, actual.size(), file.get()) != actual.size())
      return writeFailed();
  }
  if (std::fflush(file.get()) != 0) return writeFailed();
  // release hands the file to fclose so that its result can be checked and FileCloser does not
  // close it a second time.
  if (std::fclose(file.release()) != 0) return writeFailed();
  return true;
}

bool TRipTrackThread::WaitForEncoder(const std::string& source, const std::string& destination) {
  {
    std::lock_guard lock(mutex_);
    // Once the owner has begun to go, no encode is asked for, since none would be answered.
    if (stopping_) return false;
    encode_ = {source, destination};
    // Clearing the last answer keeps an earlier track's finish from ending this wait.
    encoderAborted_.reset();
    progress_.mp3Name = destination;
    progress_.encoding = true;
    progress_.stopEnabled = false;
    progress_.encodeNow = progress_.encodeAll = 0;
  }
  PostProgress();
  PostMessage(notify_, kRipEncodeMessage, 0, 0);
  std::unique_lock lock(mutex_);
  // The wait ends on EncoderFinished, or on stopping_ set by the destructor.
  wake_.wait(lock, [&] { return encoderAborted_.has_value() || stopping_; });
  progress_.encoding = false;
  // True only for an answer that was not aborted; a wait ended by stopping_ gives false.
  return encoderAborted_.has_value() && !*encoderAborted_;
}

}  // namespace varnripper
