/*
 * Tests the desktop-side system helpers: packing and reshaping the two-channel process volume,
 * tray icon calls, the power-off gate and its login-manager client, and autostart and file-type
 * entries written under XDG folders. Most tests swap one piece of shared process state for a
 * fixture and put it back afterwards: hooks on platform::ui::Desktop() are replaced in SetUp and
 * cleared by ResetDesktop in TearDown, the process volume is saved and restored, and
 * $XDG_CONFIG_HOME is redirected to a temporary folder. Login-manager tests run a private
 * dbus-daemon with a fake service on its own thread, so calls from the test thread get answered.
 */
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/audio/volume.h"
#include "platform/base/tests/log_capture.h"
#include "platform/ui/desktop_services.h"
#include "platform/ui/logind_power.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "toolkit/ui/audio_registration.h"
#include "toolkit/ui/desktop_open_command.h"
#include "toolkit/ui/power_off.h"
#include "toolkit/ui/run_at_startup.h"
#include "toolkit/ui/tray_helpers.h"
#include "toolkit/ui/wave_volume.h"
#include "toolkit/ui/xdg_association_store.h"
#include "tests/support/file_bytes.h"

namespace {
using namespace toolkit;
using platform::ui::PowerOffAnswer;

// Packs left into the low 16 bits and right into the high 16 bits, so Volume(1000, 0) is 1000 and
// Volume(0, 1) is 65536; both values must stay within 0..65535 or they overlap.
DWORD Volume(int left, int right) { return static_cast<DWORD>(left) | (static_cast<DWORD>(right) << 16); }

// --- wave level and balance ---

TEST(WaveVolume, LevelMovesTheLouderChannelAndKeepsTheDifference) {
  // The louder channel is set to percent * 65535 / 100, rounded down, and the softer one moves by
  // the same amount, held within 0..65535. For 60 with (10000, 30000) the right channel becomes
  // 39321, a rise of 9321, so the left becomes 19321.
  struct Case { int percent, left, right, wantLeft, wantRight; };
  const Case cases[] = {
      {50, 65535, 32768, 32767, 0},      // lowered by 32768; the softer stops at 0
      {100, 1000, 0, 65535, 64535},      // raised by 64535
      {0, 30000, 10000, 0, 0},
      {25, 40000, 40000, 16383, 16383},
      {60, 10000, 30000, 19321, 39321},  // right louder: raised to 39321
      {150, 0, 0, 65535, 65535},         // clamped to 100
      {-5, 500, 200, 0, 0},              // clamped to 0
      {50, 32767, 20000, 32767, 20000},  // already there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(VolumeWithLevel(Volume(c.left, c.right), c.percent), Volume(c.wantLeft, c.wantRight));
  }
}

// Below 50 the right channel is scaled against the louder one, and above 50 the left is; for 25
// with (40000, 10000) the right becomes 40000 * 25 / 50 = 20000. For 75 the left becomes 40000 *
// 25 / 50. At 50 both take the louder value.
TEST(WaveVolume, BalanceScalesTheFarChannel) {
  struct Case { int balance, left, right, wantLeft, wantRight, readBack; };
  const Case cases[] = {
      {25, 40000, 10000, 40000, 20000, 25},
      {75, 10000, 40000, 20000, 40000, 75},
      {50, 40000, 10000, 40000, 40000, 50},
      {0, 40000, 40000, 40000, 0, 0},
      {100, 40000, 40000, 0, 40000, 100},
      {120, 0, 40000, 0, 40000, 100},   // clamped to 100
      {-10, 40000, 0, 40000, 0, 0},     // clamped to 0
      {10, 0, 0, 0, 0, 50},             // silence reads as the centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    const DWORD volume = VolumeWithBalance(Volume(c.left, c.right), c.balance);
    EXPECT_EQ(volume, Volume(c.wantLeft, c.wantRight));
    EXPECT_EQ(BalanceOfVolume(volume), c.readBack);
  }
  // Round trip over every balance: integer scaling of 65535 loses less than one step, so reading
  // back lands within 1 of the value set.
  for (int b = 0; b <= 100; ++b) EXPECT_NEAR(BalanceOfVolume(VolumeWithBalance(Volume(65535, 1), b)), b, 1) << b;
}

// Runs on the real process volume, so it is saved first and restored last. With (65535, 32768) as
// the start, level 50 gives (32767, 0), as in the first level case, and GetWaveLevel reports the
// louder channel.
TEST(WaveVolume, HelpersWorkOnTheProcessVolume) {
  const DWORD saved = platform::audio::GetProcessVolume();
  platform::audio::SetProcessVolume(Volume(65535, 32768));
  EXPECT_TRUE(SetWaveLevel(50));
  EXPECT_EQ(platform::audio::GetProcessVolume(), Volume(32767, 0));
  EXPECT_EQ(GetWaveLevel(), 32767);
  EXPECT_EQ(SetWaveBalance(75), 0);
  EXPECT_EQ(GetWaveBalance(), 75);
  platform::audio::SetProcessVolume(saved);
}

// The kept level comes back only from a whole, sane state file; anything else leaves the level.
TEST(WaveVolume, TheKeptLevelComesBackOnlyFromASaneStateFile) {
  // The first part stores (30000, 12000), overwrites it with full volume and expects the restore
  // to bring it back. Each damaged text below must leave full volume untouched.
  const DWORD saved = platform::audio::GetProcessVolume();
  const QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("wavevolume.ini").toStdString();
  platform::audio::SetProcessVolume(Volume(30000, 12000));
  ASSERT_TRUE(StoreWaveVolume(file));
  platform::audio::SetProcessVolume(platform::audio::kFullVolume);
  RestoreWaveVolume(file);
  EXPECT_EQ(platform::audio::GetProcessVolume(), Volume(30000, 12000));
  // The texts are, in order: empty, Right missing, a value above 65535, a negative value and
  // trailing non-digits.
  const char* const damaged[] = {"", "[WaveOut]\nLeft=30000\n", "[WaveOut]\nLeft=70000\nRight=0\n",
                                 "[WaveOut]\nLeft=-1\nRight=5\n", "[WaveOut]\nLeft=12abc\nRight=5\n"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // Truncates the state file before each damaged text, so nothing from the earlier save survives
    // into the case.
    std::ofstream(file, std::ios::trunc) << text;
    platform::audio::SetProcessVolume(platform::audio::kFullVolume);
    RestoreWaveVolume(file);
    EXPECT_EQ(platform::audio::GetProcessVolume(), platform::audio::kFullVolume);
  }
  platform::audio::SetProcessVolume(platform::audio::kFullVolume);
  // A file that does not exist is treated like a damaged one: the level stays where it was.
  RestoreWaveVolume(std::filesystem::path(folder.filePath("missing.ini").toStdString()));
  EXPECT_EQ(platform::audio::GetProcessVolume(), platform::audio::kFullVolume);
  platform::audio::SetProcessVolume(saved);
}

// --- tray ---

class TrayTest : public ::testing::Test {
 protected:
  // Replaces the desktop's notify hook with a recorder that copies each call's message, id, flags,
  // callback and tip, and reports success, so no real tray is touched.
  void SetUp() override {
    platform::ui::EnsureApplication();
    platform::ui::Desktop().notifyIcon = [this](DWORD message, const platform::ui::NotifyIconData& data) {
      calls.push_back({message, data.id, data.flags, data.callbackMessage, std::string(data.tip)});
      return true;
    };
  }
  // Clears the recorder hook so later tests get the default desktop again.
  void TearDown() override { platform::ui::ResetDesktop(); }
  struct Call {
    DWORD message;
    UINT id, flags, callback;
    std::string tip;
  };
  std::vector<Call> calls;
};

// Tips are cut to at most 63 bytes at a UTF-8 character boundary. thirtyHan is 90 bytes, and its
// cut keeps 21 three-byte characters, which is exactly 63 bytes. mixed is 1 + 31 * 3 bytes, and a
// 21st character would end at byte 64, so only 1 + 20 * 3 = 61 bytes remain. A null tip is sent as
// empty.
TEST_F(TrayTest, TipIsCutAt63BytesWithoutSplittingACharacter) {
  const std::string seventy(70, 'x');
  std::string thirtyHan, mixed = "a";
  for (int i = 0; i < 30; ++i) thirtyHan += "光";
  for (int i = 0; i < 31; ++i) mixed += "盘";
  struct Case { const char* tip; std::string want; };
  const Case cases[] = {
      {nullptr, ""},
      {"MorvaneLumora III - 光盘伺服器", "MorvaneLumora III - 光盘伺服器"},
      {seventy.c_str(), std::string(63, 'x')},
      {thirtyHan.c_str(), thirtyHan.substr(0, 63)},     // 21 characters of 3 bytes
      {mixed.c_str(), mixed.substr(0, 1 + 20 * 3)},     // a 21st would end at byte 64
  };
  for (const Case& c : cases) {
    // The recorder is cleared each round so calls[0] is always this case's add.
    calls.clear();
    ASSERT_TRUE(AddTrayIcon(reinterpret_cast<HWND>(1), 500, QIcon(), c.tip, 0x464));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tip, c.want);
    EXPECT_LE(calls[0].tip.size(), 63u);
  }
}

