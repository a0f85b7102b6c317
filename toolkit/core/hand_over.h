// The command-line hand-over between two starts of a program: the text a second start sends
// to the running instance, and reading a received block.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Words joined with blanks, each in double quotes, so that the command-line word splitter
// gives them back unchanged: a quote in a word is written \", backslashes before a quote or
// the closing quote are doubled. Empty words are left out.
std::string QuoteWords(const std::vector<std::string>& words);

// The hand-over text of a second start: its arguments (program name excluded) with every
// word that names an existing file made absolute against `workingFolder`, then quoted.
std::string MakeHandOverText(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);

// The text of a hand-over block: its bytes up to the first NUL (the block need not hold one).
std::string HandOverTextOf(const void* data, unsigned long size);
