/*
 * Decodes a whole MP3 with libmpg123 and collects the output format from each MPG123_NEW_FORMAT, a
 * running count of per-channel samples, and frame info from the first read that returns audio. A
 * handle or open failure returns the defaults, and decoded turns true only when reading reaches
 * MPG123_DONE.
 */
#include "mp3_probe.h"

#include <vector>

#include <mpg123.h>

namespace ripper_test {

Mp3Facts ProbeMp3(const std::string& path) {
  Mp3Facts facts;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return facts;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
    mpg123_delete(handle);
    return facts;
  }
  int encoding = 0;
  std::vector<unsigned char> buffer(65536);
  bool infoTaken = false;
  for (;;) {
    size_t done = 0;
    const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
    if (result == MPG123_NEW_FORMAT) {
      mpg123_getformat(handle, &facts.rate, &facts.channels, &encoding);
      continue;
    }
    if (done && facts.channels) {
      // Bytes become per-channel samples, e.g. 4608 bytes of 2-byte stereo give 4608 / 2 / 2 =
      // 1152; the channels check above keeps this from dividing by zero before a format arrives.
      facts.samples += static_cast<int64_t>(done / mpg123_encsize(encoding) / facts.channels);
      if (!infoTaken) {
        mpg123_frameinfo2 info{};
        if (mpg123_info2(handle, &info) == MPG123_OK) {
          facts.mode = info.mode;
          facts.bitRate = info.bitrate;
          facts.vbr = info.vbr != MPG123_CBR;
          facts.emphasis = info.emphasis;
          infoTaken = true;
        }
      }
    }
    if (result == MPG123_DONE) {
      facts.decoded = true;
      break;
    }
    if (result != MPG123_OK) break;
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return facts;
}

}  // namespace ripper_test
