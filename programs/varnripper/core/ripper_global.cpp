/*
 * Turns track captions into file names that work as a single path component and stay distinct
 * within a rip. It also formats clock texts, splits a track's sectors into reads and builds the
 * 44-byte WAVE header written before the samples. A caption first goes through Clean, then through
 * the temporary-prefix check in SafeFileComponent, and last through the caller's set of taken
 * names.
 */
#include "programs/varnripper/core/ripper_global.h"
#include "platform/base/gcc_false_reports.h"

#include <cstdio>
#include <cstring>

namespace varnripper {
namespace {
constexpr std::size_t kMaxComponentBytes = 240;  // room for ".wav"/".mp3" under NAME_MAX
constexpr std::string_view kTemporaryPrefix = "VRTempWave";

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  // Little-endian, lowest byte first, as RIFF stores its numbers.
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    // Only ASCII letters are folded, so the comparison works byte by byte on UTF-8 names.
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Cuts to at most `limit` bytes without splitting a UTF-8 character.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back from the limit while the byte there is a continuation byte (10xxxxxx), so the cut
  // lands on the first byte of a character.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

std::string Clean(std::string_view caption) {
  std::string name;
  name.reserve(caption.size());
  for (char c : caption) {
    const auto byte = static_cast<unsigned char>(c);
    // Folder separators, control bytes and DEL each become '_'.
    name += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
  }
  // Blanks at either end make names that look alike but differ.
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  // A name of dots only, such as "." or "..", gives empty, so the fallback is used.
  if (name.find_first_not_of('.') == std::string::npos) return {};
  // A leading dot would hide the file from the user's folder view.
  if (name.front() == '.') name.front() = '_';
  // Example: "  ..a  " is trimmed to "..a" and its leading dot replaced, giving "_.a", then cut to
  // at most 240 bytes.
  return CutUtf8(std::move(name), kMaxComponentBytes);
}
}  // namespace

std::string ClockText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  // %.2lld pads each part to two digits: 3725 seconds gives "01:02:05".
  std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return text;
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
std::string SafeFileComponent(std::string_view caption, std::string_view fallback) {
  std::string name = Clean(caption);
  if (name.empty()) name = Clean(fallback);
  // A fallback that also cleans to nothing still yields a usable name.
  if (name.empty()) name = "_";
  // A final name must never be (or become) another track's temporary file.
  if (StartsWithNoCase(name, kTemporaryPrefix)) name = CutUtf8("_" + name, kMaxComponentBytes);
  // Example: "VRTempWave3" becomes "_VRTempWave3"; cutting again keeps the 240-byte bound after
  // the added byte.
  return name;
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

std::string UniqueTrackName(const std::string& name, std::set<std::string>& taken) {
  std::string unique = name;
  // Suffixes count up from 2 until a free name turns up: with "Intro" and "Intro (2)" taken, the
  // result is "Intro (3)".
  for (int n = 2; taken.count(unique) != 0; ++n) unique = name + " (" + std::to_string(n) + ")";
  taken.insert(unique);
  return unique;
}

std::string TemporaryWaveName(int trackIndex) {
  return std::string(kTemporaryPrefix) + std::to_string(trackIndex) + ".wav";
}

std::vector<int> ReadSizes(int sectors) {
  std::vector<int> sizes;
  // Full reads of kFramesPerRead come first and the remainder last: 60 sectors give 27, 27, 6, and
  // zero or fewer sectors give no read.
  for (int left = sectors; left > 0; left -= kFramesPerRead) sizes.push_back(left < kFramesPerRead ? left : kFramesPerRead);
  return sizes;
}

std::array<uint8_t, 44> WaveHeader(uint32_t dataBytes) {
  std::array<uint8_t, 44> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size counts the bytes after this field: the 36 header bytes that follow plus the
  // samples, so 0 data bytes give 36.
  PutLe(&h[4], dataBytes + 36, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], 16, 4);
  PutLe(&h[20], 1, 2);       // PCM
  PutLe(&h[22], 2, 2);       // channels
  PutLe(&h[24], 44100, 4);   // samples per second
  // 44100 frames times 4 bytes per stereo 16-bit frame.
  PutLe(&h[28], 176400, 4);  // bytes per second
  PutLe(&h[32], 4, 2);       // block align
  PutLe(&h[34], 16, 2);      // bits
  std::memcpy(&h[36], "data", 4);
  PutLe(&h[40], dataBytes, 4);
  return h;
}

}  // namespace varnripper
