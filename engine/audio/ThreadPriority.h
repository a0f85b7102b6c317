// Raises the calling thread's scheduling priority for work that must keep time (sound
// output, spectrum delivery). Without the right to do so the thread stays as it is.
#pragma once

namespace engine::audio {

// True when the priority was raised.
bool RaiseCurrentThreadPriority();

}  // namespace engine::audio
