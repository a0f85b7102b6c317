#include "platform/dvd/dvd_navigator.h"

#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <utility>

#include "platform/base/log.h"
#include "platform/dvd/dvd_disc_check.h"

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

std::string LanguageText(std::uint16_t code) {
  if (code == 0 || code == 0xffff) return {};
  const char a = static_cast<char>(code >> 8), b = static_cast<char>(code & 0xff);
  if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return {};
  return std::string{a, b};
}

constexpr int kAudioStreams = 8;
constexpr int kSubpictureStreams = 32;
constexpr int kInfiniteStill = 0xff;

}  // namespace

std::unique_ptr<DvdNavigator> DvdNavigator::Open(const std::string& path, std::string* error) {
  static const dvdnav_logger_cb logger{&LogToDiagnostics};
  // The libraries trust the disc's tables; a damaged disc is refused before they read it.
  if (std::string fault = CheckDvdDisc(path); !fault.empty()) {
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
  dvdnav_menu_language_select(nav, const_cast<char*>("en"));
  dvdnav_audio_language_select(nav, const_cast<char*>("en"));
  dvdnav_spu_language_select(nav, const_cast<char*>("en"));
  int32_t titles = 0;
  if (dvdnav_get_number_of_titles(nav, &titles) != DVDNAV_STATUS_OK || titles <= 0) {
    dvdnav_close(nav);
    return Refuse(error, "The disc has no titles: " + path);
  }
  return std::unique_ptr<DvdNavigator>(new DvdNavigator(nav));
}

DvdNavigator::DvdNavigator(dvdnav_s* nav) : nav_(nav) {}

DvdNavigator::~DvdNavigator() { dvdnav_close(nav_); }

void DvdNavigator::Post(DvdEventKind kind, int param) { events_.push_back({kind, param}); }

std::vector<DvdEvent> DvdNavigator::TakeEvents() {
  platform::MutexLock lock(mutex_);
  return std::exchange(events_, {});
}

std::string DvdNavigator::LastError() {
  platform::MutexLock lock(mutex_);
  return error_;
}

void DvdNavigator::SetJumpListener(std::function<void(bool)> listener) {
  platform::MutexLock lock(mutex_);
  jumpListener_ = std::move(listener);
}

DvdDomain DvdNavigator::DomainLocked() {
  if (!started_) return DvdDomain::FirstPlay;
  if (dvdnav_is_domain_vts(nav_)) return DvdDomain::Title;
  if (dvdnav_is_domain_vtsm(nav_)) return DvdDomain::VideoTitleSetMenu;
  if (dvdnav_is_domain_vmgm(nav_)) return DvdDomain::VideoManagerMenu;
  if (dvdnav_is_domain_fp(nav_)) return DvdDomain::FirstPlay;
  return DvdDomain::Stop;
}

void DvdNavigator::NoteLocation() {
  const DvdDomain domain = DomainLocked();
  if (!domainKnown_ || domain != domain_) {
    domain_ = domain;
    domainKnown_ = true;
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

void DvdNavigator::UpdateHighlight() {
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
  highlight_ = h;
}

DvdReadResult DvdNavigator::Read(std::uint8_t* block) {
  platform::MutexLock lock(mutex_);
  started_ = true;
  for (;;) {
    int32_t event = 0, length = 0;
    if (dvdnav_get_next_block(nav_, block, &event, &length) != DVDNAV_STATUS_OK) {
      error_ = dvdnav_err_to_string(nav_);
      Post(DvdEventKind::Error, static_cast<int>(DvdErrorKind::ReadFailed));
      return {DvdReadResult::Kind::Error};
    }
    switch (event) {
      case DVDNAV_BLOCK_OK: return {DvdReadResult::Kind::Block};
      case DVDNAV_NAV_PACKET: {
        UpdateHighlight();
        uint32_t length = 0;
        if (dvdnav_get_position(nav_, &navPosition_, &length) != DVDNAV_STATUS_OK) navPosition_ = 0;
        DvdReadResult r{DvdReadResult::Kind::Block};
        if (pci_t* pci = dvdnav_get_current_nav_pci(nav_)) {
          r.vobuStartPts = pci->pci_gi.vobu_s_ptm;
          r.vobuEndPts = pci->pci_gi.vobu_e_ptm;
        }
        if (domain_ == DvdDomain::Title) r.titleTicks = dvdnav_get_current_time(nav_);
        return r;
      }
      case DVDNAV_STILL_FRAME: {
        const int seconds = reinterpret_cast<dvdnav_still_event_t*>(block)->length;
        // A timed still ends once the reader has waited; an endless one when StillOff asks.
        if (still_ && (stillReleased_ || seconds != kInfiniteStill)) {
          dvdnav_still_skip(nav_);
          still_ = stillReleased_ = false;
          Post(DvdEventKind::StillOff);
          continue;
        }
        if (!still_) {
          still_ = true;
          pci_t* pci = dvdnav_get_current_nav_pci(nav_);
          const bool buttons = pci && pci->hli.hl_gi.hli_ss != 0 && (pci->hli.hl_gi.btn_ns & 0x3f) > 0;
          Post(DvdEventKind::StillOn, buttons ? 0 : 1);
        }
        return {DvdReadResult::Kind::Still, seconds};
      }
      case DVDNAV_WAIT: dvdnav_wait_skip(nav_); continue;
      case DVDNAV_VTS_CHANGE: NoteLocation(); continue;
      case DVDNAV_CELL_CHANGE: NoteLocation(); return {DvdReadResult::Kind::CellStart};
      case DVDNAV_HOP_CHANNEL: return {DvdReadResult::Kind::Jump};
      case DVDNAV_SPU_CLUT_CHANGE:
        std::memcpy(palette_.data(), block, sizeof palette_);
        return {DvdReadResult::Kind::Palette};
      case DVDNAV_SPU_STREAM_CHANGE: {
        const auto* e = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(block);
        // Sub-pictures are blended on the stored picture before it is stretched to its aspect.
        const int physical = e->physical_wide;
        discSubpicture_ = physical < 0 ? -1 : physical & 0x1f;
        discSubpictureShown_ = physical >= 0 && !(physical & 0x80);
        continue;
      }
      case DVDNAV_HIGHLIGHT: UpdateHighlight(); continue;
      case DVDNAV_STOP:
        if (domain_ != DvdDomain::Stop) {
          domain_ = DvdDomain::Stop;
          Post(DvdEventKind::DomainChange, static_cast<int>(DvdDomain::Stop));
          Post(DvdEventKind::Stopped);
        }
        return {DvdReadResult::Kind::End};
      default: continue;  // NOP and events of no use here
    }
  }
}

bool DvdNavigator::InStill() const {
  platform::MutexLock lock(mutex_);
  return still_;
}

bool DvdNavigator::StepBackOneUnit() {
  platform::MutexLock lock(mutex_);
  dsi_t* dsi = dvdnav_get_current_nav_dsi(nav_);
  if (!dsi || navPosition_ < 2) return false;
  // From the unit's navigation pack (the position is on it or just past it) to the one before:
  // by its search pointer, or across the cell's start into the previous cell's last unit.
  const uint32_t back = dsi->vobu_sri.prev_vobu & 0x3fffffff;
  const uint32_t target = back != SRI_END_OF_CELL && back != 0 && back <= navPosition_ ? navPosition_ - back : navPosition_ - 2;
  return dvdnav_sector_search(nav_, target, SEEK_SET) == DVDNAV_STATUS_OK;
}

bool DvdNavigator::StillOff() {
  platform::MutexLock lock(mutex_);
  if (!still_) return false;
  stillReleased_ = true;
  if (jumpListener_) jumpListener_(false);
  return true;
}

// After a command that moved playback: a held still is over and the reader must know.
void DvdNavigator::NoteJump(bool buttonJump) {
  started_ = true;
  if (still_) {
    // The library keeps a still it reported until it is skipped, and would report it again
    // at once for the place jumped to. A button's jump clears it in the library itself; a
    // skip then would pass over the next still (a menu reached by the button).
    if (!buttonJump) dvdnav_still_skip(nav_);
    still_ = stillReleased_ = false;
    Post(DvdEventKind::StillOff);
  }
  UpdateHighlight();
  if (jumpListener_) jumpListener_(true);
}

namespace {
// Runs a navigator command under the lock.
template <typename Command>
// The command runs with the lock held (its lambda says REQUIRES(mutex_)).
bool RunCommand(platform::Mutex& mutex, Command&& command) NO_THREAD_SAFETY_ANALYSIS {
  platform::MutexLock lock(mutex);
  return command();
}
}  // namespace

bool DvdNavigator::PlayChapterInTitle(int title, int chapter) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    int32_t parts = 0;
    if (dvdnav_get_number_of_parts(nav_, title, &parts) != DVDNAV_STATUS_OK || chapter < 1 || chapter > parts)
      return false;
    if (dvdnav_part_play(nav_, title, chapter) != DVDNAV_STATUS_OK) return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::PlayNextChapter() {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    int32_t title = 0, part = 0, parts = 0;
    if (DomainLocked() != DvdDomain::Title || dvdnav_current_title_info(nav_, &title, &part) != DVDNAV_STATUS_OK ||
        dvdnav_get_number_of_parts(nav_, title, &parts) != DVDNAV_STATUS_OK || part >= parts)
      return false;
    if (dvdnav_part_play(nav_, title, part + 1) != DVDNAV_STATUS_OK) return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::PlayPrevChapter() {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    int32_t title = 0, part = 0;
    if (DomainLocked() != DvdDomain::Title || dvdnav_current_title_info(nav_, &title, &part) != DVDNAV_STATUS_OK ||
        part <= 1)
      return false;
    if (dvdnav_part_play(nav_, title, part - 1) != DVDNAV_STATUS_OK) return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::PlayAtTime(const DvdTimeCode& time) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    if (DomainLocked() != DvdDomain::Title) return false;
    std::int64_t ticks = TicksFromTimeCode(time, FramesPerSecondLocked());
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    if (dvdnav_describe_title_chapters(nav_, title_, &times, &duration) > 0 && ticks >= static_cast<std::int64_t>(duration))
      ticks = static_cast<std::int64_t>(duration) - 1;
    std::free(times);
    if (ticks < 0) ticks = 0;
    if (dvdnav_time_search(nav_, static_cast<uint64_t>(ticks)) != DVDNAV_STATUS_OK) return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::ShowMenu(DvdMenu menu) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    if (dvdnav_menu_call(nav_, menu == DvdMenu::Title ? DVD_MENU_Title : DVD_MENU_Root) != DVDNAV_STATUS_OK)
      return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::Resume() {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    const DvdDomain d = DomainLocked();
    if (d != DvdDomain::VideoManagerMenu && d != DvdDomain::VideoTitleSetMenu) return false;
    if (dvdnav_menu_call(nav_, DVD_MENU_Escape) != DVDNAV_STATUS_OK) return false;
    NoteJump();
    return true;
  });
}

bool DvdNavigator::SelectAngle(int angle) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    int32_t current = 0, count = 0;
    if (dvdnav_get_angle_info(nav_, &current, &count) != DVDNAV_STATUS_OK || angle < 1 || angle > count) return false;
    return dvdnav_angle_change(nav_, angle) == DVDNAV_STATUS_OK;
  });
}

