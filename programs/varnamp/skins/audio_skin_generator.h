// Writes the audio player's skin packages ("default": a compact dark window; "aurora": a
// larger one in another palette) from one layout table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace audioskin {

// False when the name is unknown or a file could not be written.
[[nodiscard]] bool WriteAudioSkin(const std::string& which, const std::filesystem::path& folder);
std::vector<std::string> AudioSkinNames();

}  // namespace audioskin