// An add sends message, icon and tip with the given callback (1344). A modify sends only icon and
// tip, and a delete names the icon by id.
TEST_F(TrayTest, AddModifyDeleteSendTheirFlags) {
  const HWND window = reinterpret_cast<HWND>(7);
  AddTrayIcon(window, 500, QIcon(), "tip", 1344);
  ModifyTrayIcon(window, 500, QIcon(), "new tip");
  DeleteTrayIcon(window, 500);
  using namespace platform::ui;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].message, NIM_ADD);
  EXPECT_EQ(calls[0].flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(calls[0].callback, 1344u);
  EXPECT_EQ(calls[1].message, NIM_MODIFY);
  EXPECT_EQ(calls[1].flags, NIF_ICON | NIF_TIP);  // the callback message is not touched
  EXPECT_EQ(calls[1].tip, "new tip");
  EXPECT_EQ(calls[2].message, NIM_DELETE);
  EXPECT_EQ(calls[2].id, 500u);
}

// Uses the default desktop on a real window, with no recorder hook. It checks that the helpers
// keep a table per window and id: modify or delete of an unknown id fails, a second add of the
// same id fails, and ids 500 and 501 are tracked apart.
TEST(TrayTable, AddsOnceModifiesAndDeletesOnlyWhatExists) {
  platform::ui::EnsureApplication();
  platform::ui::ResetDesktop();
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  const HWND window = owner.GetSafeHwnd();
  EXPECT_FALSE(ModifyTrayIcon(window, 500, QIcon(), "x"));
  EXPECT_FALSE(DeleteTrayIcon(window, 500));
  EXPECT_TRUE(AddTrayIcon(window, 500, QIcon(), "tip", 0x464));
  EXPECT_FALSE(AddTrayIcon(window, 500, QIcon(), "tip", 0x464));  // already there: the caller modifies
  EXPECT_TRUE(ModifyTrayIcon(window, 500, QIcon(), "other"));
  EXPECT_TRUE(AddTrayIcon(window, 501, QIcon(), "second", 0x464));
  EXPECT_TRUE(DeleteTrayIcon(window, 500));
  EXPECT_FALSE(DeleteTrayIcon(window, 500));
  EXPECT_TRUE(DeleteTrayIcon(window, 501));
  platform::ui::ResetDesktop();
}

