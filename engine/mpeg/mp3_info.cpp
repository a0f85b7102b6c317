/*
 * Reads an MP3 file's ID3v1 tag, totals the ID3v2 tags at its start, then walks the first eight
 * frame headers to find its playing time. One ReadOnlyFile descriptor serves the whole pass;
 * ReadId3v1 seeks to the end, so the header walk seeks back to 0 afterwards. The duration comes
 * from the encoder tag's frame count when that count fits the audio bytes, and otherwise from the
 * mean bit rate of the eight frames.
 */
#include "engine/mpeg/mp3_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/mpeg/encoder_tag.h"
#include "engine/mpeg/mpeg_header.h"

namespace vplayer {
namespace {

// Owns one descriptor and closes it when it goes out of scope; copying is deleted so that the
// close happens only once.
class ReadOnlyFile {
 public:
  // Without blocking: a FIFO in place of the file must not hold the caller (its size then
  // refuses it).
  explicit ReadOnlyFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int64_t Size() const {
    struct stat st {};
    // Anything but a regular file gives -1, so ReadMp3Info refuses FIFOs and devices before it
    // reads from them.
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
  }
  bool SeekTo(int64_t pos) { return ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) >= 0; }
  bool SeekBy(int64_t delta) { return ::lseek(fd_, static_cast<off_t>(delta), SEEK_CUR) >= 0; }
  int64_t Tell() const { return ::lseek(fd_, 0, SEEK_CUR); }
  // Reads up to n bytes, fewer only at the end of the file or on an error.
  size_t ReadSome(void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::read(fd_, static_cast<char*>(buf) + done, n - done);
      // A read interrupted by a signal is retried; an end of file (0) or any other error ends the
      // loop with what was read.
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }
  // Reads exactly n bytes; false when fewer were there.
  bool ReadAll(void* buf, size_t n) { return ReadSome(buf, n) == n; }

 private:
  int fd_;
};

// The 11 sync bits: 0xFF, then a byte whose top three bits are set.
bool IsSync(const uint8_t* b) { return b[0] == 0xFF && b[1] >= 0xE0; }

void ReadId3v1(ReadOnlyFile& file, int64_t size, Mp3FileInfo* info) {
  // The tag fills the last 128 bytes, so a shorter file cannot hold one.
  if (size < 128 || !file.SeekTo(size - 128)) return;
  uint8_t tag[128];
  if (!file.ReadAll(tag, sizeof tag) || std::memcmp(tag, "TAG", 3) != 0) return;
  info->flags |= kMp3HasId3v1;
  // Each field sits at a fixed offset; the struct was zeroed by ReadMp3Info, so the 30 copied
  // bytes are followed by zeros.
  std::memcpy(info->title, tag + 3, 30);
  std::memcpy(info->artist, tag + 33, 30);
  std::memcpy(info->album, tag + 63, 30);
  std::memcpy(info->year, tag + 93, 4);
  std::memcpy(info->comment, tag + 97, 30);
  info->genre = tag[127];
  // ID3v1.1 form: a zero at comment byte 28 and a non-zero byte 29, e.g. 0 then 7 gives track 7;
  // otherwise track stays 0.
  if (tag[97 + 28] == 0 && tag[97 + 29] != 0) info->track = tag[97 + 29];
}

}  // namespace

