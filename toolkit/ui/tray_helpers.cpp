/*
 * Builds a tray record for a window and id, then passes it to the desktop service with add, modify
 * or delete. Record sets the identity and the flags that name which fields count. CopyTip fills in
 * the cut tip, and each caller adds the fields its flags name.
 */
#include "toolkit/ui/tray_helpers.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/desktop_services.h"

namespace toolkit {
std::string TrayTipText(const char* tip) {
  if (!tip) return {};
  // strnlen reads at most 64 bytes, so a tip with no terminator within that range is still
  // bounded.
  std::string text(tip, ::strnlen(tip, 64));
  std::size_t length = std::min<std::size_t>(text.size(), 63);
  // Back to the start of a UTF-8 character when the cut falls inside one.
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  text.resize(length);
  return text;
}
}  // namespace toolkit

namespace {
platform::ui::NotifyIconData Record(HWND window, UINT id, UINT flags) {
  platform::ui::NotifyIconData data;
  data.window = window;
  data.id = id;
  data.flags = flags;
  return data;
}

void CopyTip(platform::ui::NotifyIconData& data, const char* tip) {
  const std::string text = toolkit::TrayTipText(tip);
  // TrayTipText keeps at most 63 bytes, so the terminator lands at index 63 at the latest.
  std::memcpy(data.tip, text.data(), text.size());
  data.tip[text.size()] = '\0';
}
}  // namespace

bool AddTrayIcon(HWND window, UINT id, const QIcon& icon, const char* tip, UINT callbackMessage) {
  using namespace platform::ui;
  NotifyIconData data = Record(window, id, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.callbackMessage = callbackMessage;
  data.icon = icon;
  CopyTip(data, tip);
  return Desktop().notifyIcon(NIM_ADD, data);
}

bool ModifyTrayIcon(HWND window, UINT id, const QIcon& icon, const char* tip) {
  using namespace platform::ui;
  NotifyIconData data = Record(window, id, NIF_ICON | NIF_TIP);
  data.icon = icon;
  CopyTip(data, tip);
  return Desktop().notifyIcon(NIM_MODIFY, data);
}

bool DeleteTrayIcon(HWND window, UINT id) {
  using namespace platform::ui;
  // Deleting needs only the window and id, so no field flags are set.
  return Desktop().notifyIcon(NIM_DELETE, Record(window, id, 0));
}