// Records the tray callback messages it is posted.
class TrayOwner : public CWnd {
 public:
  // Records only messages numbered 0x464, the callback passed to CTrayIcon::Create below, and
  // forwards every message to the base so normal handling is kept.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == 0x464) got.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<WPARAM, LPARAM>> got;
};

// Each activation reason must arrive as the callback message with the icon id in wParam and a
// mouse message in lParam. Trigger and Context each arrive as a press followed by a release, and
// DoubleClick as a single double-click message.
TEST(TrayClicks, ReachTheOwnerAsPressThenRelease) {
  platform::ui::EnsureApplication();
  TrayOwner owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<std::pair<WPARAM, LPARAM>> want;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, {{500, WM_LBUTTONDOWN}, {500, WM_LBUTTONUP}}},
      {QSystemTrayIcon::Context, {{500, WM_RBUTTONDOWN}, {500, WM_RBUTTONUP}}},
      {QSystemTrayIcon::DoubleClick, {{500, WM_LBUTTONDBLCLK}}},
  };
  for (const Case& c : cases) {
    // A fresh icon each round, destroyed at the end of the round, so no earlier icon's messages
    // mix in.
    CTrayIcon icon;
    icon.Create(owner.GetSafeHwnd(), 500, 0x464, QIcon(), "tip", true);
    owner.got.clear();
    emit icon.Icon()->activated(c.reason);
    // The messages are delivered through the event loop, so it is pumped up to 20 times, stopping
    // as soon as enough have arrived.
    for (int i = 0; i < 20 && owner.got.size() < c.want.size(); ++i) QCoreApplication::processEvents();
    EXPECT_EQ(owner.got, c.want) << c.reason;
  }
}

