/*
 * Tests how WallpaperCommands turns a desktop name, image path and style into argument lists, and
 * how RunProgram runs them. The installed-program probe is injected so the tests decide which
 * fallback setters exist; RunProgram is checked against real programs and then against a
 * replacement runner that records calls.
 */
#include "platform/base/desktop_wallpaper.h"

#include <gtest/gtest.h>

namespace {
using platform::WallpaperCommands;
using platform::WallpaperStyle;

// Reports no program as installed, so only commands chosen from the desktop name can appear.
const auto kNothingInstalled = [](const std::string&) { return false; };

TEST(DesktopWallpaper, EachDesktopGetsItsOwnCommandsWithTheStyle) {
  struct Case {
    const char* desktop;
    WallpaperStyle style;
    std::string program;   // first word of the first command
    std::string expected;  // a word some command must hold
  } cases[] = {
      {"ubuntu:GNOME", WallpaperStyle::Tile, "gsettings", "wallpaper"},
      {"X-Cinnamon", WallpaperStyle::Stretch, "gsettings", "org.cinnamon.desktop.background"},
      {"MATE", WallpaperStyle::Centre, "gsettings", "picture-filename"},
      {"KDE", WallpaperStyle::Tile, "dbus-send", "org.kde.PlasmaShell.evaluateScript"},
      {"XFCE", WallpaperStyle::Stretch, "xfconf-query", "3"},
  };
  for (const Case& c : cases) {
    // The desktop name is matched inside a longer value too, as the first case's prefixed name
    // shows.
    const auto commands = WallpaperCommands(c.desktop, "/tmp/wall.bmp", c.style, kNothingInstalled);
    ASSERT_FALSE(commands.empty()) << c.desktop;
    EXPECT_EQ(commands.front().front(), c.program) << c.desktop;
    bool found = false;
    for (const auto& command : commands)
      for (const auto& word : command) found = found || word == c.expected;
    EXPECT_TRUE(found) << c.desktop;
  }
}

TEST(DesktopWallpaper, KdeScriptQuotesThePathAsData) {
  // A double quote and a backslash in the path would break the generated script if copied raw.
  const auto commands = WallpaperCommands("KDE", "/tmp/a\"b\\c.bmp", WallpaperStyle::Centre, kNothingInstalled);
  ASSERT_EQ(commands.size(), 1u);
  // Each is preceded by a backslash inside a double-quoted file URL, so the path stays a string.
  EXPECT_NE(commands[0].back().find("\"file:///tmp/a\\\"b\\\\c.bmp\""), std::string::npos) << commands[0].back();
}

TEST(DesktopWallpaper, WithoutDesktopFallsBackToInstalledSettersOrNothing) {
  // With no desktop name the first setter the probe reports is used, with style flags before the
  // path.
  const auto feh = WallpaperCommands("", "/tmp/w.bmp", WallpaperStyle::Tile, [](const std::string& p) { return p == "feh"; });
  EXPECT_EQ(feh, (std::vector<std::vector<std::string>>{{"feh", "--no-fehbg", "--bg-tile", "/tmp/w.bmp"}}));
  const auto xw = WallpaperCommands("", "/tmp/w.bmp", WallpaperStyle::Stretch,
                                    [](const std::string& p) { return p == "xwallpaper"; });
  EXPECT_EQ(xw, (std::vector<std::vector<std::string>>{{"xwallpaper", "--stretch", "/tmp/w.bmp"}}));
  // When nothing is installed no commands are produced.
  EXPECT_TRUE(WallpaperCommands("", "/tmp/w.bmp", WallpaperStyle::Centre, kNothingInstalled).empty());
}

TEST(DesktopWallpaper, RunnerRunsRealProgramsAndCanBeReplaced) {
  // RunProgram returns the exit status, and -1 when the program cannot be started.
  EXPECT_EQ(platform::RunProgram({"true"}), 0);
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(platform::RunProgram({"/nonexistent/program"}), -1);
  std::vector<std::vector<std::string>> ran;
  auto previous = platform::SetProgramRunner([&](const std::vector<std::string>& argv) {
    ran.push_back(argv);
    return 0;
  });
  EXPECT_EQ(platform::RunProgram({"feh", "x"}), 0);
  // Passing nullptr restores real execution: the recorder saw only one call, and false then really
  // exits with 1.
  platform::SetProgramRunner(nullptr);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(platform::RunProgram({"false"}), 1);
}

}  // namespace
