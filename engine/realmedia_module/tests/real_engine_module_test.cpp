// The RealMedia source over our own engine module on generated files: playback, position
// and end, the clip texts, the picture in the owner window, input forwarded to the owner,
// and nothing of the module left after Close.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/realmedia_module/clip_metadata.h"
#include "engine/sources/realmedia/real_player_source.h"
#include "platform/ui/window.h"
#include "tests/support/event_pump.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace {
using namespace std::chrono_literals;
using test_support::FixturePath;
using test_support::WaitUntilPumped;

// The client's window: records the mouse and key messages it gets.
class OwnerWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) received.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> received;
};

// The waits below end when what they wait for happens; their limit is only a safety net, wide
// enough for a sanitizer's pace.
constexpr auto kSafetyLimit = 60s;

int ThreadCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator{}));
}

std::filesystem::path ModuleFile() { return test_support::ProgramPath(kRealEngineLibraryName); }

bool ModuleLoaded() {
  void* handle = dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

void SaveScreenshot(QWidget* widget, const std::string& name) {
  const auto folder = test_support::ProgramPath("../screenshots/realmedia");
  std::filesystem::create_directories(folder);
  widget->grab().toImage().save(QString::fromStdString((folder / name).string()));
}

// The share of pixels in the rectangle that are not black.
double LitShare(const QImage& image, QRect rect) {
  int lit = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) > 40) ++lit;
  return static_cast<double>(lit) / (rect.width() * rect.height());
}

class RealEngineModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(owner_.CreateWnd(nullptr, RECT{0, 0, 400, 300}, 0, true));
    // A sanitizer starts a helper thread of its own at the first thread start, and keeps it:
    // one thread started here puts it among the threads counted before.
    std::thread([] {}).join();
    threadsBefore_ = ThreadCount();
    source_ = ComPtr<IVMPlayer>::Attach(CreateRealPlayerSource());
    source_->SetVideoOwner(owner_.GetSafeHwnd());
    Drain();
  }
  void TearDown() override {
    source_.Reset();
    owner_.DestroyWindow();
  }
  std::vector<int> Drain() {
    std::vector<int> codes;
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (source_->GetEvent(&category, &code, &param, 0) == 0) codes.push_back(code);
    return codes;
  }
  // Pumps the GUI until the event comes (the events seen meanwhile are kept).
  bool WaitForEvent(int wanted, std::chrono::milliseconds timeout) {
    return WaitUntilPumped(
        [&] {
          for (int code : Drain()) seen_.push_back(code);
          return std::find(seen_.begin(), seen_.end(), wanted) != seen_.end();
        },
        timeout);
  }
  int Position() {
    int ms = -1;
    source_->GetPosition(&ms);
    return ms;
  }
  std::string Address(const char* name) { return "file:" + FixturePath(std::string("realmedia/") + name).string(); }

  test_support::ScopedEnv folder_{"MORVANE_REALMEDIA_ENGINE_DIR", test_support::ProgramPath("").string()};
  OwnerWindow owner_;
  int threadsBefore_ = 0;
  ComPtr<IVMPlayer> source_;
  std::vector<int> seen_;
};

