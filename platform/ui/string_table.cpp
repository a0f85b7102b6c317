#include "platform/ui/string_table.h"

#include <mutex>

namespace platform::ui {
namespace {
std::mutex g_mutex;
std::map<int, std::string>& Table() {
  static std::map<int, std::string> table;
  return table;
}
}  // namespace

void RegisterStrings(const std::map<int, std::string>& entries) {
  std::lock_guard lock(g_mutex);
  for (const auto& [id, text] : entries) Table()[id] = text;
}

std::optional<std::string> LoadStringText(int id) {
  std::lock_guard lock(g_mutex);
  auto it = Table().find(id);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}
}  // namespace platform::ui
