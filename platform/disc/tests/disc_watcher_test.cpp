#include "platform/disc/disc_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <optional>
#include <memory>
#include <thread>
#include <vector>

#include "disc_test_env.h"
#include "platform/base/device_broadcast.h"
#include "platform/base/messages.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/file_change_watch.h"
#include "tests/support/sanitizer_build.h"

namespace {
using platform::disc::CompareSnapshots;
using platform::disc::MediaSnapshot;

constexpr DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }

TEST(DiscWatcher, CompareSnapshots) {
  struct Case {
    MediaSnapshot before, after;
    DWORD arrived, removed;
  };
  const Case cases[] = {
      {{{'E', ""}}, {{'E', "/a.iso"}}, Bit('E'), 0},
      {{{'E', "/a.iso"}}, {{'E', ""}}, 0, Bit('E')},
      {{{'E', "/a.iso"}}, {{'E', "/b.iso"}}, Bit('E'), Bit('E')},  // swapped disc
      {{{'E', "/a.iso"}}, {{'E', "/a.iso"}}, 0, 0},
      {{{'E', ""}, {'F', ""}}, {{'E', "/a"}, {'F', "/b"}}, Bit('E') | Bit('F'), 0},
      {{{'E', "/a"}}, {}, 0, Bit('E')},  // the drive itself went away
      {{}, {{'G', "/dev/sr1"}}, Bit('G'), 0},
  };
  for (const Case& c : cases) {
    const auto changes = CompareSnapshots(c.before, c.after);
    EXPECT_EQ(changes.arrived, c.arrived);
    EXPECT_EQ(changes.removed, c.removed);
  }
}
// Uses up every free file descriptor while alive.
class FileDescriptorsExhausted {
 public:
  FileDescriptorsExhausted() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // A low limit keeps the number of descriptors to fill small.
    rlimit low = saved_;
    low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
  }
  ~FileDescriptorsExhausted() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  bool Exhausted() const { return errno == EMFILE && ::eventfd(0, EFD_CLOEXEC) < 0; }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

TEST(DiscWatcher, StopsWithoutItsWakeUpDescriptor) {
#if defined(MORVANE_ASAN_BUILD) || defined(MORVANE_TSAN_BUILD)
  // The sanitizer runtime's own checks open descriptors and misreport when none are left.
  GTEST_SKIP() << "needs a build without sanitizers";
#endif
  disc_test::ScopedDriveSettings settings;
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  auto watcher = std::make_shared<std::unique_ptr<platform::disc::DiscWatcher>>();
  {
    FileDescriptorsExhausted exhausted;
    ASSERT_TRUE(exhausted.Exhausted());
    *watcher = std::make_unique<platform::disc::DiscWatcher>(hwnd, std::chrono::milliseconds(20));
  }
  // Destroying the watcher must come back even though it could not make its wake-up
  // descriptor; a hang here would block its owner (the engine's last Release) for ever.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread destroyer([watcher, done] {
    watcher->reset();
    done->set_value();
  });
  if (finished.wait_for(std::chrono::seconds(3)) == std::future_status::ready) {
    destroyer.join();
  } else {
    destroyer.detach();
    ADD_FAILURE() << "the watcher's destructor did not return";
  }
  platform::UnregisterWindowTarget(hwnd);
}
// The watcher posts its broadcasts: a window whose thread is busy destroying the watcher
// (the engine's last Release) must not be waited for, and the record has to stay readable
// after the watcher is gone.
TEST(DiscWatcher, PostsBroadcastsThatOutliveTheWatcher) {
  disc_test::ScopedDriveSettings settings;
  struct Window : platform::MessageQueueTarget {
    std::atomic<int> sends{0};
    LRESULT Send(const platform::Message&) override {
      ++sends;
      return 0;
    }
  };
  auto window = std::make_shared<Window>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  auto watcher = std::make_unique<platform::disc::DiscWatcher>(hwnd, std::chrono::milliseconds(20));
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('M', disc_test::DiscFixture("data.iso")));

  platform::Message message;
  ASSERT_TRUE(window->Take(&message, 3000)) << "no broadcast arrived";
  watcher.reset();
  EXPECT_EQ(window->sends.load(), 0);
  EXPECT_EQ(message.message, WM_DEVICECHANGE);
  EXPECT_EQ(message.wParam, DBT_DEVICEARRIVAL);
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(message.lParam);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->dbcv_devicetype, DBT_DEVTYP_VOLUME);
  EXPECT_EQ(volume->dbcv_unitmask, Bit('M'));
  EXPECT_EQ(volume->dbcv_flags, DBTF_MEDIA);
  platform::UnregisterWindowTarget(hwnd);
}

// Waits for the next WM_DEVICECHANGE and gives its event and unit mask.
struct Broadcast {
  WPARAM event = 0;
  DWORD units = 0;
};
std::optional<Broadcast> NextBroadcast(platform::MessageQueueTarget& window, DWORD timeoutMs) {
  platform::Message message;
  if (!window.Take(&message, timeoutMs) || message.message != WM_DEVICECHANGE) return std::nullopt;
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(message.lParam);
  return Broadcast{message.wParam, volume ? volume->dbcv_unitmask : 0};
}

