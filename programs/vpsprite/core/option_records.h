// The option pages' state records taken apart, each inner size checked against the record
// (the settings file is outside input). Pointers point into the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "converter/jobs/job_params.h"

// A page's state record, as the settings file stores it.
class IOptionState {
 public:
  virtual ~IOptionState() = default;
  // The record's size; the bytes too when `buffer` holds at least that many.
  virtual int GetState(void* buffer, int size) = 0;
  virtual void SetState(const void* record, int size) = 0;
  // The page's defaults; `reset` false keeps a selection the page's rule accepts.
  virtual void SetDefaults(bool reset) = 0;
};

// A wave format that fills a block of `size` bytes exactly (18 + cbSize); null otherwise.
const WAVEFORMATEX* WholeWaveFormat(const std::uint8_t* block, std::size_t size);

struct CodecRecord {
  std::optional<VideoCompressorSelection> video;  // FourCC, state size S, S bytes
  const WAVEFORMATEX* audio = nullptr;
  DWORD quality = 10000;
};

// MPEG-4: [compressor part] [wave format]; a record that is one whole wave format was written
// with no compressor selected.
std::optional<CodecRecord> ParseMpeg4Record(const std::uint8_t* record, std::size_t size);
// AVI: compressor part, quality (0..10000, clamped), wave format.
std::optional<CodecRecord> ParseAviRecord(const std::uint8_t* record, std::size_t size);
