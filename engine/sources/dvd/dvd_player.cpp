/*
 * Plays a DVD through a filter graph built around a navigator source, and answers the player
 * interface's transport, time, menu, stream and event calls through that navigator. Open resolves
 * a "disk:" address to a drive, and BuildDvdGraph builds the graph and resets title, chapter and
 * domain. Every later call first checks HasMedia. domain_, title_, chapter_ and still_ follow the
 * navigator's due events, which CatchUp and GetEvent drain, so most queries drain them before
 * answering. A nonzero q makes most calls return once their checks pass, without acting, and each
 * state change reaches the client as an event posted by SetState.
 */
#include "engine/sources/dvd/dvd_player.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "engine/graph/media_module.h"
#include "platform/base/text_encoding.h"
#include "platform/disc/drive_table.h"
#include "platform/media/ffmpeg/standard_filters.h"

using platform::dvd::DvdButtonDirection;
using platform::dvd::DvdDomain;
using platform::dvd::DvdEventKind;
using platform::dvd::DvdMenu;
using platform::dvd::DvdTimeCode;

namespace {
// Win32 window style bits, combined with WS_CHILD when the video window is placed under its owner.
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;

// Rates of the codes 1..12; 0 for an unknown code.
double RateOfCode(int code) {
  // The index is code - 1: code 3 gives -2, code 5 gives 0 and code 9 gives normal speed 1.0.
  static constexpr double kRates[] = {-8, -4, -2, -1, 0, 0.125, 0.25, 0.5, 1, 2, 4, 8};
  return code >= 1 && code <= 12 ? kRates[code - 1] : 0.0;
}

// Whole seconds only; callers such as SeekBy carry the frames separately.
long long SecondsOf(const DvdTimeCode& t) { return (t.hours * 60LL + t.minutes) * 60 + t.seconds; }

int MillisecondsOf(const DvdTimeCode& t) {
  // Frames are dropped, so 1:02:03 at any frame gives 3723000. The sum is computed in 64 bits,
  // then narrowed to int.
  return static_cast<int>(t.hours * 3'600'000LL + t.minutes * 60'000LL + t.seconds * 1000LL);
}
}  // namespace

// Several player states collapse onto one client state: Opened and StoppedHeld read as stopped,
// and a frame step reads as paused.
int MapDvdState(DvdState state) {
  switch (state) {
    case DvdState::None: return kStateNoMedia;
    case DvdState::Stopped:
    case DvdState::Opened:
    case DvdState::StoppedHeld: return kStateStopped;
    case DvdState::Playing: return kStatePlaying;
    case DvdState::FrameStepped:
    case DvdState::Paused: return kStatePaused;
  }
  // Reached only for a value outside the listed enumerators.
  return kStateNoMedia;
}

// The width is recomputed from the height at the display aspect. For example, 576 lines give 1024
// at 16:9 or 768 at 4:3. A zero or negative size is passed through unchanged.
std::pair<int, int> DvdDisplaySize(int width, int height, bool wide) {
  if (width <= 0 || height <= 0) return {width, height};
  return {wide ? height * 16 / 9 : height * 4 / 3, height};
}

IVMPlayer* CreateDvdPlayer() { return CreatePlayerObject<CDvdPlayer>(); }

CDvdPlayer::CDvdPlayer(LanguageNameSource languageNames) : languageNames_(std::move(languageNames)) {}

// Playback stops before the graph and navigator are released.
CDvdPlayer::~CDvdPlayer() {
  StopPlayback();
  ReleaseAll();
}

void CDvdPlayer::SetState(DvdState state) {
  state_ = state;
  // Posted on every call, even when the state does not change.
  PostEvent(kEventCategoryNotify, kEventStateChanged, MapDvdState(state));
}

// ---- graph ----

bool CDvdPlayer::BuildDvdGraph(const std::string& disc) {
  // ReleaseAll clears any previous graph, navigator and queued events and sets the state to None.
  // Nothing below sets the state again until the graph is complete.
  ReleaseAll();
  graph_ = engine::graph::CreateFilterGraph();
  if (!graph_) return false;
  ComPtr<IBaseFilter> source(engine::graph::NewDvdNavigatorSource());
  const auto file = source.As<IFileSourceFilter>(IID_IFileSourceFilter);
  // The build ends with false if the source lacks the file-source interface or if adding it or
  // loading the disc fails.
  if (!file || FAILED(graph_->AddFilter(source.Get(), "DVD Navigator")) || FAILED(file->Load(disc.c_str(), nullptr)))
    return false;
  source_ = source.As<IDvdNavigatorSource>(IID_IDvdNavigatorSource);
  navigator_ = source_ ? source_->Navigator() : nullptr;
  if (!navigator_) return false;
  // The picture must render; sound may not (a disc without audio, no sound device).
  bool video = false;
  // Every output pin is rendered, but only the Video pin's result decides success, so a failed
  // audio render is ignored.
  for (auto& pin : PinsOf(source.Get())) {
    PIN_INFO info;
    pin->QueryPinInfo(&info);
    if (info.pFilter) info.pFilter->Release();
    const bool rendered = SUCCEEDED(graph_->Render(pin.Get()));
    if (info.achName == "Video") video = rendered;
  }
  if (!video) return false;
  if (!TakeGraphInterfaces()) return false;
  // Title and chapter 0 mean none is known yet; the navigator's TitleChange and ChapterStart
  // events set them.
  title_ = chapter_ = 0;
  domain_ = DvdDomain::FirstPlay;
  still_ = false;
  errorText_.clear();
  SetState(DvdState::Opened);
  return true;
}

void CDvdPlayer::ReleaseAll() {
  ReleaseGraph();
  navigator_ = nullptr;
  source_.Reset();
  state_ = DvdState::None;
  EventQueue().Clear();
}

// Returns false only with no media. A graph that is already stopped is stopped again and marked
// Opened, so the next Play restarts the navigator. A playing or paused one is paused and marked
// Stopped.
bool CDvdPlayer::StopPlayback() {
  switch (state_) {
    case DvdState::None: return false;
    case DvdState::Opened:
    case DvdState::Stopped:
    case DvdState::StoppedHeld:
      control_->Stop();
      if (state_ != DvdState::Opened) SetState(DvdState::Opened);
      return true;
    default:
      control_->Pause();
      SetState(DvdState::Stopped);
      return true;
  }
}

// Passes no presented time, unlike a rate change in SetRate, so reading goes on from where the
// source is.
bool CDvdPlayer::PlayForwards(double rate) { return source_ && SUCCEEDED(source_->SetPlayRate(rate, std::nullopt)); }

// ---- opening and transport ----

int CDvdPlayer::Open(const char* address) {
  // The address must be at least 8 characters and start with "disk:" in any letter case; the text
  // after the prefix names the drive.
  if (!address || std::strlen(address) <= 7 || strncasecmp(address, "disk:", 5) != 0) return kPlayerBadArgument;
  const auto letter = platform::disc::DriveLetterOf(address + 5);
  const auto drive = letter ? platform::disc::FindDrive(*letter) : std::nullopt;
  if (!drive || drive->source.empty() || !BuildDvdGraph(drive->source.string())) {
    // The no-media state is posted only if HasMedia held before this release.
    const bool had = HasMedia();
    ReleaseAll();
    if (had) PostEvent(kEventCategoryNotify, kEventStateChanged, kStateNoMedia);
    return kPlayerFailed;
  }
  // A new disc starts at normal rate and is placed under the last owner window given, with the
  // notify window restored.
  rateCode_ = kRateNormal;
  SetVideoOwner(owner_);
  RestoreNotifyWindow();
  PostEvent(kEventCategoryNotify, kEventMediaChanged);
  return kPlayerOk;
}

int CDvdPlayer::Play(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  bool ok = false;
  switch (state_) {
    case DvdState::Opened:
      // The disc's first play has run once Play answers: the title it went to has its length.
      navigator_->Start();
      ok = SUCCEEDED(control_->Run()) && PlayForwards(1.0);
      break;
    case DvdState::Playing:
      // While playing, Play only releases a still picture; without a still it fails.
      if (!still_) return kPlayerFailed;
      still_ = false;
      return navigator_->StillOff() ? kPlayerOk : kPlayerFailed;
    case DvdState::FrameStepped:
    // From a pause or a frame step, forward rate 1.0 is set before the graph runs again.
    case DvdState::Paused: ok = PlayForwards(1.0) && SUCCEEDED(control_->Run()); break;
    // Stopped or StoppedHeld: the graph runs again without restarting the navigator.
    default: ok = SUCCEEDED(control_->Run()); break;
  }
  if (!ok) return kPlayerFailed;
  StartedPlaying();
  return kPlayerOk;
}

// The client learns that it plays, and at which rate, as from every other source.
void CDvdPlayer::StartedPlaying() {
  SetState(DvdState::Playing);
  PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode_);
}