// --- power-off ---

TEST(PowerOffGate, RealForUsersDryWhenAskedOrUnderCi) {
  // PowerModeFrom takes the power variable and then the CI variable. A power value of "dry" in any
  // case, or "1", gives dry; unset, "real" or empty gives real. Any CI value, even empty, forces
  // dry whatever the power value says.
  struct Case { const char* power; const char* ci; PowerMode mode; };
  const Case cases[] = {
      {nullptr, nullptr, PowerMode::kReal}, {"real", nullptr, PowerMode::kReal}, {"", nullptr, PowerMode::kReal},
      {"dry", nullptr, PowerMode::kDry},    {"DRY", nullptr, PowerMode::kDry},   {"1", nullptr, PowerMode::kDry},
      {nullptr, "true", PowerMode::kDry},   {"real", "true", PowerMode::kDry},   {"real", "", PowerMode::kDry},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PowerModeFrom(c.power, c.ci), c.mode) << (c.power ? c.power : "(unset)") << " " << (c.ci ? c.ci : "(unset)");
}

class PowerOffTest : public ::testing::Test {
 protected:
  // Counts how often the power-off right is asked for and how often power-off is requested,
  // answering from the fields below; report collects the dry-run texts.
  void SetUp() override {
    auto& d = platform::ui::Desktop();
    d.canPowerOff = [this] { ++asked; return answer; };
    d.powerOff = [this] { ++requested; return accepted; };
    d.report = [this](const std::string& text) { reports.push_back(text); };
  }
  void TearDown() override { platform::ui::ResetDesktop(); }
  PowerOffAnswer answer = PowerOffAnswer::kYes;
  bool accepted = true;
  int asked = 0, requested = 0;
  std::vector<std::string> reports;
};

TEST_F(PowerOffTest, ATestsDryRunReportsAndCallsNothing) {
  // Requires the test environment to set MORVANE_POWER to dry. In that mode ShutdownWindows
  // succeeds after one report and never calls either hook.
  ASSERT_STREQ(std::getenv("MORVANE_POWER"), "dry") << "the test registration makes every power-off dry";
  EXPECT_TRUE(ShutdownWindows());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(requested, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("would ask the login manager to power off"), std::string::npos);
}

TEST_F(PowerOffTest, MissingRightOrRefusalReportsFalse) {
  // Power-off is requested only after kYes or kChallenge, and succeeds only if the request is
  // accepted. "may not power off" is logged for kNo and kNotAvailable but not for kUnreachable,
  // and real mode never reports.
  struct Case { PowerOffAnswer answer; bool accepted; bool requested, result; };
  const Case cases[] = {
      {PowerOffAnswer::kYes, true, true, true},         {PowerOffAnswer::kChallenge, true, true, true},
      {PowerOffAnswer::kYes, false, true, false},       {PowerOffAnswer::kNo, true, false, false},
      {PowerOffAnswer::kNotAvailable, true, false, false}, {PowerOffAnswer::kUnreachable, true, false, false},
  };
  for (const Case& c : cases) {
    answer = c.answer;
    accepted = c.accepted;
    // Reset per case so the request count below checks this case alone; asked is not checked here.
    requested = 0;
    LogCapture capture("power");
    EXPECT_EQ(PowerOff(PowerMode::kReal), c.result);
    EXPECT_EQ(requested, c.requested ? 1 : 0);
    const bool rightMissing = c.answer == PowerOffAnswer::kNo || c.answer == PowerOffAnswer::kNotAvailable;
    EXPECT_EQ(capture.Text().find("may not power off") != std::string::npos, rightMissing) << capture.Text();
  }
  EXPECT_TRUE(reports.empty());
}

// A login manager on a private bus: answers CanPowerOff and records PowerOff.
class FakeLogind : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Messages for other interfaces or members return false, meaning not handled. CanPowerOff
  // replies with the stored text. PowerOff keeps its arguments, counts the call and replies either
  // empty or with the refusal error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.login1.Manager")) return false;
    if (message.member() == QLatin1String("CanPowerOff")) {
      connection.send(message.createReply(QVariant(canPowerOff)));
      return true;
    }
    if (message.member() == QLatin1String("PowerOff")) {
      powerOffArguments = message.arguments();
      ++powerOffCalls;
      connection.send(refusal.isEmpty() ? message.createReply()
                                        : message.createErrorReply(refusal, QStringLiteral("Access denied")));
      return true;
    }
    return false;
  }
  QString canPowerOff = QStringLiteral("yes");
  // An empty name means PowerOff succeeds.
  QString refusal;  // an error name: PowerOff answers that error
  QVariantList powerOffArguments;
  // Atomic because handleMessage runs on the service thread while the test thread reads the count.
  std::atomic<int> powerOffCalls{0};
};

