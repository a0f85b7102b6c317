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