int CDvdPlayer::Pause(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Pause toggles. From paused or a frame step it runs again and reposts the stored rate code;
  // otherwise it pauses and posts the pause code.
  if (state_ == DvdState::FrameStepped || state_ == DvdState::Paused) {
    if (FAILED(control_->Run())) return kPlayerFailed;
    SetState(DvdState::Playing);
    PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode_);
    return kPlayerOk;
  }
  if (FAILED(control_->Pause())) return kPlayerFailed;
  SetState(DvdState::Paused);
  PostEvent(kEventCategoryNotify, kEventRateChanged, kRatePaused);
  return kPlayerOk;
}

int CDvdPlayer::Close(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  StopPlayback();
  ReleaseAll();
  PostEvent(kEventCategoryNotify, kEventStateChanged, kStateNoMedia);
  PostEvent(kEventCategoryNotify, kEventMediaChanged);
  return kPlayerOk;
}

int CDvdPlayer::StepFrame(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  // A missing frame-step interface refuses the call before q is checked, so a query reports the
  // refusal too.
  const ComPtr<IVideoFrameStep> step = FrameStepper();
  if (!step) return kPlayerNotNow;
  if (q) return kPlayerOk;
  if (FAILED(control_->Pause())) return kPlayerFailed;
  // The state becomes FrameStepped even if the step itself then fails.
  SetState(DvdState::FrameStepped);
  return SUCCEEDED(step->Step(1, nullptr)) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::Previous(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  if (q) return kPlayerOk;
  // Needs play inside a title past chapter 1; chapter 1 has no previous chapter.
  if (state_ != DvdState::Playing || domain_ != DvdDomain::Title || chapter_ <= 1) return kPlayerFailed;
  return navigator_->PlayChapterInTitle(title_, chapter_ - 1) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::Next(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  if (q) return kPlayerOk;
  // The chapter on show: the navigator reads ahead of it.
  if (state_ != DvdState::Playing || domain_ != DvdDomain::Title) return kPlayerFailed;
  const auto chapters = navigator_->ChapterCount(title_);
  // An unknown chapter count or the last chapter fails, for example chapter 12 of 12.
  if (!chapters || chapter_ >= *chapters) return kPlayerFailed;
  return navigator_->PlayChapterInTitle(title_, chapter_ + 1) ? kPlayerOk : kPlayerFailed;
}

// ---- time ----

// Plays the title at a number of seconds; a time before the start is the start.
int CDvdPlayer::PlayAt(long long seconds, int frames) {
  // A negative time, such as a backward seek past the start, becomes 0:00:00 at frame 0.
  if (seconds < 0) {
    seconds = 0;
    frames = 0;
  }
  DvdTimeCode t;
  // For example, 3725 seconds gives 1:02:05.
  t.hours = static_cast<int>(seconds / 3600);
  t.minutes = static_cast<int>(seconds % 3600 / 60);
  t.seconds = static_cast<int>(seconds % 60);
  t.frames = frames;
  return navigator_->PlayAtTime(t) ? kPlayerOk : kPlayerFailed;
}

std::optional<DvdTimeCode> CDvdPlayer::PresentedTime() {
  if (domain_ != DvdDomain::Title) return std::nullopt;
  // The source's tick count for the picture on show comes first. A negative count means none, and
  // the navigator's current location is used instead.
  const std::int64_t ticks = source_->PresentedTitleTicks();
  if (ticks >= 0) return platform::dvd::TimeCodeFromTicks(ticks, navigator_->FramesPerSecond());
  const auto where = navigator_->CurrentLocation();
  if (!where) return std::nullopt;
  return where->time;
}

int CDvdPlayer::SeekBy(int seconds) {
  const auto time = PresentedTime();
  if (!time) return kPlayerFailed;
  // The current frame is kept, so a 10-second seek from 0:01:00 frame 7 plays 0:01:10 frame 7.
  return PlayAt(SecondsOf(*time) + seconds, time->frames);
}

int CDvdPlayer::SeekBackward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return SeekBy(-seconds);
}

int CDvdPlayer::SeekForward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return SeekBy(seconds);
}

