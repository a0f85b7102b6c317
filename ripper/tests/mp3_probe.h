// Decodes an MP3 file with libmpg123 (gapless) for checks on the encoder's output.
#pragma once

#include <cstdint>
#include <string>

namespace ripper_test {

struct Mp3Facts {
  bool decoded = false;
  long rate = 0;
  int channels = 0;
  int64_t samples = 0;  // per channel
  int mode = -1;        // header mode bits: 0 stereo, 1 joint, 2 dual, 3 mono
  int bitRate = 0;      // kbit/s of a frame after the info frame
  bool vbr = false;
  int emphasis = 0;
};

Mp3Facts ProbeMp3(const std::string& path);

}  // namespace ripper_test