int64_t Id3v2TagBytes(const uint8_t* h) {
  if (std::memcmp(h, "ID3", 3) != 0) return 0;
  // Four 7-bit size bytes, high first: 00 00 02 01 give 2 << 7 | 1 = 257 body bytes, 267 in all.
  const int64_t body = (int64_t{h[6] & 0x7F} << 21) | (int64_t{h[7] & 0x7F} << 14) | (int64_t{h[8] & 0x7F} << 7) |
                       (h[9] & 0x7F);
  const bool footer = h[3] == 4 && (h[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

int ReadMp3Info(const char* path, Mp3FileInfo* info) {
  if (!path || !info) return 0;
  std::memset(info, 0, sizeof *info);
  ReadOnlyFile file(path);
  if (!file.ok()) return 0;
  const int64_t fileSize = file.Size();
  if (fileSize < 0) return 0;
  ReadId3v1(file, fileSize, info);

  uint8_t head[10];
  if (!file.SeekTo(0) || !file.ReadAll(head, sizeof head)) return 0;
  // The loop adds one tag after another until the ten bytes at the running offset start none or
  // cannot be read.
  int64_t tagBytes = 0;  // every ID3v2 tag before the audio
  for (int64_t bytes = Id3v2TagBytes(head); bytes > 0; bytes = Id3v2TagBytes(head)) {
    info->flags |= kMp3HasId3v2;
    tagBytes += bytes;
    if (!file.SeekTo(tagBytes) || !file.ReadAll(head, sizeof head)) break;
  }
  if (!file.SeekTo(tagBytes)) return 0;
  // The audio bytes leave out every tag; a negative result is held at 0.
  int64_t audioBytes = fileSize - ((info->flags & kMp3HasId3v1) ? 128 : 0) - tagBytes;
  if (audioBytes < 0) audioBytes = 0;

  int64_t bitrateSum = 0;
  mpeg::FrameHeader first;
  bool xing = false;
  uint32_t xingFrames = 0;
  for (int frame = 0; frame < 8; ++frame) {
    uint8_t b[4];
    if (!file.ReadAll(b, 4)) return 0;
    if (!IsSync(b)) {
      int attempts = 0;
      while (true) {
        // Reading four bytes and stepping back three moves the window on by one byte per attempt,
        // for at most kMaxBytesBetweenFrames attempts.
        if (++attempts >= mpeg::kMaxBytesBetweenFrames + 1) return 0;
        if (!file.SeekBy(-3) || !file.ReadAll(b, 4)) return 0;
        if (IsSync(b)) break;
      }
    }
    mpeg::FrameHeader h;
    h.version = mpeg::VersionFromBits(b[1] >> 3);
    // The layer bits are inverted; the reserved pattern 00 gives 3, which is refused below.
    h.layer = 3 - ((b[1] >> 1) & 3);
    h.protection = (b[1] & 1) == 0;
    if (h.version == mpeg::kVersionReserved || h.layer == 3) return 0;
    if (h.version == mpeg::kMpeg25 && h.layer != mpeg::kLayer3) return 0;
    h.sampleRateIndex = (b[2] >> 2) & 3;
    h.bitrateIndex = b[2] >> 4;
    h.padding = (b[2] >> 1) & 1;
    h.mode = b[3] >> 6;
    if (h.SampleRate() == 0 || h.BitrateKbps() == 0) return 0;
    bitrateSum += h.BitrateKbps();
    // dataStart lies just past the four header bytes.
    const int64_t dataStart = file.Tell();
    if (frame == 0) {
      first = h;
      // The encoder's tag frame; "Info" is the same header as "Xing" in a constant-rate file.
      uint8_t tagBytes[mpeg::kEncoderTagSpan] = {};
      // The header is copied in front so that ReadEncoderTag sees the frame from its first byte;
      // near the end of the file the read can be short, and got counts only what was read.
      std::memcpy(tagBytes, b, 4);
      const int got = 4 + static_cast<int>(file.ReadSome(tagBytes + 4, sizeof tagBytes - 4));
      XingInfo tag;
      if (mpeg::ReadEncoderTag(tagBytes, got, h, &tag) == mpeg::EncoderTagKind::kXing) {
        xingFrames = tag.tagFrames;
        xing = mpeg::FrameCountFits(xingFrames, audioBytes, h);
      }
      // Back to just past the header, so that the skip below is measured from there.
      if (!file.SeekTo(dataStart)) return 0;
    }
    // FrameBytes counts the four header bytes, which were already read.
    if (!file.SeekTo(dataStart + h.FrameBytes() - 4)) return 0;
  }
  const int64_t meanKbps = bitrateSum / 8;
  const int samplesPerFrame = first.SamplesPerFrame();
  const int rate = first.SampleRate();
  if (xing) {
    // Whole seconds only: 1000 frames of 1152 samples at 44100 Hz give 26 s (26.12 truncated), so
    // 26000 ms.
    const int64_t seconds = int64_t{samplesPerFrame} * xingFrames / rate;
    info->durationMs = static_cast<uint32_t>(seconds * 1000);
  } else {
    // A frame holds C x bit rate / rate bytes and N samples, so the time is bytes x N / (C x bit rate).
    const int c = first.layer == mpeg::kLayer1 ? 48 : (first.layer == mpeg::kLayer3 && first.version != mpeg::kMpeg1 ? 72 : 144);
    // For example, 4,000,000 bytes at 128 kbps, Layer III MPEG-1 (C = 144, N = 1152): 4.608e9 /
    // 1.8432e7 = 250 s.
    const double seconds = static_cast<double>(audioBytes) * samplesPerFrame / (static_cast<double>(c) * meanKbps * 1000.0);
    info->durationMs = static_cast<uint32_t>(seconds * 1000.0);
  }
  return 1;
}

}  // namespace vplayer
