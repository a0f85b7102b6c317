/*
 * Converts between 90 kHz ticks and time codes, reads two-letter language codes, and maps audio
 * format codes and physical stream numbers to packet ids.
 */
#include "platform/dvd/dvd_types.h"

namespace platform::dvd {

DvdTimeCode TimeCodeFromTicks(std::int64_t ticks, int framesPerSecond) {
  // Negative ticks give a zero time code.
  if (ticks < 0) ticks = 0;
  const std::int64_t totalSeconds = ticks / 90000;
  DvdTimeCode t;
  t.hours = static_cast<int>(totalSeconds / 3600);
  t.minutes = static_cast<int>(totalSeconds / 60 % 60);
  t.seconds = static_cast<int>(totalSeconds % 60);
  // Frames come from the ticks left over after whole seconds: 93,600 ticks at 25 fps is 1 second,
  // and 3,600 × 25 / 90,000 = 1 frame.
  t.frames = static_cast<int>(ticks % 90000 * framesPerSecond / 90000);
  return t;
}

std::int64_t TicksFromTimeCode(const DvdTimeCode& time, int framesPerSecond) {
  const std::int64_t seconds = std::int64_t{time.hours} * 3600 + time.minutes * 60 + time.seconds;
  // A frame rate of 0 or less drops the frames rather than dividing by it; 1 frame at 25 fps adds
  // 3,600 ticks.
  return seconds * 90000 + (framesPerSecond > 0 ? std::int64_t{time.frames} * 90000 / framesPerSecond : 0);
}

std::string LanguageFromCode(std::uint16_t code) {
  if (code == 0 || code == 0xffff) return {};
  const char a = static_cast<char>(code >> 8), b = static_cast<char>(code & 0xff);
  // Only lowercase letters are accepted.
  if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return {};
  return std::string{a, b};
}

DvdAudioFormat AudioFormatOfCode(int code) {
  switch (code) {
    case 0: return DvdAudioFormat::Ac3;
    case 2: return DvdAudioFormat::Mpeg1;
    case 3: return DvdAudioFormat::Mpeg2;
    case 4: return DvdAudioFormat::Lpcm;
    case 6: return DvdAudioFormat::Dts;
    default: return DvdAudioFormat::Other;
  }
}

int AudioStreamId(DvdAudioFormat format, int physical) {
  if (physical < 0 || physical > 7) return -1;
  switch (format) {
    case DvdAudioFormat::Ac3: return 0x80 + physical;
    case DvdAudioFormat::Dts: return 0x88 + physical;
    case DvdAudioFormat::Lpcm: return 0xA0 + physical;
    case DvdAudioFormat::Mpeg1:
    case DvdAudioFormat::Mpeg2: return 0xC0 + physical;
    case DvdAudioFormat::Other: return -1;
  }
  return -1;
}

}  // namespace platform::dvd
