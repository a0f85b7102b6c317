#include "platform/media/ffmpeg/ffmpeg_log.h"

#include <cstdarg>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "platform/base/log.h"

namespace platform::media {
namespace {
using platform::log::Level;

Level LevelOf(int ffmpegLevel) {
  if (ffmpegLevel <= AV_LOG_ERROR) return Level::Error;
  if (ffmpegLevel <= AV_LOG_WARNING) return Level::Warning;
  if (ffmpegLevel <= AV_LOG_VERBOSE) return Level::Info;
  return Level::Debug;
}

void Callback(void* context, int ffmpegLevel, const char* format, va_list args) {
  if (ffmpegLevel < 0) return;  // AV_LOG_QUIET
  const Level level = LevelOf(ffmpegLevel);
  if (!platform::log::Enabled("media", level)) return;
  // FFmpeg may write a line in pieces; each piece gets its own line here, with the
  // "[codec @ 0x...]" prefix when FFmpeg gives one.
  thread_local int printPrefix = 1;
  char line[1024];
  va_list copy;
  va_copy(copy, args);
  av_log_format_line2(context, ffmpegLevel, format, copy, line, sizeof line, &printPrefix);
  va_end(copy);
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
  if (length > 0) platform::log::Write("media", level, "ffmpeg: %s", line);
}

// FFmpeg's callback points here while this library is loaded: a module that brought the
// library in may unload it while the program keeps FFmpeg, and FFmpeg must not call into code
// that is gone.
struct Route {
  Route() { av_log_set_callback(Callback); }
  ~Route() { av_log_set_callback(av_log_default_callback); }
};
}  // namespace

void RouteFfmpegMessages() { static const Route route; }

std::string FfmpegErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
  return text;
}

}  // namespace platform::media
