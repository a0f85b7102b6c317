#include "platform/dvd/dvd_navigator.h"

#include <dvdnav/dvdnav.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/base/log.h"
#include "platform/base/mutex.h"
#include "platform/dvd/dvd_command_check.h"
#include "platform/dvd/dvd_command_thread.h"
#include "platform/dvd/dvd_disc_check.h"
#include "platform/dvd/dvd_library_lock.h"
#include "platform/dvd/dvd_title_time.h"

namespace platform::dvd {
namespace {

// The libraries speak only when diagnostics are asked for.
void LogToDiagnostics(void*, dvdnav_logger_level_t level, const char* format, va_list args) {
  const platform::log::Level ours = level == DVDNAV_LOGGER_LEVEL_ERROR  ? platform::log::Level::Error
                                    : level == DVDNAV_LOGGER_LEVEL_WARN ? platform::log::Level::Warning
                                                                         : platform::log::Level::Debug;
  if (!platform::log::Enabled("disc", ours)) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  platform::log::Write("disc", ours, "dvdnav: %s", line);
}

// A refused disc: the reason goes to the caller and to the log.
std::nullptr_t Refuse(std::string* error, std::string reason) {
  MORVANE_LOG(disc, Error, "DVD navigator: %s", reason.c_str());
  if (error) *error = std::move(reason);
  return nullptr;
}

constexpr int kAudioStreams = 8;
constexpr int kSubpictureStreams = 32;
constexpr int kInfiniteStill = 0xff;
// Library events in a row without a block: the disc's program goes round without playing.
constexpr int kStepsWithoutBlock = 10000;

// A title's length and chapters, read once at opening.
struct TitleFacts {
  int chapters = 0;
  std::optional<std::int64_t> ticks;  // 90 kHz
};

// What the library said after the navigator's last call into it: questions are answered
// from here, never by waiting for the library.
struct Snapshot {
  DvdDomain domain = DvdDomain::FirstPlay;  // where the library reads
  int framesPerSecond = 25;
  bool wide = false;
  std::int64_t ticks = 0;                   // where reading is in its title (90 kHz)
  int audioCount = 0;
  std::array<std::optional<DvdAudioAttributes>, kAudioStreams> audio{};
  std::array<int, kAudioStreams> audioId{};  // packet id per logical stream, -1 none
  int activeAudio = -1;                      // logical
  int subpictureCount = 0;
  std::array<std::optional<DvdSubpictureAttributes>, kSubpictureStreams> subpicture{};
  int activeSubpicture = -1;                 // logical, as the library gives it
  bool angleKnown = false;
  int angles = 1, angle = 1;
  DvdHighlight highlight;
};

}  // namespace

class DvdNavigator::Core {
 public:
  Core(dvdnav_t* nav, DvdDiscInfo disc, std::vector<TitleFacts> titles)
      : nav_(nav), disc_(std::move(disc)), titles_(std::move(titles)) {}
  ~Core() { dvdnav_close(nav_); }

  // Takes the library: false when a call into it does not come back.
  template <typename Call>
  bool WithLibrary(Call&& call) NO_THREAD_SAFETY_ANALYSIS {
    DvdLibraryHold hold(library_);
    if (!hold) return false;
    return call();
  }

  DvdLibraryLock library_;
  dvdnav_t* const nav_ PT_GUARDED_BY(library_);
  const DvdDiscInfo disc_;              // the disc's navigation, checked at opening
  const std::vector<TitleFacts> titles_;

  // Only under library_ (the reader's and the commands' own bookkeeping).
  bool started_ GUARDED_BY(library_) = false;  // the disc's program runs (a read or a command happened)
  std::uint32_t navPosition_ GUARDED_BY(library_) = 0;  // where the last navigation pack was read (program chain blocks)
  std::uint32_t navSector_ GUARDED_BY(library_) = 0;    // and its sector, as the cells count them
  int titleSet_ GUARDED_BY(library_) = 0;               // the title set being read (title and menu domains)
  DvdDomain noted_ GUARDED_BY(library_) = DvdDomain::FirstPlay;  // the domain last posted
  bool domainKnown_ GUARDED_BY(library_) = false;
  int title_ GUARDED_BY(library_) = 0;
  int chapter_ GUARDED_BY(library_) = 0;

  // Under state_ (read by any thread).
  mutable platform::Mutex state_;
  Snapshot snapshot_ GUARDED_BY(state_);
  DvdDomain domain_ GUARDED_BY(state_) = DvdDomain::FirstPlay;  // as posted
  bool domainPosted_ GUARDED_BY(state_) = false;
  int stateTitle_ GUARDED_BY(state_) = 0;
  int stateChapter_ GUARDED_BY(state_) = 0;
  std::vector<DvdEvent> events_ GUARDED_BY(state_);
  bool still_ GUARDED_BY(state_) = false;          // a still is held
  bool stillReleased_ GUARDED_BY(state_) = false;  // StillOff asked for the held still to end
  int discSubpicture_ GUARDED_BY(state_) = -1;     // the sub-picture stream the disc's program chose
  bool discSubpictureShown_ GUARDED_BY(state_) = false;  // the disc's program shows sub-pictures
  int chosenAudio_ GUARDED_BY(state_) = -1;        // logical streams the user chose (-1: the disc's)
  int chosenSubpicture_ GUARDED_BY(state_) = -1;
  std::optional<bool> subpictureOn_ GUARDED_BY(state_);  // the user's on/off, else the disc's
  DvdPalette palette_ GUARDED_BY(state_){};
  std::string error_ GUARDED_BY(state_);

