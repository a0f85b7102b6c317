/*
 * Tests CEngineHost, which drives a CMediaPlayerBase engine and reports to the user interface
 * through IEngineHostSite. The recording engine and the recording site below write into one shared
 * log, so every test checks the exact interleaved order of engine calls and site callbacks. Events
 * are queued on the engine with Post and drained by the host's OnEngineEvent. Settings persist to
 * a video.ini in a temporary folder, and tests read it back to check the resume record. SetUp
 * swaps the disc door hook for one that logs each move, and TearDown puts the previous hook back.
 */
#include "programs/varnplayer/core/engine_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/source_base/media_player_base.h"
#include "platform/audio/wave_out.h"
#include "platform/disc/drive_table.h"
#include "programs/varnplayer/core/cd_door.h"
#include "programs/varnplayer/core/wave_volume.h"
#include "temp_folder.h"
#include "toolkit/core/ini_file.h"

namespace {
using namespace varnplayer;
using varnplayer_test::TempFolder;
// Records the calls made on it, in one log with the host's site, and answers from its tables.

using Log = std::vector<std::string>;

// Commands are logged and answered with kPlayerOk. Queries are answered from the public fields, so
// a test sets a field before the call it wants to steer.
class RecordingEngine : public CMediaPlayerBase {
 public:
  explicit RecordingEngine(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  // The destructor logs "released", which lets the shutdown test see that the last reference was
  // dropped after Close.
  ~RecordingEngine() override { log_->push_back("released"); }

  // The address is logged before the lookup, so a failing open still shows in the log. Addresses
  // that are not in openResults open with kPlayerOk.
  int Open(const char* address) override {
    log_->push_back(std::string("Open ") + address);
    const auto found = openResults.find(address);
    return found != openResults.end() ? found->second : kPlayerOk;
  }
  // With a nonzero first argument these return without logging. Pause and Close then answer
  // pauseQuery and closeQuery. Only a call with 0 is recorded as a command.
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
  // A null owner logs as "SetVideoOwner 0", so detaching the video can be told apart from
  // attaching it.
  int SetVideoOwner(HWND owner) override { return Record(owner ? "SetVideoOwner" : "SetVideoOwner 0"); }
  int SetVideoRect(int x, int y, int w, int h) override {
    lastVideoRect = {x, y, w, h};
    return kPlayerOk;
  }
  int GetVideoSize(int* w, int* h) override {
    // A width of zero or less answers kPlayerNotNow and leaves both outputs untouched.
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
  // Each drive takes a fixed 4-byte slot, with the terminator at offset 3, and the loop stops
  // before a slot would pass size. For example, two drives and a size of 10 fill bytes 0 to 7 and
  // report 8 bytes; a third drive would need 12 bytes, so it is left out.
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
  // The drive is logged before answering, and discTypeResult lets a test make the query itself
  // fail while discType still holds a value.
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
  // Returns 1 when the queue is empty, which ends the host's draining. One OnEngineEvent call
  // handles all six events in OtherEventsReachTheHooks. An event with text passes a pointer into
  // current_.text, and current_ keeps that string alive until the next GetEvent.
  int GetEvent(int* category, int* code, std::intptr_t* param, int) override {
    if (events.empty()) return 1;
    current_ = events.front();
    events.pop_front();
    *category = current_.category;
    *code = current_.code;
    *param = current_.text.empty() ? current_.param : reinterpret_cast<std::intptr_t>(current_.text.c_str());
    return 0;
  }

  // The text carries a drive name such as "F:\\" for disc insert and remove events; otherwise
  // param is delivered as it is.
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
    // The defaulted equality lets a test compare a whole rectangle in one expectation.
    bool operator==(const Rect&) const = default;
  };
  std::deque<Event> events;
  // Results per address for Open, so one source can fail while every other source opens.
  std::map<std::string, int> openResults;
  std::vector<std::string> drives;
  int state = kStateStopped;
  bool hasVideo = false;
  int videoWidth = 0;
  int videoHeight = 0;
  int durationMs = 0;
  int positionMs = 0;
  int channelMode = kChannelStereo;
  // What Pause and Close answer when they are called as queries with a nonzero first argument.
  int pauseQuery = kPlayerOk;
  int closeQuery = kPlayerOk;
  int discType = kDiscVideoCd;
  int discTypeResult = kPlayerOk;
  Rect lastVideoRect;

 private:
  // Logs the call and reports success; it is used by every command that has no scripted result.
  int Record(const std::string& call) {
    log_->push_back(call);
    return kPlayerOk;
  }
  std::shared_ptr<Log> log_;
  // Holds the event last handed out, so the text pointer given to the host stays valid.
  Event current_{};
};



// Logs every callback into the engine's log. The enabled field stands for a modal dialog blocking
// the host, and answerYes is the answer to the inserted-disc question.
class RecordingSite : public IEngineHostSite {
 public:
  explicit RecordingSite(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  bool IsHostEnabled() override { return enabled; }
  void ShowOsdText(int id) override { log_->push_back("osd " + std::to_string(id)); }
  void ShowOpenError() override { log_->push_back("error dialog"); }
  bool AskPlayInsertedDisc() override {
    log_->push_back("ask");
    return answerYes;
  }
  void OpenMediaFiles() override { log_->push_back("open files"); }
  void OnMediaChanged() override { log_->push_back("media changed"); }
  void UpdateControlStates() override { log_->push_back("state changed"); }
  void OnPlayStateChanged(int rate) override { log_->push_back("rate " + std::to_string(rate)); }
  void CloseMultiPicture() override { log_->push_back("close multi-picture"); }
  void DestroyVideoWindow() override { log_->push_back("destroy video window"); }

  bool enabled = true;
  bool answerYes = true;

 private:
  std::shared_ptr<Log> log_;
};

class EngineHost : public ::testing::Test {
 protected:
  // drives.ini lists drives E and F, and E is the default disc. The test takes its own reference
  // on the engine before handing it to the host. The door hook logs each move with its drive
  // letter and reports doorWorks_, so a test can make the door fail to move.
  void SetUp() override {
    folder_.Write("drives.ini", "[Drives]\nE=\nF=\n");
    settings_.defaultCd = "E:\\";
    engine_ = new RecordingEngine(log_);
    engine_->AddRef();
    host_.AttachEngine(engine_);
    host_.ResetPlayState();
    previousDoors_ = SetCdDoorControl([this](char letter, bool open) {
      log_->push_back(std::string(open ? "open door " : "close door ") + letter);
      return doorWorks_;
    });
  }
  // Restores the hook saved in SetUp, so a test that cleared it does not affect later tests.
  void TearDown() override { SetCdDoorControl(previousDoors_); }

