/*
 * Expands a format string into the text of one TMPEGAudio. FormatMpegText walks the string and
 * hands each percent-delimited item to Item, which splits it into parts, turns a short form into
 * its long key, looks the key up in a table of default width, alignment and value function,
 * applies the item's overrides and lays the value out with Fit. The tables are function-local
 * statics, built once on first use and only read afterwards.
 */
#include "ripper/core/mpeg_formatter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ripper/core/mpg_tools.h"

namespace ripper {
namespace {

// Truncate is the only alignment that cuts text longer than the width; the others only pad.
enum class Align { Left, Right, Center, Truncate };

// Default layout of one key; a width of 0 means the value is used as it is unless the item gives a
// width.
struct KeyInfo {
  int width;
  Align align;
  std::function<std::string(const TMPEGAudio&)> text;
};

std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Number(long long value) { return std::to_string(value); }

// A zero time, which TMPEGAudio keeps for a file it could not stat, gives empty text instead of a
// formatted epoch date.
std::string DateText(std::time_t time, const char* format) {
  if (time == 0) return {};
  std::tm local{};
  localtime_r(&time, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

// Aliases replaced before the main lookup; each maps to a name in Keys(), so %T% and %TITLE% give
// the same text.
const std::map<std::string, std::string>& ShortForms() {
  static const std::map<std::string, std::string> forms = {
      {"NL", "NEWLINE"}, {"#", "SOFTNEWLINE"}, {"TB", "TAB"}, {"FN", "FILENAME"},
      {"FP", "FILEPATH"}, {"VL", "VOLUMELABEL"}, {"T", "TITLE"}, {"A", "ARTIST"},
      {"ALB", "ALBUM"}, {"Y", "YEAR"}, {"CMNT", "COMMENT"}, {"G", "GENRE"}, {"GNR", "GENRENR"},
      {"TR", "TRACK"}, {"D", "DURATION"}, {"DC", "DURATIONCOMMA"}, {"DF", "DURATIONFORM"},
      {"L", "LENGTH"}, {"LC", "LENGTHCOMMA"}, {"LK", "LENGTHKB"}, {"LKC", "LENGTHKBCOMMA"},
      {"LM", "LENGTHMB"}, {"FD", "FILEDATE"}, {"FT", "FILETIME"}, {"V", "VERSION"},
      {"LY", "LAYER"}, {"LYN", "LAYERNR"}, {"SR", "SAMPLERATE"}, {"SRK", "SAMPLERATEKB"},
      {"EP", "ERRORPROT"}, {"EP*", "ERRORPROT*"}, {"C", "COPYRIGHT"}, {"C*", "COPYRIGHT*"},
      {"O", "ORIGINAL"}, {"O*", "ORIGINAL*"}, {"M", "MODE"}, {"S", "STEREO"}, {"BR", "BITRATE"},
      {"FL", "FRAMELENGTH"}, {"SLN", "SELECTEDNR"}, {"SL", "SELECTED"}, {"SL*", "SELECTED*"},
      {"VD", "VALID"}, {"VD*", "VALID*"}};
  return forms;
}

// Each entry holds a default width, a default alignment and a function reading the value from the
// audio object; the yes/no and star/blank strings are static so the capture-free lambdas can use
// them.
const std::map<std::string, KeyInfo>& Keys() {
  using A = const TMPEGAudio&;
  static const std::string yes = "Yes", no = "No", star = "*", blank = " ";
  static const std::map<std::string, KeyInfo> keys = {
      {"NEWLINE", {0, Align::Left, [](A) { return std::string("\n"); }}},
      {"SOFTNEWLINE", {0, Align::Left, [](A) { return std::string("\n"); }}},
      {"TAB", {0, Align::Left, [](A) { return std::string("\t"); }}},
      {"FILENAME", {0, Align::Left, [](A a) { return std::filesystem::path(a.FileName()).filename().string(); }}},
      {"FILEPATH", {0, Align::Left, [](A a) { return std::filesystem::path(a.FileName()).parent_path().string(); }}},
      {"VOLUMELABEL", {0, Align::Left, [](A a) { return a.VolumeLabel(); }}},
      {"TITLE", {30, Align::Left, [](A a) { return a.Data().Title; }}},
      {"ARTIST", {30, Align::Left, [](A a) { return a.Data().Artist; }}},
      {"ALBUM", {30, Align::Left, [](A a) { return a.Data().Album; }}},
      {"YEAR", {4, Align::Left, [](A a) { return a.Data().Year; }}},
      {"COMMENT", {30, Align::Left, [](A a) { return a.Data().Comment; }}},
      {"GENRE", {0, Align::Left, [](A a) { return a.GenreText(); }}},
      {"GENRENR", {3, Align::Right, [](A a) { return Number(a.Data().Genre); }}},
      {"TRACK", {3, Align::Right, [](A a) { return Number(a.Data().Track); }}},
      {"DURATION", {5, Align::Right, [](A a) { return Number(a.Data().Duration); }}},
      {"DURATIONCOMMA", {0, Align::Right, [](A a) { return GroupedNumber(a.Data().Duration, 10); }}},
      {"DURATIONFORM", {5, Align::Right, [](A a) {
         // Minutes and seconds of the duration in seconds: 245 gives "04:05".
         char b[16];
         std::snprintf(b, sizeof b, "%02d:%02d", a.Data().Duration / 60, a.Data().Duration % 60);
         return std::string(b);
       }}},
      {"LENGTH", {0, Align::Right, [](A a) { return Number(a.Data().FileLength); }}},
      {"LENGTHCOMMA", {0, Align::Right, [](A a) { return GroupedNumber(a.Data().FileLength, 14); }}},
      {"LENGTHKB", {0, Align::Right, [](A a) { return Number(a.Data().FileLength / 1024); }}},
      {"LENGTHKBCOMMA", {0, Align::Right, [](A a) { return GroupedNumber(a.Data().FileLength / 1024, 12); }}},
      {"LENGTHMB", {0, Align::Right, [](A a) { return Printf("%4.1f", a.Data().FileLength / 1048576.0); }}},
      {"FILEDATE", {10, Align::Left, [](A a) { return DateText(a.FileDate(), "%d.%m.%Y"); }}},
      {"FILETIME", {8, Align::Left, [](A a) { return DateText(a.FileDate(), "%H:%M:%S"); }}},
      {"VERSION", {0, Align::Left, [](A a) { return a.VersionText(); }}},
      {"LAYER", {0, Align::Left, [](A a) { return a.LayerText(); }}},
      {"LAYERNR", {1, Align::Right, [](A a) { return Number(a.Data().Layer); }}},
      {"SAMPLERATE", {5, Align::Right, [](A a) { return Number(a.Data().SampleRate); }}},
      {"SAMPLERATEKB", {0, Align::Right, [](A a) { return Printf("%3.1f", a.Data().SampleRate / 1000.0); }}},
      {"ERRORPROT", {0, Align::Left, [](A a) { return a.ErrorProtectionText(yes, no); }}},
      {"ERRORPROT*", {1, Align::Left, [](A a) { return a.ErrorProtectionText(star, blank); }}},
      {"COPYRIGHT", {0, Align::Left, [](A a) { return a.CopyrightText(yes, no); }}},
      {"COPYRIGHT*", {1, Align::Left, [](A a) { return a.CopyrightText(star, blank); }}},
      {"ORIGINAL", {0, Align::Left, [](A a) { return a.OriginalText(yes, no); }}},
      {"ORIGINAL*", {1, Align::Left, [](A a) { return a.OriginalText(star, blank); }}},
      {"MODE", {0, Align::Left, [](A a) { return a.ModeText(); }}},
      {"STEREO", {0, Align::Left, [](A a) { return std::string(a.Data().Mode == 3 ? "Mono" : "Stereo"); }}},
      {"BITRATE", {3, Align::Right, [](A a) { return Number(a.Data().BitRate); }}},
      {"FRAMELENGTH", {4, Align::Right, [](A a) { return Number(a.Data().FrameLength); }}},
      {"SELECTEDNR", {1, Align::Right, [](A a) { return std::string(a.Selected() ? "1" : "0"); }}},
      {"SELECTED", {0, Align::Left, [](A a) { return a.SelectedText(yes, no); }}},
      {"SELECTED*", {1, Align::Left, [](A a) { return a.SelectedText(star, blank); }}},
      {"VALID", {0, Align::Left, [](A a) { return a.IsValidText(yes, no); }}},
      {"VALID*", {1, Align::Left, [](A a) { return a.IsValidText(star, blank); }}},
  };
  return keys;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Center puts the smaller half of the padding on the left: "ab" at width 5 gets one fill before
// and two after. Truncate pads on the right like Left but also cuts, so "abcdef" at width 4 gives
// "abcd".
std::string Fit(std::string text, int width, Align align, char fill) {
  const int length = static_cast<int>(text.size());
  if (width <= 0) return text;
  if (align == Align::Truncate) return length > width ? text.substr(0, width) : text + std::string(width - length, fill);
  if (length >= width) return text;
  const int pad = width - length;
  switch (align) {
    case Align::Right: return std::string(pad, fill) + text;
    case Align::Center: return std::string(pad / 2, fill) + text + std::string(pad - pad / 2, fill);
    default: return text + std::string(pad, fill);
  }
}

// One item's text, or nullopt for an unknown key.
std::optional<std::string> Item(const TMPEGAudio& audio, const std::string& item, bool lineStart) {
  // Splits on commas and colons, but a separator directly after another stays in the part:
  // "TITLE,L,30,," gives TITLE, L, 30 and ",", which lets a comma or colon be the fill character.
  // An empty item still yields one empty part, so parts is never empty here.
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= item.size(); ++i) {
    if (i == item.size() || ((item[i] == ',' || item[i] == ':') && i > from)) {
      parts.push_back(item.substr(from, i - from));
      from = i + 1;
    }
  }
  if (parts.empty()) return std::nullopt;
  std::string key = Upper(parts[0]);
  // An all-digit key is a character code: only its first three digits are read, and only 1 to 255
  // insert that byte, so "%1234%" reads 123 while "%0%" or "%300%" count as unknown.
  if (!key.empty() && std::all_of(key.begin(), key.end(), ::isdigit)) {
    const int code = std::stoi(key.substr(0, 3));
    return code > 0 && code < 256 ? std::optional<std::string>(std::string(1, static_cast<char>(code))) : std::nullopt;
  }
  if (auto it = ShortForms().find(key); it != ShortForms().end()) key = it->second;
  const auto found = Keys().find(key);
  if (found == Keys().end()) return std::nullopt;
  // A soft newline yields nothing at the start of the output or right after a newline, so it adds
  // no line break where one was just written.
  if (key == "SOFTNEWLINE" && lineStart) return std::string();
  int width = found->second.width;
  Align align = found->second.align;
  char fill = ' ';
  // Optional parts in order: alignment letter, width, fill character; a part that does
  // not fit its place is tried at the next one.
  int stage = 0;
  // Example: "%TITLE,20%" skips the alignment and sets width 20; "%TITLE,30,R%" sets width 30 and
  // then takes R as the fill, because the letter comes after its place; a later non-empty part
  // overwrites an earlier fill.
  for (std::size_t p = 1; p < parts.size(); ++p) {
    const std::string& part = parts[p];
    const bool letter = part.size() == 1 && std::string("CLRTclrt").find(part[0]) != std::string::npos;
    const bool number = !part.empty() && std::all_of(part.begin(), part.end(), ::isdigit);
    if (stage == 0 && letter) {
      const char c = static_cast<char>(std::toupper(part[0]));
      align = c == 'C' ? Align::Center : c == 'R' ? Align::Right : c == 'T' ? Align::Truncate : Align::Left;
      stage = 1;
    } else if (stage <= 1 && number) {
      width = std::stoi(part.substr(0, 4));
      stage = 2;
    } else if (!part.empty()) {
      fill = part[0];
      stage = 3;
    }
  }
  return Fit(found->second.text(audio), width, align, fill);
}

}  // namespace

// Digits come from the absolute value and a comma goes before each digit whose count of remaining
// digits is a multiple of three: 1234567 has 7 digits, so commas go before positions 1 and 4,
// giving "1,234,567". The sign is added after grouping, then the text is right-aligned without
// cutting.
std::string GroupedNumber(long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (value < 0) grouped = "-" + grouped;
  return Fit(grouped, width, Align::Right, ' ');
}

// Literal characters are copied and each %item% replaced. An unknown item is copied back with its
// percent signs, so "%%" or "%FOO%" stays as written; a percent sign with no closing partner
// appends kFormatItemError and ends the output there.
std::string FormatMpegText(const TMPEGAudio& audio, const std::string& format) {
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    const std::size_t end = format.find('%', i + 1);
    if (end == std::string::npos) {
      out += kFormatItemError;
      break;
    }
    const std::string item = format.substr(i + 1, end - i - 1);
    // A line starts when nothing has been written yet or the last character is a newline; this is
    // what lets SOFTNEWLINE vanish.
    const bool lineStart = out.empty() || out.back() == '\n';
    if (auto text = Item(audio, item, lineStart)) {
      out += *text;
    } else {
      out += '%' + item + '%';
    }
    i = end + 1;
  }
  return out;
}

}  // namespace ripper
