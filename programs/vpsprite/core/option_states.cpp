/*
 * Implements the four option pages' states. Each page holds its lists or WavOptions, builds its
 * state record in GetState and takes one apart in SetState through the option_records parsers.
 * Called with a null or too small buffer, GetState only returns the size, so callers call it
 * twice. A record that does not parse resets the page to its defaults, while SetDefaults(false)
 * keeps a current choice the page accepts.
 */
#include "programs/vpsprite/core/option_states.h"

#include <cstring>

namespace {
constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
  // The first character goes into the lowest byte of the DWORD.
  return static_cast<DWORD>(static_cast<std::uint8_t>(a)) | static_cast<DWORD>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<DWORD>(static_cast<std::uint8_t>(c)) << 16 | static_cast<DWORD>(static_cast<std::uint8_t>(d)) << 24;
}
constexpr DWORD kDiv3 = MakeFourCC('D', 'I', 'V', '3');
constexpr DWORD kDiv4 = MakeFourCC('D', 'I', 'V', '4');

// Appends bytes to a record under construction.
void Put(std::vector<std::uint8_t>& out, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  out.insert(out.end(), p, p + n);
}

void PutCompressorPart(std::vector<std::uint8_t>& out, const VideoCompressorSelection& s) {
  // This layout is the one ReadCompressorPart reads: FourCC, state size, then the state bytes.
  Put(out, &s.fccHandler, 4);
  Put(out, &s.stateSize, 4);
  if (s.stateSize) Put(out, s.state, s.stateSize);
}

int Hand(const std::vector<std::uint8_t>& record, void* buffer, int size) {
  const int n = static_cast<int>(record.size());
  // The bytes are copied only when the whole record fits. The size is returned either way, and it
  // is 0 for an empty record.
  if (buffer && size >= n && n) std::memcpy(buffer, record.data(), record.size());
  return n;
}

void SelectFirstOrLast(VideoCompressorList& video, DWORD fourcc) {
  // Selects each entry in turn and stops at the first match. With no match the last entry stays
  // selected; an empty list selects nothing.
  for (int i = 0; i < video.Count(); ++i) {
    video.Select(i);
    if (video.FourCC(i) == fourcc) return;
  }
}
}  // namespace

// MPEG-4 ------------------------------------------------------------------------------------

Mpeg4OptionsState::Mpeg4OptionsState(AudioFormatList audio, VideoCompressorList video)
    : audio_(std::move(audio)), video_(std::move(video)) {
  // Both lists are rebuilt with no saved selection before the defaults pick from them.
  audio_.Rebuild(nullptr);
  video_.Rebuild(nullptr);
  SetDefaults(true);
}

void Mpeg4OptionsState::SetDefaults(bool reset) {
  const WAVEFORMATEX* format = audio_.GetSelectedFormat();
  // The current format is kept only when reset is false and the format is MPEG Layer-3.
  if (reset || !format || format->wFormatTag != WAVE_FORMAT_MPEGLAYER3) {
    audio_.SelectTag(-1);
    audio_.SelectDefaultMp3Format(12000);
  }
  const DWORD selected = video_.Selected() >= 0 ? video_.FourCC(video_.Selected()) : 0;
  // A call without reset keeps only a DIV3 or DIV4 selection.
  if (reset || (selected != kDiv3 && selected != kDiv4)) video_.SelectFourCC(kDiv4);
}

bool Mpeg4OptionsState::SelectMode(bool qualityFirst) { return video_.SelectFourCC(qualityFirst ? kDiv3 : kDiv4); }

int Mpeg4OptionsState::GetState(void* buffer, int size) {
  std::vector<std::uint8_t> record;
  // With no compressor selected, the record is a bare wave format, which ParseMpeg4Record
  // recognises.
  if (const VideoCompressorSelection* s = video_.GetSelection()) PutCompressorPart(record, *s);
  if (const WAVEFORMATEX* f = audio_.GetSelectedFormat()) Put(record, f, WaveFormatSize(*f));
  return Hand(record, buffer, size);
}

void Mpeg4OptionsState::SetState(const void* bytes, int size) {
  // A null or empty record leaves the state unchanged. Only a record that fails to parse resets
  // the page.
  if (!bytes || size <= 0) return;
  const std::optional<CodecRecord> record = ParseMpeg4Record(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size));
  if (!record) return SetDefaults(true);
  // The selection's state pointer and the format point into `bytes`.
  video_.Rebuild(record->video ? &*record->video : nullptr);
  audio_.Rebuild(record->audio);
}

