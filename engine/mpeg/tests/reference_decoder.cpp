/*
 * Runs the two decoders under comparison over an in-memory copy of a file and measures how far
 * their outputs differ. Each decoder fills a Pcm with interleaved floats on the 16-bit scale.
 * libmpg123 goes through its feed interface with forced float output; CMpegAudioDecoder reads from
 * a CMemoryStream. CompareSnr splits the common length into blocks of 1152 sample frames and
 * reports the ratio of signal energy to difference energy in decibels, overall and for the worst
 * block.
 */
#include "engine/mpeg/tests/reference_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/mpeg/mpeg_audio_decoder.h"
#include "engine/stream/memory_stream.h"

namespace vplayer::mpeg_testing {

// A file that cannot be opened yields an empty vector, because its stream buffer reports end of
// input at once.
std::vector<char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool DecodeWithReference(const std::vector<char>& bytes, Pcm* out, const char* decoderName, int downSample) {
  *out = Pcm{};
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoderName, &err);
  if (!mh) return false;
  // Every frame, as our decoder gives them: the encoder's tag frame is skipped, its delay and
  // padding are not cut (gapless decoding is the caller's business).
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
  if (downSample > 0 && mpg123_param(mh, MPG123_DOWN_SAMPLE, downSample, 0) != MPG123_OK) {
    mpg123_delete(mh);
    return false;
  }
  mpg123_format_all(mh);
  mpg123_open_feed(mh);
  // The whole file is fed at once. The loop below therefore runs until libmpg123 returns something
  // other than MPG123_OK or MPG123_NEW_FORMAT, such as a request for more input at the end of the
  // data.
  mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::vector<unsigned char> buf(1 << 16);
  bool ok = true;
  while (true) {
    size_t done = 0;
    const int ret = mpg123_read(mh, buf.data(), buf.size(), &done);
    const float* f = reinterpret_cast<const float*>(buf.data());
    // Multiplying by 32768 puts libmpg123's full-scale floats on the 16-bit scale that Pcm holds.
    for (size_t i = 0; i < done / sizeof(float); ++i) out->samples.push_back(f[i] * 32768.0f);
    if (ret == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      out->rate = static_cast<int>(rate);
      out->channels = channels;
      // Forced float output is required; any other encoding would make these bytes meaningless as
      // floats, so the decode is marked as failed.
      if (encoding != MPG123_ENC_FLOAT_32) ok = false;
      continue;
    }
    if (ret == MPG123_OK) continue;
    break;
  }
  mpg123_delete(mh);
  // Also fails when no format was ever announced, because then no channel count is known.
  return ok && out->channels > 0;
}

bool DecodeWithOurs(const std::vector<char>& bytes, Pcm* out, int rateShift, int channels) {
  *out = Pcm{};
  CMemoryStream source;
  source.OpenMemory(bytes, true);
  CMpegAudioDecoder decoder;
  int rate = 0, stereo = 0;
  // The fourth argument 0 is the sixteenBit setting used in the SIMD decoder tests: it asks for
  // float samples, which go into Pcm unscaled.
  if (decoder.Open(&source, &rate, &stereo, 0, rateShift, channels) != 0) return false;
  out->rate = rate;
  out->channels = stereo ? 2 : 1;
  std::vector<float> chunk(4096);
  while (true) {
    const int got = decoder.Read(chunk.data(), static_cast<int>(chunk.size() * sizeof(float)));
    out->samples.insert(out->samples.end(), chunk.begin(), chunk.begin() + got / static_cast<int>(sizeof(float)));
    // A read shorter than the buffer marks the end of the stream; its partial chunk has already
    // been appended.
    if (got < static_cast<int>(chunk.size() * sizeof(float))) break;
  }
  return true;
}

SnrReport CompareSnr(const Pcm& reference, const Pcm& test) {
  SnrReport report;
  const size_t channels = static_cast<size_t>(std::max(reference.channels, 1));
  const size_t n = std::min(reference.samples.size(), test.samples.size());
  report.comparedFrames = n / channels;
  double signalTotal = 0, noiseTotal = 0;
  // Starts above any real figure so that the first block always becomes the worst. With no samples
  // at all it stays 1000, and overallDb comes out as 200.
  report.worstBlockDb = 1000;
  const size_t block = 1152 * channels;
  for (size_t start = 0; start < n; start += block) {
    double signal = 0, noise = 0;
    for (size_t i = start; i < std::min(n, start + block); ++i) {
      const double r = reference.samples[i];
      const double d = r - test.samples[i];
      signal += r * r;
      noise += d * d;
    }
    signalTotal += signal;
    noiseTotal += noise;
    // Differences far below one step of 16-bit output count as identical.
    const double samples = static_cast<double>(std::min(n, start + block) - start);
    // A block counts as identical when its mean squared difference is at most 1e-4. Otherwise,
    // signal energy 1e10 against noise 1 gives 10·log10(1e10) = 100 dB. The 1e-30 keeps a silent
    // block from taking the logarithm of zero.
    const double db = noise <= 1e-4 * samples ? 200.0 : 10.0 * std::log10((signal + 1e-30) / noise);
    if (db < report.worstBlockDb) {
      report.worstBlockDb = db;
      report.worstBlock = start / block;
    }
  }
  report.overallDb = noiseTotal <= 1e-4 * static_cast<double>(n) ? 200.0 : 10.0 * std::log10(signalTotal / noiseTotal);
  return report;
}

}  // namespace vplayer::mpeg_testing
