/*
 * Builds a fixed catalogue of audio compression formats per wave format tag. Each entry is a
 * WAVEFORMATEX header followed by tag-specific extra bytes written little-endian, plus a readable
 * description. kTags ties each tag to its encoder name and to its tag and driver labels.
 * StandardAudioFormats sends a tag to its generator function. EnumerateAudioDrivers wraps each tag
 * whose encoder the lookup reports as a driver with one tag. The generators hold no state, so each
 * call rebuilds fresh vectors.
 */
#include "platform/media/codecs/audio_codecs.h"

#include <cstdio>
#include <cstring>

namespace {

struct TagInfo {
  WORD tag;
  const char* encoder;
  const char* tagName;
  const char* driverName;
};

// Row order is the order EnumerateAudioDrivers lists drivers in; AudioEncoderForTag returns the
// encoder of the first row whose tag matches.
constexpr TagInfo kTags[] = {
    {WAVE_FORMAT_MPEGLAYER3, "libmp3lame", "MPEG Layer-3", "MPEG Layer-3 Codec"},
    {WAVE_FORMAT_MPEG, "mp2", "MPEG Layer-2", "MPEG Layer-2 Codec"},
    {WAVE_FORMAT_IMA_ADPCM, "adpcm_ima_wav", "IMA ADPCM", "IMA ADPCM Codec"},
    {WAVE_FORMAT_ADPCM, "adpcm_ms", "Microsoft ADPCM", "MS ADPCM Codec"},
    {WAVE_FORMAT_ALAW, "pcm_alaw", "CCITT A-Law", "CCITT G.711 A-Law Codec"},
    {WAVE_FORMAT_MULAW, "pcm_mulaw", "CCITT u-Law", "CCITT G.711 u-Law Codec"},
    {WAVE_FORMAT_GSM610, "libgsm_ms", "GSM 6.10", "GSM 6.10 Codec"},
    {WAVE_FORMAT_PCM, "pcm_s16le", "PCM", "PCM Converter"},
};

// A comma is inserted for rates of 1000 and up: 44100 gives "44,100", 8000 gives "8,000", and 800
// stays "800".
std::string Thousands(DWORD rate) {
  char text[32];
  if (rate >= 1000)
    std::snprintf(text, sizeof text, "%u,%03u", rate / 1000, rate % 1000);
  else
    std::snprintf(text, sizeof text, "%u", rate);
  return text;
}

// Any count other than 1 reads as Stereo.
const char* ChannelText(int channels) { return channels == 1 ? "Mono" : "Stereo"; }

// Values are written little-endian, low byte first: Put32 of 0x00010002 writes 02 00 01 00.
void Put16(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  Put16(out, static_cast<WORD>(v));
  Put16(out, static_cast<WORD>(v >> 16));
}

// Produces the whole format block: the header with cbSize set to the extra byte count, followed by
// those bytes. An empty extra gives just the header with cbSize 0.
AudioFormatEntry Build(WAVEFORMATEX header, const std::vector<BYTE>& extra, std::string description) {
  header.cbSize = static_cast<WORD>(extra.size());
  AudioFormatEntry e;
  e.format.assign(sizeof header + extra.size(), 0);
  std::memcpy(e.format.data(), &header, sizeof header);
  if (!extra.empty()) std::memcpy(e.format.data() + sizeof header, extra.data(), extra.size());
  e.description = std::move(description);
  return e;
}

// cbSize is left unset here because Build always fills it.
WAVEFORMATEX Header(WORD tag, int channels, DWORD rate, DWORD avgBytes, WORD blockAlign, WORD bits) {
  WAVEFORMATEX h;
  h.wFormatTag = tag;
  h.nChannels = static_cast<WORD>(channels);
  h.nSamplesPerSec = rate;
  h.nAvgBytesPerSec = avgBytes;
  h.nBlockAlign = blockAlign;
  h.wBitsPerSample = bits;
  return h;
}

std::string RateDescription(int kbits, DWORD rate, int channels) {
  return std::to_string(kbits) + " kBit/s, " + Thousands(rate) + " Hz, " + ChannelText(channels);
}

std::string PlainDescription(DWORD rate, int bits, int channels) {
  return Thousands(rate) + " Hz, " + std::to_string(bits) + " Bit, " + ChannelText(channels);
}

void Mp3Formats(std::vector<AudioFormatEntry>& out) {
  struct Family {
    DWORD rates[3];
    std::vector<int> kbits;
    int blockFactor;  // bytes per frame = factor * bitrate / rate
  };
  const Family families[] = {
      {{48000, 44100, 32000}, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}, 144},
      {{24000, 22050, 16000}, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}, 72},
      {{12000, 11025, 8000}, {8, 16, 24, 32, 40, 48, 56, 64}, 72},
  };
  // Entries run by family, then rate, stereo before mono, then bitrate: 3·2·14 + 3·2·14 + 3·2·8 =
  // 216 formats.
  for (const Family& f : families)
    for (DWORD rate : f.rates)
      for (int channels = 2; channels >= 1; --channels)
        for (int kbits : f.kbits) {
          std::vector<BYTE> extra;
          Put16(extra, 1);                                                          // wID: MPEG
          Put32(extra, 2);                                                          // flags: padding off
          // Integer division truncates: 144·128·1000/44100 gives a 417-byte block at 128 kBit/s
          // and 44,100 Hz.
          Put16(extra, static_cast<WORD>(f.blockFactor * kbits * 1000 / static_cast<int>(rate)));  // nBlockSize
          Put16(extra, 1);                                                          // nFramesPerBlock
          Put16(extra, 1393);                                                       // nCodecDelay
          // Average bytes per second are kbits·125, so 128 kBit/s gives 16000; block align is 1
          // and bits per sample is 0.
          out.push_back(Build(Header(WAVE_FORMAT_MPEGLAYER3, channels, rate, static_cast<DWORD>(kbits) * 125, 1, 0),
                              extra, RateDescription(kbits, rate, channels)));
        }
}

