// A stand-in decoder for the player's thread tests: the "stream" is 0xFF 0xFE "RP" (which
// looks like a frame sync to the audio locator), the rate as a
// big-endian 32-bit number, a channel-count byte, then 16-bit PCM. It records what the
// thread asked of it.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sources/mp3/mp3_decoding.h"

namespace vplayer::mpeg_testing {

// One log is shared by the test and every decoding the factory makes, and each list keeps its
// calls in the order they came.
struct RawDecodingLog {
  std::mutex m;  // guards the lists below
  std::vector<float> balances;
  // Counts SetNeutralMix calls, which carry no value.
  int neutralMixes = 0;
  std::vector<std::array<float, 576>> lineEqualizers;
  std::vector<std::array<float, 32>> subbandEqualizers;
  std::vector<int64_t> seeks;
};

// The rate is written most significant byte first, so 44100 becomes 00 00 AC 44. Samples are
// copied in host byte order, two bytes each.
inline std::vector<char> RawPcmFile(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<char> bytes = {static_cast<char>(0xFF), static_cast<char>(0xFE), 'R', 'P', static_cast<char>(rate >> 24), static_cast<char>(rate >> 16),
                             static_cast<char>(rate >> 8), static_cast<char>(rate), static_cast<char>(channels)};
  const std::size_t at = bytes.size();
  bytes.resize(at + samples.size() * 2);
  // Skipped for no samples, so memcpy is never handed the data pointer of an empty vector.
  if (!samples.empty()) std::memcpy(bytes.data() + at, samples.data(), samples.size() * 2);
  return bytes;
}

class RawPcmDecoding : public IMp3Decoding {
 public:
  // 4 marker bytes, then 4 rate bytes, then 1 channel byte.
  static constexpr int kHeader = 9;
  // readDelay: how long each Read takes, as a slow decoder on a loaded machine would.
  RawPcmDecoding(std::shared_ptr<RawDecodingLog> log, int layer,
                 std::chrono::milliseconds readDelay = std::chrono::milliseconds(0))
      : log_(std::move(log)), layer_(layer), readDelay_(readDelay) {}

  // Peek leaves the header for Open to read past. Facts are written before validity is checked, so
  // a matching marker with a bad rate or channel count fills them and still returns false.
  bool Probe(CByteStream& source, Mp3StreamFacts* facts) override {
    unsigned char h[kHeader] = {};
    if (source.Peek(h, kHeader) != kHeader || std::memcmp(h, "\xFF\xFER" "P", 4) != 0) return false;
    rate_ = h[4] << 24 | h[5] << 16 | h[6] << 8 | h[7];
    channels_ = h[8];
    facts->layer = layer_;
    facts->sampleRate = rate_;
    facts->stereo = channels_ == 2;
    // The bit rate is that of raw 16-bit PCM: 44100 Hz stereo gives 1,411,200.
    facts->bitRate = rate_ * channels_ * 16;
    return rate_ > 0 && (channels_ == 1 || channels_ == 2);
  }
  // Rate and channels come from the earlier Probe. size_ excludes the header, so positions count
  // PCM bytes only.
  bool Open(CByteStream& source, int* sampleRate, bool* stereo) override {
    source_ = &source;
    source_->Read(nullptr, kHeader);
    size_ = source_->Control(kCtlSize) - kHeader;
    position_ = 0;
    *sampleRate = rate_;
    *stereo = channels_ == 2;
    return true;
  }
  // The count is capped at the bytes left, so position_ never passes size_; it advances by what
  // the source actually returned.
  int Read(char* buffer, int count) override {
    if (readDelay_.count() > 0) std::this_thread::sleep_for(readDelay_);
    const int got = source_->Read(buffer, static_cast<int>(std::min<int64_t>(count, size_ - position_)));
    position_ += got;
    return got;
  }
  // The request is logged as asked, before clamping into 0..size_, so Seek(-5) logs -5 and returns
  // 0. The source is moved past the header by the same amount.
  int64_t Seek(int64_t pcmBytes) override {
    std::lock_guard lock(log_->m);
    log_->seeks.push_back(pcmBytes);
    position_ = std::clamp<int64_t>(pcmBytes, 0, size_);
    source_->Seek(kHeader + position_);
    return position_;
  }
  int64_t Position() override { return position_; }
  int64_t Size() override { return size_; }
  // With no samples size_ is 0, so the stream is at its end right after Open.
  bool AtEnd() override { return position_ >= size_; }
  void SetBalance(float balance) override {
    std::lock_guard lock(log_->m);
    log_->balances.push_back(balance);
  }
  void SetNeutralMix() override {
    std::lock_guard lock(log_->m);
    ++log_->neutralMixes;
  }
  void SetLineEqualizer(const std::array<float, 576>& gains) override {
    std::lock_guard lock(log_->m);
    log_->lineEqualizers.push_back(gains);
  }
  void SetSubbandEqualizer(const std::array<float, 32>& gains) override {
    std::lock_guard lock(log_->m);
    log_->subbandEqualizers.push_back(gains);
  }
  void Close() override { source_ = nullptr; }

 private:
  std::shared_ptr<RawDecodingLog> log_;
  int layer_;
  std::chrono::milliseconds readDelay_;
  // Set by Open and not owned; Close clears it.
  CByteStream* source_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

}  // namespace vplayer::mpeg_testing
