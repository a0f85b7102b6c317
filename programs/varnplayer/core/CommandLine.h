// The command line of the video player: which word becomes the start-up source, and the
// text a second start hands over to the running instance.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Walks the words of `commandLine` (from the second word when `skipProgramWord`); the first
// word that is an optical drive root ("disk:" + word), begins with "disk:" (the word), or
// names an existing file that is not a folder (the word) decides. None when no word does.
std::optional<std::string> ChooseStartupSource(std::string_view commandLine, bool skipProgramWord);

// Words joined with blanks, each in double quotes, so that the command-line word splitter
// gives them back unchanged. Empty words are left out.
std::string QuoteWords(const std::vector<std::string>& words);

// The hand-over text of a second start: its arguments (program name excluded) with every
// word that names an existing file made absolute against `workingFolder`, then quoted.
std::string MakeHandOverText(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);

// The text of a hand-over block: its bytes up to the first NUL (the block need not hold one).
std::string HandOverTextOf(const void* data, unsigned long size);
