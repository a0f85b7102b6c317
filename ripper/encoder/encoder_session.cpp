/*
 * Runs one MP3 encode through LAME. Start opens the PCM source, configures LAME from the settings
 * and creates the output file, sizing the PCM buffer for one frame of 1152 samples per channel.
 * ProcessFrame reads a frame, encodes it and appends the bytes, and calls Finish to flush LAME
 * once input runs short or its known length is reached. Close writes LAME's info frame back over
 * the first frame after a finished encode, then gives the output the stream facts its container
 * header needs; the destructor closes if needed and frees LAME.
 */
#include "ripper/encoder/encoder_session.h"

#include <algorithm>
#include <string>

#include <lame/lame.h>

#include "platform/base/log.h"

namespace mpge {
namespace {
// Worst-case encode output for one frame: 1152 * 5 / 4 + 7200 = 1440 + 7200 = 8640 bytes.
constexpr std::size_t kMp3BufferBytes = kSamplesPerFrame * 5 / 4 + 7200;
constexpr int kCarefulQuality = 2;
constexpr int kFixedLowPassHz = 16000;

// Mode 3 (mid/side) maps to joint stereo here; Configure forces mid/side on top of it.
MPEG_mode ModeOf(int mode) {
  switch (mode) {
    case 0: return MONO;
    case 1: return STEREO;
    case 4: return DUAL_CHANNEL;
    default: return JOINT_STEREO;  // 2 joint, 3 mid/side (forced below)
  }
}
}  // namespace

// On any failure the partly built session is destroyed, and its destructor frees LAME if Configure
// got as far as creating it.
std::unique_ptr<EncoderSession> EncoderSession::Start(const EncoderSettings& settings,
                                                      int* result) {
  std::unique_ptr<EncoderSession> session(new EncoderSession());
  if (settings.memoryInput) {
    session->source_ = MemorySource::Create(settings.memory, result);
  } else if (settings.inputPath.empty()) {
    MORVANE_LOG(ripper, Error, "encoder: no input was configured");
    *result = kMpgeNoInput;
  } else {
    session->source_ = WaveFileSource::Open(settings.inputPath, result);
  }
  // The source factories set *result themselves when they fail; the no-input branch also arrives
  // here with source_ null.
  if (!session->source_) return nullptr;
  if (!session->Configure(settings)) {
    *result = kMpgeRefused;
    return nullptr;
  }
  if (settings.outputPath.empty()) MORVANE_LOG(ripper, Error, "encoder: no output file was configured");
  session->output_ = settings.outputPath.empty()
                         ? nullptr
                         : Mp3Output::Create(settings.outputPath, settings.outputFormat);
  if (!session->output_) {
    *result = kMpgeNoOutput;
    return nullptr;
  }
  // Samples are interleaved, so a stereo source needs 1152 * 2 = 2304 slots and a mono one 1152.
  session->pcm_.resize(std::size_t{kSamplesPerFrame} * session->source_->Channels());
  session->mp3_.resize(kMp3BufferBytes);
  *result = kMpgeOk;
  return session;
}

bool EncoderSession::Configure(const EncoderSettings& s) {
  lame_ = lame_init();
  if (!lame_) {
    MORVANE_LOG(ripper, Error, "encoder: LAME cannot be initialised (lame_init)");
    return false;
  }
  const int channels = source_->Channels();
  lame_set_num_channels(lame_, channels);
  lame_set_in_samplerate(lame_, source_->Rate());
  // A negative TotalFrames means the length is unknown, so LAME is told nothing.
  if (source_->TotalFrames() >= 0)
    lame_set_num_samples(lame_, static_cast<unsigned long>(source_->TotalFrames()));
  lame_set_write_id3tag_automatic(lame_, 0);
  lame_set_bWriteVbrTag(lame_, 1);
  // A one-channel source is always encoded as mono; a stereo source with mode 0 is also given
  // MONO.
  lame_set_mode(lame_, channels == 1 && s.mode != 0 ? MONO : ModeOf(s.mode));
  if (s.mode == 3) lame_set_force_ms(lame_, 1);
  if (s.vbr) {
    lame_set_VBR(lame_, vbr_default);
    lame_set_VBR_q(lame_, s.vbrLevel);
    if (s.vbrLow) lame_set_VBR_min_bitrate_kbps(lame_, s.vbrLow);
    if (s.vbrHigh) lame_set_VBR_max_bitrate_kbps(lame_, s.vbrHigh);
  } else {
    lame_set_VBR(lame_, vbr_off);
    lame_set_brate(lame_, s.bitRate);
  }
  lame_set_emphasis(lame_, s.emphasis);
  if (s.psyAnalysis) lame_set_quality(lame_, kCarefulQuality);
  // Percentages of Nyquist, swapped if given in reverse: at 44100 Hz with 55 and 70, Nyquist is
  // 22050, the low-pass sits at 22050 * 125 / 200 = 13781 Hz and its width is 22050 * 15 / 100 =
  // 3307 Hz. Rates above 48000 are treated as 48000.
  if (s.extFilter) {
    const int nyquist = std::min(source_->Rate(), 48000) / 2;
    const int low = std::min(s.extFilterLow, s.extFilterHigh);
    const int high = std::max(s.extFilterLow, s.extFilterHigh);
    lame_set_lowpassfreq(lame_, nyquist * (low + high) / 200);
    // Equal percentages would give a width of 0, so at least 1 Hz is set.
    lame_set_lowpasswidth(lame_, std::max(1, nyquist * (high - low) / 100));
  } else if (s.fixedLowPass) {
    lame_set_lowpassfreq(lame_, kFixedLowPassHz);
  }
  lame_set_asm_optimizations(lame_, MMX, s.units[0]);
  // LAME has one 3DNow switch, so either 3DNow item turns it on.
  lame_set_asm_optimizations(lame_, AMD_3DNOW, s.units[1] || s.units[3]);
  lame_set_asm_optimizations(lame_, SSE, s.units[2]);
  const int checked = lame_init_params(lame_);
  // A negative result from lame_init_params means LAME rejected the combination; the session is
  // then dropped with kMpgeRefused.
  if (checked < 0) {
    const std::string rate = s.vbr ? "VBR level " + std::to_string(s.vbrLevel) : std::to_string(s.bitRate) + " kbit/s";
    MORVANE_LOG(ripper, Error, "encoder: LAME refuses the settings (lame_init_params %d): %d channels, %d Hz, %s, mode %d",
                checked, channels, source_->Rate(), rate.c_str(), s.mode);
  }
  return checked >= 0;
}

EncoderSession::~EncoderSession() {
  // Close has to run before lame_close because it reads the mode, rate and bitrate from LAME.
  if (!closed_) Close();
  if (lame_) lame_close(lame_);
}

uint32_t EncoderSession::FrameCount() const {
  const int64_t total = source_->TotalFrames();
  if (total < 0) return 0xFFFFFFFFu;
  // Rounds up: 45251 samples give (45251 + 1151) / 1152 = 40 frames.
  return static_cast<uint32_t>((total + kSamplesPerFrame - 1) / kSamplesPerFrame);
}

int EncoderSession::ProcessFrame() {
  if (finished_) return kMpgeFinished;
  // After Close, or without an output, no more frames are accepted, but a finished encode keeps
  // answering kMpgeFinished.
  if (closed_ || !output_) return kMpgeNotConfigured;
  const int64_t got = source_->Read(pcm_.data(), kSamplesPerFrame);
  if (got < 0) return kMpgeReadError;
  if (got > 0) {
    // The mono call passes the same buffer as both left and right.
    const int bytes =
        source_->Channels() == 2
            ? lame_encode_buffer_interleaved(lame_, pcm_.data(), static_cast<int>(got),
                                             mp3_.data(), static_cast<int>(mp3_.size()))
            : lame_encode_buffer(lame_, pcm_.data(), pcm_.data(), static_cast<int>(got),
                                 mp3_.data(), static_cast<int>(mp3_.size()));
    if (bytes < 0) return LameFailed("lame_encode_buffer", bytes);
    if (!output_->Write(mp3_.data(), bytes)) return kMpgeWriteError;
    framesRead_ += got;
  }
  const int64_t total = source_->TotalFrames();
  // A short read, including zero, ends the encode. A known total ends it on the frame that reaches
  // it, e.g. 2304 samples finish on the second frame without a third read.
  const bool atEnd = got < kSamplesPerFrame || (total >= 0 && framesRead_ >= total);
  return atEnd ? Finish() : kMpgeOk;
}

int EncoderSession::LameFailed(const char* call, int code) {
  MORVANE_LOG(ripper, Error, "encoder: LAME refuses to encode (%s %d) after %lld samples", call, code,
              static_cast<long long>(framesRead_));
  return kMpgeRefused;
}

int EncoderSession::Finish() {
  // Flushes the samples LAME still holds. finished_ is set only after these bytes are written, and
  // only then does Close rewrite the info frame.
  const int bytes = lame_encode_flush(lame_, mp3_.data(), static_cast<int>(mp3_.size()));
  if (bytes < 0) return LameFailed("lame_encode_flush", bytes);
  if (!output_->Write(mp3_.data(), bytes)) return kMpgeWriteError;
  finished_ = true;
  return kMpgeFinished;
}

int EncoderSession::Close() {
  // A second Close does nothing, so the destructor and MPGE_closeCoder can both call it.
  if (closed_) return kMpgeOk;
  closed_ = true;
  if (!output_) return kMpgeOk;
  bool written = true;
  if (finished_) {
    uint8_t frame[2880];
    const std::size_t size = lame_get_lametag_frame(lame_, frame, sizeof frame);
    // When the buffer is too small LAME reports the size it needs instead, so an oversized answer
    // skips the rewrite.
    if (size <= sizeof frame) written = output_->RewriteFirstFrame(frame, size);
  }
  StreamFacts facts;
  facts.channels = lame_get_mode(lame_) == MONO ? 1 : 2;
  facts.rate = lame_get_out_samplerate(lame_);
  facts.bitRate = lame_get_VBR(lame_) == vbr_off ? lame_get_brate(lame_) : lame_get_VBR_mean_bitrate_kbps(lame_);
  // A non-positive bitrate becomes 128, so the container header never records a zero byte rate.
  if (facts.bitRate <= 0) facts.bitRate = 128;
  facts.samples = static_cast<uint32_t>(framesRead_);
  // The output is closed even when the rewrite failed; both outcomes decide the result.
  written = output_->Close(facts) && written;
  return written ? kMpgeOk : kMpgeWriteError;
}

}  // namespace mpge
