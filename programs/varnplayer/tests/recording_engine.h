// An engine that records the calls made on it and answers from its tables.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MediaPlayerBase.h"

namespace varnplayer_test {

using Log = std::vector<std::string>;

// Test double for CMediaPlayerBase: most commands append a line to a shared log and answer
// kPlayerOk, while queries return the public fields below, which a test sets before use.
class RecordingEngine : public CMediaPlayerBase {
 public:
  // The log is shared so the test can still read it after the engine is destroyed, which adds
  // "released".
  explicit RecordingEngine(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  ~RecordingEngine() override { log_->push_back("released"); }

  // Returns the preset result for this exact address, or kPlayerOk when none is set.
  int Open(const char* address) override {
    log_->push_back(std::string("Open ") + address);
    const auto found = openResults.find(address);
    return found != openResults.end() ? found->second : kPlayerOk;
  }
  // A nonzero q asks only whether the command would work: it is not logged, and Pause and Close
  // answer pauseQuery and closeQuery.
  int Play(int q) override { return q != 0 ? kPlayerOk : Record("Play"); }
  int Pause(int q) override { return q != 0 ? pauseQuery : Record("Pause"); }
  int Close(int q) override { return q != 0 ? closeQuery : Record("Close"); }
  int Next(int) override { return Record("Next"); }
  int Previous(int) override { return Record("Previous"); }
  int SeekBackward(int, int seconds) override { return Record("SeekBackward " + std::to_string(seconds)); }
  int SeekForward(int, int seconds) override { return Record("SeekForward " + std::to_string(seconds)); }
  int GetDuration(int* ms) override {
    *ms = durationMs;
    return kPlayerOk;
  }
  int GetPosition(int* ms) override {
    *ms = positionMs;
    return kPlayerOk;
  }
  // Only whether an owner was given is logged, not its value.
  int SetVideoOwner(HWND owner) override { return Record(owner ? "SetVideoOwner" : "SetVideoOwner 0"); }
  int SetVideoRect(int x, int y, int w, int h) override {
    lastVideoRect = {x, y, w, h};
    return kPlayerOk;
  }
  int GetVideoSize(int* w, int* h) override {
    // With no width set, answers kPlayerNotNow and leaves both outputs untouched.
    if (videoWidth <= 0) return kPlayerNotNow;
    *w = videoWidth;
    *h = videoHeight;
    return kPlayerOk;
  }
  int HideCursor(int hide) override { return Record("HideCursor " + std::to_string(hide)); }
  int GetState(int* state) override {
    *state = this->state;
    return kPlayerOk;
  }
  int HasVideo(int* yes) override {
    *yes = hasVideo ? 1 : 0;
    return kPlayerOk;
  }
  // Each drive takes a 4-byte slot: its characters, then a NUL at the slot's fourth byte; drives
  // stop being copied once a further slot would pass size, so size 10 with three drives gives
  // count 2 and bytes 8.
  int EnumCdDrives(int* count, char* buf, int size, int* bytes) override {
    *count = 0;
    int used = 0;
    for (const std::string& drive : drives) {
      if (used + 4 > size) break;
      std::copy(drive.begin(), drive.end(), buf + used);
      buf[used + 3] = '\0';
      used += 4;
      ++*count;
    }
    *bytes = used;
    return kPlayerOk;
  }
  int GetDiscType(const char* drive, int* type) override {
    log_->push_back(std::string("GetDiscType ") + drive);
    *type = discType;
    return discTypeResult;
  }
  int SetChannelMode(int q, int mode) override { return q != 0 ? kPlayerOk : Record("SetChannelMode " + std::to_string(mode)); }
  int GetChannelMode(int* mode) override {
    *mode = channelMode;
    return kPlayerOk;
  }
  int SelectAtPosition(int, int) override { return kPlayerOk; }
  int ActivateAtPosition(int x, int y) override {
    return Record("ActivateAtPosition " + std::to_string(x) + "," + std::to_string(y));
  }
  int SetNotifyWindow(HWND, UINT message, LPARAM) override { return Record("SetNotifyWindow " + std::to_string(message)); }
  // Returns 1 when the queue is empty, and 0 after handing out the oldest event.
  int GetEvent(int* category, int* code, std::intptr_t* param, int) override {
    if (events.empty()) return 1;
    current_ = events.front();
    events.pop_front();
    *category = current_.category;
    *code = current_.code;
    *param = current_.text.empty() ? current_.param : reinterpret_cast<std::intptr_t>(current_.text.c_str());
    return 0;
  }

  // Queues an event for GetEvent, which hands them out first in, first out.
  void Post(int category, int code, std::intptr_t param = 0, std::string text = {}) {
    events.push_back(Event{category, code, param, std::move(text)});
  }

  struct Event {
    int category;
    int code;
    std::intptr_t param = 0;
    std::string text;
  };
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  std::deque<Event> events;
  std::map<std::string, int> openResults;
  std::vector<std::string> drives;
  int state = kStateStopped;
  bool hasVideo = false;
  int videoWidth = 0;
  int videoHeight = 0;
  int durationMs = 0;
  int positionMs = 0;
  int channelMode = kChannelStereo;
  int pauseQuery = kPlayerOk;
  int closeQuery = kPlayerOk;
  int discType = kDiscVideoCd;
  int discTypeResult = kPlayerOk;
  Rect lastVideoRect;

 private:
  // Logs the call and answers kPlayerOk, the shape shared by most commands.
  int Record(const std::string& call) {
    log_->push_back(call);
    return kPlayerOk;
  }
  std::shared_ptr<Log> log_;
  Event current_{};
};

}  // namespace varnplayer_test
