// Decodes MPEG audio files with our decoder and with libmpg123 side by side in one run,
// single thread, 16-bit output: ours with its best kernels and with the scalar reference
// kernels, libmpg123 with its default (SIMD) decoder and its generic C decoder. Runs come in
// pairs (ours, then libmpg123's default, alternating which goes first) and the time of each is
// the thread's CPU time, so a busy machine disturbs little; the ratio is the median of the
// pairs' ratios. Exits 1 when that ratio is above the target on any file.
//
//   mpeg_decoder_bench [--pairs N] [--target R] file...
//   mpeg_decoder_bench --profile N file    (N passes of ours alone, for a profiler)
#include <mpg123.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mpeg/MpegAudioDecoder.h"
#include "engine/stream/MemoryStream.h"

namespace {

std::vector<char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One pass through our decoder; returns seconds of audio produced.
double DecodeOurs(const std::vector<char>& bytes, vplayer::mpeg::SimdLevel level) {
  vplayer::CMemoryStream source;
  source.OpenMemory(bytes, true);
  vplayer::CMpegAudioDecoder decoder;
  decoder.SetSimdLevel(level);
  int rate = 0, stereo = 0;
  if (decoder.Open(&source, &rate, &stereo, 1, 0, 0) != 0) return 0;
  static std::vector<char> pcm(1152 * 4 * 16);
  size_t frames = 0;
  while (true) {
    const int got = decoder.Read(pcm.data(), static_cast<int>(pcm.size()));
    frames += static_cast<size_t>(got) / (stereo ? 4 : 2);
    if (got < static_cast<int>(pcm.size())) break;
  }
  return static_cast<double>(frames) / rate;
}

// decoderName null: libmpg123's default choice for this processor.
double DecodeReference(const std::vector<char>& bytes, const char* decoderName, std::string* used = nullptr) {
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoderName, &err);
  if (!mh) return 0;
  if (used) *used = mpg123_current_decoder(mh);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
    mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  mpg123_open_feed(mh);
  mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static std::vector<unsigned char> pcm(1 << 16);
  size_t bytesOut = 0;
  long rate = 1;
  int channels = 1, encoding = 0;
  while (true) {
    size_t done = 0;
    const int ret = mpg123_read(mh, pcm.data(), pcm.size(), &done);
    bytesOut += done;
    if (ret == MPG123_NEW_FORMAT) {
      mpg123_getformat(mh, &rate, &channels, &encoding);
      continue;
    }
    if (ret != MPG123_OK) break;
  }
  mpg123_delete(mh);
  return static_cast<double>(bytesOut) / (2.0 * channels) / static_cast<double>(rate);
}

struct Timed {
  double seconds = 0;
  double audioSeconds = 0;
  double RealTimeFactor() const { return seconds > 0 ? audioSeconds / seconds : 0; }
};

template <typename F>
Timed TimeIt(F&& decode) {
  const double start = ThreadSeconds();
  const double audio = decode();
  return {ThreadSeconds() - start, audio};
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

const char* LevelName(vplayer::mpeg::SimdLevel level) {
  switch (level) {
    case vplayer::mpeg::SimdLevel::Avx2: return "AVX2";
    case vplayer::mpeg::SimdLevel::Sse2: return "SSE2";
    default: return "scalar";
  }
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  double target = 1.1;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) {
      pairs = std::max(3, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--profile") && i + 2 < argc) {
      const int passes = std::atoi(argv[++i]);
      const auto bytes = ReadFile(argv[++i]);
      for (int p = 0; p < passes; ++p) DecodeOurs(bytes, vplayer::mpeg::BestKernels().level);
      return 0;
    } else if (!std::strcmp(argv[i], "--target") && i + 1 < argc) {
      target = std::atof(argv[++i]);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--pairs N] [--target R] file...\n", argv[0]);
    return 2;
  }
  using vplayer::mpeg::SimdLevel;
  const SimdLevel best = vplayer::mpeg::BestKernels().level;
  std::string referenceDecoder;
  DecodeReference(ReadFile(files[0]), nullptr, &referenceDecoder);
  std::printf("ours: %s kernels; libmpg123 default decoder: %s; %d paired runs, CPU time, medians\n",
              LevelName(best), referenceDecoder.c_str(), pairs);
  std::printf("%-28s %10s %10s %10s %10s %8s %8s\n", "file", "ours x rt", "scalar", "mpg123", "generic", "ratio",
              "target");
  bool met = true;
  for (const char* path : files) {
    const auto bytes = ReadFile(path);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 1;
    }
    DecodeOurs(bytes, best);  // warm caches and tables
    DecodeReference(bytes, nullptr);
    std::vector<double> ours, scalar, reference, generic, ratios;
    for (int p = 0; p < pairs; ++p) {
      Timed a, b;
      if (p % 2 == 0) {
        a = TimeIt([&] { return DecodeOurs(bytes, best); });
        b = TimeIt([&] { return DecodeReference(bytes, nullptr); });
      } else {
        b = TimeIt([&] { return DecodeReference(bytes, nullptr); });
        a = TimeIt([&] { return DecodeOurs(bytes, best); });
      }
      ours.push_back(a.RealTimeFactor());
      reference.push_back(b.RealTimeFactor());
      ratios.push_back(a.seconds / b.seconds);
      scalar.push_back(TimeIt([&] { return DecodeOurs(bytes, SimdLevel::Scalar); }).RealTimeFactor());
      generic.push_back(TimeIt([&] { return DecodeReference(bytes, "generic"); }).RealTimeFactor());
    }
    const double ratio = Median(ratios);
    const bool ok = ratio <= target;
    met = met && ok;
    std::string name = path;
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    std::printf("%-28s %9.0fx %9.0fx %9.0fx %9.0fx %8.2f %7.2f%s\n", name.c_str(), Median(ours), Median(scalar),
                Median(reference), Median(generic), ratio, target, ok ? "" : "  MISSED");
  }
  return met ? 0 : 1;
}
