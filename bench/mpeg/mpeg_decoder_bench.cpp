// Decodes MPEG audio files with our decoder and with libmpg123's generic C decoder, single
// thread, 16-bit output, and prints both speeds in x real time and the ratio of their times.
//
//   mpeg_decoder_bench [--repeat N] [--only ours|reference] file...
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mpeg/MpegAudioDecoder.h"
#include "engine/stream/MemoryStream.h"

namespace {

struct Run {
  double seconds = 0;   // wall time of the best repetition
  double audioSeconds = 0;
};

std::vector<char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One pass through our decoder; returns seconds of audio produced.
double DecodeOurs(const std::vector<char>& bytes) {
  vplayer::CMemoryStream source;
  source.OpenMemory(bytes, true);
  vplayer::CMpegAudioDecoder decoder;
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

double DecodeReference(const std::vector<char>& bytes) {
  int err = 0;
  mpg123_handle* mh = mpg123_new("generic", &err);
  if (!mh) return 0;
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

template <typename F>
Run Measure(F&& decode, const std::vector<char>& bytes, int repeat) {
  Run best;
  best.seconds = 1e30;
  for (int i = 0; i < repeat; ++i) {
    const double start = Now();
    const double audio = decode(bytes);
    const double elapsed = Now() - start;
    if (elapsed < best.seconds) best = Run{elapsed, audio};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 20;
  std::string only;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
      only = argv[++i];
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--repeat N] [--only ours|reference] file...\n", argv[0]);
    return 2;
  }
  std::printf("%-44s %12s %12s %8s\n", "file", "ours x rt", "mpg123 x rt", "ratio");
  for (const char* path : files) {
    const auto bytes = ReadFile(path);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 1;
    }
    Run ours, reference;
    if (only != "reference") ours = Measure(DecodeOurs, bytes, repeat);
    if (only != "ours") reference = Measure(DecodeReference, bytes, repeat);
    const double oursX = ours.seconds > 0 ? ours.audioSeconds / ours.seconds : 0;
    const double refX = reference.seconds > 0 ? reference.audioSeconds / reference.seconds : 0;
    std::printf("%-44s %11.0fx %11.0fx %8.2f\n", path, oursX, refX,
                ours.seconds > 0 && reference.seconds > 0 ? ours.seconds / reference.seconds : 0.0);
  }
  return 0;
}