void Mp2Formats(std::vector<AudioFormatEntry>& out) {
  const DWORD rates[] = {48000, 44100, 32000};
  const std::vector<int> stereo = {64, 96, 112, 128, 160, 192, 224, 256, 320, 384};
  const std::vector<int> mono = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192};
  // Stereo and mono draw on separate bitrate lists, giving 3·2·10 = 60 formats.
  for (DWORD rate : rates)
    for (int channels = 2; channels >= 1; --channels)
      for (int kbits : channels == 2 ? stereo : mono) {
        std::vector<BYTE> extra;
        Put16(extra, 2);                                   // layer 2
        Put32(extra, static_cast<DWORD>(kbits) * 1000);    // bit rate
        Put16(extra, channels == 2 ? 1 : 8);               // stereo or single channel
        Put16(extra, 1);                                   // mode extension
        Put16(extra, 1);                                   // no emphasis
        Put16(extra, 0x10);                                // MPEG-1
        Put32(extra, 0);
        Put32(extra, 0);
        // At 192 kBit/s and 48000 Hz the frame is 144·192000/48000 = 576 bytes, used as
        // nBlockAlign.
        const WORD block = static_cast<WORD>(144 * kbits * 1000 / static_cast<int>(rate));
        out.push_back(Build(Header(WAVE_FORMAT_MPEG, channels, rate, static_cast<DWORD>(kbits) * 125, block, 0), extra,
                            RateDescription(kbits, rate, channels)));
      }
}

// Block bytes per channel grow with rate: 256 up to 11025 Hz, 512 up to 22050 Hz, and 1024 above;
// the result is multiplied by the channel count, so 22050 Hz stereo gives 1024.
WORD AdpcmBlock(DWORD rate, int channels) {
  const int perChannel = rate <= 11025 ? 256 : rate <= 22050 ? 512 : 1024;
  return static_cast<WORD>(perChannel * channels);
}

void ImaFormats(std::vector<AudioFormatEntry>& out) {
  for (DWORD rate : {8000u, 11025u, 22050u, 44100u})
    for (int channels = 1; channels <= 2; ++channels) {
      const WORD block = AdpcmBlock(rate, channels);
      // Mono 8000 Hz has a 256-byte block, giving (256-4)·8/4+1 = 505 samples per block.
      const int samples = (block - 4 * channels) * 8 / (4 * channels) + 1;
      std::vector<BYTE> extra;
      Put16(extra, static_cast<WORD>(samples));
      // The average follows from block size and samples per block: 8000·256/505 truncates to 4055
      // bytes per second.
      const DWORD avg = static_cast<DWORD>(static_cast<double>(rate) * block / samples);
      out.push_back(Build(Header(WAVE_FORMAT_IMA_ADPCM, channels, rate, avg, block, 4), extra,
                          PlainDescription(rate, 4, channels)));
    }
}