  // The jump listener; held while it runs, so that clearing it waits for a call under way.
  std::mutex listenerMutex_;
  std::function<void(bool)> listener_;

  const Snapshot& SnapshotLocked() const REQUIRES(state_) { return snapshot_; }

  void Post(DvdEventKind kind, int param = 0) EXCLUDES(state_) {
    platform::MutexLock lock(state_);
    events_.push_back({kind, param});
  }

  void Notify(bool jumped) {
    std::lock_guard lock(listenerMutex_);
    if (listener_) listener_(jumped);
  }

  // ---- reading the library (with library_ held) ----

  DvdDomain LibraryDomain() REQUIRES(library_) {
    if (!started_) return DvdDomain::FirstPlay;
    if (dvdnav_is_domain_vts(nav_)) return DvdDomain::Title;
    if (dvdnav_is_domain_vtsm(nav_)) return DvdDomain::VideoTitleSetMenu;
    if (dvdnav_is_domain_vmgm(nav_)) return DvdDomain::VideoManagerMenu;
    if (dvdnav_is_domain_fp(nav_)) return DvdDomain::FirstPlay;
    return DvdDomain::Stop;
  }

  int LibraryFramesPerSecond() REQUIRES(library_) {
    uint32_t width = 0, height = 0;
    if (dvdnav_get_video_resolution(nav_, &width, &height) == DVDNAV_STATUS_OK && height > 0)
      return height % 576 == 0 || height == 288 ? 25 : 30;
    return 25;
  }

  DvdHighlight LibraryHighlight() REQUIRES(library_) {
    DvdHighlight h;
    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
    int32_t button = 0;
    if (pci && pci->hli.hl_gi.hli_ss != 0 && dvdnav_get_current_highlight(nav_, &button) == DVDNAV_STATUS_OK &&
        button > 0 && button <= (pci->hli.hl_gi.btn_ns & 0x3f)) {
      dvdnav_highlight_area_t area{};
      if (dvdnav_get_highlight_area(pci, button, 0, &area) == DVDNAV_STATUS_OK) {
        h.shown = true;
        h.button = button;
        h.x0 = area.sx;
        h.y0 = area.sy;
        h.x1 = area.ex;
        h.y1 = area.ey;
        for (int n = 0; n < 4; ++n) {
          h.colour[n] = static_cast<std::uint8_t>((area.palette >> (16 + 4 * n)) & 0xf);
          h.alpha[n] = static_cast<std::uint8_t>((area.palette >> (4 * n)) & 0xf);
        }
      }
    }
    return h;
  }

  int AudioStreamIdOf(int logical) REQUIRES(library_) {
    const int physical = logical < 0 ? -1 : dvdnav_get_audio_logical_stream(nav_, static_cast<uint8_t>(logical));
    if (physical < 0) return -1;
    switch (dvdnav_audio_stream_format(nav_, static_cast<uint8_t>(logical))) {
      case DVD_AUDIO_FORMAT_AC3: return 0x80 + physical;
      case DVD_AUDIO_FORMAT_DTS: return 0x88 + physical;
      case DVD_AUDIO_FORMAT_LPCM: return 0xA0 + physical;
      case DVD_AUDIO_FORMAT_MPEG:
      case DVD_AUDIO_FORMAT_MPEG2_EXT: return 0xC0 + physical;
      default: return -1;
    }
  }

  std::optional<DvdAudioAttributes> LibraryAudio(int stream) REQUIRES(library_) {
    audio_attr_t attr{};
    if (dvdnav_get_audio_attr(nav_, static_cast<uint8_t>(stream), &attr) != DVDNAV_STATUS_OK) return std::nullopt;
    DvdAudioAttributes a;
    a.format = AudioFormatOfCode(attr.audio_format);
    if (attr.lang_type == 1) a.language = LanguageFromCode(attr.lang_code);
    a.channels = attr.channels + 1;
    a.streamId = AudioStreamIdOf(stream);
    return a;
  }

  int PhysicalOfSubpicture(int logical) REQUIRES(library_) {
    const int physical = dvdnav_get_spu_logical_stream(nav_, static_cast<uint8_t>(logical));
    return physical < 0 ? -1 : physical & 0x1f;
  }

  std::optional<DvdSubpictureAttributes> LibrarySubpicture(int stream) REQUIRES(library_) {
    subp_attr_t attr{};
    if (dvdnav_get_spu_attr(nav_, static_cast<uint8_t>(stream), &attr) != DVDNAV_STATUS_OK) return std::nullopt;
    DvdSubpictureAttributes s;
    if (attr.type == 1) s.language = LanguageFromCode(attr.lang_code);
    s.physical = PhysicalOfSubpicture(stream);
    return s;
  }

