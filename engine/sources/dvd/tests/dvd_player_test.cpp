// CDvdPlayer on the generated disc in a virtual drive (null sound, offscreen Qt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "engine/interface/player_types.h"
#include "engine/sources/dvd/dvd_player.h"
#include "platform/audio/pcm_capture.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"
#include "platform/dvd/tests/dvd_test_env.h"
#include "tests/support/scheduling_probe.h"

namespace {
using dvd_test::DvdFixture;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char arg0[] = "dvd_player_test";
    static char* argv[] = {arg0, nullptr};
    app_ = new QApplication(argc, argv);
  }
  QApplication* app_ = nullptr;
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Event {
  int category, code;
  std::intptr_t param;
};

class DvdPlayerTest : public ::testing::Test {
 protected:
  // The video windows of earlier tests go, so Shown() finds this test's window.
  void TearDown() override {
    player_->Close(0);
    player_.Reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  void Insert(const std::string& fixture) {
    ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', DvdFixture(fixture)));
  }
  void OpenDisc(const std::string& fixture = "dvd-folder") {
    Insert(fixture);
    ASSERT_EQ(player_->Open("disk:E:\\"), kPlayerOk);
    Drain();
  }
  // Takes events (also handling the navigator's) until `done` holds or `limit` passes.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int category = 0, code = 0;
      std::intptr_t param = 0;
      while (player_->GetEvent(&category, &code, &param, 0) == kPlayerOk) events_.push_back({category, code, param});
      if (done()) return true;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Waits like a client that never drains its events: only its own calls tell it.
  bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Drain() {
    PumpUntil([] { return true; });
    events_.clear();
  }
  bool Saw(int code, std::intptr_t param) const {
    for (const Event& e : events_)
      if (e.code == code && e.param == param) return true;
    return false;
  }
  bool Saw(int code) const {
    for (const Event& e : events_)
      if (e.code == code) return true;
    return false;
  }
  int State() {
    int s = 0;
    player_->GetState(&s);
    return s;
  }
  int Title() {
    int current = 0;
    player_->GetTitleInfo(nullptr, &current);
    return current;
  }
  int Chapter() {
    int current = 0;
    player_->GetChapterInfo(0, nullptr, &current);
    return current;
  }
  bool InTitleDomain() { return player_->MenuCommand(1, 1) == kPlayerNotNow; }
  bool InManagerMenu() { return player_->MenuCommand(1, 2) == kPlayerNotNow; }
  int PositionMs() {
    int ms = -1;
    player_->GetPosition(&ms);
    return ms;
  }
  int DurationMs() {
    int ms = -1;
    player_->GetDuration(&ms);
    return ms;
  }
  bool InTitleSetMenu() { return player_->MenuCommand(1, 3) == kPlayerNotNow; }
  // Samples the position every 20 ms while pumping until `done`; each sample with the
  // title's length. A sample the title changed during (a slow run) is left out: its position
  // and title would be of two titles.
  struct Sample {
    int title, position, duration;
  };
  std::vector<Sample> samples_;
  bool SampleUntil(const std::function<bool()>& done) {
    return PumpUntil([&] {
      const int title = Title();
      int ms = -1;
      if (player_->GetPosition(&ms) == kPlayerOk) {
        const int duration = DurationMs();
        if (Title() == title) samples_.push_back({title, ms, duration});
      }
      return done();
    });
  }

  // The video window as shown (the picture and what is drawn over it), at 720×576.
  QImage Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->findChildren<QWidget*>().isEmpty() && w->size() == QSize(720, 576)) return w->grab().toImage();
    return {};
  }
  static bool Bright(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }
  static bool Yellow(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 110; }
  static bool Red(QRgb c) { return qRed(c) > 140 && qGreen(c) < 90 && qBlue(c) < 90; }
  // A picture of title 1: red, blue or green (one colour a chapter).
  static bool TitleColour(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return Red(c) || (b > 140 && r < 90 && g < 90) || (g > 120 && r < 90 && b < 90);
  }
  bool ShownPixel(int x, int y, bool (*test)(QRgb)) {
    const QImage image = Shown();
    return !image.isNull() && test(image.pixel(x, y));
  }

  disc_test::ScopedDriveSettings drives_;
  ComPtr<CDvdPlayer> player_{new CDvdPlayer([](const std::string& iso) {
    return iso == "it" ? std::string("意大利语") : std::string();
  })};
  std::vector<Event> events_;
};