// The length of the title on show (the navigator reads ahead, maybe in the next title).
std::optional<DvdTimeCode> CDvdPlayer::ShownTitleTime() {
  // Outside a title, or before a title number is known, the navigator's total title time is used.
  if (domain_ == DvdDomain::Title && title_ >= 1) return navigator_->TitleTime(title_);
  return navigator_->TotalTitleTime();
}

int CDvdPlayer::GetDuration(int* ms) {
  if (!ms) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  const auto total = ShownTitleTime();
  if (!total) return kPlayerFailed;
  *ms = MillisecondsOf(*total);
  return kPlayerOk;
}

int CDvdPlayer::GetPosition(int* ms) {
  if (!ms) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  const auto time = PresentedTime();
  if (!time) return kPlayerFailed;
  *ms = MillisecondsOf(*time);
  // Clamped to the title's length, so the position never exceeds the duration GetDuration reports.
  if (const auto total = ShownTitleTime()) *ms = std::min(*ms, MillisecondsOf(*total));
  return kPlayerOk;
}

int CDvdPlayer::SetPosition(int q, int ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Milliseconds truncate to whole seconds, so 61999 plays from 0:01:01 at frame 0.
  return PlayAt(ms / 1000, 0);
}

// ---- video window ----

int CDvdPlayer::SetVideoOwner(HWND owner) {
  // Without media only the owner is stored; Open places the window under it once the graph exists.
  if (HasMedia() && !PlaceVideoWindow(owner, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) return kPlayerFailed;
  owner_ = owner;
  return kPlayerOk;
}

int CDvdPlayer::SetVideoRect(int x, int y, int w, int h) {
  if (!HasMedia()) return kPlayerNotNow;
  return SUCCEEDED(window_->SetWindowPosition(x, y, w, h)) ? kPlayerOk : kPlayerFailed;
}

// The size to show: the stored lines at the disc's display aspect (720×576 at 4:3 is 768×576).
int CDvdPlayer::GetVideoSize(int* width, int* height) {
  // The base class reports the stored picture size, and any failure from it is returned unchanged.
  const int stored = CGraphPlayerBase::GetVideoSize(width, height);
  if (stored != kPlayerOk) return stored;
  std::tie(*width, *height) = DvdDisplaySize(*width, *height, navigator_->WideScreen());
  return kPlayerOk;
}

// ---- state and rate ----

int CDvdPlayer::GetState(int* state) {
  if (!state) return kPlayerBadArgument;
  CatchUp();
  *state = MapDvdState(state_);
  return kPlayerOk;
}

int CDvdPlayer::SetRate(int q, int rateCode) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  // Codes outside the range are refused as not now rather than as a bad argument, for queries too.
  if (rateCode < kRateBackward8 || rateCode > kRateFast8) return kPlayerNotNow;
  if (q) return kPlayerOk;
  const double rate = RateOfCode(rateCode);
  if (rateCode == kRatePaused) {
    // Pauses only what plays; a second pause code does not resume.
    return state_ == DvdState::Playing ? Pause(0) : kPlayerOk;
  }
  // Backwards only inside a title (menus have no time to go back in).
  if (rate < 0 && domain_ != DvdDomain::Title) return kPlayerFailed;
  // From one rate to another (forwards or backwards), playback goes on from the picture on
  // show: reading is up to a second ahead of it (backwards: behind it), and that much would be
  // skipped or shown twice.
  const bool change = RateOfCode(rateCode_) != 0 && rateCode != rateCode_;
  // The shown time is passed only when moving from a nonzero rate to a different code. When the
  // stored code's rate is 0 or the code is unchanged, reading continues where it is.
  const auto shown = change ? PresentedTime() : std::nullopt;
  if (!source_ || FAILED(source_->SetPlayRate(rate, shown))) return kPlayerFailed;
  // The code is stored only after the source has accepted the rate.
  rateCode_ = rateCode;
  PostEvent(kEventCategoryNotify, kEventRateChanged, rateCode);
  return kPlayerOk;
}

