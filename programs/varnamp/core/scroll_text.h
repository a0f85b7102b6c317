// The scrolling title's text arithmetic: it moves by whole characters (UTF-8), so a Chinese
// character is never split, and runs as a closed loop.
#pragma once

#include <string>
#include <string_view>

namespace varnamp {

// Characters of a UTF-8 text (a broken byte counts as one character).
int CountCharacters(std::string_view text);
// The text from character `offset` to its end, followed by the characters before it.
std::string RotateCharacters(std::string_view text, int offset);
// The offset after one step: 0, 1, ... up to the character count, then 0 again.
int NextScrollOffset(int offset, int characterCount);

}  // namespace varnamp
