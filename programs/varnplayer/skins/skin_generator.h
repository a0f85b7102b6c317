// Writes the video player's skin packages (the default skin, a compact second skin) and the
// test fixture skins from one layout table.
#pragma once

#include <filesystem>
#include <string>

namespace skingen {

// "default" or "compact" into `folder`; false when a file could not be written.
[[nodiscard]] bool WritePlayerSkin(const std::string& which, const std::filesystem::path& folder);
// minimal/, broken/ and full/ under `folder`.
[[nodiscard]] bool WriteFixtureSkins(const std::filesystem::path& folder);

}  // namespace skingen