void MsAdpcmFormats(std::vector<AudioFormatEntry>& out) {
  static const short coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  for (DWORD rate : {8000u, 11025u, 22050u, 44100u})
    for (int channels = 1; channels <= 2; ++channels) {
      const WORD block = AdpcmBlock(rate, channels);
      // Mono 8000 Hz gives (256-7)·2/1+2 = 500 samples per 256-byte block, so the average is
      // 8000·256/500 = 4096.
      const int samples = (block - 7 * channels) * 2 / channels + 2;
      std::vector<BYTE> extra;
      Put16(extra, static_cast<WORD>(samples));
      // The extra bytes hold samples per block, the coefficient count 7, then the 7 pairs, each
      // value stored as its 16-bit two's-complement pattern.
      Put16(extra, 7);
      for (const auto& c : coefficients) {
        Put16(extra, static_cast<WORD>(c[0]));
        Put16(extra, static_cast<WORD>(c[1]));
      }
      const DWORD avg = static_cast<DWORD>(static_cast<double>(rate) * block / samples);
      out.push_back(Build(Header(WAVE_FORMAT_ADPCM, channels, rate, avg, block, 4), extra,
                          PlainDescription(rate, 4, channels)));
    }
}

// A-law and mu-law share one layout of one byte per sample per channel, so bytes per second equal
// rate·channels and block align equals channels.
void G711Formats(WORD tag, std::vector<AudioFormatEntry>& out) {
  for (DWORD rate : {8000u, 11025u, 22050u, 44100u})
    for (int channels = 1; channels <= 2; ++channels)
      out.push_back(Build(Header(tag, channels, rate, rate * static_cast<DWORD>(channels), static_cast<WORD>(channels), 8), {},
                          PlainDescription(rate, 8, channels)));
}

// A single fixed mono 8,000 Hz entry; its extra bytes hold only the value 320.
void GsmFormats(std::vector<AudioFormatEntry>& out) {
  std::vector<BYTE> extra;
  Put16(extra, 320);
  out.push_back(Build(Header(WAVE_FORMAT_GSM610, 1, 8000, 1625, 65, 0), extra, "8,000 Hz, Mono, 1625 Bytes/s"));
}

// Rates follow the listed order, 16 bits before 8, stereo before mono, for 24 entries; 16-bit
// stereo at 44100 Hz gives align 4 and 176400 bytes per second.
void PcmFormats(std::vector<AudioFormatEntry>& out) {
  for (DWORD rate : {44100u, 48000u, 32000u, 22050u, 11025u, 8000u})
    for (int bits : {16, 8})
      for (int channels = 2; channels >= 1; --channels) {
        const WORD align = static_cast<WORD>(channels * bits / 8);
        out.push_back(Build(Header(WAVE_FORMAT_PCM, channels, rate, rate * align, align, static_cast<WORD>(bits)), {},
                            PlainDescription(rate, bits, channels)));
      }
}

}  // namespace

const char* AudioEncoderForTag(WORD tag) {
  for (const TagInfo& t : kTags)
    if (t.tag == tag) return t.encoder;
  return nullptr;
}

// Each call rebuilds the list; a tag outside the switch gives an empty vector.
std::vector<AudioFormatEntry> StandardAudioFormats(WORD tag) {
  std::vector<AudioFormatEntry> out;
  switch (tag) {
    case WAVE_FORMAT_MPEGLAYER3: Mp3Formats(out); break;
    case WAVE_FORMAT_MPEG: Mp2Formats(out); break;
    case WAVE_FORMAT_IMA_ADPCM: ImaFormats(out); break;
    case WAVE_FORMAT_ADPCM: MsAdpcmFormats(out); break;
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW: G711Formats(tag, out); break;
    case WAVE_FORMAT_GSM610: GsmFormats(out); break;
    case WAVE_FORMAT_PCM: PcmFormats(out); break;
    default: break;
  }
  return out;
}

// A driver appears only when the lookup is set and reports its encoder, so an empty lookup yields
// no drivers. Each driver carries exactly one tag with that tag's full standard format list.
std::vector<AudioDriverEntry> EnumerateAudioDrivers(const EncoderLookup& has) {
  std::vector<AudioDriverEntry> drivers;
  for (const TagInfo& t : kTags) {
    if (!has || !has(t.encoder)) continue;
    AudioDriverEntry driver;
    driver.name = t.driverName;
    driver.tags.push_back({t.tag, t.tagName, StandardAudioFormats(t.tag)});
    drivers.push_back(std::move(driver));
  }
  return drivers;
}

WAVEFORMATEX WaveHeaderOf(const std::vector<BYTE>& format) {
  WAVEFORMATEX h;
  // The header is copied only when the block is long enough to hold it.
  if (format.size() >= sizeof h) std::memcpy(&h, format.data(), sizeof h);
  return h;
}
