// The ID3v1 genre names 0-79.
#pragma once

#include <cstdint>

namespace ripper {
constexpr int kId3GenreCount = 80;
// The genre's name, "Unknown" for any number outside the list.
const char* Id3GenreName(int genre);
}  // namespace ripper
