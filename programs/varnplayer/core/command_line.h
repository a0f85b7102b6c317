// The command line of the video player: which word becomes the start-up source, and the
// text a second start hands over to the running instance.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/hand_over.h"  // QuoteWords, MakeHandOverText, HandOverTextOf

// Walks the words of `commandLine` (from the second word when `skipProgramWord`); the first
// word that is an optical drive root ("disk:" + word), begins with "disk:" (the word), or
// names an existing file that is not a folder (the word) decides. None when no word does.
std::optional<std::string> ChooseStartupSource(std::string_view commandLine, bool skipProgramWord);

// The process's own command line as the parser reads it: the program word, then the
// arguments with every word that names an existing file made absolute against
// `workingFolder` (the opened list, the window caption and the resume record outlive the
// folder the program was started in), each word quoted.
std::string OwnCommandLine(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);
