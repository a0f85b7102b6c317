/*
 * Keeps a single process-wide dialog function behind a mutex. Callers copy it out under the lock
 * and run the copy unlocked, so a running dialog can replace the registration without blocking on
 * the non-recursive mutex.
 */
#include "platform/media/codecs/compressor_dialog_service.h"

#include <mutex>

namespace {

std::mutex& DialogMutex() {
  static std::mutex mutex;
  return mutex;
}

CompressorDialog& RegisteredDialog() {
  static CompressorDialog dialog;
  return dialog;
}

CompressorDialog Current() {
  std::lock_guard lock(DialogMutex());
  return RegisteredDialog();
}

}  // namespace

void SetCompressorDialog(CompressorDialog dialog) {
  std::lock_guard lock(DialogMutex());
  RegisteredDialog() = std::move(dialog);
}

bool HasCompressorDialog() { return static_cast<bool>(Current()); }

bool RunCompressorDialog(HWND parent, const VideoCompressorSpec& spec, std::vector<BYTE>& state) {
  const CompressorDialog dialog = Current();
  return dialog && dialog(parent, spec, state);
}
