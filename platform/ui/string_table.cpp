/*
 * Keeps two process-wide id-to-text maps behind one mutex: the program's own entries and library
 * defaults. A lookup tries the program map first, so a default shows only for ids the program
 * never registered. Both maps are function-local statics, built on first use.
 */
#include "platform/ui/string_table.h"

#include <mutex>

namespace platform::ui {
namespace {
std::mutex g_stringsMutex;
std::map<int, std::string>& Table() {
  static std::map<int, std::string> table;
  return table;
}
}  // namespace

void RegisterStrings(const std::map<int, std::string>& entries) {
  std::lock_guard lock(g_stringsMutex);
  // A later registration of the same id overwrites the earlier text.
  for (const auto& [id, text] : entries) Table()[id] = text;
}

namespace {
std::map<int, std::string>& Defaults() {
  static std::map<int, std::string> defaults;
  return defaults;
}
}  // namespace

void RegisterDefaultStrings(const std::map<int, std::string>& entries) {
  std::lock_guard lock(g_stringsMutex);
  // emplace keeps the first default given for an id and ignores any later one.
  for (const auto& [id, text] : entries) Defaults().emplace(id, text);
}

std::optional<std::string> LoadStringText(int id) {
  std::lock_guard lock(g_stringsMutex);
  if (auto it = Table().find(id); it != Table().end()) return it->second;
  if (auto it = Defaults().find(id); it != Defaults().end()) return it->second;
  return std::nullopt;
}
}  // namespace platform::ui
