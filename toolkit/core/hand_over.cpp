/*
 * Builds the quoted word text a second start sends, and reads a received block back as text.
 * QuoteWords writes each word so that the command-line splitter returns it unchanged.
 */
#include "toolkit/core/hand_over.h"

#include <cstring>

#include "toolkit/core/path_helpers.h"

namespace fs = std::filesystem;

namespace {
void AppendQuotedWord(std::string& text, const std::string& word) {
  text += '"';
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote gets one of its own.
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  // Trailing backslashes are doubled because the closing quote comes right after them.
  text.append(2 * backslashes, '\\');
  text += '"';
}
}  // namespace

std::string QuoteWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (!text.empty()) text += ' ';
    AppendQuotedWord(text, word);
  }
  return text;
}

std::string MakeHandOverText(const std::vector<std::string>& arguments, const fs::path& workingFolder) {
  std::vector<std::string> words;
  words.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    const fs::path path(argument);
    // Only relative arguments that name an existing file are made absolute. Folders fail the check
    // because FileExists is asked with false, and empty words are kept and later dropped by
    // QuoteWords.
    if (!argument.empty() && path.is_relative() && FileExists((workingFolder / path).string(), false)) {
      words.push_back((workingFolder / path).lexically_normal().string());
    } else {
      words.push_back(argument);
    }
  }
  return QuoteWords(words);
}

std::string HandOverTextOf(const void* data, unsigned long size) {
  if (data == nullptr) return {};
  const char* text = static_cast<const char*>(data);
  const void* end = std::memchr(text, '\0', size);
  // A block with no NUL is read in full, up to size bytes.
  return std::string(text, end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size);
}
