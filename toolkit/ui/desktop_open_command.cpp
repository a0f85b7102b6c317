/*
 * Finds the desktop's open command for a MIME type and turns it into an argument vector.
 * FromEnvironment builds the search folders from the XDG variables, and MimeAppsLists orders the
 * mimeapps.list files under them. EffectiveDefaultApplication walks those lists until a listed
 * desktop id has an entry that FindDesktopEntry can locate, and DefaultOpenCommand reads that
 * entry's Exec line. OpenCommandWithTarget splits the line, keeps the words before the target
 * placeholder and appends the target as a single word.
 */
#include "toolkit/ui/desktop_open_command.h"

#include <cstdlib>
#include <sstream>

#include "toolkit/ui/xdg_association_store.h"

namespace toolkit {
namespace {
// Splits a colon-separated variable. An unset or empty variable uses the fallback, and empty items
// such as the middle of "a::b" are skipped, so an empty fallback yields no entries.
std::vector<std::filesystem::path> PathList(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::string list = v && *v ? v : fallback;
  std::vector<std::filesystem::path> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ':');)
    if (!item.empty()) out.emplace_back(item);
  return out;
}

// An unset or empty variable falls back to belowHome under $HOME, or under "/tmp" when HOME is
// unset.
std::filesystem::path HomeFolder(const char* name, const char* belowHome) {
  if (const char* v = std::getenv(name); v && *v) return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/tmp") / belowHome;
}

// Where a word holds the target's placeholder (npos when it has none).
std::size_t TargetCodeAt(const std::string& word) {
  // The first placeholder wins. For "a%%u%f", the '%' at 1 pairs with the '%' at 2 and is skipped,
  // so the 'u' at 3 is never read as a code and the result is 4.
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i] != '%') continue;
    const char code = word[i + 1];
    if (code == 'u' || code == 'U' || code == 'f' || code == 'F' || code == '1') return i;
    ++i;  // "%%" and other codes are not the placeholder
  }
  return std::string::npos;
}

// Field codes other than the target's expand to nothing; "%%" is a percent sign.
std::string DropFieldCodes(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // A lone '%' at the end of the word fails this test and is kept as it is.
    if (word[i] == '%' && i + 1 < word.size()) {
      if (word[i + 1] == '%') out.push_back('%');
      // Skips the code letter, so "%c" yields nothing and "%%" yields one percent sign.
      ++i;
      continue;
    }
    out.push_back(word[i]);
  }
  return out;
}
}  // namespace

XdgSearchPath XdgSearchPath::FromEnvironment() {
  XdgSearchPath paths;
  paths.configDirs.push_back(HomeFolder("XDG_CONFIG_HOME", ".config"));
  for (auto& p : PathList("XDG_CONFIG_DIRS", "/etc/xdg")) paths.configDirs.push_back(std::move(p));
  paths.dataDirs.push_back(HomeFolder("XDG_DATA_HOME", ".local/share"));
  for (auto& p : PathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) paths.dataDirs.push_back(std::move(p));
  // XDG_CURRENT_DESKTOP is colon-separated like the folder lists, and the empty fallback gives no
  // desktops when it is unset. The lower-casing turns "GNOME" into a lookup of
  // "gnome-mimeapps.list".
  for (auto& desktop : PathList("XDG_CURRENT_DESKTOP", "")) {
    std::string name = desktop.string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    paths.desktops.push_back(std::move(name));
  }
  return paths;
}

std::vector<std::filesystem::path> MimeAppsLists(const XdgSearchPath& paths) {
  std::vector<std::filesystem::path> lists;
  const auto add = [&](const std::filesystem::path& folder) {
    for (const std::string& desktop : paths.desktops) lists.push_back(folder / (desktop + "-mimeapps.list"));
    lists.push_back(folder / "mimeapps.list");
  };
  for (const auto& dir : paths.configDirs) add(dir);
  for (const auto& dir : paths.dataDirs) add(dir / "applications");
  return lists;
}

