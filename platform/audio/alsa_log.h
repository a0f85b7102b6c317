// libasound's messages go to the "audio" log instead of standard error.
#pragma once

namespace platform::audio {

// libasound has one error handler for the process; installed once, before the first call
// into it (the mixer probe, a PCM's opening).
void RouteAlsaMessages();

}  // namespace platform::audio