  // Fills the chosen list with /m/a.mpg, /m/b.mpg and so on, then sets that list's index and the
  // play mode. For example, a count of 3 with index 1 means b is current.
  void UseFileList(int count, int index, int mode = kPlayModeFileList) {
    CFileNameList& list = mode == kPlayModeFileList ? host_.fileList : host_.openedFiles;
    for (int i = 0; i < count; ++i) list.Add(std::string("/m/") + static_cast<char>('a' + i) + ".mpg");
    (mode == kPlayModeFileList ? host_.fileListIndex : host_.openedIndex) = index;
    host_.playMode = mode;
  }
  // Returns the log and empties it, so each expectation sees only the calls made since the last
  // take.
  Log TakeLog() { return std::exchange(*log_, {}); }
  // Reads one key of the resume record from the settings file, or "<missing>" when the key is
  // absent.
  std::string Resume(const char* key) const {
    return CIniFile((folder_ / "video.ini").string()).GetString(kAssistantSetup, key, "<missing>");
  }

  // Members are built in declaration order. folder_ must come before settings_, which uses its
  // path. log_ must come before site_, and settings_ and site_ must come before host_, which is
  // built from them.
  TempFolder folder_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  CVideoSettings settings_{folder_ / "video.ini", folder_.path()};
  RecordingSite site_{log_};
  CEngineHost host_{settings_, site_};
  RecordingEngine* engine_ = nullptr;
  bool doorWorks_ = true;
  CdDoorControl previousDoors_;
};

// Clearing the hook sends door moves to the drive table, whose drive E is mapped to the temporary
// folder. The lower-case 'e' still finds drive E. A letter that is not in the table answers 0.
TEST_F(EngineHost, DoorsDefaultToTheDrivesOwnDoors) {
  folder_.Write("drives.ini", "[Drives]\nE=" + folder_.path().string() + "\n");
  SetCdDoorControl(nullptr);  // the drive table's doors, as in the program
  ASSERT_EQ(SetCdDoor(1, 'e'), 1);
  ASSERT_TRUE(platform::disc::FindDrive('E'));
  EXPECT_TRUE(platform::disc::FindDrive('E')->doorOpen);
  EXPECT_EQ(SetCdDoor(0, 'E'), 1);
  EXPECT_FALSE(platform::disc::FindDrive('E')->doorOpen);
  EXPECT_EQ(SetCdDoor(1, 'Q'), 0) << "no such drive";
}

// Example: with no looping and three listed files at index 1, c opens and the index becomes 2. At
// index 2 the engine closes and the index goes back to 0. kLoopAll at index 2 wraps to a, and
// kLoopCurrent replays b. A disc with eject and no looping also opens the door.
TEST_F(EngineHost, EndOfMediaFollowsLoopModeAndPlayMode) {
  const struct {
    int loop, mode, count, index;
    bool eject;
    Log expected;
    int indexAfter;
  } cases[] = {
      {kLoopNone, kPlayModeFileList, 3, 1, true, {"Open file:/m/c.mpg", "osd 150", "Play"}, 2},
      {kLoopNone, kPlayModeFileList, 3, 2, true, {"Close"}, 0},
      {kLoopNone, kPlayModeOpenedFiles, 3, 0, true, {"Open file:/m/b.mpg", "osd 151", "Play"}, 1},
      {kLoopNone, kPlayModeOpenedFiles, 1, 0, true, {"Close"}, 0},
      {kLoopNone, kPlayModeFileList, 0, 0, true, {"Close"}, 0},
      {kLoopNone, kPlayModeDisc, 0, 0, true, {"Close", "open door E"}, 0},
      {kLoopNone, kPlayModeDisc, 0, 0, false, {"Close"}, 0},
      {kLoopCurrent, kPlayModeFileList, 3, 1, true, {"Open file:/m/b.mpg", "osd 150", "Play"}, 1},
      {kLoopCurrent, kPlayModeDisc, 0, 0, true, {"Close"}, 0},
      {kLoopAll, kPlayModeFileList, 3, 2, true, {"Open file:/m/a.mpg", "osd 150", "Play"}, 0},
      {kLoopAll, kPlayModeOpenedFiles, 3, 0, true, {"Open file:/m/b.mpg", "osd 151", "Play"}, 1},
      {kLoopAll, kPlayModeDisc, 0, 0, true, {"Close"}, 0},
      {7, kPlayModeFileList, 3, 1, true, {"Close"}, 0},  // unknown loop mode: stop, indices 0
  };
  for (const auto& c : cases) {
    host_.ResetPlayState();
    // A disc case still needs a valid list, so the list is built in file list mode and the play
    // mode is overwritten afterwards.
    UseFileList(c.count, c.index, c.mode == kPlayModeDisc ? kPlayModeFileList : c.mode);
    host_.playMode = c.mode;
    host_.loopMode = c.loop;
    settings_.endPlayEjectCd = c.eject ? 1 : 0;
    // Cleared before each case, so only a disc ending with eject and no looping can set it to 1.
    settings_.doorOpen = 0;
    TakeLog();
    engine_->Post(kEventCategoryNotify, kEventEndOfMedia);
    host_.OnEngineEvent();
    const std::string label = "loop " + std::to_string(c.loop) + " mode " + std::to_string(c.mode) + " count " +
                              std::to_string(c.count) + " index " + std::to_string(c.index);
    EXPECT_EQ(TakeLog(), c.expected) << label;
    const int index = c.mode == kPlayModeOpenedFiles ? host_.openedIndex : host_.fileListIndex;
    EXPECT_EQ(index, c.indexAfter) << label;
    EXPECT_EQ(settings_.doorOpen, c.mode == kPlayModeDisc && c.eject && c.loop == kLoopNone ? 1 : 0) << label;
  }
}

// Ending the only item empties the resume record. With a second item, opening it writes the record
// again: PlayMode 0x40, which is 64 and is the file list mode, and SourceFile is b.
TEST_F(EngineHost, EndOfMediaClearsTheResumeRecordAndTheNextItemWritesIt) {
  settings_.SaveResumeSource(kPlayModeFileList, "/m/a.mpg");
  settings_.SaveResumePosition(5000);
  UseFileList(1, 0);
  engine_->Post(kEventCategoryNotify, kEventEndOfMedia);
  host_.OnEngineEvent();
  EXPECT_EQ(Resume("PlayMode"), "00000000");
  EXPECT_EQ(Resume("SourceFile"), "<missing>");
  EXPECT_EQ(Resume("TraceToTxt"), "00000000");

  host_.ResetPlayState();
  UseFileList(2, 0);
  engine_->Post(kEventCategoryNotify, kEventEndOfMedia);
  host_.OnEngineEvent();
  EXPECT_EQ(Resume("PlayMode"), "00000040");
  EXPECT_EQ(Resume("SourceFile"), "/m/b.mpg");
}

// The failed disc gets the OSD text, its open door is closed, and item 0 of the list plays. The
// mode changes to the file list, so PlayNext moves on to b.
TEST_F(EngineHost, DiscThatFailsFallsBackToTheFileListInListMode) {
  settings_.doorOpen = 1;
  UseFileList(3, 0);
  host_.playMode = kPlayModeDisc;
  engine_->openResults["disk:E:\\"] = kPlayerFailed;
  EXPECT_EQ(host_.PlayCurrentItem(1, 0), 1);
  EXPECT_EQ(TakeLog(), (Log{"Open disk:E:\\", "osd 152", "close door E", "Open file:/m/a.mpg", "osd 150", "Play"}));
  EXPECT_EQ(settings_.doorOpen, 0);
  EXPECT_EQ(host_.playMode, kPlayModeFileList);  // the list can advance
  EXPECT_EQ(Resume("PlayMode"), "00000040");

  host_.PlayNext();
  EXPECT_EQ(TakeLog(), (Log{"Open file:/m/b.mpg", "osd 150", "Play"}));
}

// The door hook fails, so doorOpen stays 1. With no listed files, the host shows the text again,
// asks the site for files and ends in kPlayModeNone.
TEST_F(EngineHost, DiscThatFailsWithoutFilesAsksForFiles) {
  doorWorks_ = false;
  settings_.doorOpen = 1;
  engine_->openResults["disk:E:\\"] = kPlayerFailed;
  host_.PlayCurrentItem(1, 0);
  EXPECT_EQ(TakeLog(), (Log{"Open disk:E:\\", "osd 152", "close door E", "osd 152", "open files"}));
  EXPECT_EQ(settings_.doorOpen, 1);  // the door did not move
  EXPECT_EQ(host_.playMode, kPlayModeNone);
}

// With toggle set, playing or paused media pauses. A paused item with restart also gets only Pause
// and is not reopened. Playing media with neither flag gets no call. Restart on playing media, or
// a stopped engine, reopens the item. A disabled host does nothing.
TEST_F(EngineHost, PlayCurrentItemByStateAndArguments) {
  const struct {
    int state, restart, toggle;
    bool enabled;
    Log expected;
  } cases[] = {
      {kStatePlaying, 0, 1, true, {"Pause"}},
      {kStatePaused, 0, 1, true, {"Pause"}},
      {kStatePaused, 1, 0, true, {"Pause"}},
      {kStatePlaying, 0, 0, true, {}},
      {kStatePlaying, 1, 0, true, {"Open file:/m/a.mpg", "osd 151", "Play"}},
      {kStateStopped, 0, 0, true, {"Open file:/m/a.mpg", "osd 151", "Play"}},
      {kStateStopped, 1, 0, false, {}},  // a modal dialog is open
  };
  for (const auto& c : cases) {
    host_.ResetPlayState();
    UseFileList(1, 0, kPlayModeOpenedFiles);
    engine_->state = c.state;
    site_.enabled = c.enabled;
    TakeLog();
    host_.PlayCurrentItem(c.restart, c.toggle);
    EXPECT_EQ(TakeLog(), c.expected) << c.state << c.restart << c.toggle << c.enabled;
  }
}

// Only the error dialog follows the failed open: no OSD text, no Play, and the mode stays the
// same.
TEST_F(EngineHost, FileThatDoesNotOpenShowsTheErrorAndKeepsTheMode) {
  UseFileList(1, 0);
  engine_->openResults["file:/m/a.mpg"] = kPlayerFailed;
  host_.PlayCurrentItem(1, 0);
  EXPECT_EQ(TakeLog(), (Log{"Open file:/m/a.mpg", "error dialog"}));
  EXPECT_EQ(host_.playMode, kPlayModeFileList);
}

// Each row is count, index, wrap, forward, the answer and the index after. For example,
// {3,2,0,1,0,0}: going forward from the last item without wrapping answers 0 and still resets the
// index to 0. {3,0,0,0,0,2}: going backward from the first item answers 0 and moves the index to
// 2. An empty list answers 1 only with wrap.
TEST_F(EngineHost, StepItemAtTheEnds) {
  const struct {
    int count, index, wrap, forward, answer, indexAfter;
  } cases[] = {
      {3, 1, 0, 1, 1, 2}, {3, 2, 0, 1, 0, 0}, {3, 2, 1, 1, 1, 0}, {3, 0, 0, 0, 0, 2},
      {3, 0, 1, 0, 1, 2}, {3, 2, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0}, {0, 0, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    host_.ResetPlayState();
    UseFileList(c.count, c.index);
    EXPECT_EQ(host_.StepItem(c.wrap, c.forward), c.answer) << c.count << c.index << c.wrap << c.forward;
    EXPECT_EQ(host_.fileListIndex, c.indexAfter) << c.count << c.index << c.wrap << c.forward;
  }
  host_.playMode = kPlayModeDisc;
  // In disc mode StepItem answers 0 even with wrapping allowed.
  EXPECT_EQ(host_.StepItem(1, 1), 0);
}

TEST_F(EngineHost, NextAndPreviousOnADiscGoToTheEngine) {
  host_.playMode = kPlayModeDisc;
  host_.PlayNext();
  host_.PlayPrevious();
  host_.playMode = kPlayModeNone;
  host_.PlayNext();
  EXPECT_EQ(TakeLog(), (Log{"Next", "Previous", "Close"}));
}

// With autoplay off, the disc type is not even queried. A stopped engine, or one with no media,
// opens the new disc at once. A playing or paused engine asks first. Audio CDs, data discs and a
// failed type query stop after the query. Only an opened disc takes over the default drive and the
// play mode.
TEST_F(EngineHost, InsertedDisc) {
  const struct {
    bool autoPlay;
    int state;
    int discType;
    int typeResult;
    bool answerYes;
    Log expected;
  } cases[] = {
      {true, kStateStopped, kDiscVideoCd, kPlayerOk, true, {"GetDiscType F:\\", "Open disk:F:\\", "Play"}},
      {true, kStateNoMedia, kDiscDvd, kPlayerOk, true, {"GetDiscType F:\\", "Open disk:F:\\", "Play"}},
      {true, kStatePlaying, kDiscVideoCd, kPlayerOk, false, {"GetDiscType F:\\", "ask"}},  // No: the file plays on
      {true, kStatePaused, kDiscVideoCdWithSegments, kPlayerOk, true,
       {"GetDiscType F:\\", "ask", "Open disk:F:\\", "Play"}},
      {true, kStateStopped, kDiscAudioCd, kPlayerOk, true, {"GetDiscType F:\\"}},
      {true, kStateStopped, kDiscData, kPlayerOk, true, {"GetDiscType F:\\"}},
      {true, kStateStopped, kDiscVideoCd, kPlayerFailed, true, {"GetDiscType F:\\"}},
      {false, kStateStopped, kDiscVideoCd, kPlayerOk, true, {}},
  };
  for (const auto& c : cases) {
    host_.ResetPlayState();
    UseFileList(1, 0, kPlayModeOpenedFiles);
    settings_.defaultCd = "E:\\";
    settings_.autoPlayInsertCd = c.autoPlay ? 1 : 0;
    engine_->state = c.state;
    engine_->discType = c.discType;
    engine_->discTypeResult = c.typeResult;
    site_.answerYes = c.answerYes;
    TakeLog();
    engine_->Post(kEventCategoryNotify, kEventDiscInserted, 0, "F:\\");
    host_.OnEngineEvent();
    const Log log = TakeLog();
    EXPECT_EQ(log, c.expected) << c.state << " type " << c.discType;
    const bool opened = !log.empty() && log.back() == "Play";
    EXPECT_EQ(settings_.defaultCd, opened ? "F:\\" : "E:\\");
    EXPECT_EQ(host_.playMode, opened ? kPlayModeDisc : kPlayModeOpenedFiles);
  }
}

// Only removing the disc that plays stops playback, and the drive letter is compared without
// regard to case ("e:\\" matches E). In file list mode a removed disc is ignored.
TEST_F(EngineHost, RemovedDiscStopsOnlyItsOwnDrive) {
  host_.playMode = kPlayModeDisc;
  engine_->Post(kEventCategoryNotify, kEventDiscRemoved, 0, "F:\\");
  host_.OnEngineEvent();
  EXPECT_EQ(TakeLog(), Log{});
  engine_->Post(kEventCategoryNotify, kEventDiscRemoved, 0, "e:\\");
  host_.OnEngineEvent();
  EXPECT_EQ(TakeLog(), (Log{"Close", "close multi-picture"}));
  host_.playMode = kPlayModeFileList;
  engine_->Post(kEventCategoryNotify, kEventDiscRemoved, 0, "E:\\");
  host_.OnEngineEvent();
  EXPECT_EQ(TakeLog(), Log{});
}

// Rate, state and media changes reach their site hooks. The three later events, which are two
// error events and one in a category that is neither notify nor error, produce a single Close
// between them.
TEST_F(EngineHost, OtherEventsReachTheHooks) {
  engine_->Post(kEventCategoryNotify, kEventRateChanged, kRateFast2);
  engine_->Post(kEventCategoryNotify, kEventStateChanged);
  engine_->Post(kEventCategoryNotify, kEventMediaChanged);
  engine_->Post(kEventCategoryError, kEventAuthenticationRequest);
  engine_->Post(kEventCategoryError, kEventPlaybackError);
  engine_->Post(0x10002, kEventPlaybackError);
  host_.OnEngineEvent();
  EXPECT_EQ(TakeLog(), (Log{"rate 10", "state changed", "media changed", "Close"}));
}

// A file becomes the single entry of the opened files list. Naming the disc that already plays, in
// a different letter case, does nothing. Another disc while playing is asked about first, and No
// leaves everything as it was. A disc that fails to open shows nothing and keeps the previous
// default drive.
TEST_F(EngineHost, OpenSource) {
  host_.OpenSource("/m/x.mpg");
  EXPECT_EQ(TakeLog(), (Log{"Open file:/m/x.mpg", "osd 151", "Play"}));
  EXPECT_EQ(host_.playMode, kPlayModeOpenedFiles);
  ASSERT_EQ(host_.openedFiles.GetCount(), 1);

  engine_->state = kStatePlaying;
  host_.playMode = kPlayModeDisc;
  settings_.defaultCd = "D:\\";
  host_.OpenSource("disk:d:\\");  // that disc already plays
  EXPECT_EQ(TakeLog(), Log{});

  site_.answerYes = false;
  host_.OpenSource("disk:F:\\");
  EXPECT_EQ(TakeLog(), Log{"ask"});

  site_.answerYes = true;
  host_.OpenSource("disk:F:\\");
  EXPECT_EQ(TakeLog(), (Log{"ask", "Open disk:F:\\", "osd 149", "Play"}));
  EXPECT_EQ(settings_.defaultCd, "F:\\");
  EXPECT_EQ(Resume("SourceFile"), "disk:F:\\");

  engine_->state = kStateStopped;
  engine_->openResults["disk:G:\\"] = kPlayerFailed;
  host_.OpenSource("disk:G:\\");
  EXPECT_EQ(TakeLog(), Log{"Open disk:G:\\"});  // nothing shown
  EXPECT_EQ(settings_.defaultCd, "F:\\");
}

// The video window goes first, then the engine is closed, and the host's release of the engine
// drops its last reference.
TEST_F(EngineHost, ShutdownDestroysTheVideoWindowBeforeClosingAndReleasing) {
  host_.Shutdown();
  EXPECT_EQ(TakeLog(), (Log{"destroy video window", "Close", "released"}));
  EXPECT_EQ(host_.Engine(), nullptr);
}

// A host without an engine substitutes an object whose calls all fail. The play shows the error
// dialog, event draining logs nothing, and PlayNext wraps back to the single item and fails again.
TEST_F(EngineHost, WithoutAnEngineEveryCallMeetsAnObjectThatRefuses) {
  CEngineHost host(settings_, site_);
  host.AttachEngine(nullptr);
  ASSERT_NE(host.Engine(), nullptr);
  host.ResetPlayState();
  host.playMode = kPlayModeOpenedFiles;
  host.openedFiles.Add("/m/a.mpg");
  TakeLog();
  host.PlayCurrentItem(1, 0);
  host.OnEngineEvent();
  host.PlayNext();
  EXPECT_EQ(TakeLog(), (Log{"error dialog", "error dialog"}));  // the play and the wrapped next item
  int state = 0;
  EXPECT_NE(host.Engine()->GetState(&state), kPlayerOk);
}

// 100 percent gives 65535 on each channel, and the raw value packs both channels as 0xFFFF in each
// 16-bit half. 50 percent gives 65535 × 50 / 100 = 32767.5, truncated to 32767. The volume is put
// back to 100 at the end.
TEST(WaveVolume, PercentToBothChannels) {
  ASSERT_NE(SetWaveVolume(100), 0);
  EXPECT_EQ(GetWaveVolume(), 65535);
  DWORD raw = 0;
  ASSERT_EQ(waveOutGetVolume(nullptr, &raw), MMSYSERR_NOERROR);
  EXPECT_EQ(raw, 0xFFFFFFFFu);
  ASSERT_NE(SetWaveVolume(50), 0);
  EXPECT_EQ(GetWaveVolume(), 32767);
  SetWaveVolume(100);
}

}  // namespace
