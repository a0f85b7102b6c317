// Audio compression drivers over libavcodec, in the shape of a compression manager: drivers,
// the format tags each offers, and per tag its standard formats as whole wave formats
// (18 + cbSize bytes). Only tags whose encoder this libavcodec has are listed.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wave_format.h"
#include "platform/media/codecs/encoder_lookup.h"

struct AudioFormatEntry {
  std::vector<BYTE> format;  // 18 + cbSize bytes
  std::string description;   // "128 kBit/s, 44,100 Hz, Stereo"
};

struct AudioFormatTagEntry {
  WORD tag = 0;
  std::string name;
  std::vector<AudioFormatEntry> formats;
};

struct AudioDriverEntry {
  std::string name;
  std::vector<AudioFormatTagEntry> tags;
};

// The libavcodec encoder that produces a tag (null when the tag is unknown).
const char* AudioEncoderForTag(WORD tag);
// Drivers in a fixed order: MPEG Layer-3, MPEG Layer-2, IMA ADPCM, MS ADPCM, A-law, mu-law,
// GSM 6.10, then the PCM converter (tag 1).
std::vector<AudioDriverEntry> EnumerateAudioDrivers(const EncoderLookup& has = LibavcodecHasEncoder);
// The standard formats of one tag, whatever the encoders present.
std::vector<AudioFormatEntry> StandardAudioFormats(WORD tag);
// The header of a whole format block (which is at least 18 bytes).
WAVEFORMATEX WaveHeaderOf(const std::vector<BYTE>& format);
