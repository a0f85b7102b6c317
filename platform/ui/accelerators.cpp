/*
 * Keeps a process-wide registry of accelerator tables by id under one mutex, and matches key-down
 * messages against a table's virtual-key entries. Registering an id again replaces its table;
 * handles already loaded keep the old table, since they share its ownership.
 */
#include "platform/ui/accelerators.h"

#include <map>
#include <mutex>

#include "platform/base/messages.h"
#include "platform/ui/win_defs.h"

namespace platform::ui {
namespace {
std::mutex g_mutex;
// Built on first use, so registration can happen during static initialisation of other files.
std::map<int, HACCEL>& Tables() {
  static std::map<int, HACCEL> tables;
  return tables;
}
// Only these bits are compared; FNOINVERT and other fVirt bits never affect a match.
constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;
}  // namespace

void RegisterAcceleratorResource(int id, std::vector<ACCEL> entries) {
  auto table = std::make_shared<AcceleratorTable>(AcceleratorTable{id, std::move(entries)});
  std::lock_guard lock(g_mutex);
  Tables()[id] = std::move(table);
}

WORD FindAcceleratorCommand(const AcceleratorTable& table, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
  for (const ACCEL& entry : table.entries) {
    // Modifiers must match exactly: a Ctrl+S entry does not fire for Ctrl+Shift+S.
    if ((entry.fVirt & FVIRTKEY) && entry.key == msg.wParam &&
        (entry.fVirt & kModifierBits) == (msg.modifiers & kModifierBits))
      return entry.cmd;
  }
  return 0;
}

}  // namespace platform::ui

HACCEL LoadAccelerators(int id) {
  std::lock_guard lock(platform::ui::g_mutex);
  auto it = platform::ui::Tables().find(id);
  return it == platform::ui::Tables().end() ? nullptr : it->second;
}

int TranslateAccelerator(HWND hwnd, const HACCEL& table, const MSG* msg) {
  if (!hwnd || !table || !msg) return 0;
  const WORD command = platform::ui::FindAcceleratorCommand(*table, *msg);
  if (command == 0) return 0;
  SendMessage(hwnd, WM_COMMAND, MAKELONG(command, 1), 0);
  return 1;
}