TEST(DvdLanguage, TableFirstThenSourceElseUnknown) {
  const LanguageNameSource source = [](const std::string& iso) { return iso == "it" ? "意大利语" : ""; };
  struct Case {
    const char* iso;
    int lcid;
    const char* name;
  } cases[] = {
      {"en", 1033, "英语"}, {"ja", 1041, "日语"}, {"zh", 2052, "中文"}, {"de", 1031, "德语"},
      {"pt", 2070, "葡萄牙语"}, {"it", 0, "意大利语"}, {"xx", 0, "未知语言"}, {"", 0, "未知语言"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DvdLanguageLcid(c.iso), c.lcid) << c.iso;
    EXPECT_EQ(DvdLanguageText(c.iso, source), c.name) << c.iso;
  }
  EXPECT_EQ(DvdLanguageName(1036), std::string("法语"));
  EXPECT_EQ(DvdLanguageName(1040), nullptr);
}

TEST(DvdLanguage, IsoCodesGiveChineseNamesOutsideTheTable) {
  const auto names = IsoCodesChineseNames();
  EXPECT_EQ(names("it"), "意大利语");
  EXPECT_EQ(names("qq"), "");
}

TEST(DvdState, SevenStatesMapOntoPlayerStates) {
  EXPECT_EQ(MapDvdState(DvdState::None), kStateNoMedia);
  EXPECT_EQ(MapDvdState(DvdState::Stopped), kStateStopped);
  EXPECT_EQ(MapDvdState(DvdState::Opened), kStateStopped);
  EXPECT_EQ(MapDvdState(DvdState::StoppedHeld), kStateStopped);
  EXPECT_EQ(MapDvdState(DvdState::Playing), kStatePlaying);
  EXPECT_EQ(MapDvdState(DvdState::FrameStepped), kStatePaused);
  EXPECT_EQ(MapDvdState(DvdState::Paused), kStatePaused);
}

TEST(DvdDisplay, StoredLinesAtTheDisplayAspect) {
  EXPECT_EQ(DvdDisplaySize(720, 576, false), std::make_pair(768, 576));
  EXPECT_EQ(DvdDisplaySize(720, 576, true), std::make_pair(1024, 576));
  EXPECT_EQ(DvdDisplaySize(720, 480, false), std::make_pair(640, 480));
  EXPECT_EQ(DvdDisplaySize(720, 480, true), std::make_pair(853, 480));
}

TEST_F(DvdPlayerTest, OpenRefusesOtherAddressesAndEmptyDrives) {
  EXPECT_EQ(player_->Open("disk:E:"), kPlayerBadArgument);
  EXPECT_EQ(player_->Open("file:/tmp/x.vob"), kPlayerBadArgument);
  EXPECT_EQ(player_->Open(nullptr), kPlayerBadArgument);
  EXPECT_EQ(player_->Open("disk:Q:\\"), kPlayerFailed) << "no such drive";
  EXPECT_EQ(player_->Play(0), kPlayerNotNow);
  EXPECT_EQ(State(), kStateNoMedia);
}

TEST_F(DvdPlayerTest, TitlesChaptersAndNoCaptions) {
  OpenDisc();
  EXPECT_EQ(State(), kStateStopped);
  int count = -1, current = -1;
  ASSERT_EQ(player_->GetTitleInfo(&count, &current), kPlayerOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(current, 0);
  ASSERT_EQ(player_->GetChapterInfo(1, &count, nullptr), kPlayerOk);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(player_->GetChapterInfo(2, &count, nullptr), kPlayerOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(player_->GetChapterInfo(3, &count, nullptr), kPlayerFailed);
  int w = 0, h = 0;
  ASSERT_EQ(player_->GetVideoSize(&w, &h), kPlayerOk);
  EXPECT_EQ(w, 768) << "720×576 at 4:3";
  EXPECT_EQ(h, 576);
  EXPECT_EQ(player_->SetClosedCaptions(0, 1), kPlayerNotNow);
  int on = 0;
  EXPECT_EQ(player_->GetClosedCaptions(&on), kPlayerFailed);
  EXPECT_EQ(player_->SelectRelativeButton(0, 4), kPlayerNotNow) << "no buttons before the disc plays";
  ASSERT_EQ(player_->Close(0), kPlayerOk);
  EXPECT_EQ(State(), kStateNoMedia);
  EXPECT_EQ(player_->Close(0), kPlayerNotNow);
}

TEST_F(DvdPlayerTest, MenuButtonsByKeyAndByPointInTheVideoWindow) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  EXPECT_EQ(State(), kStatePlaying);
  ASSERT_TRUE(PumpUntil([&] { return InManagerMenu(); }));
  EXPECT_EQ(player_->MenuCommand(1, 1), kPlayerOk) << "resume is offered in a menu";
  EXPECT_EQ(player_->SelectRelativeButton(1, 4), kPlayerOk);
  EXPECT_EQ(player_->SelectRelativeButton(0, 4), kPlayerOk);
  EXPECT_EQ(player_->SelectRelativeButton(0, 3), kPlayerOk);
  // The window shows the picture at half size: the second button (420..620, 100..200) is at
  // 210..310, 50..100 of the window.
  ASSERT_EQ(player_->SetVideoRect(0, 0, 360, 288), kPlayerOk);
  ASSERT_EQ(player_->ActivateAtPosition(260, 75), kPlayerOk);
  // The jump is answered at once; the title's domain and its event follow as it starts.
  ASSERT_TRUE(PumpUntil([&] { return Title() == 2 && InTitleDomain(); }));
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventMediaChanged); }));
  EXPECT_EQ(Chapter(), 1);
}