// A private bus daemon with the fake login manager on it: nothing reaches the real one.
class PrivateLogindBus {
 public:
  // The daemon prints its address as the first line of stdout (--print-address=1). If it does not
  // start or print within 5 seconds each, construction stops with ready_ false and an empty
  // address. The fake is moved to its own running thread before registering, so its replies do not
  // depend on the test thread, which blocks while waiting for them.
  PrivateLogindBus() {
    platform::ui::EnsureApplication();
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    serviceThread_.start();
    logind.moveToThread(&serviceThread_);
    QDBusConnection service = QDBusConnection::connectToBus(address_, "fake-logind");
    ready_ = service.registerService("org.freedesktop.login1") &&
             service.registerVirtualObject("/org/freedesktop/login1", &logind);
  }
  // Tears down in reverse: the object and connection go first, then the service thread, then the
  // daemon process.
  ~PrivateLogindBus() {
    QDBusConnection::connectToBus(address_, "fake-logind").unregisterObject("/org/freedesktop/login1");
    QDBusConnection::disconnectFromBus("fake-logind");
    serviceThread_.quit();
    serviceThread_.wait();
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  bool Ready() const { return ready_; }
  const QString& Address() const { return address_; }

 private:
  QProcess daemon_;
  QThread serviceThread_;
  QString address_;
  bool ready_ = false;

 public:
  FakeLogind logind;  // goes first, while its thread's object still exists
};

// Each login-manager answer maps to one enum value, and any text it does not define, such as
// "odd", gives kUnreachable. PowerOff(true) must send exactly one true argument.
TEST(LogindPower, AsksAndRequestsOverTheBus) {
  PrivateLogindBus bus;
  ASSERT_TRUE(bus.Ready());
  {
    const platform::ui::LogindPower power(QDBusConnection::connectToBus(bus.Address(), "power-client"));
    struct Case { const char* text; PowerOffAnswer answer; };
    const Case cases[] = {{"yes", PowerOffAnswer::kYes}, {"challenge", PowerOffAnswer::kChallenge},
                          {"no", PowerOffAnswer::kNo},   {"na", PowerOffAnswer::kNotAvailable},
                          {"odd", PowerOffAnswer::kUnreachable}};
    for (const Case& c : cases) {
      bus.logind.canPowerOff = c.text;
      EXPECT_EQ(power.CanPowerOff(), c.answer) << c.text;
    }
    EXPECT_TRUE(power.PowerOff(true));
    EXPECT_EQ(bus.logind.powerOffArguments, QVariantList{true});  // with interactive authorisation
  }
  QDBusConnection::disconnectFromBus("power-client");
  // No bus at all: the answer says so.
  EXPECT_EQ(platform::ui::LogindPower(QDBusConnection::connectToBus("unix:path=/nonexistent", "nobus")).CanPowerOff(),
            PowerOffAnswer::kUnreachable);
  QDBusConnection::disconnectFromBus("nobus");
}

// A refused or unanswered request logs the bus's error name and message, and only when asked.
TEST(LogindPower, ARefusalLogsTheBusError) {
  PrivateLogindBus bus;
  ASSERT_TRUE(bus.Ready());
  bus.logind.refusal = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
  {
    const platform::ui::LogindPower power(QDBusConnection::connectToBus(bus.Address(), "refused-client"));
    {
      // With a capture for an empty channel name nothing is logged, even though the request is
      // refused.
      LogCapture off("");
      EXPECT_FALSE(power.PowerOff(true));
      EXPECT_EQ(off.Text(), "");
    }
    LogCapture capture("power");
    EXPECT_FALSE(power.PowerOff(true));
    bus.logind.canPowerOff = QStringLiteral("odd");
    EXPECT_EQ(power.CanPowerOff(), PowerOffAnswer::kUnreachable);
    const std::string text = capture.Text();
    // The log line holds the channel, the bus error name and the bus message, joined by colons; an
    // undefined CanPowerOff answer is logged quoted.
    EXPECT_NE(text.find("morvane[power] error: login manager PowerOff: refused: "
                        "org.freedesktop.DBus.Error.AccessDenied: Access denied"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("CanPowerOff: an answer it does not define: \"odd\""), std::string::npos) << text;
  }
  QDBusConnection::disconnectFromBus("refused-client");
  LogCapture capture("power");
  // Without a bus the log names the connection error, which comes from the D-Bus error namespace.
  EXPECT_FALSE(platform::ui::LogindPower(QDBusConnection::connectToBus("unix:path=/nonexistent", "nobus")).PowerOff(true));
  QDBusConnection::disconnectFromBus("nobus");
  EXPECT_NE(capture.Text().find("login manager PowerOff: no system bus: org.freedesktop.DBus.Error."), std::string::npos)
      << capture.Text();
}

// A program started by a test inherits the test's environment; with the private bus as its
// system bus, the login manager there sees no PowerOff from it. The same program without the
// test's MORVANE_POWER (and without CI) does reach it, so the bus is the one it would use.
TEST(PowerOffGate, NoTestReachesTheLoginManager) {
  // Holds only under the test environment's MORVANE_POWER=dry, which the first probe run inherits.
  ASSERT_STREQ(std::getenv("MORVANE_POWER"), "dry");
  PrivateLogindBus bus;
  ASSERT_TRUE(bus.Ready());
  // Runs the probe program, whose path POWER_OFF_PROBE names, with its system bus pointed at the
  // private daemon. As a test it keeps MORVANE_POWER and CI; otherwise both are removed so it acts
  // as a user's run. It returns the exit code and stderr.
  const auto runProbe = [&](bool asATest) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    if (!asATest) {
      env.remove("MORVANE_POWER");
      env.remove("CI");
    }
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(POWER_OFF_PROBE, {});
    EXPECT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    return std::make_pair(probe.exitCode(), QString::fromUtf8(probe.readAllStandardError()));
  };
  // The test-like run must report a dry run and leave the fake's PowerOff count at 0.
  const auto [testCode, testReport] = runProbe(true);
  EXPECT_EQ(testCode, 0);
  EXPECT_TRUE(testReport.contains("dry run")) << testReport.toStdString();
  EXPECT_EQ(bus.logind.powerOffCalls.load(), 0);

  // The user-like run reaches the fake, which by default answers "yes" and accepts, so exactly one
  // PowerOff arrives; this shows the first run used the same bus.
  const auto [userCode, userReport] = runProbe(false);
  EXPECT_EQ(userCode, 0) << userReport.toStdString();
  EXPECT_EQ(bus.logind.powerOffCalls.load(), 1);
}

// --- desktop files in temporary folders ---

void ExpectValidDesktopEntry(const std::filesystem::path& file) {
  // Runs desktop-file-validate with a 10 second limit and prints its output on failure. The ASSERT
  // ends only this helper, not the calling test.
  QProcess validate;
  validate.start("desktop-file-validate", {QString::fromStdString(file.string())});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << file << "\n" << validate.readAllStandardOutput().toStdString();
}

// Points $XDG_CONFIG_HOME at a temporary folder for the test's life.
class TemporaryConfigHome {
 public:
  // dir_ is constructed before this body runs, so its path can be exported. Whether the variable
  // was set is kept apart from its value.
  TemporaryConfigHome() {
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_ = v;
    setenv("XDG_CONFIG_HOME", dir_.path().toUtf8().constData(), 1);
  }
  // Puts back the earlier value, or unsets it if there was none, before the folder itself is
  // removed.
  ~TemporaryConfigHome() {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::path Path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
  std::optional<std::string> saved_;
};

TEST(RunAtStartup, AutostartEntryStartsTheQuotedProgram) {
  TemporaryConfigHome home;
  // A space, a double quote and a dollar sign in the path test Exec quoting: splitting the written
  // line must give back this one argument.
  const std::string program = "/opt/morvane lumora/varn\"amp$x";
  // Turning off an entry that does not exist succeeds and creates nothing.
  EXPECT_TRUE(SetRunAtStartup("varnamp", false, program));  // missing: nothing to do
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "autostart" / "varnamp.desktop"));
  ASSERT_TRUE(SetRunAtStartup("varnamp", true, program));
  const auto entry = home.Path() / "autostart" / "varnamp.desktop";
  ASSERT_EQ(AutostartEntryPath("varnamp"), entry);
  ExpectValidDesktopEntry(entry);
  KeyFile written;
  ASSERT_TRUE(written.Load(entry));
  EXPECT_EQ(SplitExecLine(*written.Get("Desktop Entry", "Exec")), std::vector<std::string>{program});
  EXPECT_TRUE(IsRunAtStartup("varnamp", program));
  EXPECT_TRUE(IsRunAtStartup("varnamp", "/OPT/morvane lumora/VARN\"amp$x"));  // without regard to case
  EXPECT_FALSE(IsRunAtStartup("varnamp", "/opt/other"));
  EXPECT_FALSE(IsRunAtStartup("vpdsrv", program));
  ASSERT_TRUE(SetRunAtStartup("vpdsrv", true, "/opt/m/discsprite"));
  // A Hidden=true entry counts as off even though the file stays.
  written.Set("Desktop Entry", "Hidden", "true");  // the desktop's "turned off"
  ASSERT_TRUE(written.Save(entry));
  EXPECT_FALSE(IsRunAtStartup("varnamp", program));
  // Turning off removes the file and leaves the other program's entry alone.
  EXPECT_TRUE(SetRunAtStartup("varnamp", false, program));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(IsRunAtStartup("vpdsrv", "/opt/m/discsprite"));
}

