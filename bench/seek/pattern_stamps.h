// Which picture of the test pattern an image shows. The pattern (ffmpeg's testsrc2) stamps
// every picture with its time and number in its top left corner; an image's corner is matched
// against the corners of the medium's pictures decoded one by one from its start (not by
// seeking, which is what is being checked).
#pragma once

#include <string>
#include <vector>

namespace bench {

class PatternStamps {
 public:
  // Decodes every picture of `source`, `width` x `height` pixels; false when it cannot.
  bool Load(const std::string& source, int width, int height);
  // The number of the picture `image` shows (scaled to the medium's size first, as a player's
  // screenshot of an anamorphic picture is not), -1 when it cannot be read.
  int Read(const std::string& image) const;
  std::size_t Count() const { return corners_.size() / kCornerBytes; }

 private:
  static constexpr int kCornerWidth = 104, kCornerHeight = 32;
  static constexpr std::size_t kCornerBytes = std::size_t{kCornerWidth} * kCornerHeight;
  // `input` through ffmpeg to the gray corners of its pictures, one after the other.
  bool Corners(const std::vector<std::string>& input, const std::string& scale, std::vector<unsigned char>* out) const;

  int width_ = 0, height_ = 0;
  std::string work_;
  std::vector<unsigned char> corners_;
};

}  // namespace bench