bool DvdNavigator::SelectRelativeButton(DvdButtonDirection direction) {
  platform::MutexLock lock(mutex_);
  pci_t* pci = dvdnav_get_current_nav_pci(nav_);
  if (!pci || (pci->hli.hl_gi.btn_ns & 0x3f) == 0) return false;
  dvdnav_status_t status = DVDNAV_STATUS_ERR;
  switch (direction) {
    case DvdButtonDirection::Upper: status = dvdnav_upper_button_select(nav_, pci); break;
    case DvdButtonDirection::Lower: status = dvdnav_lower_button_select(nav_, pci); break;
    case DvdButtonDirection::Left: status = dvdnav_left_button_select(nav_, pci); break;
    case DvdButtonDirection::Right: status = dvdnav_right_button_select(nav_, pci); break;
  }
  UpdateHighlight();
  return status == DVDNAV_STATUS_OK;
}

bool DvdNavigator::ActivateButton() {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
    if (!pci || (pci->hli.hl_gi.btn_ns & 0x3f) == 0) return false;
    if (dvdnav_button_activate(nav_, pci) != DVDNAV_STATUS_OK) return false;
    NoteJump(true);
    return true;
  });
}

bool DvdNavigator::SelectAtPosition(int x, int y) {
  platform::MutexLock lock(mutex_);
  pci_t* pci = dvdnav_get_current_nav_pci(nav_);
  if (!pci || (pci->hli.hl_gi.btn_ns & 0x3f) == 0) return false;
  const bool ok = dvdnav_mouse_select(nav_, pci, x, y) == DVDNAV_STATUS_OK;
  UpdateHighlight();
  return ok;
}

