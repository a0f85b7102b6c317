// Values the DVD navigator reports: domains, time codes, locations, events, button highlights.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::dvd {

enum class DvdDomain : int {
  FirstPlay = 1,
  VideoManagerMenu = 2,
  VideoTitleSetMenu = 3,
  Title = 4,
  Stop = 5,
};

struct DvdTimeCode {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
};

// 90 kHz ticks to a time code at the given frame rate (25 or 30).
DvdTimeCode TimeCodeFromTicks(std::int64_t ticks, int framesPerSecond);
std::int64_t TicksFromTimeCode(const DvdTimeCode& time, int framesPerSecond);

struct DvdLocation {
  int title = 0;
  int chapter = 0;
  DvdTimeCode time;
};

enum class DvdEventKind {
  DomainChange,  // param = the new DvdDomain
  TitleChange,   // param = title (title domain only)
  ChapterStart,  // param = chapter (title domain only)
  StillOn,       // param = 1 when StillOff can end the still (it has no buttons)
  StillOff,
  Error,         // param = DvdErrorKind
  Stopped,       // the disc's program ended
};

enum class DvdErrorKind : int {
  ReadFailed = 1,
  Scrambled = 2,
};

struct DvdEvent {
  DvdEventKind kind;
  int param = 0;
};

// A selected button's rectangle on the picture and the colours of its highlight: four palette
// indices and four contrasts (0 transparent .. 15 opaque) for the pixels 0..3 of the sub-picture.
struct DvdHighlight {
  bool shown = false;
  int button = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::array<std::uint8_t, 4> colour{};
  std::array<std::uint8_t, 4> alpha{};
};

// 16 palette entries as 0x00YYCrCb (the program chain's colour lookup table).
using DvdPalette = std::array<std::uint32_t, 16>;

enum class DvdAudioFormat : int { Ac3 = 0, Mpeg1 = 2, Mpeg2 = 3, Lpcm = 4, Dts = 6, Other = -1 };

struct DvdAudioAttributes {
  DvdAudioFormat format = DvdAudioFormat::Other;
  std::string language;  // ISO 639-1 ("en"), empty when the disc gives none
  int channels = 0;
  int streamId = -1;     // its packets: 0x80+n AC-3, 0x88+n DTS, 0xA0+n LPCM, 0xC0+n MPEG; -1 absent
};

// A stream's two-letter language code as stored ('e' << 8 | 'n'): "en", empty for none.
std::string LanguageFromCode(std::uint16_t code);
// The format of an audio stream's attributes (their first three bits).
DvdAudioFormat AudioFormatOfCode(int code);
// The packet id of physical audio stream `physical` in `format`, -1 for a format not played.
int AudioStreamId(DvdAudioFormat format, int physical);

struct DvdSubpictureAttributes {
  std::string language;
  int physical = -1;     // 0..31, -1 when not present
};

}  // namespace platform::dvd
