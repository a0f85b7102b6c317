/*
 * Builds the file association rows from ExtList. The colon-separated list is cut to 259 characters
 * and split into pieces. Each non-empty piece becomes a row with its dotted extension, a class
 * name of "varnamp" plus that extension, and a description string id from a fixed table, with 138
 * for any extension the table lacks.
 */
#include "programs/varnamp/core/audio_file_types.h"

#include <strings.h>

#include "toolkit/core/skin_tokens.h"

namespace varnamp {

int AudioTypeDescriptionId(std::string_view entry) {
  struct Row {
    const char* extension;
    int id;
  };
  static constexpr Row kRows[] = {{"mp1", 134}, {"mp2", 134}, {"mp3", 134},  {"mpa", 141}, {"wav", 135},
                                  {"cda", 133}, {"mid", 137}, {"midi", 137}, {"m3u", 136}, {"rmi", 144},
                                  {"snd", 145}, {"au", 146},  {"aif", 147},  {"aiff", 148}, {"wma", 149}};
  // ".MP3" and "mp3" both give 134; "flac" gives 138.
  if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  const std::string bare(entry);
  for (const Row& row : kRows)
    if (strcasecmp(row.extension, bare.c_str()) == 0) return row.id;
  return 138;
}

std::vector<AudioFileTypeRow> AudioFileTypeRows(std::string_view extList) {
  // 259 characters leave room for the NUL of a 260-byte buffer.
  std::string rest(extList.substr(0, 259));
  std::vector<AudioFileTypeRow> rows;
  while (!rest.empty()) {
    std::string piece = NextToken(rest, ':');
    // Repeated or trailing colons make no rows: "mp3::wav:" gives two.
    if (piece.empty()) continue;
    AudioFileTypeRow row;
    row.extension = piece.front() == '.' ? piece : "." + piece;
    row.progId = "varnamp" + row.extension;
    row.descriptionId = AudioTypeDescriptionId(piece);
    row.text = std::move(piece);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace varnamp
