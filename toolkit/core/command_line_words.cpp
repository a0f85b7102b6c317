#include "toolkit/core/command_line_words.h"

#include <cctype>

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool EndsWord(const char* text, std::size_t pos) { return text[pos] == '\0' || IsSpace(text[pos]); }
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
    starts_.push_back(pos);
    if (quoted) {
      pos = SplitQuotedWord(pos);
    } else {
      while (text[pos] != '\0' && !IsSpace(text[pos])) ++pos;
      if (text[pos] != '\0') text[pos++] = '\0';
    }
  }
}

// A quote closes the word only when white space or the end follows it. Backslashes before a
// quote are escapes: 2n+1 give n backslashes and a quote that belongs to the word, 2n give n
// backslashes before a quote read as above; other backslashes stay as they are. The word is
// written back in place (it only gets shorter); returns where scanning goes on.
std::size_t CCommandLineWords::SplitQuotedWord(std::size_t pos) {
  char* const text = text_.data();
  std::size_t out = pos;
  while (text[pos] != '\0') {
    std::size_t backslashes = 0;
    while (text[pos + backslashes] == '\\') ++backslashes;
    if (backslashes > 0 && text[pos + backslashes] == '"') {
      for (std::size_t i = 0; i < backslashes / 2; ++i) text[out++] = '\\';
      pos += backslashes;
      if (backslashes % 2 == 1) {
        text[out++] = text[pos++];
        continue;
      }
    } else if (backslashes > 0) {
      for (; backslashes > 0; --backslashes) text[out++] = text[pos++];
      continue;
    }
    if (text[pos] == '"' && EndsWord(text, pos + 1)) {
      text[out] = '\0';
      return pos + (text[pos + 1] != '\0' ? 2 : 1);
    }
    text[out++] = text[pos++];
  }
  text[out] = '\0';
  return pos;
}
