/*
 * Splits text_ in place: each word's end is overwritten with a NUL and starts_ records where each
 * word begins. Quotes only group words; they are removed, and backslashes stay as they are.
 */
#include "toolkit/core/CommandLineWords.h"

#include <cctype>

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

void CCommandLineWords::Split() {
  starts_.clear();
  char* const text = text_.data();
  std::size_t pos = 0;
  while (text[pos] != '\0') {
    while (IsSpace(text[pos])) ++pos;
    bool quoted = false;
    if (text[pos] == '"') {
      ++pos;
      quoted = true;
    }
    // A quote in mid-word stays part of the word: "a"b c" gives the single word a"b c. When only
    // blanks remain, an empty word is recorded at the end.
    starts_.push_back(pos);
    if (quoted) {
      // A quote closes the word only when white space or the end follows it.
      while (text[pos] != '\0' && !(text[pos] == '"' && (text[pos + 1] == '\0' || IsSpace(text[pos + 1])))) ++pos;
      if (text[pos] == '"') {
        text[pos] = '\0';
        pos += text[pos + 1] != '\0' ? 2 : 1;
      }
    } else {
      while (text[pos] != '\0' && !IsSpace(text[pos])) ++pos;
      if (text[pos] != '\0') text[pos++] = '\0';
    }
  }
}
