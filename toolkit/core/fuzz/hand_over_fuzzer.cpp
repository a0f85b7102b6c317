// libFuzzer target: the block a second start hands over to the running instance (any bytes,
// with or without a NUL) read as its text and split into words, as both players do. The words
// quoted again, as a second start writes them, split back into the same words: no word can
// grow into two or swallow its neighbour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/core/command_line_words.h"
#include "toolkit/core/hand_over.h"

namespace {
std::vector<std::string> Words(const std::string& text) {
  CCommandLineWords words(text);
  words.Split();
  std::vector<std::string> out;
  for (int i = 0; i < words.GetCount(); ++i)
    if (*words[i] != '\0') out.emplace_back(words[i]);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = HandOverTextOf(data, static_cast<unsigned long>(size));
  if (text.size() > size || text.find('\0') != std::string::npos) std::abort();
  const std::vector<std::string> words = Words(text);
  if (Words(QuoteWords(words)) != words) std::abort();
  return 0;
}
