/*
 * Exercises the single-instance registry with a second copy of this same test program as the peer.
 * StartPeer relaunches the executable filtered to InstanceHelper.Serve, with the helper variable
 * set and the fixture's temporary XDG_RUNTIME_DIR, so both processes use one instance folder. The
 * peer prints "ready" once its listener is up, and prints each message it handles. WaitFor
 * collects that output per process, which lets the parent confirm what the peer received. Other
 * tests cover the named mutex, the folder permissions, malformed frames, a stopped peer and a
 * foreign process holding the socket path.
 */
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ui/instance_registry.h"
#include "platform/ui/window.h"

namespace {
using namespace platform::ui;

// Setting this variable in a child's environment is what keeps InstanceHelper.Serve from skipping.
constexpr const char* kHelperVariable = "MORVANE_INSTANCE_HELPER";

// The peer side, run in a second process of this same program.
class HelperWindow : public CWnd {
 public:
  // WM_NULL is answered with 0 without default handling. WM_COPYDATA prints its number and payload
  // and returns 4242, the value the parent expects back from SendCopyData.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NULL) return 0;
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      std::cout << "copydata " << data->dwData << " "
                << std::string(static_cast<const char*>(data->lpData), data->cbData) << std::endl;
      return 4242;
    }
    if (message == WM_USER + 5) {
      std::cout << "posted " << wParam << std::endl;
      return 0;
    }
    // WM_CLOSE ends Serve's event loop and still goes on to the default handling.
    if (message == WM_CLOSE) done = true;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  bool done = false;
};

// Pumps events for at most 20 seconds, so a peer left behind by a failed test still exits.
TEST(InstanceHelper, Serve) {
  const char* caption = std::getenv(kHelperVariable);
  if (!caption) GTEST_SKIP() << "runs only as the peer of the two-process tests";
  EnsureApplication();
  HelperWindow window;
  window.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, true);
  window.SetWindowText(caption);
  InstanceListener listener(window, caption);
  ASSERT_TRUE(listener.IsListening());
  // "ready" is printed only after the listener reports it is listening; StartPeer waits for it
  // before any lookup.
  std::cout << "ready" << std::endl;
  QElapsedTimer timer;
  timer.start();
  while (!window.done && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Signals arrive asynchronously: wait until the process shows the stopped state.
bool WaitStopped(pid_t pid) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'T') return true;
    usleep(5000);
  }
  return false;
}

class InstanceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(runtime.isValid());
    // Points the registry at a fresh private folder, so earlier runs or real instances are not
    // seen.
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  }
  void TearDown() override {
    for (QProcess* p : processes) {
      // SIGCONT wakes a peer that a test stopped with SIGSTOP, before it is killed and reaped.
      kill(static_cast<pid_t>(p->processId()), SIGCONT);
      p->kill();
      p->waitForFinished(2000);
      delete p;
    }
  }
  QProcess* StartPeer(const std::string& caption) {
    auto* p = new QProcess;
    processes.push_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperVariable, QString::fromStdString(caption));
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    // A session of its own: a stopped peer is not woken when the test runner's process
    // group changes around it.
    p->setChildProcessModifier([] { setsid(); });
    p->start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=InstanceHelper.Serve")});
    EXPECT_TRUE(WaitFor(p, "ready"));
    return p;
  }
  bool WaitFor(QProcess* p, const QByteArray& text) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
      // Output is appended rather than replaced, so text split across reads still matches. It also
      // means text already read earlier matches again.
      output[p] += p->readAllStandardOutput();
      if (output[p].contains(text)) return true;
      p->waitForReadyRead(50);
    }
    return false;
  }
  QTemporaryDir runtime;
  std::vector<QProcess*> processes;
  std::map<QProcess*, QByteArray> output;
};

TEST_F(InstanceRegistryTest, FolderIsPrivate) {
  const auto folder = InstanceFolder();
  ASSERT_FALSE(folder.empty());
  // Only the owner's read, write and execute bits may be set (0700); any group or other bit fails
  // the comparison.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(InstanceRegistryTest, NamedMutexIsHeldByFirstOwner) {
  auto first = std::make_unique<NamedMutex>("VarnPlayerMutex");
  EXPECT_FALSE(first->AlreadyExists());
  NamedMutex second("VarnPlayerMutex");
  EXPECT_TRUE(second.AlreadyExists());
  NamedMutex other("其他");
  EXPECT_FALSE(other.AlreadyExists());
  // Destroying the first holder releases the name, so a new mutex with it no longer sees an
  // existing one.
  first.reset();
  NamedMutex third("VarnPlayerMutex");
  EXPECT_FALSE(third.AlreadyExists());
}

