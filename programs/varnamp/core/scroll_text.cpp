/*
 * Counts, rotates and steps through UTF-8 text by whole characters for the scrolling title.
 * CharacterLength decides each step. RotateCharacters cuts at an offset that NextScrollOffset
 * advances.
 */
#include "programs/varnamp/core/scroll_text.h"

namespace varnamp {
namespace {

// Byte length of the character starting at text[at].
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // The lead byte sets the length: E4 starts a three-byte character, so "a中" counts 2.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (std::size_t i = 1; i < length; ++i) {
    // A missing or wrong continuation byte makes the lead count as a single character, so a broken
    // text never stops mid-walk.
    if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

int CountCharacters(std::string_view text) {
  int count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) ++count;
  return count;
}

std::string RotateCharacters(std::string_view text, int offset) {
  std::size_t at = 0;
  // An offset beyond the character count stops at the end, and the text comes back unrotated.
  for (int i = 0; i < offset && at < text.size(); ++i) at += CharacterLength(text, at);
  std::string rotated(text.substr(at));
  rotated.append(text.substr(0, at));
  return rotated;
}

// The offset equal to the count rotates to the whole text, the same as 0, so the unrotated text
// shows for two steps.
int NextScrollOffset(int offset, int characterCount) { return offset >= characterCount ? 0 : offset + 1; }

}  // namespace varnamp
