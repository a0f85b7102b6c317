// DvdNavigator: a DVD-Video disc (a folder with VIDEO_TS, an image or a device) under
// libdvdnav. One thread reads blocks with Read; any thread asks and commands. Audio and
// sub-picture streams are chosen here, since the library only follows the disc's program: the
// reader asks which physical streams to keep.
//
// Questions never wait for the library: they are answered from what the navigator noted after
// its last call into it (the disc's titles and their lengths once at opening). Commands run
// one at a time on a thread of the navigator's own, so that a caller never waits for ever on
// a call that does not come back (a disc whose commands loop): once such a call is noticed
// (Stuck), every command fails at once and Read reports an error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dvd/dvd_types.h"

namespace platform::dvd {

class DvdCommandThread;

inline constexpr int kDvdBlockSize = 2048;

enum class DvdMenu { Title, Root };
enum class DvdButtonDirection { Upper = 1, Lower = 2, Left = 3, Right = 4 };

// What one Read gives the reader.
struct DvdReadResult {
  enum class Kind {
    Block,     // a 2048-byte pack of the current cell
    Jump,      // playback jumped (a command, a menu, a seek): drop what is queued downstream
    CellStart, // a new cell begins: its packs' time stamps may restart
    Still,     // hold the picture; stillSeconds 0xff = until StillOff, else that many seconds
    Palette,   // the sub-picture palette changed
    End,       // the disc's program stopped
    Error,     // the disc could not be read
  };
  Kind kind = Kind::Block;
  int stillSeconds = 0;
  // With Block from a navigation pack: the first and end time stamps of its video object unit.
  std::int64_t vobuStartPts = -1;
  std::int64_t vobuEndPts = -1;
  std::int64_t titleTicks = -1;  // and where the unit is in its title (90 kHz), -1 outside titles
};

class DvdNavigator {
 public:
  // Opens a disc; null with a message when it cannot be read as DVD-Video.
  static std::unique_ptr<DvdNavigator> Open(const std::string& path, std::string* error);
  ~DvdNavigator();
  DvdNavigator(const DvdNavigator&) = delete;
  DvdNavigator& operator=(const DvdNavigator&) = delete;

  // ---- reading ----
  DvdReadResult Read(std::uint8_t* block);
  // Ends a still: the next Read goes on past it. False when no still is held.
  bool StillOff();
  bool InStill() const;
  // Reader only, after a navigation pack: moves reading to the start of the video object unit
  // before it (backward play). False at the start of the title.
  bool StepBackOneUnit();
  // Called inside the navigator's hold on the library (so no Read runs meanwhile): with true
  // after a command moved playback (what the reader queued is stale), with false when a held
  // still may end (the reader waits on it). Null stops the calls (and waits for one running).
  void SetJumpListener(std::function<void(bool jumped)> listener);
  // True once a call into the library has not come back (the disc's commands loop).
  bool Stuck() const;
  // Runs the disc's first play (as the first Read would): from then on the questions answer
  // where the disc's program went (a title and its length, a menu). False when it does not
  // come back.
  bool Start();

  // ---- playback commands ----
  bool PlayChapterInTitle(int title, int chapter);
  bool PlayNextChapter();
  bool PlayPrevChapter();
  bool PlayAtTime(const DvdTimeCode& time);
  bool ShowMenu(DvdMenu menu);
  bool Resume();
  bool SelectAngle(int angle);
  bool SelectRelativeButton(DvdButtonDirection direction);
  bool ActivateButton();
  bool SelectAtPosition(int x, int y);
  bool ActivateAtPosition(int x, int y);
  bool SelectAudioStream(int stream);
  bool SelectSubpictureStream(int stream);
  bool SetSubpictureState(bool on);

  // ---- information ----
  int TitleCount();
  std::optional<int> ChapterCount(int title);
  DvdDomain Domain();
  std::optional<DvdLocation> CurrentLocation();
  // The length of the title being read, nothing outside titles.
  std::optional<DvdTimeCode> TotalTitleTime();
  // The length of a title (1..99) whatever is read now.
  std::optional<DvdTimeCode> TitleTime(int title);
  int FramesPerSecond();
  // Counts and current streams (logical numbers from 0).
  int AudioStreamCount();
  int CurrentAudioStream();
  int SubpictureStreamCount();
  int CurrentSubpictureStream();
  bool SubpictureOn();
  std::optional<DvdAudioAttributes> AudioAttributes(int stream);
  std::optional<DvdSubpictureAttributes> SubpictureAttributes(int stream);
  // Streams the reader keeps (-1: none): the audio stream's packet id (as in
  // DvdAudioAttributes) and the sub-picture's physical number (packets 0x20 + n).
  int ActiveAudioStreamId();
  int ActiveSubpicturePhysical();  // -1 also while sub-pictures are off and none is forced
  bool AngleInfo(int* count, int* current);
  DvdHighlight Highlight();
  DvdPalette Palette();
  // Display aspect of the current domain's video: true for 16:9.
  bool WideScreen();

  // Events since the last call, oldest first.
  std::vector<DvdEvent> TakeEvents();
  std::string LastError();

  class Core;

 private:
  explicit DvdNavigator(std::shared_ptr<Core> core);
  // Runs a command on the command thread; false when the library does not come back.
  bool Command(std::function<bool(Core&)> command);

  // Shared with the commands, which keep it alive when the library does not come back.
  std::shared_ptr<Core> core_;
  std::unique_ptr<DvdCommandThread> commands_;  // goes first (declared last)
};

}  // namespace platform::dvd
