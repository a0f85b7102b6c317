#include "engine/sources/mp3/mp3_audio_locator.h"

#include <algorithm>
#include <cstring>

#include "engine/mpeg/mp3_info.h"

namespace vplayer {
namespace {
constexpr uint32_t kInfoMagic = 0x494E464Fu;  // "INFO"
constexpr uint32_t kId3Magic = 0x494433u;     // "ID3"
constexpr int kId3v1Bytes = 128;
constexpr int kMaxJunk = 1024;

bool IsSyncWord(uint32_t sixteenBits) { return sixteenBits >= 0xFFE0 && sixteenBits <= 0xFFFE; }

bool EndsWithId3v1(CByteStream& file, int64_t size, int64_t audioStart) {
  if (size - audioStart < kId3v1Bytes) return false;
  char tag[3] = {};
  file.Seek(size - kId3v1Bytes);
  return file.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
}
}  // namespace

Mp3AudioSpan LocateMp3Audio(CByteStream& file) {
  const int64_t size = file.Control(kCtlSize);
  file.Seek(0);
  int64_t start = 0;
  const uint32_t head = file.PeekBE32();
  if (head == kInfoMagic) {
    file.Read(nullptr, 4);
    const int64_t length = file.ReadBE32();
    start = std::min(size, 8 + length);
  } else if ((head >> 8) == kId3Magic) {
    // Every tag of a row of them (taggers may leave an old one behind the new one).
    uint8_t header[10] = {};
    while (start < size && file.Peek(header, 10) == 10 && Id3v2TagBytes(header) > 0) {
      start = std::min(size, start + Id3v2TagBytes(header));
      file.Seek(start);
    }
    if (start == 0) start = std::min<int64_t>(size, 10);  // a tag header cut short
  } else if ((head >> 16) <= 0xFFDF) {
    int64_t skipped = 0;
    while (skipped < kMaxJunk && skipped < size && !IsSyncWord(file.PeekBE16())) {
      file.Read(nullptr, 1);
      ++skipped;
    }
    start = skipped;
  }
  // A trailing ID3v1 tag is never audio, whatever precedes the audio.
  const int64_t end = EndsWithId3v1(file, size, start) ? size - kId3v1Bytes : size;
  return {start, std::max<int64_t>(0, end - start)};
}

}  // namespace vplayer