TEST_F(RealEngineModuleTest, PlaysRealVideoIntoTheOwnerWindow) {
  ASSERT_EQ(source_->Open(Address("rv10.rm").c_str()), 0);
  EXPECT_TRUE(ModuleLoaded());
  MediaInfo opened{};
  EXPECT_EQ(source_->GetMediaInfo(nullptr, &opened), 0);
  EXPECT_STREQ(opened.title, "Harbour Lights");
  EXPECT_EQ(source_->GrabFrame(0, -1, nullptr), 2);
  int yes = 0, width = 0, height = 0, length = 0;
  EXPECT_EQ(source_->HasVideo(&yes), 0);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(source_->GetVideoSize(&width, &height), 0);
  EXPECT_EQ(width, 176);
  EXPECT_EQ(height, 144);
  EXPECT_EQ(source_->SetVideoRect(20, 10, 352, 288), 0);
  ASSERT_EQ(source_->Play(0), 0);
  ASSERT_TRUE(WaitUntilPumped([&] { return Position() > 400; }, kSafetyLimit));
  EXPECT_EQ(source_->GetDuration(&length), 0);
  EXPECT_NEAR(length, 2000, 150);
  MediaInfo info{};
  EXPECT_EQ(source_->GetMediaInfo(nullptr, &info), 0);
  EXPECT_STREQ(info.author, "Ines Varga");
  EXPECT_STREQ(info.title, "Harbour Lights");

  // The picture fills the video rectangle; around it the owner stays as it was.
  ASSERT_EQ(source_->Pause(0), 0);
  test_support::PumpEvents(200ms);
  SaveScreenshot(owner_.Widget(), "rv10-owner.png");
  const QImage image = owner_.Widget()->grab().toImage();
  EXPECT_GT(LitShare(image, QRect(30, 20, 330, 260)), 0.5);
  const QColor background = image.pixelColor(5, 5);
  EXPECT_EQ(image.pixelColor(10, 150), background);
  EXPECT_EQ(image.pixelColor(200, 5), background);
  EXPECT_NE(image.pixelColor(24, 150), background);
  const int paused = Position();
  test_support::PumpEvents(300ms);
  EXPECT_NEAR(Position(), paused, 50);

  // A click on the picture reaches the owner window as the same message.
  QWidget* picture = owner_.Widget()->childAt(200, 150);
  ASSERT_NE(picture, nullptr);
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(WaitUntilPumped([&] { return owner_.received.size() >= 2; }, kSafetyLimit));
  EXPECT_EQ(owner_.received, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

  EXPECT_EQ(source_->SetPosition(0, 1500), 0);
  EXPECT_EQ(source_->Play(0), 0);
  EXPECT_TRUE(WaitForEvent(kEventEndOfMedia, kSafetyLimit));
  EXPECT_EQ(source_->Close(0), 0);
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_TRUE(WaitUntilPumped([&] { return ThreadCount() <= threadsBefore_; }, kSafetyLimit))
      << ThreadCount() << " threads, " << threadsBefore_ << " before";
}

TEST_F(RealEngineModuleTest, EachGeneratedFilePlaysToItsEnd) {
  const struct {
    const char* name;
    int video;
  } cases[] = {{"rv20.rm", 1}, {"tone.ra", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    ASSERT_EQ(source_->Open(Address(c.name).c_str()), 0);
    int yes = -1;
    EXPECT_EQ(source_->HasVideo(&yes), 0);
    EXPECT_EQ(yes, c.video);
    ASSERT_EQ(source_->Play(0), 0);
    EXPECT_TRUE(WaitForEvent(kEventEndOfMedia, kSafetyLimit));
    EXPECT_GT(Position(), 1500);
    MediaInfo info{};
    EXPECT_EQ(source_->GetMediaInfo(nullptr, &info), 0);
    EXPECT_STREQ(info.title, "Harbour Lights");
    EXPECT_EQ(source_->Close(0), 0);
  }
}

// Clips cut short end (EndOfMedia or an error) instead of waiting for the rest, but only
// once what they still hold has been shown: their pictures last 0.8 s, 0.67 s and 3.4 s.
constexpr int kEnds[] = {kEventEndOfMedia, kEventPlaybackError};
TEST_F(RealEngineModuleTest, ClipsCutShortEndAfterWhatTheyHold) {
  const struct {
    const char* name;
    int heldMs;  // a little less than what the clip still holds
  } cases[] = {{"cut-rv10.rm", 600}, {"cut-rv20.rm", 500}, {"cut90-rv10.rm", 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    ASSERT_EQ(source_->Open(Address(c.name).c_str()), 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(source_->Play(0), 0);
    EXPECT_TRUE(WaitUntilPumped(
        [&] {
          for (int code : Drain()) seen_.push_back(code);
          return std::find_first_of(seen_.begin(), seen_.end(), std::begin(kEnds), std::end(kEnds)) != seen_.end();
        },
        kSafetyLimit)) << testing::PrintToString(seen_) << " at " << Position();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.heldMs));
    EXPECT_GE(Position(), c.heldMs);
    EXPECT_EQ(source_->Close(0), 0);
  }
}

TEST_F(RealEngineModuleTest, AFileItCannotPlayIsRefusedAndTheModuleUnloaded) {
  for (const char* name : {"noise.rm", "missing.rm", "words.rt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(source_->Open(Address(name).c_str()), 1);
    EXPECT_FALSE(ModuleLoaded());
    int state = 0;
    source_->GetState(&state);
    EXPECT_EQ(state, kStateNoMedia);
  }
}

TEST(ClipMetadata, ReadsTheFiveTextsOfTheContainer) {
  const ClipMetadata clip = ReadClipMetadata(FixturePath("realmedia/rv10.rm").string());
  EXPECT_EQ(clip.title, "Harbour Lights");
  EXPECT_EQ(clip.author, "Ines Varga");
  EXPECT_EQ(clip.copyright, "(c) 2026 Morvane test media");
  EXPECT_EQ(clip.abstract, "Two seconds of test picture");
  EXPECT_EQ(clip.keywords, "");
  EXPECT_EQ(ReadClipMetadata(FixturePath("realmedia/noise.rm").string()).title, "");
}
}  // namespace
