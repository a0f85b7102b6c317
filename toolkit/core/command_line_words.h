// Splits a command line into words: blanks separate, double quotes group. Inside a quoted
// word, \" is a quote of the word and \\ before a quote one backslash (QuoteWords writes them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CCommandLineWords {
 public:
  explicit CCommandLineWords(std::string_view commandLine) : text_(commandLine) {}

  void Split();
  int GetCount() const { return static_cast<int>(starts_.size()); }
  const char* GetAt(int index) const { return text_.c_str() + starts_.at(static_cast<std::size_t>(index)); }
  const char* operator[](int index) const { return GetAt(index); }

 private:
  std::size_t SplitQuotedWord(std::size_t pos);

  std::string text_;  // words are cut in place with end marks
  std::vector<std::size_t> starts_;
};