  void FirstTitleAudio(Snapshot& s) const {
    if (disc_.manager.titles.empty()) return;
    const int set = disc_.manager.titles.front().titleSet;
    if (set < 1 || set > static_cast<int>(disc_.titleSets.size()) || !disc_.titleSets[set - 1]) return;
    const auto& audio = disc_.titleSets[set - 1]->audio;
    s.audioCount = static_cast<int>(std::min<std::size_t>(audio.size(), kAudioStreams));
    for (int n = 0; n < s.audioCount; ++n) {
      s.audio[n] = audio[n];
      s.audioId[n] = audio[n].streamId;
    }
  }

  // Notes what the library says now, for the questions of every thread.
  void Refresh() REQUIRES(library_) EXCLUDES(state_) {
    Snapshot s;
    s.domain = LibraryDomain();
    s.framesPerSecond = LibraryFramesPerSecond();
    s.wide = dvdnav_get_video_aspect(nav_) == 3;
    s.ticks = s.domain == DvdDomain::Title ? dvdnav_get_current_time(nav_) : 0;
    while (s.audioCount < kAudioStreams && dvdnav_get_audio_logical_stream(nav_, static_cast<uint8_t>(s.audioCount)) >= 0)
      ++s.audioCount;
    for (int n = 0; n < kAudioStreams; ++n) {
      s.audioId[n] = AudioStreamIdOf(n);
      if (n < s.audioCount) s.audio[n] = LibraryAudio(n);
    }
    s.activeAudio = dvdnav_get_active_audio_stream(nav_);
    // Before the disc's program runs the library knows no streams: those of the first title.
    if (!started_) FirstTitleAudio(s);
    while (s.subpictureCount < kSubpictureStreams && PhysicalOfSubpicture(s.subpictureCount) >= 0) ++s.subpictureCount;
    for (int n = 0; n < s.subpictureCount; ++n) s.subpicture[n] = LibrarySubpicture(n);
    s.activeSubpicture = dvdnav_get_active_spu_stream(nav_);
    int32_t angle = 0, angles = 0;
    s.angleKnown = dvdnav_get_angle_info(nav_, &angle, &angles) == DVDNAV_STATUS_OK;
    s.angle = angle;
    s.angles = angles;
    s.highlight = LibraryHighlight();
    platform::MutexLock lock(state_);
    snapshot_ = std::move(s);
    stateTitle_ = title_;
    stateChapter_ = chapter_;
  }

  void NoteLocation() REQUIRES(library_) EXCLUDES(state_) {
    const DvdDomain domain = LibraryDomain();
    if (!domainKnown_ || domain != noted_) {
      noted_ = domain;
      domainKnown_ = true;
      {
        platform::MutexLock lock(state_);
        domain_ = domain;
        domainPosted_ = true;
      }
      Post(DvdEventKind::DomainChange, static_cast<int>(domain));
    }
    if (domain != DvdDomain::Title) return;
    int32_t title = 0, part = 0;
    if (dvdnav_current_title_info(nav_, &title, &part) != DVDNAV_STATUS_OK || title <= 0) return;
    const bool newTitle = title != title_;
    if (newTitle) {
      title_ = title;
      Post(DvdEventKind::TitleChange, title);
    }
    if (newTitle || part != chapter_) {
      chapter_ = part;
      Post(DvdEventKind::ChapterStart, part);
    }
  }

  // After a command that moved playback: a held still is over and the reader must know.
  void NoteJump(bool buttonJump = false) REQUIRES(library_) EXCLUDES(state_) {
    started_ = true;
    bool held;
    {
      platform::MutexLock lock(state_);
      held = std::exchange(still_, false);
      stillReleased_ = false;
    }
    if (held) {
      // The library keeps a still it reported and would report it again at once for the place
      // jumped to; a button's jump clears it in the library itself. It is cleared without a
      // skip: the library keeps a skip until it next ends a cell, and would pass over the
      // still there (a menu opened before the first cell of a chapter chosen from a menu
      // ended vanished, and the disc's program went on past it). Running no command for no
      // button clears the still and nothing else.
      if (!buttonJump) {
        vm_cmd_t nothing{};
        dvdnav_button_activate_cmd(nav_, 0, &nothing);
      }
      Post(DvdEventKind::StillOff);
    }
    Refresh();
    Notify(true);
  }

  DvdReadResult Failed(std::string why) EXCLUDES(state_) {
    {
      platform::MutexLock lock(state_);
      error_ = std::move(why);
    }
    Post(DvdEventKind::Error, static_cast<int>(DvdErrorKind::ReadFailed));
    return {DvdReadResult::Kind::Error};
  }