TEST(RunAtStartup, FailedWriteReportsFalse) {
  TemporaryConfigHome home;
  // A plain file where the autostart folder belongs makes the folder impossible to create, so the
  // write fails and nothing reads as on.
  std::ofstream(home.Path() / "autostart") << "a file where the folder should be";
  EXPECT_FALSE(SetRunAtStartup("varnamp", true, "/opt/m/varnamp"));
  EXPECT_FALSE(IsRunAtStartup("varnamp", "/opt/m/varnamp"));
}

struct TemporaryXdgFolders {
  QTemporaryDir dir;
  XdgSearchPath paths;
  // The tests make a store unwritable by turning "config" into a file. Only data-sys gets an
  // applications folder, where the tests place a system handler.
  TemporaryXdgFolders() {
    paths.configDirs = {Path("config"), Path("config-sys")};
    paths.dataDirs = {Path("data"), Path("data-sys")};
    for (const auto& p : {Path("config"), Path("config-sys"), Path("data"), Path("data-sys") / "applications"})
      std::filesystem::create_directories(p);
  }
  std::filesystem::path Path(const char* sub) const { return dir.filePath(sub).toStdString(); }
};

TEST(AudioCdHandler, BecomesDefaultAndKeepsThePreviousAsUndo) {
  TemporaryXdgFolders desktop;
  // Sets up a system handler, other-cd, as the audio CD default in the system mimeapps.list.
  std::ofstream(desktop.Path("data-sys") / "applications" / "other-cd.desktop")
      << "[Desktop Entry]\nType=Application\nName=CD\nExec=cd %U\n";
  std::ofstream(desktop.Path("config-sys") / "mimeapps.list") << "[Default Applications]\nx-content/audio-cdda=other-cd.desktop;\n";
  XdgAssociationStore store(desktop.paths);
  const std::string program = "/opt/morvane lumora/varnamp";
  ASSERT_TRUE(RegisterAudioCdAutoPlay(store, program, "varnplay_undo"));
  // Registering makes varnamp.audiocd the default and keeps the earlier handler's name, without
  // the .desktop suffix, as the undo value. Its Exec is the program followed by %U.
  EXPECT_EQ(store.ReadTypeDefault(kAudioCdType).value, "varnamp.audiocd");
  EXPECT_EQ(store.ReadTypeUndo(kAudioCdType, "varnplay_undo").value, "other-cd");
  const auto entry = store.DesktopFile("varnamp.audiocd", "");
  ExpectValidDesktopEntry(entry);
  KeyFile written;
  ASSERT_TRUE(written.Load(entry));
  EXPECT_EQ(SplitExecLine(*written.Get("Desktop Entry", "Exec")), (std::vector<std::string>{program, "%U"}));
  // Already the handler: nothing is written again, the undo record keeps the first program.
  const std::string listBefore = test_support::ReadFileBytes(store.MimeAppsList());
  const auto entryTime = std::filesystem::last_write_time(entry);
  ASSERT_TRUE(RegisterAudioCdAutoPlay(store, program, "varnplay_undo"));
  EXPECT_EQ(test_support::ReadFileBytes(store.MimeAppsList()), listBefore);
  EXPECT_EQ(std::filesystem::last_write_time(entry), entryTime);
  EXPECT_EQ(store.ReadTypeUndo(kAudioCdType, "varnplay_undo").value, "other-cd");
  // The program moved: the entry follows it.
  ASSERT_TRUE(RegisterAudioCdAutoPlay(store, "/usr/lib/morvane/varnamp", "varnplay_undo"));
  ASSERT_TRUE(written.Load(entry));
  EXPECT_EQ(SplitExecLine(*written.Get("Desktop Entry", "Exec")).front(), "/usr/lib/morvane/varnamp");
}