TEST_F(DvdPlayerTest, ChaptersTimesAndSeeks) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 2), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && Chapter() == 2; }));
  ASSERT_EQ(player_->PlayChapter(0, 0, 3), kPlayerOk) << "title 0 is the current title";
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 3; }));
  int ms = 0;
  ASSERT_EQ(player_->GetDuration(&ms), kPlayerOk);
  EXPECT_EQ(ms, 6000);
  EXPECT_EQ(player_->Next(0), kPlayerFailed) << "chapter 3 is the last";
  ASSERT_EQ(player_->Previous(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 2; }));
  ASSERT_EQ(player_->Next(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 3; }));

  // A seek before the start plays from the start.
  ASSERT_EQ(player_->SeekBackward(0, 100), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 1; }));
  EXPECT_LT(PositionMs(), 1000);
  ASSERT_EQ(player_->SetPosition(0, 4500), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 3 && PositionMs() >= 4000; })) << PositionMs();
  EXPECT_LT(PositionMs(), 6000);

  // The title calls the manager menu when it ends: the menu steps start near its beginning so
  // that a loaded machine still finishes them inside the title.
  ASSERT_EQ(player_->SetPosition(0, 0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 1 && PositionMs() < 2000; }));
  EXPECT_EQ(player_->MenuCommand(1, 1), kPlayerNotNow) << "no resume inside a title";
  EXPECT_EQ(player_->MenuCommand(1, 3), kPlayerOk);
  ASSERT_EQ(player_->MenuCommand(0, 3), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return player_->MenuCommand(1, 3) == kPlayerNotNow; }));
  EXPECT_EQ(player_->MenuCommand(0, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return InTitleDomain(); }));
}

TEST_F(DvdPlayerTest, StreamsLanguagesAndAngles) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1; }));
  int count = 0, current = -1, on = -1;
  ASSERT_EQ(player_->GetAudioStreamInfo(&count, &current), kPlayerOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(current, 0);
  ASSERT_EQ(player_->GetSubpictureInfo(&count, &current, &on), kPlayerOk);
  EXPECT_EQ(count, 2);

  struct Case {
    bool audio;
    int stream;
    int lcid;
    const char* name;
  } cases[] = {{true, 0, 1033, "英语"}, {true, 1, 1041, "日语"}, {false, 0, 2052, "中文"}, {false, 1, 1031, "德语"}};
  for (const Case& c : cases) {
    int lcid = -1;
    char name[50] = {};
    const int r = c.audio ? player_->GetAudioStreamLanguage(c.stream, &lcid, name, sizeof name)
                          : player_->GetSubpictureLanguage(c.stream, &lcid, name, sizeof name);
    ASSERT_EQ(r, kPlayerOk);
    EXPECT_EQ(lcid, c.lcid);
    EXPECT_STREQ(name, c.name);
  }
  char small[6];
  EXPECT_EQ(player_->GetAudioStreamLanguage(0, nullptr, small, sizeof small), kPlayerFailed) << "英语 needs 7 bytes";
  EXPECT_EQ(player_->GetAudioStreamLanguage(2, nullptr, nullptr, 0), kPlayerFailed);

  ASSERT_EQ(player_->SelectAudioStream(0, 1), kPlayerOk);
  player_->GetAudioStreamInfo(&count, &current);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(player_->SelectAudioStream(0, 5), kPlayerFailed);
  ASSERT_EQ(player_->SelectSubpicture(0, 1, 0), kPlayerOk);
  player_->GetSubpictureInfo(&count, &current, &on);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(on, 0);

  ASSERT_EQ(player_->GetAngleInfo(&count, &current), kPlayerOk);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(player_->SelectAngle(0, 2), kPlayerFailed);
}