  // The library's next block or event, into `block`. A block from the library's read cache is
  // copied and given back, also when the library fails after taking it (it gives nothing back
  // then itself, and keeps its cache, and itself, alive past dvdnav_close).
  bool NextBlock(std::uint8_t* block, int32_t* event, int32_t* length) REQUIRES(library_) {
    std::uint8_t* cached = block;
    const bool read = dvdnav_get_next_cache_block(nav_, &cached, event, length) == DVDNAV_STATUS_OK;
    if (cached != block) {
      if (read) std::memcpy(block, cached, kDvdBlockSize);
      dvdnav_free_cache_block(nav_, cached);
    }
    return read;
  }

  DvdReadResult ReadLocked(std::uint8_t* block) REQUIRES(library_) EXCLUDES(state_) {
    started_ = true;
    for (int step = 0; step < kStepsWithoutBlock; ++step) {
      int32_t event = 0, length = 0;
      if (!NextBlock(block, &event, &length)) return Failed(dvdnav_err_to_string(nav_));
      switch (event) {
        case DVDNAV_BLOCK_OK: return {DvdReadResult::Kind::Block};
        case DVDNAV_NAV_PACKET: {
          uint32_t pgcLength = 0;
          if (dvdnav_get_position(nav_, &navPosition_, &pgcLength) != DVDNAV_STATUS_OK) navPosition_ = 0;
          DvdReadResult r{DvdReadResult::Kind::Block};
          if (pci_t* pci = dvdnav_get_current_nav_pci(nav_)) {
            r.vobuStartPts = pci->pci_gi.vobu_s_ptm;
            r.vobuEndPts = pci->pci_gi.vobu_e_ptm;
            navSector_ = pci->pci_gi.nv_pck_lbn;
          }
          if (noted_ == DvdDomain::Title && domainKnown_) r.titleTicks = dvdnav_get_current_time(nav_);
          Refresh();
          return r;
        }
        case DVDNAV_STILL_FRAME: {
          const int seconds = reinterpret_cast<dvdnav_still_event_t*>(block)->length;
          bool held, released;
          {
            platform::MutexLock lock(state_);
            held = still_;
            released = stillReleased_;
          }
          // A timed still ends once the reader has waited; an endless one when StillOff asks.
          if (held && (released || seconds != kInfiniteStill)) {
            dvdnav_still_skip(nav_);
            {
              platform::MutexLock lock(state_);
              still_ = stillReleased_ = false;
            }
            Post(DvdEventKind::StillOff);
            continue;
          }
          if (!held) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav_);
            const bool buttons = pci && pci->hli.hl_gi.hli_ss != 0 && (pci->hli.hl_gi.btn_ns & 0x3f) > 0;
            {
              platform::MutexLock lock(state_);
              still_ = true;
            }
            Post(DvdEventKind::StillOn, buttons ? 0 : 1);
          }
          return {DvdReadResult::Kind::Still, seconds};
        }
        case DVDNAV_WAIT: dvdnav_wait_skip(nav_); continue;
        case DVDNAV_VTS_CHANGE:
          titleSet_ = reinterpret_cast<dvdnav_vts_change_event_t*>(block)->new_vtsN;
          NoteLocation();
          Refresh();
          continue;
        case DVDNAV_CELL_CHANGE:
          NoteLocation();
          Refresh();
          return {DvdReadResult::Kind::CellStart};
        case DVDNAV_HOP_CHANNEL: return {DvdReadResult::Kind::Jump};
        case DVDNAV_SPU_CLUT_CHANGE: {
          platform::MutexLock lock(state_);
          std::memcpy(palette_.data(), block, sizeof palette_);
          return {DvdReadResult::Kind::Palette};
        }
        case DVDNAV_SPU_STREAM_CHANGE: {
          const auto* e = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(block);
          // Sub-pictures are blended on the stored picture before it is stretched to its aspect.
          const int physical = e->physical_wide;
          platform::MutexLock lock(state_);
          discSubpicture_ = physical < 0 ? -1 : physical & 0x1f;
          discSubpictureShown_ = physical >= 0 && !(physical & 0x80);
          continue;
        }
        case DVDNAV_AUDIO_STREAM_CHANGE:
        case DVDNAV_HIGHLIGHT: Refresh(); continue;
        case DVDNAV_STOP: {
          if (noted_ != DvdDomain::Stop) {
            noted_ = DvdDomain::Stop;
            {
              platform::MutexLock lock(state_);
              domain_ = DvdDomain::Stop;
              domainPosted_ = true;
            }
            Post(DvdEventKind::DomainChange, static_cast<int>(DvdDomain::Stop));
            Post(DvdEventKind::Stopped);
          }
          Refresh();
          return {DvdReadResult::Kind::End};
        }
        default: continue;  // NOP and events of no use here
      }
    }
    return Failed("the disc's program goes round without playing anything");
  }

  // ---- buttons ----

  // The command a button runs, checked against the disc: false when it must not run.
  bool ButtonAllowed(pci_t* pci, int button) REQUIRES(library_) {
    if (button < 1 || button > (pci->hli.hl_gi.btn_ns & 0x3f) || button > 36) return true;  // nothing runs
    DvdCommand command;
    std::memcpy(command.data(), pci->hli.btnit[button - 1].cmd.bytes, command.size());
    const DvdDomain domain = LibraryDomain();
    const int set = domain == DvdDomain::Title || domain == DvdDomain::VideoTitleSetMenu ? titleSet_ : 0;
    // The chain playing: the one the library names, else every chain with the cell read now.
    int title = 0, pgcn = 0, pgn = 0;
    const bool named = dvdnav_current_title_program(nav_, &title, &pgcn, &pgn) == DVDNAV_STATUS_OK;
    bool checked = false;
    for (const DvdChainCell& at : ChainsAtSector(disc_, kDvdMenuLanguage, domain, set, navSector_)) {
      if (named && domain != DvdDomain::FirstPlay && at.chain != pgcn) continue;
      checked = true;
      if (std::string fault = CheckButtonCommand(disc_, kDvdMenuLanguage, {domain, set, at.chain}, at.cell, command);
          !fault.empty()) {
        MORVANE_LOG(disc, Error, "DVD navigator: button %d not run: %s", button, fault.c_str());
        return false;
      }
    }
    if (checked) return true;
    const std::string fault = CheckButtonCommand(disc_, kDvdMenuLanguage, {domain, set, 0}, 0, command);
    if (!fault.empty()) MORVANE_LOG(disc, Error, "DVD navigator: button %d not run: %s", button, fault.c_str());
    return fault.empty();
  }

  pci_t* ButtonsPci() REQUIRES(library_) {
    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
    return pci && (pci->hli.hl_gi.btn_ns & 0x3f) != 0 ? pci : nullptr;
  }

  int SelectedButton() REQUIRES(library_) {
    int32_t button = 0;
    return dvdnav_get_current_highlight(nav_, &button) == DVDNAV_STATUS_OK ? button : 0;
  }

  // The button a point selects: the one holding it whose centre is nearest (as the library
  // chooses), 0 for none.
  static int ButtonAt(const pci_t* pci, int x, int y) {
    int best = 0;
    long long distance = 0;
    for (int b = 1; b <= (pci->hli.hl_gi.btn_ns & 0x3f) && b <= 36; ++b) {
      const btni_t& button = pci->hli.btnit[b - 1];
      if (x < static_cast<int>(button.x_start) || x > static_cast<int>(button.x_end) ||
          y < static_cast<int>(button.y_start) || y > static_cast<int>(button.y_end))
        continue;
      const long long dx = (static_cast<int>(button.x_start + button.x_end)) / 2 - x;
      const long long dy = (static_cast<int>(button.y_start + button.y_end)) / 2 - y;
      if (best == 0 || dx * dx + dy * dy < distance) {
        best = b;
        distance = dx * dx + dy * dy;
      }
    }
    return best;
  }

  // The title set a title is in can be read (the library leaves itself broken when it is not).
  bool TitlePlayable(int title) const {
    if (title < 1 || title > static_cast<int>(disc_.manager.titles.size())) return false;
    const int set = disc_.manager.titles[title - 1].titleSet;
    return set >= 1 && set <= static_cast<int>(disc_.titleSets.size()) && disc_.titleSets[set - 1].has_value();
  }
};

