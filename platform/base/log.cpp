#include "platform/base/log.h"

#include <strings.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/base/log_context.h"

namespace platform::log {
namespace {
struct Rule {
  std::string module;  // "all" matches every module
  Level level;
};

struct Settings {
  std::shared_mutex mutex;
  std::atomic<bool> loaded{false};
  std::atomic<bool> anyRule{false};  // the common case, everything off, costs no lock
  std::vector<Rule> rules;
  std::mutex sinkMutex;
  Sink sink;
};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

constexpr std::array<const char*, 4> kLevelNames = {"error", "warning", "info", "debug"};

bool ParseLevel(std::string_view text, Level* level) {
  for (std::size_t i = 0; i < kLevelNames.size(); ++i) {
    if (text == kLevelNames[i]) {
      *level = static_cast<Level>(i);
      return true;
    }
  }
  return false;
}

std::vector<Rule> Parse(std::string_view setting) {
  std::vector<Rule> rules;
  while (!setting.empty()) {
    const std::size_t comma = setting.find(',');
    std::string_view item = setting.substr(0, comma);
    setting = comma == std::string_view::npos ? std::string_view{} : setting.substr(comma + 1);
    Level level = Level::Debug;
    if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
      if (!ParseLevel(item.substr(colon + 1), &level)) continue;
      item = item.substr(0, colon);
    }
    if (item == "*" || item == "1") item = "all";
    if (!item.empty()) rules.push_back({std::string(item), level});
  }
  return rules;
}

void LoadOnce(Settings& s) {
  if (!s.loaded.load(std::memory_order_acquire)) Reload();
}
}  // namespace

void Configure(std::string_view setting) {
  Settings& s = TheSettings();
  std::vector<Rule> rules = Parse(setting);
  std::unique_lock lock(s.mutex);
  s.anyRule.store(!rules.empty(), std::memory_order_release);
  s.rules = std::move(rules);
  s.loaded.store(true, std::memory_order_release);
}

void Reload() {
  const char* value = std::getenv("MORVANE_DEBUG");
  Configure(value ? value : "");
}

bool Enabled(std::string_view module, Level level) {
  Settings& s = TheSettings();
  LoadOnce(s);
  if (!s.anyRule.load(std::memory_order_acquire)) return false;
  std::shared_lock lock(s.mutex);
  for (const Rule& rule : s.rules) {
    if ((rule.module == module || rule.module == "all") && level <= rule.level) return true;
  }
  return false;
}

void Write(std::string_view module, Level level, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = "morvane[" + std::string(module) + "] " + kLevelNames[static_cast<int>(level)] + ": ";
  if (const std::string context = CurrentContext(); !context.empty()) line += WithoutSecrets(context) + ": ";
  line += WithoutSecrets(text);
  if (line.back() != '\n') line += '\n';
  Settings& s = TheSettings();
  Sink sink;
  {
    std::lock_guard lock(s.sinkMutex);
    sink = s.sink;
  }
  if (sink) {
    sink(line);
    return;
  }
  // One write per line, so lines of different threads never mix.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

void SetSink(Sink sink) {
  Settings& s = TheSettings();
  std::lock_guard lock(s.sinkMutex);
  s.sink = std::move(sink);
}

}  // namespace platform::log

namespace platform::log {

namespace {
// Characters that end an address written in a text.
bool EndsAddress(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\'' || c == '"' || c == '<' || c == '>';
}

// Removes the user information of every "scheme://user:pass@host" in `text`.
void DropUserInformation(std::string& text) {
  for (std::size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", scheme + 3)) {
    const std::size_t authority = scheme + 3;
    std::size_t end = authority;
    while (end < text.size() && !EndsAddress(text[end]) && text[end] != '/' && text[end] != '?' && text[end] != '#') ++end;
    const std::size_t at = text.rfind('@', end == authority ? authority : end - 1);
    if (at == std::string::npos || at < authority) continue;
    text.erase(authority, at + 1 - authority);
  }
}

// Hides the value of each authorization header line ("Authorization: Basic dXNlcjpwdw==").
void HideAuthorizationValues(std::string& text) {
  static constexpr std::string_view kHeader = "authorization:";
  static constexpr std::string_view kHidden = " (hidden)";
  for (std::size_t at = 0; at + kHeader.size() <= text.size(); ++at) {
    if (strncasecmp(text.data() + at, kHeader.data(), kHeader.size()) != 0) continue;
    const std::size_t value = at + kHeader.size();
    std::size_t end = value;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    text.replace(value, end - value, kHidden);
    at = value + kHidden.size();
  }
}
}  // namespace

std::string WithoutCredentials(std::string_view address) {
  std::string kept(address);
  DropUserInformation(kept);
  return kept;
}

std::string WithoutSecrets(std::string_view text) {
  std::string kept(text);
  DropUserInformation(kept);
  HideAuthorizationValues(kept);
  return kept;
}

}  // namespace platform::log
