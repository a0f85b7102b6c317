#include "platform/base/log.h"
#include "platform/base/log_context.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "log_capture.h"
#include "platform/base/profile.h"
#include "temp_folder.h"

namespace {
using platform::log::Configure;
using platform::log::Enabled;
using platform::log::Level;

// Everything written to standard error while alive.
class StderrCapture {
 public:
  StderrCapture() {
    file_ = folder_.path() / "stderr";
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrCapture() { Restore(); }
  std::string Text() {
    Restore();
    std::ifstream in(file_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  TempFolder folder_;
  std::filesystem::path file_;
  int saved_ = -1;
};

class Log : public ::testing::Test {
 protected:
  void TearDown() override { platform::log::Reload(); }
};

TEST_F(Log, SettingChoosesModulesAndLevels) {
  struct Case {
    const char* setting;
    const char* module;
    Level level;
    bool shown;
  } cases[] = {
      {"", "media", Level::Error, false},  // off by default
      {"media,disc", "media", Level::Debug, true},
      {"media,disc", "disc", Level::Error, true},
      {"media,disc", "ui", Level::Error, false},
      {"media:warning", "media", Level::Warning, true},
      {"media:warning", "media", Level::Info, false},
      {"all:error", "profile", Level::Error, true},
      {"all:error", "profile", Level::Warning, false},
      {"*", "anything", Level::Debug, true},
      {"media:loud,disc", "media", Level::Error, false},  // an unknown level drops its entry
      {"media:loud,disc", "disc", Level::Debug, true},
      {",,disc,", "disc", Level::Info, true},
  };
  for (const Case& c : cases) {
    Configure(c.setting);
    EXPECT_EQ(Enabled(c.module, c.level), c.shown) << "'" << c.setting << "' " << c.module;
  }
}

TEST_F(Log, TheVariableTurnsModulesOn) {
  ::setenv("MORVANE_DEBUG", "disc", 1);
  platform::log::Reload();
  EXPECT_TRUE(Enabled("disc", Level::Debug));
  EXPECT_FALSE(Enabled("media", Level::Error));
  ::unsetenv("MORVANE_DEBUG");
  platform::log::Reload();
  EXPECT_FALSE(Enabled("disc", Level::Error));
}

TEST_F(Log, WritesOneLinePerMessageWithModuleAndLevel) {
  Configure("media");
  StderrCapture capture;
  MORVANE_LOG(media, Warning, "cannot open %s: %d", "clip.mp4", 2);
  MORVANE_LOG(disc, Error, "not shown");
  MORVANE_LOG(media, Debug, "ends with its own break\n");
  EXPECT_EQ(capture.Text(),
            "morvane[media] warning: cannot open clip.mp4: 2\n"
            "morvane[media] debug: ends with its own break\n");
}

// Two workers doing the same thing at once can be told apart: each line names its thread's
// context, nested contexts joined, and only while the context lives.
TEST_F(Log, LinesCarryTheirThreadsContext) {
  Configure("media");
  StderrCapture capture;
  {
    platform::log::ScopedContext worker("media information");
    platform::log::ScopedContext graph("filter graph 2 \"a.mkv\"");
    const std::string taken = platform::log::CurrentContext();
    std::thread([&] {
      MORVANE_LOG(media, Error, "without");
      const auto adopted = platform::log::ScopedContext::Whole(taken);
      MORVANE_LOG(media, Error, "adopted");
    }).join();
    MORVANE_LOG(media, Error, "nested");
  }
  MORVANE_LOG(media, Error, "after");
  EXPECT_EQ(capture.Text(),
            "morvane[media] error: without\n"
            "morvane[media] error: media information / filter graph 2 \"a.mkv\": adopted\n"
            "morvane[media] error: media information / filter graph 2 \"a.mkv\": nested\n"
            "morvane[media] error: after\n");
}

TEST_F(Log, AFailedSettingsWriteLogsItsCause) {
  TempFolder tmp;
  const std::filesystem::path ini = tmp.path() / "dir.ini";
  std::filesystem::create_directory(ini);
  LogCapture capture("profile");
  EXPECT_FALSE(platform::WriteProfileString(ini, "S", "K", "v"));
  const std::string text = capture.Text();
  EXPECT_NE(text.find("morvane[profile] error: " + ini.string()), std::string::npos) << text;
  EXPECT_NE(text.find("Is a directory"), std::string::npos) << text;
}

TEST(LogAddress, CredentialsAreLeftOutOfLoggedAddresses) {
  const struct {
    const char* address;
    const char* logged;
  } cases[] = {
      {"http://user:secret@radio.example:8000/live.mp3", "http://radio.example:8000/live.mp3"},
      {"rtsp://who@host/a@b.rm", "rtsp://host/a@b.rm"},
      {"https://a:b@c@host?x=y@z", "https://host?x=y@z"},
      {"http://radio.example/a@b", "http://radio.example/a@b"},
      {"/home/me/music/a@b.mp3", "/home/me/music/a@b.mp3"},
      {"disk:E:\\", "disk:E:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::log::WithoutCredentials(c.address), c.logged) << c.address;
}

TEST(LogAddress, SecretsAreLeftOutOfEveryLoggedLine) {
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"Opening 'http://user:secret@host/a.ogg' for reading", "Opening 'http://host/a.ogg' for reading"},
      {"from http://a:b@one/x to HTTPS://c:d@two:8000", "from http://one/x to HTTPS://two:8000"},
      {"'rtp://who:pw@239.0.0.1:5004'", "'rtp://239.0.0.1:5004'"},
      {"request: GET /a HTTP/1.1\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\nHost: h\r\n",
       "request: GET /a HTTP/1.1\r\nAuthorization: (hidden)\r\nHost: h\r\n"},
      {"proxy-authorization: Digest x=1", "proxy-authorization: (hidden)"},
      {"mail me@home about http://host/a@b and file:///tmp/x", "mail me@home about http://host/a@b and file:///tmp/x"},
      {"http://", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::log::WithoutSecrets(c.text), c.logged) << c.text;

  LogCapture capture("media");
  MORVANE_LOG(media, Info, "ffmpeg: Opening '%s' for reading", "http://user:secret@radio.example/live");
  EXPECT_EQ(capture.Text(), "morvane[media] info: ffmpeg: Opening 'http://radio.example/live' for reading\n");
}

}  // namespace