std::optional<std::filesystem::path> FindDesktopEntry(const std::string& desktopId, const XdgSearchPath& paths) {
  // Empty ids and ids holding '/' or ".." are refused before any file is checked.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId.find("..") != std::string::npos)
    return std::nullopt;
  std::error_code error;
  for (const auto& dir : paths.dataDirs) {
    const auto folder = dir / "applications";
    // The error_code overload keeps a failed check from throwing, and such a failure counts as not
    // found.
    if (std::filesystem::is_regular_file(folder / desktopId, error)) return folder / desktopId;
    // "vendor-name.desktop" may live in "vendor/name.desktop".
    for (std::size_t dash = desktopId.find('-'); dash != std::string::npos; dash = desktopId.find('-', dash + 1)) {
      std::string nested = desktopId;
      nested[dash] = '/';
      if (std::filesystem::is_regular_file(folder / nested, error)) return folder / nested;
    }
  }
  return std::nullopt;
}

DefaultApplication EffectiveDefaultApplication(const std::string& mimeType, const XdgSearchPath& paths) {
  for (const auto& list : MimeAppsLists(paths)) {
    KeyFile file;
    // Any failed Load ends the whole search at once with kUnreadable, and later lists are not
    // tried.
    if (!file.Load(list)) return {DefaultApplication::kUnreadable, {}};
    const auto ids = file.Get("Default Applications", mimeType);
    if (!ids) continue;
    std::istringstream in(*ids);
    // The value is a ';'-separated list of ids. The first id with an installed entry wins, while
    // ids without one fall through to the rest and then to later lists.
    for (std::string id; std::getline(in, id, ';');)
      if (FindDesktopEntry(id, paths)) return {DefaultApplication::kFound, id};
  }
  return {};
}

std::optional<std::string> DefaultOpenCommand(const std::string& mimeType, const XdgSearchPath& paths) {
  const DefaultApplication application = EffectiveDefaultApplication(mimeType, paths);
  if (application.kind != DefaultApplication::kFound) return std::nullopt;
  KeyFile entry;
  // The entry is looked up again because EffectiveDefaultApplication returns only the id.
  const auto path = FindDesktopEntry(application.desktopId, paths);
  if (!path || !entry.Load(*path)) return std::nullopt;
  auto exec = entry.Get("Desktop Entry", "Exec");
  // An empty Exec counts as no command.
  if (!exec || exec->empty()) return std::nullopt;
  return exec;
}

std::vector<std::string> SplitExecLine(const std::string& exec) {
  const std::string& text = exec;
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    // Blanks inside quotes stay in the word. The quote marks only toggle quoting and are dropped,
    // so `"a b"c` gives one word, `a bc`.
    while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      const char c = text[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < text.size()) {
        word.push_back(text[i++]);
      } else {
        word.push_back(c);
      }
    }
    // Even an empty word is pushed, so `""` gives an empty word.
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> OpenCommandWithTarget(const std::string& exec, const std::string& target) {
  std::vector<std::string> argv;
  for (const std::string& word : SplitExecLine(exec)) {
    // For `prog --play %U` the first two words have no code and are kept whole (substr with npos).
    // "%U" has its code at 0, which leaves an empty prefix and stops the loop, giving prog,
    // --play, target.
    const std::size_t code = TargetCodeAt(word);
    std::string kept = DropFieldCodes(word.substr(0, code));
    // Words that empty out, such as a lone "%i", are left out of the vector.
    if (!kept.empty()) argv.push_back(std::move(kept));
    if (code != std::string::npos) break;  // the command is cut at its placeholder
  }
  // When the program word itself starts with the placeholder, nothing is kept and the empty result
  // means no command.
  if (argv.empty()) return {};
  argv.push_back(target);
  return argv;
}

}  // namespace toolkit
