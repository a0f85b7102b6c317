// String tables by number (UTF-8). Each program registers its table at start.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform::ui {
// Adds (or replaces) entries of the process's string table.
void RegisterStrings(const std::map<int, std::string>& entries);
// The text of string `id`; nullopt when the table has none.
std::optional<std::string> LoadStringText(int id);
}  // namespace platform::ui

namespace platform::ui {
// Adds entries that the table does not have yet (a library's defaults; the program's own
// table, registered before or after, wins).
void RegisterDefaultStrings(const std::map<int, std::string>& entries);
}  // namespace platform::ui
