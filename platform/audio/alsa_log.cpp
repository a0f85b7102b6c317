#include "platform/audio/alsa_log.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/base/log.h"

namespace platform::audio {
namespace {
using platform::log::Level;

// libasound reports failures it also returns (a missing card, an unusable configuration) as
// errors: the caller decides, so they are warnings here.
void AlsaHandler(const char* file, int line, const char* function, int error, const char* format, ...) {
  if (!platform::log::Enabled("audio", Level::Warning)) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error != 0) {
    platform::log::Write("audio", Level::Warning, "libasound %s:%d (%s): %s: %s", file, line, function, text,
                         snd_strerror(error));
  } else {
    platform::log::Write("audio", Level::Warning, "libasound %s:%d (%s): %s", file, line, function, text);
  }
}
}  // namespace

void RouteAlsaMessages() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(AlsaHandler); });
}

}  // namespace platform::audio
