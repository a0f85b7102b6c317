/*
 * Reads and writes the MPEG audio data of one file. ReadFromFile resets the state, stats the file,
 * scans it through a ByteWindow for the first header that decodes validly and is followed by a
 * second valid header one frame later, then reads the trailing ID3v1 tag. Setters edit the cached
 * tag fields, WriteTag and RemoveTag change the file and read it again, and each change ends in
 * Reformat so the formatted text follows the data.
 */
#include "ripper/core/mpg_tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/text_encoding.h"
#include "ripper/core/id3_genres.h"
#include "ripper/core/mpeg_formatter.h"

namespace ripper {
namespace {

namespace fs = std::filesystem;

// Reads a file through a cached window, so the header search can move byte by byte.
class ByteWindow {
 public:
  ByteWindow(std::FILE* file, int64_t length) : file_(file), length_(length) {}
  // The big-endian value of the 4 bytes at `position`; false past the end.
  bool Read32(int64_t position, uint32_t* value) {
    // The 4 bytes must lie inside the file, which also guarantees that the window loaded below
    // holds at least those 4 bytes.
    if (position < 0 || position + 4 > length_) return false;
    // A miss reloads up to 64 KiB starting at the requested position, so a forward byte-by-byte
    // scan reads the file once per window rather than once per byte; a failed read empties the
    // cache so the next call reloads.
    if (position < start_ || position + 4 > start_ + static_cast<int64_t>(bytes_.size())) {
      start_ = position;
      bytes_.resize(static_cast<std::size_t>(std::min<int64_t>(kWindow, length_ - position)));
      if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0 ||
          std::fread(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        bytes_.clear();
        return false;
      }
    }
    const uint8_t* p = bytes_.data() + (position - start_);
    *value = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    return true;
  }

 private:
  static constexpr int64_t kWindow = 65536;
  std::FILE* file_;
  int64_t length_;
  int64_t start_ = 0;
  std::vector<uint8_t> bytes_;
};

// A tag field: up to the first zero, without trailing blanks and zeros, as UTF-8.
std::string TagText(const uint8_t* bytes, std::size_t size) {
  // Example: "Abc \0xyz" gives "Abc": the scan stops at the zero, then the trailing blank is
  // dropped.
  std::size_t end = 0;
  while (end < size && bytes[end] != 0) ++end;
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == 0)) --end;
  return platform::DecodeLegacyText(std::string_view(reinterpret_cast<const char*>(bytes), end));
}

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

void TMPEGAudio::ResetData() {
  data_ = TMPEGData{};
  headerPosition_ = 0;
}

void TMPEGAudio::ResetHeaderKeepingFile() {
  const int64_t length = data_.FileLength;
  ResetData();
  data_.FileLength = length;
}

// Besides the decoded fields this needs a file over 5 bytes and a nonzero file date, both set
// before the header search; a reset that cleared them would reject every candidate.
bool TMPEGAudio::IsValidHeader(const TMPEGHeaderFields& h) const {
  return data_.FileLength > 5 && h.Version >= 1 && h.Version <= 3 && h.Layer >= 1 && h.Layer <= 3 &&
         fileDate_ != 0 && h.BitRate > 0 && h.SampleRate > 0;
}

bool TMPEGAudio::IsValid() const { return IsValidHeader(data_); }

int TMPEGAudio::OpenFile(const std::string& fileName) {
  fileName_ = fileName;
  return ReadFromFile();
}