// Frequency of the last 0.25 s heard (16-bit PCM, first channel), by counting zero crossings.
double HeardFrequency() {
  const auto streams = platform::audio::SnapshotPcmCapture();
  if (streams.empty() || streams.back().format.bitsPerSample != 16) return 0;
  const auto& s = streams.back();
  const std::size_t frameBytes = s.format.FrameBytes(), frames = s.pcm.size() / frameBytes;
  const std::size_t span = s.format.rate / 4;
  if (frames < span) return 0;
  int crossings = 0;
  std::int16_t previous = 0;
  for (std::size_t f = frames - span; f < frames; ++f) {
    std::int16_t v;
    std::memcpy(&v, s.pcm.data() + f * frameBytes, 2);
    if ((previous < 0) != (v < 0)) ++crossings;
    previous = v;
  }
  return crossings * 2.0;  // crossings per 0.25 s / 2 × 4
}

// "en" is AC-3 at 440 Hz, "ja" MPEG audio at 880 Hz: choosing "ja" puts another decoder in
// place, and its tone is heard.
TEST_F(DvdPlayerTest, AudioStreamOfAnotherFormatIsHeard) {
  platform::audio::StartPcmCapture();
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && PositionMs() > 500; }));
  ASSERT_TRUE(PumpUntil([&] { return std::abs(HeardFrequency() - 440) < 40; })) << HeardFrequency();
  ASSERT_EQ(player_->SelectAudioStream(0, 1), kPlayerOk);
  EXPECT_EQ(State(), kStatePlaying);
  ASSERT_TRUE(PumpUntil([&] { return std::abs(HeardFrequency() - 880) < 60; })) << HeardFrequency();
  platform::audio::StopPcmCapture();
}

TEST_F(DvdPlayerTest, RatesPauseCodeAndFrameStep) {
  OpenDisc();
  EXPECT_EQ(player_->SetRate(0, 13), kPlayerNotNow);
  EXPECT_EQ(player_->SetRate(0, 0), kPlayerNotNow);
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1; }));
  events_.clear();
  ASSERT_EQ(player_->SetRate(0, kRateFast2), kPlayerOk);
  int code = 0;
  player_->GetRate(&code);
  EXPECT_EQ(code, kRateFast2);
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventRateChanged, kRateFast2); }));

  // The pause code pauses what plays, and never resumes what is paused.
  ASSERT_EQ(player_->SetRate(0, kRatePaused), kPlayerOk);
  EXPECT_EQ(State(), kStatePaused);
  ASSERT_EQ(player_->SetRate(0, kRatePaused), kPlayerOk);
  EXPECT_EQ(State(), kStatePaused);
  player_->GetRate(&code);
  EXPECT_EQ(code, kRatePaused);

  ASSERT_EQ(player_->Play(0), kPlayerOk);
  EXPECT_EQ(State(), kStatePlaying);
  player_->GetRate(&code);
  EXPECT_EQ(code, kRateFast2) << "Play keeps the stored code";
  ASSERT_EQ(player_->StepFrame(0), kPlayerOk);
  EXPECT_EQ(State(), kStatePaused);
  player_->GetRate(&code);
  EXPECT_EQ(code, kRatePaused);
  ASSERT_EQ(player_->Pause(0), kPlayerOk);
  EXPECT_EQ(State(), kStatePlaying);
}

// The manager menu's highlight is drawn over the selected button, and follows the selection.
TEST_F(DvdPlayerTest, HighlightIsDrawnOverTheSelectedButton) {
  OpenDisc();
  ASSERT_EQ(player_->SetVideoRect(0, 0, 720, 576), kPlayerOk);
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(200, 150, Bright); })) << "button 1 is highlighted";
  if (const char* keep = std::getenv("MORVANE_KEEP_SHOTS")) Shown().save(QString(keep) + "/dvd-menu.png");
  EXPECT_FALSE(ShownPixel(520, 150, Bright));
  ASSERT_EQ(player_->SelectRelativeButton(0, 4), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(520, 150, Bright); })) << "button 2 is highlighted";
  EXPECT_FALSE(ShownPixel(200, 150, Bright));
  EXPECT_FALSE(ShownPixel(360, 400, Bright)) << "nothing outside the buttons";
}