bool DvdNavigator::ActivateAtPosition(int x, int y) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
    if (!pci || (pci->hli.hl_gi.btn_ns & 0x3f) == 0) return false;
    if (dvdnav_mouse_activate(nav_, pci, x, y) != DVDNAV_STATUS_OK) return false;
    NoteJump(true);
    return true;
  });
}

// The library's "logical stream" calls map a logical stream to its physical number.
int DvdNavigator::PhysicalOfAudio(int logical) {
  return dvdnav_get_audio_logical_stream(nav_, static_cast<uint8_t>(logical));
}

int DvdNavigator::PhysicalOfSubpicture(int logical) {
  const int physical = dvdnav_get_spu_logical_stream(nav_, static_cast<uint8_t>(logical));
  return physical < 0 ? -1 : physical & 0x1f;
}

int DvdNavigator::AudioCountLocked() {
  int count = 0;
  while (count < kAudioStreams && PhysicalOfAudio(count) >= 0) ++count;
  return count;
}

int DvdNavigator::SubpictureCountLocked() {
  int count = 0;
  while (count < kSubpictureStreams && PhysicalOfSubpicture(count) >= 0) ++count;
  return count;
}

bool DvdNavigator::SelectAudioStream(int stream) {
  return RunCommand(mutex_, [&]() REQUIRES(mutex_) {
    if (stream < 0 || stream >= AudioCountLocked()) return false;
    chosenAudio_ = stream;
    return true;
  });
}

