/*
 * Sets the desktop wallpaper by running helper programs. WallpaperCommands picks commands from the
 * $XDG_CURRENT_DESKTOP text, falling back to feh or xwallpaper when found on PATH, and the real
 * setter runs each through RunProgram. The runner and setter are function-local statics swapped
 * under one mutex; callers copy the current one under the lock and call it outside, so a slow
 * helper never holds the lock.
 */
#include "platform/base/desktop_wallpaper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

// Standard input, output and error go to /dev/null so helpers neither read nor print on the
// caller's terminal; posix_spawnp searches PATH for argv[0].
int SpawnAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  // posix_spawnp wants char* entries; the strings are not modified and outlive the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // Retries on EINTR so a signal to this process does not lose the child's status; a child killed
  // by a signal gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}
ProgramRunner& Runner() {
  static ProgramRunner runner = SpawnAndWait;
  return runner;
}

bool RealWallpaperSetter(const std::filesystem::path& image, WallpaperStyle style) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const auto commands = WallpaperCommands(desktop ? desktop : "", image, style, IsProgramInstalled);
  if (commands.empty()) return false;
  bool ok = true;
  // RunProgram comes first in the && so every command still runs after one fails; ok ends false if
  // any exits non-zero.
  for (const auto& command : commands) ok = RunProgram(command) == 0 && ok;
  return ok;
}
WallpaperSetter& Setter() {
  static WallpaperSetter setter = RealWallpaperSetter;
  return setter;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
// Case-insensitive substring test, so name must be lower-case; e.g. "ubuntu:GNOME" matches
// "gnome".
bool Mentions(const std::string& desktop, const char* name) { return Lower(desktop).find(name) != std::string::npos; }

// A JavaScript string literal for the desktop shell's script (the path is data, not code).
std::string ScriptString(const std::string& text) {
  // Escapes quote and backslash and turns newlines into \n, e.g. a"b becomes "a\"b".
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') { quoted += "\\n"; continue; }
    quoted += c;
  }
  return quoted + "\"";
}
}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
  ProgramRunner runner;
  {
    std::lock_guard lock(Lock());
    runner = Runner();
  }
  return runner(argv);
}

ProgramRunner SetProgramRunner(ProgramRunner runner) {
  std::lock_guard lock(Lock());
  ProgramRunner previous = std::move(Runner());
  // An empty function puts back SpawnAndWait, so RunProgram never calls an empty std::function.
  Runner() = runner ? std::move(runner) : ProgramRunner(SpawnAndWait);
  return previous;
}

std::vector<std::vector<std::string>> WallpaperCommands(const std::string& desktop, const std::filesystem::path& image,
                                                        WallpaperStyle style,
                                                        const std::function<bool(const std::string&)>& installed) {
  // Absolute and normalised, e.g. images/../w.png run from /tmp becomes /tmp/w.png.
  const std::string path = std::filesystem::absolute(image).lexically_normal().string();
  const std::string uri = "file://" + path;
  // Branches are tried in this order, so text naming several desktops takes the first match, e.g.
  // "GNOME:mate" goes here.
  if (Mentions(desktop, "gnome") || Mentions(desktop, "unity") || Mentions(desktop, "budgie")) {
    const char* option = style == WallpaperStyle::Tile ? "wallpaper" : style == WallpaperStyle::Stretch ? "stretched" : "centered";
    // Both the light and the dark picture keys are set, so the image shows under either style.
    return {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
            {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
            {"gsettings", "set", "org.gnome.desktop.background", "picture-options", option}};
  }
  if (Mentions(desktop, "cinnamon") || Mentions(desktop, "mate")) {
    const bool mate = Mentions(desktop, "mate");
    const std::string schema = mate ? "org.mate.background" : "org.cinnamon.desktop.background";
    const char* option = style == WallpaperStyle::Tile ? "wallpaper" : style == WallpaperStyle::Stretch ? "stretched" : "centered";
    return {{"gsettings", "set", schema, mate ? "picture-filename" : "picture-uri", mate ? path : uri},
            {"gsettings", "set", schema, "picture-options", option}};
  }
  if (Mentions(desktop, "kde")) {
    // FillMode: 6 centred, 3 tiled, 0 stretched.
    const char* fill = style == WallpaperStyle::Tile ? "3" : style == WallpaperStyle::Stretch ? "0" : "6";
    // The path enters the Plasma script only as a quoted literal from ScriptString; the whole
    // script travels as one string argument.
    const std::string script =
        "var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i]; "
        "d.wallpaperPlugin = \"org.kde.image\"; d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]; "
        "d.writeConfig(\"Image\", " + ScriptString(uri) + "); d.writeConfig(\"FillMode\", " + fill + "); }";
    return {{"dbus-send", "--session", "--type=method_call", "--dest=org.kde.plasmashell", "/PlasmaShell",
             "org.kde.PlasmaShell.evaluateScript", "string:" + script}};
  }
  if (Mentions(desktop, "xfce")) {
    // image-style: 1 centred, 2 tiled, 3 stretched, for the first monitor's first workspace.
    const char* value = style == WallpaperStyle::Tile ? "2" : style == WallpaperStyle::Stretch ? "3" : "1";
    const std::string base = "/backdrop/screen0/monitor0/workspace0/";
    return {{"xfconf-query", "-c", "xfce4-desktop", "-p", base + "last-image", "-n", "-t", "string", "-s", path},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", base + "image-style", "-n", "-t", "int", "-s", value}};
  }
  // Fallbacks run only for unrecognised desktops, the first installed one winning; --no-fehbg
  // keeps feh from writing its restore script.
  if (installed("feh")) {
    const char* option = style == WallpaperStyle::Tile ? "--bg-tile" : style == WallpaperStyle::Stretch ? "--bg-scale" : "--bg-center";
    return {{"feh", "--no-fehbg", option, path}};
  }
  if (installed("xwallpaper")) {
    const char* option = style == WallpaperStyle::Tile ? "--tile" : style == WallpaperStyle::Stretch ? "--stretch" : "--center";
    return {{"xwallpaper", option, path}};
  }
  // Empty makes RealWallpaperSetter return false without running anything.
  return {};
}

bool SetDesktopWallpaper(const std::filesystem::path& image, WallpaperStyle style) {
  WallpaperSetter setter;
  {
    std::lock_guard lock(Lock());
    setter = Setter();
  }
  return setter(image, style);
}

WallpaperSetter SetWallpaperSetter(WallpaperSetter setter) {
  std::lock_guard lock(Lock());
  WallpaperSetter previous = std::move(Setter());
  Setter() = setter ? std::move(setter) : WallpaperSetter(RealWallpaperSetter);
  return previous;
}

// Checks each colon-separated PATH folder for an executable entry; empty entries are skipped, not
// taken as the current folder. E.g. PATH "/usr/bin::/bin" tests /usr/bin/feh then /bin/feh; an
// unset PATH or a name containing '/' gives false.
bool IsProgramInstalled(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path || program.empty() || program.find('/') != std::string::npos) return false;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    // The last entry has been checked, so the search ends.
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace platform