int CDvdPlayer::GetRate(int* rateCode) {
  if (!rateCode) return kPlayerBadArgument;
  if (!HasMedia()) return kPlayerNotNow;
  *rateCode = state_ == DvdState::FrameStepped || state_ == DvdState::Paused ? kRatePaused : rateCode_;
  return kPlayerOk;
}

// ---- titles and chapters ----

int CDvdPlayer::GetTitleInfo(int* count, int* current) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  if (current) *current = title_;
  if (count) *count = navigator_->TitleCount();
  return kPlayerOk;
}

int CDvdPlayer::GetChapterInfo(int title, int* count, int* current) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  if (current) *current = chapter_;
  if (!count) return kPlayerOk;
  // Title 0 means the current title.
  const auto chapters = navigator_->ChapterCount(title != 0 ? title : title_);
  if (!chapters) return kPlayerFailed;
  *count = *chapters;
  return kPlayerOk;
}

int CDvdPlayer::PlayChapter(int q, int title, int chapter) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Title 0 means the current title.
  if (!navigator_->PlayChapterInTitle(title != 0 ? title : title_, chapter)) return kPlayerFailed;
  // Also after the disc's program ended (or before the first Play): the chapter plays now.
  const bool stopped = state_ == DvdState::Opened || state_ == DvdState::Stopped || state_ == DvdState::StoppedHeld;
  if (stopped) {
    if (FAILED(control_->Run())) return kPlayerFailed;
    StartedPlaying();
  }
  return kPlayerOk;
}

