// Decodes MPEG audio files with our decoder and with libmpg123 (its default SIMD decoder), each
// decode a whole process of its own (this program's `--decode` mode), 16-bit output, in pairs
// run one after the other with the order swapped every pair: CPU time (user + system, all
// threads) and peak resident set of each process, medians per side and the median of the
// paired CPU ratios (ours / libmpg123's). Both sides decode every frame and nothing else: the
// encoder's tag frame is skipped, no gapless trimming, so they deliver the same samples (checked
// once per file). Exits 1 when a ratio is above the target on any file.
//
//   mpeg_decoder_bench [--pairs N] [--repeat R] [--target T] [--scalar] file...
//       --repeat: decodes of the file per process (default 3), so start-up is a small part
//       --scalar: also our scalar kernels against libmpg123's generic C decoder
//   mpeg_decoder_bench --decode ours|scalar|mpg123|generic file R   (one measured process)
//   mpeg_decoder_bench --profile N file                              (N decodes of ours, for perf)
#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "engine/mpeg/mpeg_audio_decoder.h"
#include "engine/stream/memory_stream.h"

namespace {

std::vector<char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One pass through our decoder; the sample frames it delivered.
size_t DecodeOurs(const std::vector<char>& bytes, vplayer::mpeg::SimdLevel level) {
  vplayer::CMemoryStream source;
  source.OpenMemory(bytes, true);
  vplayer::CMpegAudioDecoder decoder;
  decoder.SetSimdLevel(level);
  int rate = 0, stereo = 0;
  if (decoder.Open(&source, &rate, &stereo, 1, 0, 0) != 0) return 0;
  std::vector<char> pcm(1152 * 4 * 16);
  size_t frames = 0;
  while (true) {
    const int got = decoder.Read(pcm.data(), static_cast<int>(pcm.size()));
    frames += static_cast<size_t>(got) / (stereo ? 4 : 2);
    if (got < static_cast<int>(pcm.size())) break;
  }
  return frames;
}

// decoderName null: libmpg123's default choice for this processor. The sample frames delivered.
size_t DecodeReference(const std::vector<char>& bytes, const char* decoderName, std::string* used = nullptr) {
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoderName, &err);
  if (!mh) return 0;
  if (used) *used = mpg123_current_decoder(mh);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(mh);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
    mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  mpg123_open_feed(mh);
  mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::vector<unsigned char> pcm(1 << 16);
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
  return bytesOut / (2 * static_cast<size_t>(channels));
}

// The measured process: `repeat` decodes of the file by one side.
int DecodeMode(const std::string& side, const char* path, int repeat) {
  const auto bytes = ReadFile(path);
  if (bytes.empty()) return 1;
  using vplayer::mpeg::SimdLevel;
  for (int i = 0; i < repeat; ++i) {
    size_t frames = 0;
    if (side == "ours") {
      frames = DecodeOurs(bytes, vplayer::mpeg::BestKernels().level);
    } else if (side == "scalar") {
      frames = DecodeOurs(bytes, SimdLevel::Scalar);
    } else if (side == "mpg123") {
      frames = DecodeReference(bytes, nullptr);
    } else if (side == "generic") {
      frames = DecodeReference(bytes, "generic");
    }
    if (frames == 0) return 1;
  }
  return 0;
}

const char* LevelName(vplayer::mpeg::SimdLevel level) {
  switch (level) {
    case vplayer::mpeg::SimdLevel::Avx2: return "AVX2";
    case vplayer::mpeg::SimdLevel::Sse2: return "SSE2";
    default: return "scalar";
  }
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Row {
  std::string name;
  double audioSeconds = 0;
  bench::PairedComparison fast, plain;
};

}  // namespace

int main(int argc, char** argv) {
  int pairs = 9;
  int repeat = 3;
  double target = 1.0;
  bool scalar = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--decode") && i + 3 < argc) {
      return DecodeMode(argv[i + 1], argv[i + 2], std::max(1, std::atoi(argv[i + 3])));
    } else if (!std::strcmp(argv[i], "--profile") && i + 2 < argc) {
      const int passes = std::atoi(argv[++i]);
      const auto bytes = ReadFile(argv[++i]);
      for (int p = 0; p < passes; ++p) DecodeOurs(bytes, vplayer::mpeg::BestKernels().level);
      return 0;
    } else if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) {
      pairs = std::max(3, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--target") && i + 1 < argc) {
      target = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--scalar")) {
      scalar = true;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--pairs N] [--repeat R] [--target T] [--scalar] file...\n", argv[0]);
    return 2;
  }
  const std::string self = bench::SelfPath();
  std::string referenceDecoder;
  DecodeReference(ReadFile(files[0]), nullptr, &referenceDecoder);
  std::printf("ours: %s kernels; libmpg123 default decoder: %s; %d pairs of whole processes, %d decodes each\n",
              LevelName(vplayer::mpeg::BestKernels().level), referenceDecoder.c_str(), pairs, repeat);
  std::vector<Row> rows;
  bool met = true;
  for (const char* path : files) {
    const auto bytes = ReadFile(path);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 1;
    }
    Row row;
    row.name = BaseName(path);
    const size_t ours = DecodeOurs(bytes, vplayer::mpeg::BestKernels().level);
    const size_t theirs = DecodeReference(bytes, nullptr);
    if (ours != theirs) std::printf("%s: %zu sample frames, libmpg123 %zu: they differ\n", path, ours, theirs);
    vplayer::CMemoryStream source;
    source.OpenMemory(bytes, true);
    vplayer::CMpegAudioDecoder decoder;
    int rate = 0, stereo = 0;
    if (decoder.Open(&source, &rate, &stereo, 1, 0, 0) == 0) row.audioSeconds = static_cast<double>(ours) / rate;
    const std::string r = std::to_string(repeat);
    std::printf("%s\n", row.name.c_str());
    row.fast = bench::ComparePairs({self, "--decode", "ours", path, r}, {self, "--decode", "mpg123", path, r}, pairs);
    if (scalar) {
      row.plain = bench::ComparePairs({self, "--decode", "scalar", path, r}, {self, "--decode", "generic", path, r}, pairs);
    }
    if (!row.fast.ok || (scalar && !row.plain.ok)) return 1;
    met = met && row.fast.cpuRatio <= target;
    rows.push_back(row);
  }
  const auto realTime = [&](const Row& row, double cpu) { return cpu > 0 ? row.audioSeconds * repeat / cpu : 0; };
  std::printf("\n%-24s %9s %9s %7s %8s %8s", "file", "ours", "mpg123", "ratio", "ours MiB", "mpg MiB");
  if (scalar) std::printf(" %9s %9s %7s", "scalar", "generic", "ratio");
  std::printf("   (x real time, CPU; medians)\n");
  for (const Row& row : rows) {
    std::printf("%-24s %8.0fx %8.0fx %7.2f %8.1f %8.1f", row.name.c_str(), realTime(row, row.fast.oursCpu),
                realTime(row, row.fast.theirsCpu), row.fast.cpuRatio, row.fast.oursPeakMiB, row.fast.theirsPeakMiB);
    if (scalar) {
      std::printf(" %8.0fx %8.0fx %7.2f", realTime(row, row.plain.oursCpu), realTime(row, row.plain.theirsCpu),
                  row.plain.cpuRatio);
    }
    std::printf("%s\n", row.fast.cpuRatio <= target ? "" : "  MISSED");
  }
  return met ? 0 : 1;
}