int TMPEGAudio::ReadFromFile() {
  ResetData();
  fileDate_ = 0;
  attributes_ = 0;
  volumeLabel_.clear();
  std::error_code ec;
  if (!fileName_.empty()) fileName_ = fs::absolute(fileName_, ec).string();
  struct stat info {};
  // A missing name or a non-regular file is not an error: the title carries a "[not found: ...]"
  // note and 0 is returned; only a failing fopen returns errno.
  if (fileName_.empty() || ::stat(fileName_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    SetText(data_.Title, "[not found: " + BaseName(fileName_) + "]", kTagTextBytes);
    Reformat();
    return 0;
  }
  std::FILE* file = std::fopen(fileName_.c_str(), "rb");
  if (!file) return errno;
  const int64_t length = info.st_size;
  // Files of 5 bytes or fewer skip the search and keep a zero date and length, so they never count
  // as valid.
  if (length > 5) {
    fileDate_ = info.st_mtime;
    attributes_ = info.st_mode;
    data_.FileLength = length;
    ByteWindow window(file, length);
    int64_t position = 0;
    for (;;) {
      uint32_t value = 0;
      bool atEnd = !window.Read32(position, &value);
      TMPEGHeaderFields header = atEnd ? TMPEGHeaderFields{} : DecodeMpegHeader(value, length);
      while (!atEnd && !IsValidHeader(header)) {
        // A positive searchLimit_ stops the scan once the position passes it; zero or less scans
        // to the end.
        if (searchLimit_ > 0 && position > searchLimit_) {
          atEnd = true;
          break;
        }
        ++position;
        atEnd = !window.Read32(position, &value);
        if (!atEnd) header = DecodeMpegHeader(value, length);
      }
      if (atEnd) {
        // No header found: the fields are cleared but the length is kept, and headerPosition_ is
        // set to the file length.
        ResetHeaderKeepingFile();
        headerPosition_ = length;
        break;
      }
      static_cast<TMPEGHeaderFields&>(data_) = header;
      headerPosition_ = position;
      // room is the bytes left after this frame, with 2 more when the protection bit is set; the
      // candidate only counts if a second valid header starts exactly one frame later, which
      // rejects stray sync patterns.
      const int64_t room = length + 2 * (header.ErrorProtection ? 1 : 0) - position - header.FrameLength;
      uint32_t next = 0;
      if (room > 0 && window.Read32(position + header.FrameLength, &next) &&
          IsValidHeader(DecodeMpegHeader(next, length))) {
        ReadTag(file);
        break;
      }
      // A lone header is discarded, keeping FileLength for the next IsValidHeader check, and the
      // scan resumes one byte later.
      ResetHeaderKeepingFile();
      ++position;
    }
  }
  std::fclose(file);
  Reformat();
  return 0;
}

void TMPEGAudio::ReadTag(std::FILE* file) {
  // The tag is the last kTagBytes bytes; a seek or read failure leaves the fields as the header
  // search set them.
  if (data_.FileLength <= kTagBytes) return;
  uint8_t tag[kTagBytes];
  if (std::fseek(file, static_cast<long>(data_.FileLength - kTagBytes), SEEK_SET) != 0 ||
      std::fread(tag, 1, sizeof tag, file) != sizeof tag)
    return;
  // Without the "TAG" marker the title falls back to the file's base name.
  if (std::memcmp(tag, "TAG", 3) != 0) {
    SetText(data_.Title, BaseName(fileName_), kTagTextBytes);
    return;
  }
  data_.Header = "TAG";
  data_.Title = TagText(tag + 3, 30);
  data_.Artist = TagText(tag + 33, 30);
  data_.Album = TagText(tag + 63, 30);
  data_.Year = platform::DecodeLegacyText(std::string_view(reinterpret_cast<const char*>(tag + 93), 4));
  data_.Comment = TagText(tag + 97, 30);
  data_.Track = tag[126];
  data_.Genre = tag[127];
}

void TMPEGAudio::SetText(std::string& field, const std::string& value, std::size_t limit) {
  field = std::string(platform::CutUtf8(value, limit));
}

void TMPEGAudio::SetTitle(const std::string& value) { SetText(data_.Title, value, kTagTextBytes); Reformat(); }
void TMPEGAudio::SetArtist(const std::string& value) { SetText(data_.Artist, value, kTagTextBytes); Reformat(); }
void TMPEGAudio::SetAlbum(const std::string& value) { SetText(data_.Album, value, kTagTextBytes); Reformat(); }
void TMPEGAudio::SetComment(const std::string& value) { SetText(data_.Comment, value, kTagTextBytes); Reformat(); }
void TMPEGAudio::SetYear(const std::string& value) { SetText(data_.Year, value, kTagYearBytes); Reformat(); }
void TMPEGAudio::SetGenre(uint8_t value) { data_.Genre = value; Reformat(); }
void TMPEGAudio::SetTrack(uint8_t value) { data_.Track = value; Reformat(); }

std::string TMPEGAudio::GenreText() const { return Id3GenreName(data_.Genre); }

// Returns -1 when there is no name or stat fails and errno when opening or truncating fails; a
// file without a trailing "TAG" block is left as it is, and each success reads the file again.
int TMPEGAudio::RemoveTag() {
  struct stat info {};
  if (fileName_.empty() || ::stat(fileName_.c_str(), &info) != 0) return -1;
  std::FILE* file = std::fopen(fileName_.c_str(), "r+b");
  if (!file) return errno;
  int result = 0;
  if (info.st_size > kTagBytes) {
    char head[3];
    if (std::fseek(file, static_cast<long>(info.st_size - kTagBytes), SEEK_SET) == 0 &&
        std::fread(head, 1, 3, file) == 3 && std::memcmp(head, "TAG", 3) == 0) {
      if (::ftruncate(::fileno(file), info.st_size - kTagBytes) != 0) result = errno;
    }
  }
  std::fclose(file);
  if (result != 0) return result;
  return ReadFromFile();
}

int TMPEGAudio::WriteTag() {
  struct stat info {};
  if (fileName_.empty() || ::stat(fileName_.c_str(), &info) != 0) return -1;
  // Zero-filled, so shorter fields end in zero bytes.
  uint8_t tag[kTagBytes] = {};
  std::memcpy(tag, "TAG", 3);
  // A field read from a legacy tag can be longer as UTF-8 than its slot: cut it at a
  // character boundary, never inside a character.
  auto put = [&tag](std::size_t at, const std::string& text, std::size_t limit) {
    const std::string_view cut = platform::CutUtf8(text, limit);
    std::memcpy(tag + at, cut.data(), cut.size());
  };
  // Keep the values: RemoveTag reads the file again.
  const TMPEGData wanted = data_;
  put(3, wanted.Title, 30);
  put(33, wanted.Artist, 30);
  put(63, wanted.Album, 30);
  put(93, wanted.Year, 4);
  put(97, wanted.Comment, 30);
  tag[126] = wanted.Track;
  tag[127] = wanted.Genre;
  // Any old tag is cut first, so appending leaves exactly one tag at the end.
  if (const int removed = RemoveTag(); removed != 0) return removed;
  std::FILE* file = std::fopen(fileName_.c_str(), "ab");
  if (!file) return errno;
  int result = std::fwrite(tag, 1, sizeof tag, file) == sizeof tag ? 0 : errno;
  if (std::fclose(file) != 0 && result == 0) result = errno;
  if (result != 0) return result;
  return ReadFromFile();
}

void TMPEGAudio::SetFormatString(const std::string& format) {
  format_ = format;
  Reformat();
}

void TMPEGAudio::Reformat() { formatted_ = format_.empty() ? std::string() : FormatMpegText(*this, format_); }

}  // namespace ripper