// Title 1's "zh" sub-picture (a yellow bar at y 480..511) shows while it is on.
TEST_F(DvdPlayerTest, SubpictureShowsOnlyWhileOn) {
  OpenDisc();
  ASSERT_EQ(player_->SetVideoRect(0, 0, 720, 576), kPlayerOk);
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1; }));
  ASSERT_EQ(player_->SelectSubpicture(0, 0, 1), kPlayerOk);
  // The sub-picture over the picture, which shows around it (red, blue or green: a slow run
  // may be past the first chapter).
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(360, 495, Yellow) && ShownPixel(360, 300, TitleColour); }));
  if (const char* keep = std::getenv("MORVANE_KEEP_SHOTS")) Shown().save(QString(keep) + "/dvd-subpicture.png");
  ASSERT_EQ(player_->SelectSubpicture(0, 0, 0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(360, 495, TitleColour); })) << "off: the picture shows through";
}

// Backwards from chapter 3: the pictures on show go back through chapter 2 to the start.
TEST_F(DvdPlayerTest, BackwardPlayGoesBackThroughTheChapters) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 3), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && Chapter() == 3 && PositionMs() >= 4000; }));
  const int from = PositionMs();
  events_.clear();
  ASSERT_EQ(player_->SetRate(0, kRateBackward4), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventRateChanged, kRateBackward4); }));
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 1; })) << "from " << from << " ms";
  EXPECT_LT(PositionMs(), from - 2000) << "title " << Title() << ", chapter " << Chapter();
  EXPECT_EQ(State(), kStatePlaying);
  // Forwards again from where it went back to.
  ASSERT_EQ(player_->SetRate(0, kRateNormal), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Chapter() == 2; }))
      << "title " << Title() << ", chapter " << Chapter() << ", " << PositionMs() << " ms, state " << State();
}

// Title 2 ends in an endless still without buttons: Play ends it, then the disc's program
// ends, which stops playback without an error and is the end of the media.
TEST_F(DvdPlayerTest, PlayEndsAStillAndTheProgramEndStops) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  EXPECT_EQ(player_->Play(0), kPlayerFailed) << "playing and no still";
  ASSERT_EQ(player_->PlayChapter(0, 2, 2), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 2 && Chapter() == 2; }));
  // Once the still is reached, Play succeeds without a change of state.
  ASSERT_TRUE(PumpUntil([&] { return player_->Play(0) == kPlayerOk; }));
  EXPECT_EQ(State(), kStatePlaying);
  events_.clear();
  // The state answers at once; its event comes through the queue a moment later.
  ASSERT_TRUE(PumpUntil([&] { return State() == kStateStopped; }));
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventStateChanged, kStateStopped); }));
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventEndOfMedia); }));
  EXPECT_FALSE(Saw(kEventPlaybackError));
}

// A disc without menus: first play goes into title 1, whose end jumps to title 2, the last.
// The position is the time of the picture in each title, never past its length; the end of
// the last title stops playback and is the end of the media.
TEST_F(DvdPlayerTest, DiscWithoutMenusHasPositionsInEveryTitleAndEnds) {
  OpenDisc("dvd-nomenu");
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_TRUE(WaitUntil([&] { return Title() == 1 && PositionMs() >= 1000; })) << PositionMs();
  EXPECT_EQ(DurationMs(), 4000);
  ASSERT_TRUE(SampleUntil([&] { return Chapter() == 2 && PositionMs() >= 2000; })) << PositionMs();
  ASSERT_TRUE(SampleUntil([&] { return Title() == 2 && PositionMs() >= 500; })) << PositionMs();
  EXPECT_EQ(DurationMs(), 2000);
  ASSERT_TRUE(SampleUntil([&] { return Saw(kEventEndOfMedia); }));
  EXPECT_EQ(State(), kStateStopped);
  EXPECT_TRUE(Saw(kEventStateChanged, kStateStopped));
  EXPECT_FALSE(Saw(kEventPlaybackError));
  EXPECT_TRUE(Saw(kEventRateChanged, kRateNormal)) << "Play tells the rate it plays at";
  int previous = -1, previousTitle = 0;
  for (const Sample& s : samples_) {
    EXPECT_LE(s.position, s.duration) << "title " << s.title;
    if (s.title == previousTitle) {
      EXPECT_GE(s.position, previous) << "title " << s.title;
    }
    previous = s.position;
    previousTitle = s.title;
  }
}

// A title started by a menu button has positions from its start (for a client that only
// asks, too).
TEST_F(DvdPlayerTest, TitleStartedFromAMenuButtonHasPositions) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_TRUE(WaitUntil([&] { return InManagerMenu(); }));
  ASSERT_EQ(player_->ActivateButton(0), kPlayerOk);
  ASSERT_TRUE(WaitUntil([&] { return Title() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return PositionMs() >= 1000; })) << PositionMs();
  EXPECT_LT(PositionMs(), 3000);
  EXPECT_EQ(Chapter(), 1);
}