// Insert, door open, door closed and eject each reach the window within 2 s, with no real drive
// polled and drives.ini watched through its folder (every write replaces the file by rename).
TEST(DiscWatcher, ReportsVirtualDiscChangesWithinTwoSeconds) {
  disc_test::ScopedDriveSettings settings;
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('N', disc_test::DiscFixture("data.iso")));
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  platform::disc::DiscWatcher watcher(hwnd);

  struct Step {
    std::function<bool()> act;
    WPARAM event;
  };
  const Step steps[] = {
      {[] { return platform::disc::SetDriveDoor('N', true); }, DBT_DEVICEREMOVECOMPLETE},
      {[] { return platform::disc::SetDriveDoor('N', false); }, DBT_DEVICEARRIVAL},
      {[] { return platform::disc::EjectVirtualDisc('N'); }, DBT_DEVICEREMOVECOMPLETE},
      {[] { return platform::disc::InsertVirtualDisc('N', disc_test::DiscFixture("data.iso")); }, DBT_DEVICEARRIVAL},
  };
  for (const Step& step : steps) {
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(step.act());
    const auto broadcast = NextBroadcast(*window, 2000);
    ASSERT_TRUE(broadcast.has_value()) << "no broadcast within 2 s";
    EXPECT_EQ(broadcast->event, step.event);
    EXPECT_EQ(broadcast->units, Bit('N'));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  }
  platform::UnregisterWindowTarget(hwnd);
}

// Settings folder made after the watcher started: drives.ini is compared by polling until its
// folder can be watched.
TEST(DiscWatcher, SeesDrivesFileWhoseFolderCameLater) {
  disc_test::ScopedDriveSettings settings;
  const auto late = settings.folder() / "later" / "drives.ini";
  ::setenv("MORVANE_DRIVES", late.c_str(), 1);
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  platform::disc::DiscWatcher watcher(hwnd, std::chrono::milliseconds(20), std::chrono::milliseconds(100));
  std::filesystem::create_directory(late.parent_path());
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('P', disc_test::DiscFixture("data.iso")));
  auto broadcast = NextBroadcast(*window, 2000);
  ASSERT_TRUE(broadcast.has_value());
  EXPECT_EQ(broadcast->event, DBT_DEVICEARRIVAL);
  ASSERT_TRUE(platform::disc::EjectVirtualDisc('P'));
  broadcast = NextBroadcast(*window, 2000);
  ASSERT_TRUE(broadcast.has_value());
  EXPECT_EQ(broadcast->event, DBT_DEVICEREMOVECOMPLETE);
  platform::UnregisterWindowTarget(hwnd);
}

// The threads of this process by id, with how often each gave up the processor of its own
// accord (it slept).
std::map<std::string, long> ThreadSleeps() {
  std::map<std::string, long> sleeps;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps[task.path().filename()] = std::stol(line.substr(24));
  }
  return sleeps;
}

// While nothing changes the watcher's thread sleeps: it used to read the whole drive table
// (a scan of the devices) at every tick.
TEST(DiscWatcher, SleepsWhileNothingChanges) {
  disc_test::ScopedDriveSettings settings;
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('Q', disc_test::DiscFixture("data.iso")));
  for (const auto& drive : platform::disc::LoadDriveTable())
    if (drive.kind == platform::disc::MediumKind::Device) GTEST_SKIP() << "a real drive may be polled";
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  const auto before = ThreadSleeps();
  platform::disc::DiscWatcher watcher(hwnd, std::chrono::milliseconds(10), std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread has started
  std::string watcherThread;
  for (const auto& [id, count] : ThreadSleeps())
    if (!before.count(id)) watcherThread = id;
  ASSERT_FALSE(watcherThread.empty());
  const long start = ThreadSleeps()[watcherThread];
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LE(ThreadSleeps()[watcherThread] - start, 1) << "the watcher woke while nothing changed";
  platform::UnregisterWindowTarget(hwnd);
}

TEST(FileChangeWatch, SeesWritesRenamesAndDeletesOfItsFileOnly) {
  disc_test::ScopedDriveSettings settings;
  const auto file = settings.folder() / "watched.ini";
  platform::disc::FileChangeWatch watch(file);
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(watch.TakeChange());
  const auto write = [](const std::filesystem::path& path) { std::ofstream(path) << "x"; };
  write(settings.folder() / "other.ini");
  EXPECT_FALSE(watch.TakeChange());
  write(file);
  EXPECT_TRUE(watch.TakeChange());
  EXPECT_FALSE(watch.TakeChange());
  write(settings.folder() / "new.tmp");
  std::filesystem::rename(settings.folder() / "new.tmp", file);
  EXPECT_TRUE(watch.TakeChange());
  std::filesystem::remove(file);
  EXPECT_TRUE(watch.TakeChange());
}

}  // namespace
