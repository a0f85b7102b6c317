/*
 * Load records the medium's picture size, takes the source's folder for temporary files and stores
 * the gray top-left corners of all its pictures, concatenated in decoding order; Load must come
 * before Read. Read runs one image through the same ffmpeg pipeline, scaled to that size, and
 * returns the index of the stored corner nearest by summed absolute difference.
 */
#include "pattern_stamps.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "bench_process.h"

namespace bench {

namespace fs = std::filesystem;

bool PatternStamps::Corners(const std::vector<std::string>& input, const std::string& scale,
                            std::vector<unsigned char>* out) const {
  // The process id keeps concurrent runs in one folder from sharing the raw file.
  const std::string raw = work_ + "/pattern-corners-" + std::to_string(getpid()) + ".gray";
  std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  command.insert(command.end(), input.begin(), input.end());
  // 104 × 32 pixels from the top left, 3328 one-byte gray values a picture.
  const std::string crop = "crop=" + std::to_string(kCornerWidth) + ":" + std::to_string(kCornerHeight) + ":0:0";
  // Passthrough keeps ffmpeg from duplicating or dropping pictures, so a corner's place in the
  // output is its picture number; a given scale runs before the crop.
  for (const std::string& a : {std::string("-an"), std::string("-fps_mode"), std::string("passthrough"),
                               std::string("-vf"), (scale.empty() ? "" : scale + ",") + crop + ",format=gray",
                               std::string("-f"), std::string("rawvideo"), raw})
    command.push_back(a);
  const bool ran = Run(command).ok;
  std::ifstream in(raw, std::ios::binary);
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove(raw);
  // ffmpeg's success is not enough: the output must hold a whole, non-zero number of corners.
  return ran && !out->empty() && out->size() % kCornerBytes == 0;
}

bool PatternStamps::Load(const std::string& source, int width, int height) {
  width_ = width;
  height_ = height;
  work_ = fs::path(source).parent_path().string();
  return Corners({"-i", source}, {}, &corners_);
}

int PatternStamps::Read(const std::string& image) const {
  std::vector<unsigned char> corner;
  // The image must yield exactly one corner.
  if (!Corners({"-i", image}, "scale=" + std::to_string(width_) + ":" + std::to_string(height_), &corner) ||
      corner.size() != kCornerBytes)
    return -1;
  // The nearest corner: neighbouring pictures differ in their stamp's digits, far more than
  // the coding and scaling change a corner.
  int best = -1;
  long bestDistance = std::numeric_limits<long>::max();
  for (std::size_t picture = 0; picture < Count(); ++picture) {
    const unsigned char* known = corners_.data() + picture * kCornerBytes;
    long distance = 0;
    // Stops summing once this picture can no longer beat the best so far; ties keep the earlier
    // picture, and with no stored corners the result stays -1.
    for (std::size_t i = 0; i < kCornerBytes && distance < bestDistance; ++i)
      distance += std::abs(int{known[i]} - int{corner[i]});
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(picture);
    }
  }
  return best;
}

}  // namespace bench