// The title set's menu, entered by the manager menu's third button, is a still with a live
// button: it keeps playing (state and buttons) however long it is shown.
TEST_F(DvdPlayerTest, TitleSetMenuFromAButtonKeepsItsStateAndButtons) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return InManagerMenu(); }));
  ASSERT_EQ(player_->SelectRelativeButton(0, 2), kPlayerOk);
  ASSERT_EQ(player_->ActivateButton(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return InTitleSetMenu(); }));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(State(), kStatePlaying);
  EXPECT_FALSE(Saw(kEventStateChanged, kStateStopped));
  EXPECT_TRUE(InTitleSetMenu());
  EXPECT_EQ(player_->SelectRelativeButton(1, 2), kPlayerOk);
  ASSERT_EQ(player_->ActivateButton(0), kPlayerOk) << "its button jumps to title 1";
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && PositionMs() >= 500; }));
}

// Fast play and back: the position follows the picture and stays inside the title.
TEST_F(DvdPlayerTest, PositionFollowsThePictureAcrossRates) {
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && PositionMs() >= 500; }));
  ASSERT_EQ(player_->SetRate(0, kRateFast2), kPlayerOk);
  ASSERT_TRUE(SampleUntil([&] { return PositionMs() >= 2500; }));
  const int before = PositionMs();
  ASSERT_EQ(player_->SetRate(0, kRateNormal), kPlayerOk);
  samples_.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  SampleUntil([&] { return std::chrono::steady_clock::now() > until; });
  ASSERT_FALSE(samples_.empty());
  // Half a second at 1× after the switch: the picture moved about that much, not seconds.
  for (const Sample& s : samples_) EXPECT_LT(s.position, before + 1200) << "from " << before;
  ASSERT_TRUE(SampleUntil([&] { return InManagerMenu(); }));
  for (const Sample& s : samples_) {
    if (s.title == 1) {
      EXPECT_LE(s.position, 6000);
    }
  }

  // Backward play starts where the picture is (reading is ahead of it) and only goes back;
  // forward play again starts where the backward picture is (reading is behind it).
  ASSERT_EQ(player_->PlayChapter(0, 1, 3), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && Chapter() == 3 && PositionMs() >= 4500; }));
  const auto sampleFor = [&](std::chrono::milliseconds span) {
    samples_.clear();
    const auto end = std::chrono::steady_clock::now() + span;
    SampleUntil([&] { return std::chrono::steady_clock::now() > end; });
    ASSERT_FALSE(samples_.empty());
  };
  int last = PositionMs();
  ASSERT_EQ(player_->SetRate(0, kRateBackward1), kPlayerOk);
  sampleFor(std::chrono::milliseconds(1500));
  for (const Sample& s : samples_) {
    EXPECT_LE(s.position, last) << "backwards";
    last = s.position;
  }
  last = PositionMs();
  ASSERT_EQ(player_->SetRate(0, kRateNormal), kPlayerOk);
  sampleFor(std::chrono::milliseconds(1500));
  for (const Sample& s : samples_) {
    EXPECT_GE(s.position, last) << "forwards after backwards";
    last = s.position;
  }
}

// After the disc's program ended, a chapter plays at once.
TEST_F(DvdPlayerTest, PlayChapterAfterTheEndPlaysAtOnce) {
  OpenDisc("dvd-nomenu");
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 2, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return State() == kStateStopped; }));
  events_.clear();
  ASSERT_EQ(player_->PlayChapter(0, 1, 2), kPlayerOk);
  EXPECT_EQ(State(), kStatePlaying);
  EXPECT_TRUE(Saw(kEventStateChanged, kStatePlaying) || PumpUntil([&] { return Saw(kEventStateChanged, kStatePlaying); }));
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && Chapter() == 2 && PositionMs() >= 2500; })) << PositionMs();
}

