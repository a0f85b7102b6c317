// MPEG audio frame headers as the file tools read them: fields, tables and texts.
//
// Bit rates and frame lengths follow the tools' own rules: one 144000 x rate / sample rate
// frame length (whole bytes, plus the padding byte) for every layer, and the Layer III rows of versions 2.0 and 2.5 as listed.
#pragma once

#include <cstdint>
#include <string>

namespace ripper {

struct TMPEGHeaderFields {
  uint8_t Version = 0;  // 0 unknown, 1 = 1.0, 2 = 2.0, 3 = 2.5
  uint8_t Layer = 0;    // 0 unknown, 1..3
  int SampleRate = 0;
  int BitRate = 0;      // kbit/s
  uint8_t Mode = 0;
  bool Copyright = false;
  bool Original = false;
  bool Padding = false;
  bool ErrorProtection = false;  // the protection bit as stored (true = no CRC)
  uint16_t FrameLength = 0;
  uint16_t Duration = 0;         // seconds
};

// Decodes one big-endian header value for a file of `fileLength` bytes. Every field is
// reset first; a value without the 11 sync bits leaves them all 0.
TMPEGHeaderFields DecodeMpegHeader(uint32_t value, int64_t fileLength);

int MpegSampleRate(int version, int index);
int MpegBitRate(int version, int layer, int index);

const char* MpegVersionText(int version);
const char* MpegLayerText(int layer);
const char* MpegModeText(int mode);

}  // namespace ripper