// ---- the handle ----

std::unique_ptr<DvdNavigator> DvdNavigator::Open(const std::string& path, std::string* error) {
  static const dvdnav_logger_cb logger{&LogToDiagnostics};
  // The libraries trust the disc's tables and commands; a damaged disc is refused before they
  // read it.
  DvdDiscInfo disc;
  if (std::string fault = CheckDvdDisc(path, &disc); !fault.empty()) {
    return Refuse(error, "The disc is damaged: " + fault);
  }
  dvdnav_t* nav = nullptr;
  // libdvdread keeps its reader when the path is missing: ask the file system first.
  std::error_code missing;
  if (!std::filesystem::exists(path, missing) ||
      dvdnav_open2(&nav, nullptr, &logger, path.c_str()) != DVDNAV_STATUS_OK || !nav) {
    return Refuse(error, "The disc could not be read as DVD-Video: " + path);
  }
  dvdnav_set_readahead_flag(nav, 1);
  dvdnav_set_PGC_positioning_flag(nav, 1);
  char language[] = {static_cast<char>(kDvdMenuLanguage >> 8), static_cast<char>(kDvdMenuLanguage & 0xff), 0};
  dvdnav_menu_language_select(nav, language);
  dvdnav_audio_language_select(nav, language);
  dvdnav_spu_language_select(nav, language);
  int32_t count = 0;
  if (dvdnav_get_number_of_titles(nav, &count) != DVDNAV_STATUS_OK || count <= 0) {
    dvdnav_close(nav);
    return Refuse(error, "The disc has no titles: " + path);
  }
  // The titles' chapters and lengths, once: asking later would wait for the reader. (The
  // library's own description of a title starts the disc's program.)
  std::vector<TitleFacts> titles(static_cast<std::size_t>(count));
  for (int title = 1; title <= count; ++title) {
    int32_t parts = 0;
    if (dvdnav_get_number_of_parts(nav, title, &parts) == DVDNAV_STATUS_OK) titles[title - 1].chapters = parts;
    titles[title - 1].ticks = TitleTicks(disc, title);
  }
  auto core = std::make_shared<Core>(nav, std::move(disc), std::move(titles));
  core->WithLibrary([&]() REQUIRES(core->library_) {
    core->Refresh();
    return true;
  });
  return std::unique_ptr<DvdNavigator>(new DvdNavigator(std::move(core)));
}

