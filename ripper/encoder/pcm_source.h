// Where the encoder's PCM comes from: a WAVE file or the caller's read function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ripper/encoder/mpge_api.h"
#include "ripper/encoder/wave_reader.h"

namespace mpge {

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual int Channels() const = 0;
  virtual int Rate() const = 0;
  // Sample frames in all, or -1 when unknown.
  virtual int64_t TotalFrames() const = 0;
  // Reads up to `frames` sample frames as interleaved 16-bit samples. Returns the frames
  // read; fewer only at the end. -1 on a read error.
  virtual int64_t Read(int16_t* out, int64_t frames) = 0;
};

class WaveFileSource : public PcmSource {
 public:
  // Null with *result set when the file cannot be opened (kMpgeNoInput) or is not a PCM
  // WAVE file the encoder takes (kMpgeBadInput).
  static std::unique_ptr<WaveFileSource> Open(const std::string& path, int* result);
  ~WaveFileSource() override;

  int Channels() const override { return layout_.channels; }
  int Rate() const override { return layout_.rate; }
  int64_t TotalFrames() const override { return layout_.SampleFrames(); }
  int64_t Read(int16_t* out, int64_t frames) override;

 private:
  WaveFileSource(std::FILE* file, std::string path, WaveLayout layout);
  // Logs why the samples could not be read; answers the read's failure (-1).
  int64_t ReadFailed();
  std::FILE* file_;
  std::string path_;
  WaveLayout layout_;
  int64_t framesLeft_;
  std::vector<uint8_t> bytes_;
};

class MemorySource : public PcmSource {
 public:
  // Null (kMpgeBadInput) unless 16-bit mono or stereo with a read function.
  static std::unique_ptr<MemorySource> Create(const MpgeMemoryInput& input, int* result);

  int Channels() const override { return input_.channels; }
  int Rate() const override { return input_.rate; }
  int64_t TotalFrames() const override;
  int64_t Read(int16_t* out, int64_t frames) override;

 private:
  explicit MemorySource(const MpgeMemoryInput& input) : input_(input) {}
  MpgeMemoryInput input_;
  bool ended_ = false;
};

}  // namespace mpge
