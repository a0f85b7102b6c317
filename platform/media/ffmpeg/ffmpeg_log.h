// FFmpeg's messages go to the "media" log instead of standard error.
#pragma once

#include <string>

namespace platform::media {

// Installs the route once per process (FFmpeg has one callback for the process); it is taken
// back when this library is unloaded.
void RouteFfmpegMessages();

// FFmpeg's own text for an error code (an AVERROR value), for log lines that give a cause.
std::string FfmpegErrorText(int error);

}  // namespace platform::media