// ---- menus and buttons ----

bool CDvdPlayer::InButtonDomain() const {
  // Button calls are accepted in both menu domains and in titles; other domains, such as first
  // play, refuse them.
  return domain_ == DvdDomain::VideoManagerMenu || domain_ == DvdDomain::VideoTitleSetMenu || domain_ == DvdDomain::Title;
}

// A point of the video window's client area to a point of the picture (the picture fills the window).
bool CDvdPlayer::MapToPicture(int x, int y, int* px, int* py) {
  LONG left = 0, top = 0, width = 0, height = 0, pictureW = 0, pictureH = 0;
  // Scales linearly from window size to the native video size. For example, x 400 in an 800-wide
  // window over a 720-wide picture gives 360. The products are taken in 64 bits, and an empty
  // window fails rather than dividing by zero.
  if (FAILED(window_->GetWindowPosition(&left, &top, &width, &height)) ||
      FAILED(video_->GetVideoSize(&pictureW, &pictureH)) || width <= 0 || height <= 0)
    return false;
  *px = static_cast<int>(static_cast<long long>(x) * pictureW / width);
  *py = static_cast<int>(static_cast<long long>(y) * pictureH / height);
  return true;
}

int CDvdPlayer::SelectAtPosition(int x, int y) {
  if (!HasMedia()) return kPlayerNotNow;
  int px = 0, py = 0;
  return MapToPicture(x, y, &px, &py) && navigator_->SelectAtPosition(px, py) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::ActivateAtPosition(int x, int y) {
  if (!HasMedia()) return kPlayerNotNow;
  int px = 0, py = 0;
  return MapToPicture(x, y, &px, &py) && navigator_->ActivateAtPosition(px, py) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::SelectRelativeButton(int q, int direction) {
  // CatchUp runs first so the domain test sees the latest domain.
  CatchUp();
  if (!HasMedia() || !InButtonDomain()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Directions 1 to 4 are cast straight to DvdButtonDirection.
  if (direction < 1 || direction > 4) return kPlayerBadArgument;
  return navigator_->SelectRelativeButton(static_cast<DvdButtonDirection>(direction)) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::ActivateButton(int q) {
  CatchUp();
  if (!HasMedia() || !InButtonDomain()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return navigator_->ActivateButton() ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::MenuCommand(int q, int command) {
  if (!HasMedia()) return kPlayerNotNow;
  CatchUp();
  // Each command is refused in one domain: 1 (resume) inside a title, 2 in the video manager menu,
  // 3 in the title-set menu.
  const DvdDomain refused = command == 1 ? DvdDomain::Title : command == 2 ? DvdDomain::VideoManagerMenu : DvdDomain::VideoTitleSetMenu;
  if (command < 1 || command > 3) return kPlayerNotNow;
  if (q) return domain_ == refused ? kPlayerNotNow : kPlayerOk;
  if (domain_ == refused) return kPlayerNotNow;
  if (command == 1) {
    if (!navigator_->Resume()) return kPlayerFailed;
  } else {
    // The title and root menus open only while playing.
    if (state_ != DvdState::Playing) return kPlayerNotNow;
    if (!navigator_->ShowMenu(command == 2 ? DvdMenu::Title : DvdMenu::Root)) return kPlayerFailed;
  }
  // Resuming from a menu plays, also from a stop.
  if (state_ != DvdState::Playing) {
    if (FAILED(control_->Run())) return kPlayerFailed;
    StartedPlaying();
  }
  return kPlayerOk;
}

// ---- streams ----

int CDvdPlayer::StreamLanguage(const std::string& iso, int* lcid, char* name, int nameSize) {
  // lcid is 0 for a language outside the table, and it is written even if copying the name fails.
  if (lcid) *lcid = DvdLanguageLcid(iso);
  if (!name) return kPlayerOk;
  const std::string text = DvdLanguageText(iso, languageNames_);
  // The buffer must hold the name plus its terminator: a 4-byte name needs a nameSize of at least
  // 5. With too little room nothing is written and the call fails.
  if (nameSize <= 0 || text.size() >= static_cast<std::size_t>(nameSize)) return kPlayerFailed;
  std::memcpy(name, text.c_str(), text.size() + 1);
  return kPlayerOk;
}

int CDvdPlayer::GetSubpictureInfo(int* count, int* current, int* on) {
  if (!HasMedia()) return kPlayerNotNow;
  if (count) *count = navigator_->SubpictureStreamCount();
  if (current) *current = navigator_->CurrentSubpictureStream();
  if (on) *on = navigator_->SubpictureOn() ? 1 : 0;
  return kPlayerOk;
}

int CDvdPlayer::SelectSubpicture(int q, int stream, int on) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  if (!navigator_->SelectSubpictureStream(stream)) return kPlayerFailed;
  // The stream is selected before its display is switched, so a failed selection leaves the on/off
  // state untouched.
  return navigator_->SetSubpictureState(on != 0) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) {
  if (!HasMedia()) return kPlayerNotNow;
  const auto attributes = navigator_->SubpictureAttributes(stream);
  if (!attributes) return kPlayerFailed;
  return StreamLanguage(attributes->language, lcid, name, nameSize);
}

int CDvdPlayer::GetAudioStreamInfo(int* count, int* current) {
  if (!HasMedia()) return kPlayerNotNow;
  if (count) *count = navigator_->AudioStreamCount();
  if (current) *current = navigator_->CurrentAudioStream();
  return kPlayerOk;
}

int CDvdPlayer::SelectAudioStream(int q, int stream) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  if (!navigator_->SelectAudioStream(stream)) return kPlayerFailed;
  const auto attributes = navigator_->AudioAttributes(stream);
  // If the stream's attributes are missing the selection still succeeds; only a failed reconnect
  // fails.
  return !attributes || ReconnectAudio(attributes->streamId) ? kPlayerOk : kPlayerFailed;
}

// A stream of another format needs another decoder: the graph stops, the audio pin takes the
// new format and is rendered again, and the graph goes back to what it was doing.
bool CDvdPlayer::ReconnectAudio(int streamId) {
  IPin* pin = source_->AudioPin();
  if (!pin) return false;
  // S_FALSE means the decoder in place handles the new stream, and VFW_E_WRONG_STATE means the pin
  // must be reconnected. Any other result fails.
  const HRESULT same = source_->FollowAudioStream(streamId);
  if (same == S_FALSE) return true;  // the decoder in place decodes it
  if (same != VFW_E_WRONG_STATE) return false;
  FILTER_STATE was = State_Stopped;
  // The graph's state is read before stopping so it can be restored afterwards, even when
  // rendering fails.
  control_->GetState(0, &was);
  control_->Stop();
  ComPtr<IPin> peer;
  // The old decoder is removed after both ends are disconnected, so Render can choose one for the
  // new format.
  if (pin->ConnectedTo(peer.Put()) == S_OK) {
    ComPtr<IBaseFilter> decoder = FilterOfPin(peer.Get());
    graph_->Disconnect(pin);
    graph_->Disconnect(peer.Get());
    if (decoder) graph_->RemoveFilter(decoder.Get());
  }
  // Asked again once the graph is stopped and the pin disconnected.
  const HRESULT followed = source_->FollowAudioStream(streamId);
  const bool rendered = SUCCEEDED(followed) && SUCCEEDED(graph_->Render(pin));
  if (was == State_Running) control_->Run();
  if (was == State_Paused) control_->Pause();
  return rendered;
}

int CDvdPlayer::GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) {
  if (!HasMedia()) return kPlayerNotNow;
  const auto attributes = navigator_->AudioAttributes(stream);
  if (!attributes) return kPlayerFailed;
  return StreamLanguage(attributes->language, lcid, name, nameSize);
}

int CDvdPlayer::GetAngleInfo(int* count, int* current) {
  if (!HasMedia()) return kPlayerNotNow;
  return navigator_->AngleInfo(count, current) ? kPlayerOk : kPlayerFailed;
}

int CDvdPlayer::SelectAngle(int q, int angle) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return navigator_->SelectAngle(angle) ? kPlayerOk : kPlayerFailed;
}

// No Line 21 decoder exists here.
int CDvdPlayer::SetClosedCaptions(int, int) { return kPlayerNotNow; }
int CDvdPlayer::GetClosedCaptions(int*) { return kPlayerFailed; }

// ---- events ----

// A disc error: the graph stops, the client sees Stopped and hears PlaybackError.
void CDvdPlayer::StopForError(const std::string& why) {
  // Ignored with no media, before the first play and when already Stopped, so a second error while
  // stopped posts nothing.
  if (state_ == DvdState::None || state_ == DvdState::Opened || state_ == DvdState::Stopped) return;
  errorText_ = why;
  control_->Stop();
  SetState(DvdState::Stopped);
  PostEvent(kEventCategoryError, kEventPlaybackError);
}

void CDvdPlayer::HandleNavigatorEvents() {
  // Only events due for the picture on show are taken, so domain, title and chapter match what is
  // seen.
  for (const auto& e : source_->TakeDueEvents()) {
    switch (e.kind) {
      // The event's param is the domain value, cast as is.
      case DvdEventKind::DomainChange: domain_ = static_cast<DvdDomain>(e.param); break;
      case DvdEventKind::TitleChange:
        title_ = e.param;
        PostEvent(kEventCategoryNotify, kEventMediaChanged);
        break;
      case DvdEventKind::ChapterStart:
        chapter_ = e.param;
        PostEvent(kEventCategoryNotify, kEventMediaChanged);
        break;
      // Only a param of 1 marks a still; any other value clears it.
      case DvdEventKind::StillOn: still_ = e.param == 1; break;
      case DvdEventKind::StillOff: still_ = false; break;
      case DvdEventKind::Error: {
        const std::string why = source_->StreamError();
        // The source's stream error is preferred; the navigator's last error is used when it is
        // empty.
        StopForError(why.empty() ? navigator_->LastError() : why);
        break;
      }
      case DvdEventKind::Stopped:
        // The end of the disc's program is no error; it is the end of the media.
        if (state_ == DvdState::Playing || state_ == DvdState::Paused || state_ == DvdState::FrameStepped) {
          control_->Stop();
          SetState(DvdState::Stopped);
          PostEvent(kEventCategoryNotify, kEventEndOfMedia);
        }
        break;
    }
  }
}

// What the picture on show says (domain, title, chapter, the program's end) is known to the
// queries too, also for a client that does not drain its events.
void CDvdPlayer::CatchUp() {
  if (HasMedia()) HandleNavigatorEvents();
}

void CDvdPlayer::HandleGraphEvents() {
  LONG code;
  LONG_PTR p1, p2;
  // Drains with zero wait. Only EC_ERRORABORT acts, and the params of every event are freed.
  while (events_->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    if (code == EC_ERRORABORT) StopForError(source_->StreamError());
    events_->FreeEventParams(code, p1, p2);
  }
}

int CDvdPlayer::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  if (HasMedia()) {
    HandleNavigatorEvents();
    HandleGraphEvents();
  }
  // Navigator events are handled before graph events. Then the client's queue is waited on for up
  // to timeoutMs.
  return EventQueue().Get(category, code, param, static_cast<DWORD>(timeoutMs)) == S_OK ? kPlayerOk : kPlayerFailed;
}

