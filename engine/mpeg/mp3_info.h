// Playing time and ID3 tags of an MP3 file, read without the decoder.
#pragma once

#include <cstdint>

namespace vplayer {

struct Mp3FileInfo {
  uint32_t flags;       // bit 0: ID3v1 tag found; bit 1: ID3v2 tag found
  uint32_t durationMs;
  char title[32];       // 30 bytes of the tag, always followed by two zero bytes
  char artist[32];
  char album[32];
  char year[4];         // as stored
  char comment[32];
  uint32_t genre;
  uint32_t track;       // ID3v1.1 track number, 0 when none
};

enum Mp3InfoFlags : uint32_t { kMp3HasId3v1 = 1, kMp3HasId3v2 = 2 };

// 1 filled, 0 when the file cannot be opened or holds no usable frame header.
int ReadMp3Info(const char* path, Mp3FileInfo* info);

// Bytes of the ID3v2 tag (header, body and, in version 4, footer) that begins with these ten
// bytes, or 0 when they do not begin one. Taggers may leave several tags in a row.
int64_t Id3v2TagBytes(const uint8_t* header);

}  // namespace vplayer