TEST(AudioCdHandler, NoPreviousHandlerLeavesNoUndoAndFailuresReportFalse) {
  TemporaryXdgFolders desktop;
  XdgAssociationStore store(desktop.paths);
  // With no earlier default, no undo value is written at all.
  ASSERT_TRUE(RegisterAudioCdAutoPlay(store, "/opt/m/varnamp", "varnplay_undo"));
  EXPECT_EQ(store.ReadTypeUndo(kAudioCdType, "varnplay_undo").kind, StoreRead::kMissing);
  // Turning "config" into a file leaves the store no place to write mimeapps.list, so registration
  // fails.
  TemporaryXdgFolders broken;
  std::filesystem::remove_all(broken.Path("config"));
  std::ofstream(broken.Path("config")) << "not a folder";
  XdgAssociationStore unwritable(broken.paths);
  EXPECT_FALSE(RegisterAudioCdAutoPlay(unwritable, "/opt/m/varnamp", "varnplay_undo"));
}

TEST(AudioFileTypes, TickedRegisterBothVerbsUntickedRestoreFailuresReportFalse) {
  // Extensions are matched without regard to case.
  EXPECT_EQ(AudioFileIconIndex(".MP3"), 2);
  EXPECT_EQ(AudioFileIconIndex(".snd"), 18);
  EXPECT_EQ(AudioFileIconIndex(".ogg"), 19);
  TemporaryXdgFolders desktop;
  XdgAssociationStore store(desktop.paths);
  // Each ticked extension gets a handler plus a second entry for the "Add to VarAmp FileList"
  // verb, which runs the program with -appendlistonly and one %f. The verb entry's Name is the
  // translated text. Unticking .mp3 drops its association and keeps .wav.
  ASSERT_TRUE(ApplyAudioFileTypes(store, "/opt/m/varnamp", {{".mp3", true}, {".wav", true}}));
  EXPECT_TRUE(IsFileAssociated(store, ".mp3", "varnamp.mp3"));
  EXPECT_TRUE(IsFileAssociated(store, ".wav", "varnamp.wav"));
  KeyFile verb;
  ASSERT_TRUE(verb.Load(store.DesktopFile("varnamp.mp3", "Add to VarAmp FileList")));
  EXPECT_EQ(SplitExecLine(*verb.Get("Desktop Entry", "Exec")),
            (std::vector<std::string>{"/opt/m/varnamp", "-appendlistonly", "%f"}));
  EXPECT_EQ(*verb.Get("Desktop Entry", "Name"), "添加到Morvane音频播放器的文件列表中...");
  ASSERT_TRUE(ApplyAudioFileTypes(store, "/opt/m/varnamp", {{".mp3", false}, {".wav", true}}));
  EXPECT_FALSE(IsFileAssociated(store, ".mp3", "varnamp.mp3"));
  EXPECT_TRUE(IsFileAssociated(store, ".wav", "varnamp.wav"));
  // An extension whose entry cannot be made is reported, not counted as written.
  TemporaryXdgFolders broken;
  std::filesystem::remove_all(broken.Path("config"));
  std::ofstream(broken.Path("config")) << "not a folder";
  XdgAssociationStore unwritable(broken.paths);
  AssociationRequest request;
  request.programPath = "/opt/m/varnamp";
  request.undoName = "varnamp_undo";
  request.extension = ".mp3";
  request.progId = "varnamp.mp3";
  // With the user config folder replaced by a file, registering one type fails, and so does the
  // batch that contains it.
  EXPECT_FALSE(RegisterFileType(unwritable, request));
  EXPECT_FALSE(ApplyAudioFileTypes(unwritable, "/opt/m/varnamp", {{".mp3", true}}));
  // A null extension fails even on a writable store.
  request.extension = nullptr;
  EXPECT_FALSE(RegisterFileType(store, request));
}

}  // namespace
