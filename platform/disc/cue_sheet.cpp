/*
 * Parses cue sheet text into a CueSheet in one pass. Each line is split into words and the first
 * word picks a handler. The Parser keeps one open track, which is checked and appended when the
 * next FILE or TRACK line, or the end of text, closes it. Positions count CD frames, 75 per
 * second. Any bad line that bears on sector layout fails the whole parse, while other commands are
 * ignored.
 */
#include "platform/disc/cue_sheet.h"

#include <cctype>
#include <charconv>

namespace platform::disc {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Words of a line; a quoted word keeps its blanks.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string word;
    // A quoted word runs to the next quote, or to the line's end when unclosed, so FILE "My
    // Disc.bin" BINARY gives three words. A trailing carriage return counts as a blank, so CRLF
    // lines split the same way.
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      word = std::string(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      word = std::string(line.substr(start, i - start));
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Only a whole string of decimal digits passes. Empty text, trailing characters, values beyond int
// and negatives (from_chars accepts a '-') all give nullopt.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "mm:ss:ff" in frames.
std::optional<std::int64_t> Frames(std::string_view text) {
  // Two colons are required, seconds must be at most 59 and frames at most 74, while minutes have
  // no limit. For example, 02:03:04 gives 2*4500 + 3*75 + 4 = 9229 frames.
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto minutes = Number(text.substr(0, first));
  const auto seconds = Number(text.substr(first + 1, second - first - 1));
  const auto frames = Number(text.substr(second + 1));
  if (!minutes || !seconds || !frames || *seconds > 59 || *frames > 74) return std::nullopt;
  // Minutes are widened to 64 bits before multiplying, so a large minute count cannot overflow
  // int.
  return std::int64_t{*minutes} * 60 * 75 + *seconds * 75 + *frames;
}

std::optional<CueFileType> FileType(const std::string& word) {
  if (word == "BINARY") return CueFileType::Binary;
  if (word == "MOTOROLA") return CueFileType::Motorola;
  if (word == "WAVE") return CueFileType::Wave;
  return std::nullopt;
}

std::optional<CueTrackMode> TrackMode(const std::string& word) {
  if (word == "AUDIO") return CueTrackMode::Audio;
  if (word == "MODE1/2048") return CueTrackMode::Mode1_2048;
  if (word == "MODE1/2352") return CueTrackMode::Mode1_2352;
  if (word == "MODE2/2336") return CueTrackMode::Mode2_2336;
  if (word == "MODE2/2352") return CueTrackMode::Mode2_2352;
  return std::nullopt;
}

// sheet_ collects finished tracks, and track_ and hasIndex1_ describe the open one. Run moves
// sheet_ out, so a Parser serves a single Run.
class Parser {
 public:
  std::optional<CueSheet> Run(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      if (!Line(Words(line))) return std::nullopt;
    }
    // The end of text closes the open track, and a sheet with no finished track fails.
    if (!FinishTrack() || sheet_.tracks.empty()) return std::nullopt;
    return std::move(sheet_);
  }

 private:
  bool Line(const std::vector<std::string>& words) {
    if (words.empty()) return true;
    const std::string command = Upper(words[0]);
    if (command == "FILE") return File(words);
    if (command == "TRACK") return Track(words);
    if (command == "INDEX") return Index(words);
    if (command == "PREGAP" || command == "POSTGAP") {
      // A gap needs an open track and an mm:ss:ff value, or the parse fails.
      const auto frames = words.size() >= 2 ? Frames(words[1]) : std::nullopt;
      if (!track_ || !frames) return false;
      (command == "PREGAP" ? track_->pregap : track_->postgap) = *frames;
      return true;
    }
    if (command == "FLAGS" && track_) {
      for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string flag = Upper(words[i]);
        if (flag == "PRE") track_->preEmphasis = true;
        if (flag == "DCP") track_->copyPermitted = true;
      }
    }
    return true;  // REM, TITLE, PERFORMER, CATALOG, ISRC, ... tell nothing about sectors
  }

  bool File(const std::vector<std::string>& words) {
    // The type is taken from the last word, so extra words before it pass. Closing the open track
    // before adding the file keeps that track's file index pointing at its own file.
    if (words.size() < 3 || words[1].empty()) return false;
    const auto type = FileType(Upper(words.back()));
    if (!type || !FinishTrack()) return false;
    sheet_.files.push_back({words[1], *type});
    return true;
  }

  bool Track(const std::vector<std::string>& words) {
    // Closing the open track first makes tracks.back() the previous track, so numbers must rise
    // strictly: TRACK 02 after TRACK 02 fails.
    if (words.size() < 3 || sheet_.files.empty() || !FinishTrack()) return false;
    const auto number = Number(words[1]);
    const auto mode = TrackMode(Upper(words[2]));
    if (!number || !mode || *number < 1 || *number > 99) return false;
    if (!sheet_.tracks.empty() && *number <= sheet_.tracks.back().number) return false;
    track_ = CueTrack{};
    track_->number = *number;
    track_->file = sheet_.files.size() - 1;
    track_->mode = *mode;
    // A WAVE file accepts only audio tracks.
    if (sheet_.files.back().type == CueFileType::Wave && *mode != CueTrackMode::Audio) return false;
    return true;
  }

  bool Index(const std::vector<std::string>& words) {
    // A FILE line closes the open track, so every track lies in one file.
    if (!track_ || words.size() < 3) return false;
    const auto number = Number(words[1]);
    const auto frames = Frames(words[2]);
    if (!number || !frames) return false;
    if (*number == 0) {
      if (hasIndex1_) return false;  // the pregap's start after the track's start
      track_->index0 = *frames;
    } else if (*number == 1) {
      // A repeated INDEX 01 overwrites the earlier one, but it still may not come before INDEX 00.
      if (track_->index0 && *frames < *track_->index0) return false;
      hasIndex1_ = true;
      track_->index1 = *frames;
    }
    return true;  // later indexes do not move the track
  }

  // Closes the open track: it needs its INDEX 01, and it may not start before the one
  // before it in the same file.
  bool FinishTrack() {
    if (!track_) return true;
    if (!hasIndex1_) return false;
    const CueTrack& track = *track_;
    // A track starts at its INDEX 00 when one is given, else at INDEX 01. If the previous track's
    // INDEX 01 is at 1000, an INDEX 00 at 900 fails even when this track's INDEX 01 is at 1100.
    if (!sheet_.tracks.empty() && sheet_.tracks.back().file == track.file &&
        track.index0.value_or(track.index1) < sheet_.tracks.back().index1)
      return false;
    sheet_.tracks.push_back(track);
    track_.reset();
    hasIndex1_ = false;
    return true;
  }

  CueSheet sheet_;
  std::optional<CueTrack> track_;
  bool hasIndex1_ = false;
};

}  // namespace

// Audio and both raw modes take the default of 2352 bytes.
int CueSectorBytes(CueTrackMode mode) {
  switch (mode) {
    case CueTrackMode::Mode1_2048: return 2048;
    case CueTrackMode::Mode2_2336: return 2336;
    default: return 2352;
  }
}

std::optional<CueSheet> ParseCueSheet(std::string_view text) { return Parser().Run(text); }

}  // namespace platform::disc