TEST_F(InstanceRegistryTest, ProbeHandOverPostAndRaise) {
  EXPECT_FALSE(FindInstanceWindow("MorvaneLumora III").has_value());
  QProcess* peerProcess = StartPeer("MorvaneLumora III");
  const auto peer = FindInstanceWindow("MorvaneLumora III");
  ASSERT_TRUE(peer.has_value());
  // The lookup must report the peer's own process id, which TerminateInstance later relies on.
  EXPECT_EQ(peer->pid, static_cast<pid_t>(peerProcess->processId()));
  EXPECT_TRUE(ProbeInstance(*peer, 2000));
  LRESULT result = 0;
  EXPECT_TRUE(SendCopyData(*peer, 7, "disk:D:\\ 文件.mpg", 2000, &result));
  EXPECT_EQ(result, 4242);
  EXPECT_TRUE(WaitFor(peerProcess, "copydata 7 disk:D:\\ 文件.mpg"));
  EXPECT_TRUE(PostInstanceMessage(*peer, WM_USER + 5, 1524, 0, 2000));
  EXPECT_TRUE(WaitFor(peerProcess, "posted 1524"));
  EXPECT_TRUE(RaiseInstance(*peer, 2000));
  // A caption that is only a prefix of the peer's does not match.
  EXPECT_FALSE(FindInstanceWindow("MorvaneLumora").has_value());  // another caption
  EXPECT_TRUE(PostInstanceMessage(*peer, WM_CLOSE, 0, 0, 2000));
  EXPECT_TRUE(peerProcess->waitForFinished(5000));
  // After the peer exits, its socket is gone as well, so the lookup finds nothing.
  EXPECT_FALSE(FindInstanceWindow("MorvaneLumora III").has_value());  // the socket went with it
}

// A caller that sends what is not a frame, or leaves in the middle of one, loses its own
// connection; the listener goes on answering everyone else.
TEST_F(InstanceRegistryTest, AMalformedOrCutFrameEndsOnlyItsConnection) {
  QProcess* peerProcess = StartPeer("MorvaneLumora III");
  const auto peer = FindInstanceWindow("MorvaneLumora III");
  ASSERT_TRUE(peer.has_value());
  const auto connect_ = [&] {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, peer->socket.c_str(), sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    return fd;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool closedByPeer;
  };
  // Raw bytes are written straight to the peer's socket. In the first two cases the listener must
  // close without answering, so recv returns 0. In the cut case the test closes the connection
  // itself.
  const Case cases[] = {
      {"length 0", std::string("\0\0\0\0\1", 5), true},
      {"length over 1 MiB", std::string("\1\0\x10\0\1", 5), true},
      {"half a frame, then gone", std::string("\x09\0\0\0\1\0", 6), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = connect_();
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    if (c.closedByPeer) {
      timeval wait{5, 0};
      // A 5-second receive timeout keeps a listener that never closes from hanging the test.
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
      char byte = 0;
      EXPECT_EQ(recv(fd, &byte, 1, 0), 0);  // the listener closed it without an answer
    }
    close(fd);
    // After each bad connection the listener must still answer probes.
    EXPECT_TRUE(ProbeInstance(*peer, 2000));
  }
  EXPECT_TRUE(PostInstanceMessage(*peer, WM_CLOSE, 0, 0, 2000));
  EXPECT_TRUE(peerProcess->waitForFinished(5000));
}

TEST_F(InstanceRegistryTest, HungPeerTimesOutAndIsEnded) {
  QProcess* peerProcess = StartPeer("DiscSprite");
  const auto peer = FindInstanceWindow("DiscSprite");
  ASSERT_TRUE(peer.has_value());
  ASSERT_EQ(kill(peer->pid, SIGSTOP), 0);
  ASSERT_TRUE(WaitStopped(peer->pid));
  QElapsedTimer timer;
  timer.start();
  // A stopped peer cannot answer, so the probe must fail. It should take about its 300 ms timeout:
  // not less than 250 ms, and well under 3 seconds.
  EXPECT_FALSE(ProbeInstance(*peer, 300));
  EXPECT_GE(timer.elapsed(), 250);
  EXPECT_LT(timer.elapsed(), 3000);
  // TerminateInstance ends the peer even though it is stopped, and its entry then disappears.
  EXPECT_TRUE(TerminateInstance(*peer));
  EXPECT_TRUE(peerProcess->waitForFinished(5000));
  EXPECT_FALSE(FindInstanceWindow("DiscSprite").has_value());
}

TEST_F(InstanceRegistryTest, ForeignProcessWithSameCaptionIsNeverEnded) {
  const auto path = InstanceSocketPath("VarnAmp");
  ASSERT_FALSE(path.empty());
  auto* foreign = new QProcess;
  processes.push_back(foreign);
  // A process outside this program binds the socket path for the caption and never speaks the
  // protocol.
  foreign->start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys,time\n"
                                 "s=socket.socket(socket.AF_UNIX)\n"
                                 "s.bind(sys.argv[1]); s.listen(5)\n"
                                 "print('ready', flush=True)\n"
                                 "time.sleep(30)\n"),
                  QString::fromStdString(path.string())});
  ASSERT_TRUE(WaitFor(foreign, "ready"));
  const auto peer = FindInstanceWindow("VarnAmp");
  ASSERT_TRUE(peer.has_value());
  // The lookup still finds an entry, but the probe fails and TerminateInstance refuses. The
  // foreign process must still be running afterwards.
  EXPECT_FALSE(ProbeInstance(*peer, 200));
  EXPECT_FALSE(TerminateInstance(*peer));
  EXPECT_FALSE(foreign->waitForFinished(300));
  EXPECT_EQ(foreign->state(), QProcess::Running);
}

}  // namespace
