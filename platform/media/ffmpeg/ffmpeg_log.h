// FFmpeg's messages go to the "media" log instead of standard error.
#pragma once

namespace platform::media {

// Installs the route once per process (FFmpeg has one callback for the process).
void RouteFfmpegMessages();

}  // namespace platform::media