// AVI ---------------------------------------------------------------------------------------

AviOptionsState::AviOptionsState(AudioFormatList audio, VideoCompressorList video)
    : audio_(std::move(audio)), video_(std::move(video)) {
  audio_.Rebuild(nullptr);
  video_.Rebuild(nullptr);
  SetDefaults(true);
}

void AviOptionsState::SetDefaults(bool reset) {
  if (reset) quality_ = 10000;
  // Without reset, any selected audio format and any selected compressor are kept.
  if (reset || !audio_.GetSelectedFormat()) audio_.SelectDefaultAviFormat();
  if (reset || video_.Selected() < 0) SelectFirstOrLast(video_, kDiv4);
}

int AviOptionsState::GetState(void* buffer, int size) {
  std::vector<std::uint8_t> record;
  const VideoCompressorSelection* s = video_.GetSelection();
  const WAVEFORMATEX* f = audio_.GetSelectedFormat();
  // Both parts are required. Without either one the record is empty, and load then treats it as
  // missing.
  if (s && f) {
    PutCompressorPart(record, *s);
    // quality_ goes as 4 raw bytes between the compressor part and the wave format, which is where
    // ParseAviRecord looks for it.
    Put(record, &quality_, 4);
    Put(record, f, WaveFormatSize(*f));
  }
  return Hand(record, buffer, size);
}

void AviOptionsState::SetState(const void* bytes, int size) {
  if (!bytes || size <= 0) return;
  const std::optional<CodecRecord> record = ParseAviRecord(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size));
  if (!record) return SetDefaults(true);
  quality_ = record->quality;
  // ParseAviRecord succeeds only with a compressor part, so record->video is set here.
  video_.Rebuild(&*record->video);
  audio_.Rebuild(record->audio);
}

// MP3 ---------------------------------------------------------------------------------------

Mp3OptionsState::Mp3OptionsState(AudioFormatList audio) : audio_(std::move(audio)) {
  audio_.Rebuild(nullptr);
  SetDefaults(true);
}

void Mp3OptionsState::SetDefaults(bool reset) {
  const WAVEFORMATEX* format = audio_.GetSelectedFormat();
  // Without reset, a selected MPEG Layer-3 format is kept.
  if (!reset && format && format->wFormatTag == WAVE_FORMAT_MPEGLAYER3) return;
  audio_.SelectTag(-1);
  audio_.SelectDefaultMp3Format(16000);
}

int Mp3OptionsState::GetState(void* buffer, int size) {
  std::vector<std::uint8_t> record;
  if (const WAVEFORMATEX* f = audio_.GetSelectedFormat()) Put(record, f, WaveFormatSize(*f));
  return Hand(record, buffer, size);
}

void Mp3OptionsState::SetState(const void* bytes, int size) {
  if (!bytes || size <= 0) return;
  // An MP3 record is one whole wave format with no other part.
  if (const WAVEFORMATEX* format = WholeWaveFormat(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)))
    audio_.Rebuild(format);
  else
    SetDefaults(true);
}

// WAVE --------------------------------------------------------------------------------------

void WavOptionsState::SetDefaults(bool reset) {
  // After reset zeros the fields, the checks below give 2 channels, 16 bits and 44100 samples per
  // second, with advanced off.
  if (reset) options_ = {0, 0, 0, 0};
  // A loaded useAdvanced value is folded to 0 or 1.
  options_.useAdvanced = options_.useAdvanced ? 1 : 0;
  if (options_.channels < 1 || options_.channels > 2) options_.channels = 2;
  if (options_.bitsPerSample != 8 && options_.bitsPerSample != 16) options_.bitsPerSample = 16;
  // Any other rate, for example 96000, becomes 44100.
  switch (options_.samplesPerSec) {
    case 8000: case 11025: case 22050: case 32000: case 44100: case 48000: break;
    default: options_.samplesPerSec = 44100;
  }
}

int WavOptionsState::GetState(void* buffer, int size) {
  if (buffer && size >= static_cast<int>(sizeof options_)) std::memcpy(buffer, &options_, sizeof options_);
  return static_cast<int>(sizeof options_);
}

void WavOptionsState::SetState(const void* record, int size) {
  // Only a record of exactly sizeof options_ is taken, and SetDefaults(false) then checks it field
  // by field.
  if (record && size == static_cast<int>(sizeof options_)) {
    std::memcpy(&options_, record, sizeof options_);
    SetDefaults(false);
  } else {
    SetDefaults(true);
  }
}
