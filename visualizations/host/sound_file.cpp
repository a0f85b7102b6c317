/*
 * Presents a sound file read through libsndfile as an audio source from which any window of stereo
 * samples can be asked for. Parts before the start or past the end read as silence, and a mono
 * file feeds both channels.
 */
#include <sndfile.h>

#include <vector>

#include "visualizations/host/audio_source.h"

namespace vishost {
namespace {
class CSoundFile final : public IAudioSource {
 public:
  CSoundFile(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
  ~CSoundFile() override { sf_close(file_); }
  CSoundFile(const CSoundFile&) = delete;
  CSoundFile& operator=(const CSoundFile&) = delete;

  int SampleRate() const override { return info_.samplerate; }

  void Read(std::int64_t position, int count, float* left, float* right) override {
    for (int i = 0; i < count; ++i) left[i] = right[i] = 0.0f;
    std::int64_t skip = 0;
    if (position < 0) {
      skip = -position;
      position = 0;
    }
    // A window at position -100 with count 512 skips 100 outputs and reads 412 frames into
    // left[100] onward. A window wholly before the start or past the end stays all zero.
    if (skip >= count || position >= info_.frames) return;
    const int wanted = static_cast<int>(count - skip);
    interleaved_.assign(static_cast<std::size_t>(wanted) * info_.channels, 0.0f);
    if (sf_seek(file_, position, SEEK_SET) < 0) return;
    // Near the end fewer frames than wanted come back, and the rest keep the zeros written at the
    // start.
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), wanted);
    for (sf_count_t i = 0; i < got; ++i) {
      const float* frame = interleaved_.data() + i * info_.channels;
      left[skip + i] = frame[0];
      right[skip + i] = info_.channels > 1 ? frame[1] : frame[0];
    }
  }

 private:
  SNDFILE* file_;
  SF_INFO info_;
  std::vector<float> interleaved_;
};
}  // namespace

std::unique_ptr<IAudioSource> OpenSoundFile(const std::string& path, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    error = std::string("cannot read ") + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0) {
    sf_close(file);
    error = "unusable sound file " + path;
    return nullptr;
  }
  return std::make_unique<CSoundFile>(file, info);
}
}  // namespace vishost
