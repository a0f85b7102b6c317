// The nine C entry points over one process-wide encode (the interface has no handle).
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include <lame/lame.h>

#include "platform/base/log.h"
#include "ripper/encoder/cpu_units.h"
#include "ripper/encoder/encoder_session.h"
#include "ripper/encoder/encoder_settings.h"
#include "ripper/encoder/mpge_api.h"

namespace {

// The one encode behind the handle-less interface: settings build up between calls, and the
// session lives from MPGE_detectConfigure until MPGE_endCoder or the next detect or initialise.
// The mutex serialises every entry point that touches them.
struct EncoderState {
  std::mutex mutex;
  mpge::EncoderSettings settings;
  std::unique_ptr<mpge::EncoderSession> session;
};

EncoderState& State() {
  // A function-local static is built on first use, and C++ makes that construction thread-safe.
  static EncoderState state;
  return state;
}

// Nothing may leave the library as an exception.
template <typename Body>
int Guarded(const char* call, Body body) {
  // Each body answers a result code; an exception such as a failed allocation is logged and
  // becomes kMpgeInternalError.
  try {
    return body();
  } catch (const std::exception& error) {
    MORVANE_LOG(ripper, Error, "encoder: %s failed: %s", call, error.what());
  } catch (...) {
    MORVANE_LOG(ripper, Error, "encoder: %s failed", call);
  }
  return kMpgeInternalError;
}

}  // namespace

int MPGE_initializeWork() {
  return Guarded("MPGE_initializeWork", [&]() -> int {
    // This check comes before the lock, and its failure answers 1 and leaves the state untouched.
    if (!mpge::HasFloatingPointUnit()) {
      MORVANE_LOG(ripper, Error, "encoder: this processor has no floating-point unit");
      return 1;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Dropping the session lets its destructor close the output before the settings return to
    // their defaults.
    state.session.reset();
    state.settings = {};
    return kMpgeOk;
  });
}

int MPGE_setConfigure(unsigned item, uintptr_t value, uintptr_t pointer) {
  return Guarded("MPGE_setConfigure", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const int result = mpge::ApplyItem(state.settings, item, value, pointer);
    if (result != kMpgeOk)
      MORVANE_LOG(ripper, Warning, "encoder: item %u with value %lu refused (result %d)", item,
                  static_cast<unsigned long>(value), result);
    return result;
  });
}

int MPGE_getConfigure(unsigned item, void* answer) {
  return Guarded("MPGE_getConfigure", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Only the frame count is answered; with no session the answer is 0. memcpy avoids assuming
    // anything about the alignment of answer.
    if (item != kMpgeFrameCount || !answer) return kMpgeBadSetting;
    const uint32_t frames = state.session ? state.session->FrameCount() : 0;
    std::memcpy(answer, &frames, sizeof frames);
    return kMpgeOk;
  });
}

int MPGE_detectConfigure() {
  return Guarded("MPGE_detectConfigure", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The old session is destroyed first, closing its files, before the new one opens any; on
    // failure the session stays null and the result carries the reason.
    state.session.reset();
    int result = kMpgeOk;
    state.session = mpge::EncoderSession::Start(state.settings, &result);
    return result;
  });
}

int MPGE_processFrame() {
  return Guarded("MPGE_processFrame", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.session ? state.session->ProcessFrame() : kMpgeNotConfigured;
  });
}

int MPGE_closeCoder() {
  return Guarded("MPGE_closeCoder", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Close leaves the session in place, so MPGE_getConfigure still works, while further frames
    // answer kMpgeNotConfigured unless the encode had finished.
    return state.session ? state.session->Close() : kMpgeOk;
  });
}

int MPGE_endCoder() {
  return Guarded("MPGE_endCoder", [&]() -> int {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.session.reset();
    return kMpgeOk;
  });
}

int MPGE_getUnitStates(unsigned* units) {
  // No shared state is involved, so no lock is taken.
  if (!units) return kMpgeBadSetting;
  *units = mpge::DetectUnits();
  return kMpgeOk;
}

int MPGE_getVersion(unsigned* code, char* text) {
  if (code) *code = kMpgeVersionCode;
  if (text) {
    // The caller's buffer must hold kMpgeVersionTextBytes bytes; snprintf truncates the text to
    // fit and always terminates it.
    std::snprintf(text, kMpgeVersionTextBytes, "MorvaneLumora MP3 encoder %u.%02u (LAME %s)",
                  kMpgeVersionCode >> 8, kMpgeVersionCode & 0xFF, get_lame_version());
  }
  return kMpgeOk;
}