bool DvdNavigator::SelectSubpictureStream(int stream) {
  platform::MutexLock lock(mutex_);
  if (stream < 0 || stream >= SubpictureCountLocked()) return false;
  chosenSubpicture_ = stream;
  return true;
}

bool DvdNavigator::SetSubpictureState(bool on) {
  platform::MutexLock lock(mutex_);
  subpictureOn_ = on;
  return true;
}

int DvdNavigator::TitleCount() {
  platform::MutexLock lock(mutex_);
  int32_t titles = 0;
  return dvdnav_get_number_of_titles(nav_, &titles) == DVDNAV_STATUS_OK ? titles : 0;
}

std::optional<int> DvdNavigator::ChapterCount(int title) {
  platform::MutexLock lock(mutex_);
  int32_t parts = 0;
  if (title < 1 || dvdnav_get_number_of_parts(nav_, title, &parts) != DVDNAV_STATUS_OK) return std::nullopt;
  return parts;
}

DvdDomain DvdNavigator::Domain() {
  platform::MutexLock lock(mutex_);
  return domainKnown_ ? domain_ : DvdDomain::FirstPlay;
}

int DvdNavigator::FramesPerSecondLocked() {
  uint32_t width = 0, height = 0;
  if (dvdnav_get_video_resolution(nav_, &width, &height) == DVDNAV_STATUS_OK && height > 0)
    return height % 576 == 0 || height == 288 ? 25 : 30;
  return 25;
}

int DvdNavigator::FramesPerSecond() {
  platform::MutexLock lock(mutex_);
  return FramesPerSecondLocked();
}

std::optional<DvdLocation> DvdNavigator::CurrentLocation() {
  platform::MutexLock lock(mutex_);
  if (DomainLocked() != DvdDomain::Title) return std::nullopt;
  DvdLocation where;
  where.title = title_;
  where.chapter = chapter_;
  where.time = TimeCodeFromTicks(dvdnav_get_current_time(nav_), FramesPerSecondLocked());
  return where;
}

std::optional<DvdTimeCode> DvdNavigator::TotalTitleTime() {
  platform::MutexLock lock(mutex_);
  if (DomainLocked() != DvdDomain::Title) return std::nullopt;
  return TitleTimeLocked(title_);
}

std::optional<DvdTimeCode> DvdNavigator::TitleTime(int title) {
  platform::MutexLock lock(mutex_);
  return TitleTimeLocked(title);
}

std::optional<DvdTimeCode> DvdNavigator::TitleTimeLocked(int title) {
  if (title < 1) return std::nullopt;
  uint64_t* times = nullptr;
  uint64_t duration = 0;
  const uint32_t chapters = dvdnav_describe_title_chapters(nav_, title, &times, &duration);
  std::free(times);
  if (chapters == 0) return std::nullopt;
  return TimeCodeFromTicks(static_cast<std::int64_t>(duration), FramesPerSecondLocked());
}