// When title 1 ends and its program chain calls the manager menu, the menu's picture, its
// highlight and the menu state come together: the highlight never shows over the title's last
// (green) picture, and the menu's picture is not held back behind it.
TEST_F(DvdPlayerTest, MenuHighlightWaitsForTheMenuPicture) {
  OpenDisc();
  ASSERT_EQ(player_->SetVideoRect(0, 0, 720, 576), kPlayerOk);
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 3), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && Chapter() == 3; }));
  static const auto green = [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 90 && qBlue(c) < 90; };
  static const auto grey = [](QRgb c) { return std::abs(qRed(c) - 0x40) < 24 && std::abs(qGreen(c) - 0x40) < 24; };
  using Clock = std::chrono::steady_clock;
  // When each thing came: after the start of the last look that missed it and before the end
  // of the look that saw it. Looks take turns every 20 ms or so, and far less often on a busy
  // machine: the test tells only what its looks can.
  struct Seen {
    Clock::time_point missed = Clock::now(), seen;
    bool yet = false;
    void Look(Clock::time_point start, bool there) {
      if (yet) return;
      if (there) {
        seen = Clock::now();
        yet = true;
      } else {
        missed = start;
      }
    }
  };
  // The least time that can lie between two things, as the looks tell it.
  const auto apart = [](const Seen& a, const Seen& b) {
    const auto gap = std::max({a.missed - b.seen, b.missed - a.seen, Clock::duration::zero()});
    return std::chrono::duration_cast<std::chrono::milliseconds>(gap).count();
  };
  Seen menuState, menuPicture, highlight;
  int overTitle = 0, frames = 0;
  // How late the looks come beyond their 20 ms rhythm: the overlay's timer runs on the same
  // thread and is that much late too.
  Clock::duration late{};
  std::optional<Clock::time_point> lastLook;
  // The player's own threads (the reader delivering the menu's sub-picture, the renderer
  // showing its picture) wait for the processor apart from the test's: the probe tells how long
  // such a wait was.
  test_support::SchedulingProbe probe;
  const bool menu = PumpUntil([&] {
    const auto start = Clock::now();
    if (lastLook) late = std::max(late, start - *lastLook - std::chrono::milliseconds(20));
    lastLook = start;
    menuState.Look(start, InManagerMenu());
    const QImage image = Shown();
    if (image.isNull()) return false;
    ++frames;
    if (green(image.pixel(40, 40)) && Bright(image.pixel(200, 150))) ++overTitle;
    menuPicture.Look(start, grey(image.pixel(40, 40)));
    highlight.Look(start, Bright(image.pixel(200, 150)));
    return menuState.yet && menuPicture.yet && highlight.yet;
  });
  ASSERT_TRUE(menu) << frames << " frames; menu state " << menuState.yet << ", menu picture " << menuPicture.yet
                    << ", highlight " << highlight.yet << "; title " << Title() << ", state " << State();
  EXPECT_EQ(overTitle, 0) << "of " << frames << " frames";
  // A few pictures' time at most, and the lateness the test's looks and the probe met (the
  // fault was seconds).
  const auto allowed = 200 + std::chrono::duration_cast<std::chrono::milliseconds>(late).count() + probe.WorstLatenessMs();
  EXPECT_LE(apart(menuPicture, menuState), allowed) << "menu picture against the menu state";
  EXPECT_LE(apart(highlight, menuPicture), allowed) << "highlight against the menu picture";
}

// A disc error stops playback: Stopped, then PlaybackError (a cut title, a cut image). Closing
// afterwards leaves nothing of the navigator behind (the ASan pass's leak check).
TEST_F(DvdPlayerTest, DamagedDiscStopsWithPlaybackError) {
  for (const char* disc : {"dvd-truncated", "dvd-cut.iso"}) {
    events_.clear();
    OpenDisc(disc);
    ASSERT_EQ(player_->Play(0), kPlayerOk);
    ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
    ASSERT_TRUE(PumpUntil([&] { return Saw(kEventPlaybackError); })) << disc;
    EXPECT_EQ(State(), kStateStopped) << disc;
    EXPECT_TRUE(Saw(kEventStateChanged, kStateStopped)) << disc;
    EXPECT_FALSE(player_->LastErrorText().empty()) << disc;
    ASSERT_EQ(player_->Close(0), kPlayerOk);
  }
}

TEST_F(DvdPlayerTest, ScrambledTitleIsAnErrorNotGarbage) {
  OpenDisc("dvd-scrambled");
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_EQ(player_->PlayChapter(0, 1, 1), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Saw(kEventPlaybackError); }));
  EXPECT_EQ(State(), kStateStopped);
  EXPECT_NE(player_->LastErrorText().find("scrambled"), std::string::npos) << player_->LastErrorText();
}

// Discs the disc libraries would crash on (a cut VIDEO_TS.IFO, a title cell that breaks the
// navigator's rules, a first play that jumps to a title the disc does not have) or loop on
// for ever (chains that jump to themselves or to each other before playing) are refused at
// Open; the process goes on.
TEST_F(DvdPlayerTest, DamagedInformationFilesAreRefusedAtOpen) {
  for (const char* disc : {"../dvd-damaged/ifo-truncated", "../dvd-damaged/cell-mismatch.iso",
                           "../dvd-damaged/jump-title-3", "../dvd-damaged/jump-title-33", "../dvd-damaged/jump-title-255",
                           "../dvd-damaged/title-jumps-to-itself", "../dvd-damaged/menus-jump-to-each-other"}) {
    Insert(disc);
    EXPECT_EQ(player_->Open("disk:E:\\"), kPlayerFailed) << disc;
    EXPECT_EQ(State(), kStateNoMedia) << disc;
  }
  OpenDisc("../dvd-damaged/good");
}

