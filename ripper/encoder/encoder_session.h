// One encode: the PCM source, LAME and the output file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ripper/encoder/encoder_settings.h"
#include "ripper/encoder/mp3_output.h"
#include "ripper/encoder/pcm_source.h"

typedef struct lame_global_struct lame_global_flags;

namespace mpge {

constexpr int kSamplesPerFrame = 1152;

class EncoderSession {
 public:
  // Null with *result set (kMpgeNoInput, kMpgeBadInput, kMpgeNoOutput, kMpgeRefused).
  static std::unique_ptr<EncoderSession> Start(const EncoderSettings& settings, int* result);
  ~EncoderSession();
  EncoderSession(const EncoderSession&) = delete;
  EncoderSession& operator=(const EncoderSession&) = delete;

  // Frames of 1152 input samples; 0xFFFFFFFF when the input length is unknown.
  uint32_t FrameCount() const;
  // kMpgeOk while input is left, kMpgeFinished after the last frame and the flush.
  int ProcessFrame();
  // Finishes the file: the info frame is written back after a complete encode.
  int Close();

 private:
  EncoderSession() = default;
  bool Configure(const EncoderSettings& settings);
  int Finish();
  // Logs LAME's return code of a failed call; answers kMpgeRefused.
  int LameFailed(const char* call, int code);

  std::unique_ptr<PcmSource> source_;
  std::unique_ptr<Mp3Output> output_;
  lame_global_flags* lame_ = nullptr;
  std::vector<int16_t> pcm_;
  std::vector<uint8_t> mp3_;
  int64_t framesRead_ = 0;
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace mpge
