// Skin packages that cannot load, for the players' start-up: each is written into a folder
// of its own under a skins folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The names of the skins WriteHostileSkins makes.
std::vector<std::string> HostileSkinNames();
// Writes every hostile skin into `skinsFolder`/<name>/: an empty skin.ini, one naming a
// picture that is not there, pictures that are no pictures, and a mask that leaves no outline.
void WriteHostileSkins(const std::filesystem::path& skinsFolder);

}  // namespace test_support
