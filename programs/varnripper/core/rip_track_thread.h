// TRipTrackThread: rips the checked tracks one after another into WAVE files, or through
// the encoder into MP3 files, in the folder "AudioCD<serial>" under the output folder.
//
// The thread never touches a window. It posts to the notify window:
//   kRipProgressMessage  the progress changed (coalesced: one waits at a time; TakeProgress)
//   kRipEncodeMessage    start the encoder on EncodeRequest() (the owner's thread runs it and
//                        answers with EncoderProgress / EncoderFinished)
//   kRipEndedMessage     the rip is over (Result(); Join() returns at once)
// Stop() asks it to end and returns without waiting; while it waits for the encoder the
// owner aborts the encoder, whose finish event ends the wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/win_types.h"
#include "programs/varnripper/core/track_list.h"
#include "ripper/cdaccess/cd_records.h"

namespace varnripper {

constexpr UINT kRipProgressMessage = 0x0400 + 300;
constexpr UINT kRipEncodeMessage = 0x0400 + 301;
constexpr UINT kRipEndedMessage = 0x0400 + 302;

enum class TOutputType { Mp3 = 0, Wave = 1 };

struct RipTrack {
  int listIndex = 0;     // position in the track list
  std::string caption;   // the list item's (edited) caption
  TTrackInfo info;
};

struct RipJob {
  CdHandle handle = 0;
  std::string driveRoot;                // "E:\": its volume serial names the folder
  std::filesystem::path outputDir;      // OutputDir
  TOutputType outputType = TOutputType::Mp3;
  std::vector<RipTrack> tracks;         // the checked tracks, in list order
  // Pauses CD playback of this track number when it plays; best effort, may be empty.
  std::function<void(int trackNumber)> pausePlaybackOf;
  // Runs on the rip thread after a track was read, before its encode is asked (tests).
  std::function<void()> afterRead;
};

// What the progress window shows.
struct RipProgress {
  int listIndex = -1;
  std::string lengthText;
  double sizeMB = 0;
  std::string waveName;  // the final WAVE name
  std::string mp3Name;   // empty unless encoding
  int ripMax = 0, ripPos = 0;
  int encodeAll = 0, encodeNow = 0;
  bool stopEnabled = false;
  bool encoding = false;
};

enum class RipOutcome { Running, Done, Stopped, Failed };

struct RipResult {
  RipOutcome outcome = RipOutcome::Running;
  std::vector<std::string> messages;  // for the user, in order
  std::filesystem::path folder;       // to open when Done
};

struct EncodeRequest {
  std::string source;       // the temporary WAVE
  std::string destination;  // the MP3
};

class TRipTrackThread {
 public:
  TRipTrackThread(RipJob job, HWND notifyWindow);
  ~TRipTrackThread();  // stops and joins, also while the thread waits for an encoder
  TRipTrackThread(const TRipTrackThread&) = delete;
  TRipTrackThread& operator=(const TRipTrackThread&) = delete;

  void Stop();
  bool StopAsked() const { return stop_; }
  RipProgress TakeProgress();
  EncodeRequest PendingEncode() const;
  // From the owner's thread, for the encode it started.
  void EncoderProgress(int now, int all);
  void EncoderFinished(bool aborted);
  // The encoder could not start: the rip fails with this message.
  void EncoderFailed(std::string message);
  // The rip fails with this message (it still ends as it would have: an encode that failed
  // reports its finish, aborted, afterwards).
  void Fail(std::string message);
  RipResult Result() const;
  void Join();

 private:
  void Run();
  bool RipOneTrack(const RipTrack& track, const std::filesystem::path& folder);
  bool ReadTrack(const varnripper::RipTrack& track, const std::filesystem::path& temporary);
  bool WaitForEncoder(const std::string& source, const std::string& destination);
  void PostProgress();
  template <typename Change>
  void Update(Change change) {
    {
      std::lock_guard lock(mutex_);
      change(progress_);
    }
    PostProgress();
  }

  RipJob job_;
  HWND notify_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> progressPosted_{false};
  // Guarded by mutex_:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  RipProgress progress_;
  RipResult result_;
  EncodeRequest encode_;
  std::optional<bool> encoderAborted_;  // set by EncoderFinished
  bool stopping_ = false;               // the owner is going: no encode is answered any more
  // The rip thread's own:
  std::set<std::string> takenNames_;    // final names of this rip
  std::thread thread_;
};

}  // namespace varnripper
