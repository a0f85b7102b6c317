/*
 * Reads the engine's duration, giving 0 when the call fails or the length is negative.
 */
#include "toolkit/engine/engine_duration.h"

#include <algorithm>

namespace toolkit {

int EngineDuration(IVMPlayer* engine, int* answer) {
  int length = 0;
  const int result = engine->GetDuration(&length);
  // The raw result code is reported even when the length is discarded.
  if (answer != nullptr) *answer = result;
  return result == kPlayerOk ? std::max(length, 0) : 0;
}

}  // namespace toolkit
