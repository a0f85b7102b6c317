/*
 * Picks the start-up source from command-line words and builds the player's own command line for
 * handing over to a running instance.
 */
#include "programs/varnplayer/core/command_line.h"

#include "platform/disc/drive_table.h"
#include "toolkit/core/command_line_words.h"
#include "toolkit/core/path_helpers.h"

std::optional<std::string> ChooseStartupSource(std::string_view commandLine, bool skipProgramWord) {
  CCommandLineWords words(commandLine);
  words.Split();
  for (int i = skipProgramWord ? 1 : 0; i < words.GetCount(); ++i) {
    const std::string_view word = words[i];
    // Drive roots are checked before the "disk:" prefix, so a bare root gets "disk:" added while a
    // prefixed word is kept as it is.
    if (platform::disc::IsCdDriveRoot(word)) return "disk:" + std::string(word);
    if (word.starts_with("disk:")) return std::string(word);
    if (FileExists(word, false)) return std::string(word);
  }
  return std::nullopt;
}

std::string OwnCommandLine(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
  const std::string words = MakeHandOverText(arguments, workingFolder);
  // With no argument words, only the quoted program word is returned, with no trailing space.
  return QuoteWords({"varnplayer"}) + (words.empty() ? "" : " " + words);
}