DvdNavigator::DvdNavigator(std::shared_ptr<Core> core)
    : core_(std::move(core)), commands_(std::make_unique<DvdCommandThread>()) {}

DvdNavigator::~DvdNavigator() = default;

bool DvdNavigator::Command(std::function<bool(Core&)> command) {
  auto core = core_;
  if (core->library_.Stuck()) return false;
  return commands_->Run([core, command = std::move(command)] { return command(*core); },
                        [core] { return core->library_.Stuck(); });
}

bool DvdNavigator::Stuck() const { return core_->library_.Stuck(); }

std::vector<DvdEvent> DvdNavigator::TakeEvents() {
  platform::MutexLock lock(core_->state_);
  return std::exchange(core_->events_, {});
}

std::string DvdNavigator::LastError() {
  platform::MutexLock lock(core_->state_);
  return core_->error_;
}

void DvdNavigator::SetJumpListener(std::function<void(bool)> listener) {
  std::lock_guard lock(core_->listenerMutex_);
  core_->listener_ = std::move(listener);
}

// ---- reading ----

DvdReadResult DvdNavigator::Read(std::uint8_t* block) {
  auto core = core_;  // the reader may be left inside the library: the core stays with it
  DvdReadResult result{DvdReadResult::Kind::Error};
  const bool read = core->WithLibrary([&]() REQUIRES(core->library_) {
    result = core->ReadLocked(block);
    return true;
  });
  if (!read) result = core->Failed("the disc's navigation commands loop without playing anything");
  return result;
}

bool DvdNavigator::InStill() const {
  platform::MutexLock lock(core_->state_);
  return core_->still_;
}

bool DvdNavigator::StepBackOneUnit() {
  Core& core = *core_;
  return core.WithLibrary([&]() REQUIRES(core.library_) {
    dsi_t* dsi = dvdnav_get_current_nav_dsi(core.nav_);
    if (!dsi || core.navPosition_ < 2) return false;
    // From the unit's navigation pack (the position is on it or just past it) to the one
    // before: by its search pointer, or across the cell's start into the previous cell's last
    // unit.
    const uint32_t back = dsi->vobu_sri.prev_vobu & 0x3fffffff;
    const uint32_t target =
        back != SRI_END_OF_CELL && back != 0 && back <= core.navPosition_ ? core.navPosition_ - back : core.navPosition_ - 2;
    return dvdnav_sector_search(core.nav_, target, SEEK_SET) == DVDNAV_STATUS_OK;
  });
}

// The reader waits on the still outside the library: no hold on it is needed.
bool DvdNavigator::StillOff() {
  {
    platform::MutexLock lock(core_->state_);
    if (!core_->still_) return false;
    core_->stillReleased_ = true;
  }
  core_->Notify(false);
  return true;
}

// ---- playback commands ----

bool DvdNavigator::Start() {
  return Command([](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      if (core.started_) return true;
      // The library has no call of its own for it: describing a title runs the first play
      // when the disc's program has not begun.
      uint64_t* times = nullptr;
      uint64_t duration = 0;
      dvdnav_describe_title_chapters(core.nav_, 1, &times, &duration);
      std::free(times);
      core.started_ = true;
      core.NoteLocation();
      core.Refresh();
      return true;
    });
  });
}

