// The desktop wallpaper and running helper programs to completion. Both go through
// replaceable functions, so tests record what would run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up in PATH) with the rest as its arguments, waits for it and returns
// its exit status; -1 when it cannot be started or did not exit normally.
using ProgramRunner = std::function<int(const std::vector<std::string>& argv)>;
int RunProgram(const std::vector<std::string>& argv);
// Replaces the runner (an empty one puts back the real one); returns the previous one.
ProgramRunner SetProgramRunner(ProgramRunner runner);

enum class WallpaperStyle { Centre = 0, Tile = 1, Stretch = 2 };

// The commands that set the wallpaper on a desktop ($XDG_CURRENT_DESKTOP text), in order;
// `installed` tells whether a program is on PATH (for the desktop-less fallbacks). Empty
// when nothing can set it.
std::vector<std::vector<std::string>> WallpaperCommands(const std::string& desktop, const std::filesystem::path& image,
                                                        WallpaperStyle style,
                                                        const std::function<bool(const std::string&)>& installed);

// Sets the wallpaper of the running desktop; false when no command exists or one failed.
using WallpaperSetter = std::function<bool(const std::filesystem::path& image, WallpaperStyle style)>;
bool SetDesktopWallpaper(const std::filesystem::path& image, WallpaperStyle style);
WallpaperSetter SetWallpaperSetter(WallpaperSetter setter);

// True when `program` is an executable file in one of the PATH folders.
bool IsProgramInstalled(const std::string& program);

}  // namespace platform