// A title whose commands loop while a register holds 0 (no check can tell before they run):
// playing it ends in PlaybackError once the navigation library is seen looping, the player
// answers meanwhile, commands fail instead of waiting, and Close returns.
TEST_F(DvdPlayerTest, CommandsThatLoopEndInPlaybackErrorAndCloseReturns) {
  dvd_test::InOwnProcess([&] {
    OpenDisc("../dvd-damaged/title-loops-while-register");
    ASSERT_EQ(player_->Play(0), kPlayerOk);
    ASSERT_TRUE(PumpUntil([&] { return Saw(kEventPlaybackError); }, std::chrono::minutes(2)));
    EXPECT_EQ(State(), kStateStopped);
    EXPECT_TRUE(Saw(kEventStateChanged, kStateStopped));
    EXPECT_NE(player_->LastErrorText().find("loop"), std::string::npos) << player_->LastErrorText();
    int count = 0, ms = 0;
    EXPECT_EQ(player_->GetTitleInfo(&count, nullptr), kPlayerOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(player_->GetDuration(&ms), kPlayerFailed) << "no title was reached";
    EXPECT_EQ(player_->PlayChapter(0, 2, 1), kPlayerFailed);
    EXPECT_EQ(player_->Close(0), kPlayerOk);
    EXPECT_EQ(State(), kStateNoMedia);
  });
}

// Play answers once the disc's first play has run: the title it went to has its length at
// once (the client's timer asks right after Play); in a menu there is none.
TEST_F(DvdPlayerTest, LengthOfTheTitleIsKnownOnceRunStarted) {
  for (int run = 0; run < 3; ++run) {
    OpenDisc("dvd-nomenu");
    ASSERT_EQ(player_->Play(0), kPlayerOk);
    int ms = -1;
    EXPECT_EQ(player_->GetDuration(&ms), kPlayerOk) << "run " << run;
    EXPECT_EQ(ms, 4000) << "run " << run;
    ASSERT_EQ(player_->Close(0), kPlayerOk);
  }
  OpenDisc();
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  int ms = -1;
  EXPECT_EQ(player_->GetDuration(&ms), kPlayerFailed) << "the disc starts in its menu";
}

// A menu button whose command jumps to a title the disc does not have is not run (the library
// would stop the process on it): activating it fails and the menu stays; the others work.
TEST_F(DvdPlayerTest, ButtonJumpingToAMissingTitleIsNotRun) {
  OpenDisc("dvd-bad-button");
  ASSERT_EQ(player_->SetVideoRect(0, 0, 720, 576), kPlayerOk);
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return InManagerMenu(); }));
  EXPECT_EQ(player_->ActivateAtPosition(520, 150), kPlayerFailed) << "the second button";
  ASSERT_EQ(player_->SelectRelativeButton(0, 4), kPlayerOk);
  EXPECT_EQ(player_->ActivateButton(0), kPlayerFailed);
  EXPECT_TRUE(InManagerMenu());
  EXPECT_EQ(State(), kStatePlaying);
  ASSERT_EQ(player_->SelectRelativeButton(0, 3), kPlayerOk);
  ASSERT_EQ(player_->ActivateButton(0), kPlayerOk);
  ASSERT_TRUE(PumpUntil([&] { return Title() == 1 && InTitleDomain(); }));
}

// A disc made the common way (MPEG-2 video with MPEG audio, no menus) plays to its end with
// its sound: the audio pin takes the first title's audio format before the disc plays.
TEST_F(DvdPlayerTest, DiscMadeTheCommonWayPlaysWithItsSoundToTheEnd) {
  platform::audio::StartPcmCapture();
  OpenDisc("dvd-mp2");
  ASSERT_EQ(player_->Play(0), kPlayerOk);
  EXPECT_TRUE(PumpUntil([&] { return std::abs(HeardFrequency() - 660) < 50; })) << HeardFrequency();
  EXPECT_TRUE(PumpUntil([&] { return Saw(kEventEndOfMedia); }));
  EXPECT_FALSE(Saw(kEventPlaybackError));
  platform::audio::StopPcmCapture();
}

}  // namespace
