// What the four output option pages hold without their windows: the chosen codecs and
// options, their defaults, and the state records the settings file keeps. A record is outside
// input: every inner size is checked against the record, and a record that does not parse
// leaves the page's defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/codecs/audio_format_list.h"
#include "converter/codecs/video_compressor_list.h"
#include "converter/jobs/job_params.h"
#include "programs/vpsprite/core/option_records.h"

// The MPEG-4 page: a "DIV4" (or, quality first, "DIV3") compressor and an MPEG Layer-3 format.
class Mpeg4OptionsState final : public IOptionState {
 public:
  Mpeg4OptionsState(AudioFormatList audio = AudioFormatList(), VideoCompressorList video = VideoCompressorList());
  int GetState(void* buffer, int size) override;
  void SetState(const void* record, int size) override;
  void SetDefaults(bool reset) override;
  // Quality first: selects the first "DIV3" compressor, else "DIV4"; false when none.
  bool SelectMode(bool qualityFirst);

  AudioFormatList& Audio() { return audio_; }
  VideoCompressorList& Video() { return video_; }

 private:
  AudioFormatList audio_;
  VideoCompressorList video_;
};

// The AVI page: any compressor, any compressed audio format and a quality 0..10000.
class AviOptionsState final : public IOptionState {
 public:
  AviOptionsState(AudioFormatList audio = AudioFormatList(), VideoCompressorList video = VideoCompressorList());
  int GetState(void* buffer, int size) override;
  void SetState(const void* record, int size) override;
  void SetDefaults(bool reset) override;

  AudioFormatList& Audio() { return audio_; }
  VideoCompressorList& Video() { return video_; }
  DWORD Quality() const { return quality_; }
  void SetQuality(DWORD quality) { quality_ = quality > 10000 ? 10000 : quality; }

 private:
  AudioFormatList audio_;
  VideoCompressorList video_;
  DWORD quality_ = 10000;
};

// The MP3 page: an MPEG Layer-3 format.
class Mp3OptionsState final : public IOptionState {
 public:
  explicit Mp3OptionsState(AudioFormatList audio = AudioFormatList());
  int GetState(void* buffer, int size) override;
  void SetState(const void* record, int size) override;
  void SetDefaults(bool reset) override;

  AudioFormatList& Audio() { return audio_; }

 private:
  AudioFormatList audio_;
};

// The WAVE page: PCM options, used only when "use advanced" is set.
class WavOptionsState final : public IOptionState {
 public:
  WavOptionsState() { SetDefaults(true); }
  int GetState(void* buffer, int size) override;
  void SetState(const void* record, int size) override;
  void SetDefaults(bool reset) override;

  const WavOptions& Options() const { return options_; }
  WavOptions& Options() { return options_; }

 private:
  WavOptions options_;
};
