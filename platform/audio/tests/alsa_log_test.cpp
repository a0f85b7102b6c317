// libasound's own complaints (a configuration naming a card that is not there) go to the log,
// never straight to standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/speaker_switch.h"
#include "platform/base/log.h"

namespace {

TEST(AlsaMessages, GoToTheAudioLogOnlyWhenItIsOn) {
  const auto config = std::filesystem::temp_directory_path() / ("alsa-log-test-" + std::to_string(getpid()) + ".conf");
  // A default control that names a card that does not exist makes libasound report an error when
  // the mixer is opened.
  std::ofstream(config) << "ctl.!default { type hw card \"nosuchcard\" }\n";
  // The system configuration is read first and this file after it, so its "!default" replaces the
  // stock default control.
  const std::string path = "/usr/share/alsa/alsa.conf:" + config.string();
  setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
  for (const bool logOn : {false, true}) {
    SCOPED_TRACE(logOn ? "audio log on" : "log off");
    // With the log off the handler discards the message, yet standard error must still stay empty,
    // because the handler is installed either way.
    platform::log::Configure(logOn ? "audio" : "");
    std::vector<std::string> lines;
    platform::log::SetSink([&](std::string_view line) { lines.emplace_back(line); });
    testing::internal::CaptureStderr();
    // Fails because the mixer cannot be opened, and that failure is what produces libasound's
    // message.
    EXPECT_FALSE(platform::audio::SetSpeakerSwitchMuted(true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    platform::log::SetSink({});
    bool named = false;
    for (const auto& line : lines) named = named || line.find("Cannot get card index for nosuchcard") != std::string::npos;
    EXPECT_EQ(named, logOn);
  }
  unsetenv("ALSA_CONFIG_PATH");
  platform::log::Reload();
  std::filesystem::remove(config);
}

}  // namespace
