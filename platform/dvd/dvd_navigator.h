// DvdNavigator: a DVD-Video disc (a folder with VIDEO_TS, an image or a device) under
// libdvdnav. One thread reads blocks with Read; any thread asks and commands (every call is
// serialised). Audio and sub-picture streams are chosen here, since the library only follows
// the disc's program: the reader asks which physical streams to keep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/dvd/dvd_types.h"

struct dvdnav_s;

namespace platform::dvd {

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
  // Called on the commanding thread, inside the navigator's lock (so no Read runs meanwhile):
  // with true after a command moved playback (what the reader queued is stale), with false
  // when a held still may end (the reader waits on it).
  void SetJumpListener(std::function<void(bool jumped)> listener);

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

 private:
  explicit DvdNavigator(dvdnav_s* nav);
  // The helpers below run with mutex_ held.
  void Post(DvdEventKind kind, int param = 0) REQUIRES(mutex_);
  void NoteLocation() REQUIRES(mutex_);
  void NoteJump(bool buttonJump = false) REQUIRES(mutex_);
  void UpdateHighlight() REQUIRES(mutex_);
  DvdDomain DomainLocked() REQUIRES(mutex_);
  int FramesPerSecondLocked() REQUIRES(mutex_);
  std::optional<DvdTimeCode> TitleTimeLocked(int title) REQUIRES(mutex_);
  bool WideLocked() REQUIRES(mutex_);
  int PhysicalOfAudio(int logical) REQUIRES(mutex_);
  int PhysicalOfSubpicture(int logical) REQUIRES(mutex_);
  int AudioStreamIdOf(int logical) REQUIRES(mutex_);
  int AudioCountLocked() REQUIRES(mutex_);
  int SubpictureCountLocked() REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  dvdnav_s* nav_ GUARDED_BY(mutex_);
  std::vector<DvdEvent> events_ GUARDED_BY(mutex_);
  std::function<void(bool)> jumpListener_;
  DvdDomain domain_ GUARDED_BY(mutex_) = DvdDomain::FirstPlay;
  bool domainKnown_ GUARDED_BY(mutex_) = false;
  bool started_ GUARDED_BY(mutex_) = false;       // the disc's program runs (a read or a command happened)
  std::uint32_t navPosition_ GUARDED_BY(mutex_) = 0;  // where the last navigation pack was read (program chain blocks)
  int title_ GUARDED_BY(mutex_) = 0;
  int chapter_ GUARDED_BY(mutex_) = 0;
  bool still_ GUARDED_BY(mutex_) = false;         // a still is held
  bool stillReleased_ GUARDED_BY(mutex_) = false; // StillOff asked for the held still to end
  int discSubpicture_ GUARDED_BY(mutex_) = -1;    // the sub-picture stream the disc's program chose
  bool discSubpictureShown_ GUARDED_BY(mutex_) = false;  // the disc's program shows sub-pictures
  int chosenAudio_ GUARDED_BY(mutex_) = -1;       // logical streams the user chose (-1: the disc's)
  int chosenSubpicture_ GUARDED_BY(mutex_) = -1;
  std::optional<bool> subpictureOn_ GUARDED_BY(mutex_);  // the user's on/off, else the disc's
  DvdHighlight highlight_ GUARDED_BY(mutex_);
  DvdPalette palette_ GUARDED_BY(mutex_){};
  std::string error_ GUARDED_BY(mutex_);
};

}  // namespace platform::dvd