int DvdNavigator::AudioStreamCount() {
  platform::MutexLock lock(mutex_);
  return AudioCountLocked();
}

int DvdNavigator::CurrentAudioStream() {
  platform::MutexLock lock(mutex_);
  if (chosenAudio_ >= 0) return chosenAudio_;
  const int active = dvdnav_get_active_audio_stream(nav_);
  return active < 0 ? 0 : active;
}

int DvdNavigator::SubpictureStreamCount() {
  platform::MutexLock lock(mutex_);
  return SubpictureCountLocked();
}

int DvdNavigator::CurrentSubpictureStream() {
  platform::MutexLock lock(mutex_);
  if (chosenSubpicture_ >= 0) return chosenSubpicture_;
  const int active = dvdnav_get_active_spu_stream(nav_);
  return active < 0 ? 0 : active & 0x1f;
}

bool DvdNavigator::SubpictureOn() {
  platform::MutexLock lock(mutex_);
  return subpictureOn_.value_or(discSubpictureShown_);
}

std::optional<DvdAudioAttributes> DvdNavigator::AudioAttributes(int stream) {
  platform::MutexLock lock(mutex_);
  if (stream < 0 || stream >= AudioCountLocked()) return std::nullopt;
  audio_attr_t attr{};
  if (dvdnav_get_audio_attr(nav_, static_cast<uint8_t>(stream), &attr) != DVDNAV_STATUS_OK) return std::nullopt;
  DvdAudioAttributes a;
  switch (attr.audio_format) {
    case 0: a.format = DvdAudioFormat::Ac3; break;
    case 2: a.format = DvdAudioFormat::Mpeg1; break;
    case 3: a.format = DvdAudioFormat::Mpeg2; break;
    case 4: a.format = DvdAudioFormat::Lpcm; break;
    case 6: a.format = DvdAudioFormat::Dts; break;
    default: a.format = DvdAudioFormat::Other; break;
  }
  if (attr.lang_type == 1) a.language = LanguageText(attr.lang_code);
  a.channels = attr.channels + 1;
  a.streamId = AudioStreamIdOf(stream);
  return a;
}

std::optional<DvdSubpictureAttributes> DvdNavigator::SubpictureAttributes(int stream) {
  platform::MutexLock lock(mutex_);
  if (stream < 0 || stream >= SubpictureCountLocked()) return std::nullopt;
  subp_attr_t attr{};
  if (dvdnav_get_spu_attr(nav_, static_cast<uint8_t>(stream), &attr) != DVDNAV_STATUS_OK) return std::nullopt;
  DvdSubpictureAttributes s;
  if (attr.type == 1) s.language = LanguageText(attr.lang_code);
  s.physical = PhysicalOfSubpicture(stream);
  return s;
}

int DvdNavigator::AudioStreamIdOf(int logical) {
  const int physical = logical < 0 ? -1 : PhysicalOfAudio(logical);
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

int DvdNavigator::ActiveAudioStreamId() {
  platform::MutexLock lock(mutex_);
  const bool chosen = chosenAudio_ >= 0 && DomainLocked() == DvdDomain::Title;
  return AudioStreamIdOf(chosen ? chosenAudio_ : dvdnav_get_active_audio_stream(nav_));
}

int DvdNavigator::ActiveSubpicturePhysical() {
  platform::MutexLock lock(mutex_);
  if (DomainLocked() != DvdDomain::Title) return discSubpicture_;
  if (chosenSubpicture_ >= 0) return PhysicalOfSubpicture(chosenSubpicture_);
  return discSubpicture_;
}

bool DvdNavigator::AngleInfo(int* count, int* current) {
  platform::MutexLock lock(mutex_);
  int32_t now = 0, n = 0;
  if (dvdnav_get_angle_info(nav_, &now, &n) != DVDNAV_STATUS_OK) return false;
  if (count) *count = n;
  if (current) *current = now;
  return true;
}

DvdHighlight DvdNavigator::Highlight() {
  platform::MutexLock lock(mutex_);
  return highlight_;
}

DvdPalette DvdNavigator::Palette() {
  platform::MutexLock lock(mutex_);
  return palette_;
}

bool DvdNavigator::WideLocked() { return dvdnav_get_video_aspect(nav_) == 3; }

bool DvdNavigator::WideScreen() {
  platform::MutexLock lock(mutex_);
  return WideLocked();
}

}  // namespace platform::dvd