bool DvdNavigator::PlayChapterInTitle(int title, int chapter) {
  return Command([title, chapter](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      if (!core.TitlePlayable(title)) return false;
      int32_t parts = 0;
      if (dvdnav_get_number_of_parts(core.nav_, title, &parts) != DVDNAV_STATUS_OK || chapter < 1 || chapter > parts)
        return false;
      if (dvdnav_part_play(core.nav_, title, chapter) != DVDNAV_STATUS_OK) return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::PlayNextChapter() {
  return Command([](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      int32_t title = 0, part = 0, parts = 0;
      if (core.LibraryDomain() != DvdDomain::Title ||
          dvdnav_current_title_info(core.nav_, &title, &part) != DVDNAV_STATUS_OK ||
          dvdnav_get_number_of_parts(core.nav_, title, &parts) != DVDNAV_STATUS_OK || part >= parts)
        return false;
      if (dvdnav_part_play(core.nav_, title, part + 1) != DVDNAV_STATUS_OK) return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::PlayPrevChapter() {
  return Command([](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      int32_t title = 0, part = 0;
      if (core.LibraryDomain() != DvdDomain::Title ||
          dvdnav_current_title_info(core.nav_, &title, &part) != DVDNAV_STATUS_OK || part <= 1)
        return false;
      if (dvdnav_part_play(core.nav_, title, part - 1) != DVDNAV_STATUS_OK) return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::PlayAtTime(const DvdTimeCode& time) {
  return Command([time](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      if (core.LibraryDomain() != DvdDomain::Title) return false;
      std::int64_t ticks = TicksFromTimeCode(time, core.LibraryFramesPerSecond());
      const auto& title = core.title_ >= 1 && core.title_ <= static_cast<int>(core.titles_.size())
                              ? core.titles_[core.title_ - 1].ticks
                              : std::nullopt;
      if (title && ticks >= *title) ticks = *title - 1;
      if (ticks < 0) ticks = 0;
      if (dvdnav_time_search(core.nav_, static_cast<uint64_t>(ticks)) != DVDNAV_STATUS_OK) return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::ShowMenu(DvdMenu menu) {
  return Command([menu](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      if (dvdnav_menu_call(core.nav_, menu == DvdMenu::Title ? DVD_MENU_Title : DVD_MENU_Root) != DVDNAV_STATUS_OK)
        return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::Resume() {
  return Command([](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      const DvdDomain d = core.LibraryDomain();
      if (d != DvdDomain::VideoManagerMenu && d != DvdDomain::VideoTitleSetMenu) return false;
      if (dvdnav_menu_call(core.nav_, DVD_MENU_Escape) != DVDNAV_STATUS_OK) return false;
      core.NoteJump();
      return true;
    });
  });
}

bool DvdNavigator::SelectAngle(int angle) {
  return Command([angle](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      int32_t current = 0, count = 0;
      if (dvdnav_get_angle_info(core.nav_, &current, &count) != DVDNAV_STATUS_OK || angle < 1 || angle > count)
        return false;
      const bool changed = dvdnav_angle_change(core.nav_, angle) == DVDNAV_STATUS_OK;
      core.Refresh();
      return changed;
    });
  });
}

bool DvdNavigator::SelectRelativeButton(DvdButtonDirection direction) {
  return Command([direction](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      pci_t* pci = core.ButtonsPci();
      const int selected = core.SelectedButton();
      if (!pci || selected < 1 || selected > 36) return false;
      // A button that acts as soon as it is selected runs its command: checked first.
      const btni_t& from = pci->hli.btnit[selected - 1];
      const int to = direction == DvdButtonDirection::Upper  ? from.up
                     : direction == DvdButtonDirection::Lower ? from.down
                     : direction == DvdButtonDirection::Left  ? from.left
                                                              : from.right;
      if (to >= 1 && to <= 36 && pci->hli.btnit[to - 1].auto_action_mode && !core.ButtonAllowed(pci, to)) return false;
      dvdnav_status_t status = DVDNAV_STATUS_ERR;
      switch (direction) {
        case DvdButtonDirection::Upper: status = dvdnav_upper_button_select(core.nav_, pci); break;
        case DvdButtonDirection::Lower: status = dvdnav_lower_button_select(core.nav_, pci); break;
        case DvdButtonDirection::Left: status = dvdnav_left_button_select(core.nav_, pci); break;
        case DvdButtonDirection::Right: status = dvdnav_right_button_select(core.nav_, pci); break;
      }
      core.Refresh();
      return status == DVDNAV_STATUS_OK;
    });
  });
}

bool DvdNavigator::ActivateButton() {
  return Command([](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      pci_t* pci = core.ButtonsPci();
      if (!pci || !core.ButtonAllowed(pci, core.SelectedButton())) return false;
      if (dvdnav_button_activate(core.nav_, pci) != DVDNAV_STATUS_OK) return false;
      core.NoteJump(true);
      return true;
    });
  });
}

bool DvdNavigator::SelectAtPosition(int x, int y) {
  Core& core = *core_;
  return core.WithLibrary([&]() REQUIRES(core.library_) {
    pci_t* pci = core.ButtonsPci();
    if (!pci) return false;
    const bool ok = dvdnav_mouse_select(core.nav_, pci, x, y) == DVDNAV_STATUS_OK;
    core.Refresh();
    return ok;
  });
}

bool DvdNavigator::ActivateAtPosition(int x, int y) {
  return Command([x, y](Core& core) {
    return core.WithLibrary([&]() REQUIRES(core.library_) {
      pci_t* pci = core.ButtonsPci();
      if (!pci || !core.ButtonAllowed(pci, Core::ButtonAt(pci, x, y))) return false;
      if (dvdnav_mouse_activate(core.nav_, pci, x, y) != DVDNAV_STATUS_OK) return false;
      core.NoteJump(true);
      return true;
    });
  });
}

// ---- streams: the user's choices ----

bool DvdNavigator::SelectAudioStream(int stream) {
  platform::MutexLock lock(core_->state_);
  if (stream < 0 || stream >= core_->snapshot_.audioCount) return false;
  core_->chosenAudio_ = stream;
  return true;
}

bool DvdNavigator::SelectSubpictureStream(int stream) {
  platform::MutexLock lock(core_->state_);
  if (stream < 0 || stream >= core_->snapshot_.subpictureCount) return false;
  core_->chosenSubpicture_ = stream;
  return true;
}

bool DvdNavigator::SetSubpictureState(bool on) {
  platform::MutexLock lock(core_->state_);
  core_->subpictureOn_ = on;
  return true;
}

// ---- information ----

int DvdNavigator::TitleCount() { return static_cast<int>(core_->titles_.size()); }

std::optional<int> DvdNavigator::ChapterCount(int title) {
  if (title < 1 || title > TitleCount()) return std::nullopt;
  return core_->titles_[title - 1].chapters;
}

DvdDomain DvdNavigator::Domain() {
  platform::MutexLock lock(core_->state_);
  return core_->domainPosted_ ? core_->domain_ : DvdDomain::FirstPlay;
}

int DvdNavigator::FramesPerSecond() {
  platform::MutexLock lock(core_->state_);
  return core_->snapshot_.framesPerSecond;
}

std::optional<DvdLocation> DvdNavigator::CurrentLocation() {
  platform::MutexLock lock(core_->state_);
  const Snapshot& s = core_->SnapshotLocked();
  if (s.domain != DvdDomain::Title) return std::nullopt;
  DvdLocation where;
  where.title = core_->stateTitle_;
  where.chapter = core_->stateChapter_;
  where.time = TimeCodeFromTicks(s.ticks, s.framesPerSecond);
  return where;
}

std::optional<DvdTimeCode> DvdNavigator::TotalTitleTime() {
  int title;
  {
    platform::MutexLock lock(core_->state_);
    if (core_->snapshot_.domain != DvdDomain::Title) return std::nullopt;
    title = core_->stateTitle_;
  }
  return TitleTime(title);
}

std::optional<DvdTimeCode> DvdNavigator::TitleTime(int title) {
  if (title < 1 || title > TitleCount() || !core_->titles_[title - 1].ticks) return std::nullopt;
  return TimeCodeFromTicks(*core_->titles_[title - 1].ticks, FramesPerSecond());
}

int DvdNavigator::AudioStreamCount() {
  platform::MutexLock lock(core_->state_);
  return core_->snapshot_.audioCount;
}

int DvdNavigator::CurrentAudioStream() {
  platform::MutexLock lock(core_->state_);
  if (core_->chosenAudio_ >= 0) return core_->chosenAudio_;
  return core_->snapshot_.activeAudio < 0 ? 0 : core_->snapshot_.activeAudio;
}

int DvdNavigator::SubpictureStreamCount() {
  platform::MutexLock lock(core_->state_);
  return core_->snapshot_.subpictureCount;
}

int DvdNavigator::CurrentSubpictureStream() {
  platform::MutexLock lock(core_->state_);
  if (core_->chosenSubpicture_ >= 0) return core_->chosenSubpicture_;
  const int active = core_->snapshot_.activeSubpicture;
  return active < 0 ? 0 : active & 0x1f;
}

bool DvdNavigator::SubpictureOn() {
  platform::MutexLock lock(core_->state_);
  return core_->subpictureOn_.value_or(core_->discSubpictureShown_);
}

std::optional<DvdAudioAttributes> DvdNavigator::AudioAttributes(int stream) {
  platform::MutexLock lock(core_->state_);
  if (stream < 0 || stream >= core_->snapshot_.audioCount) return std::nullopt;
  return core_->snapshot_.audio[stream];
}

std::optional<DvdSubpictureAttributes> DvdNavigator::SubpictureAttributes(int stream) {
  platform::MutexLock lock(core_->state_);
  if (stream < 0 || stream >= core_->snapshot_.subpictureCount) return std::nullopt;
  return core_->snapshot_.subpicture[stream];
}

int DvdNavigator::ActiveAudioStreamId() {
  platform::MutexLock lock(core_->state_);
  const Snapshot& s = core_->SnapshotLocked();
  const bool chosen = core_->chosenAudio_ >= 0 && s.domain == DvdDomain::Title;
  const int logical = chosen ? core_->chosenAudio_ : s.activeAudio;
  return logical >= 0 && logical < kAudioStreams ? s.audioId[logical] : -1;
}

int DvdNavigator::ActiveSubpicturePhysical() {
  platform::MutexLock lock(core_->state_);
  const Snapshot& s = core_->SnapshotLocked();
  if (s.domain != DvdDomain::Title || core_->chosenSubpicture_ < 0) return core_->discSubpicture_;
  const auto& chosen = s.subpicture[core_->chosenSubpicture_];
  return chosen ? chosen->physical : -1;
}

bool DvdNavigator::AngleInfo(int* count, int* current) {
  platform::MutexLock lock(core_->state_);
  const Snapshot& s = core_->SnapshotLocked();
  if (!s.angleKnown) return false;
  if (count) *count = s.angles;
  if (current) *current = s.angle;
  return true;
}

DvdHighlight DvdNavigator::Highlight() {
  platform::MutexLock lock(core_->state_);
  return core_->snapshot_.highlight;
}

DvdPalette DvdNavigator::Palette() {
  platform::MutexLock lock(core_->state_);
  return core_->palette_;
}

bool DvdNavigator::WideScreen() {
  platform::MutexLock lock(core_->state_);
  return core_->snapshot_.wide;
}

}  // namespace platform::dvd
