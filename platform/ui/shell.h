// Desktop services of the framework: tray icon, clipboard, dropped files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCursor>
#include <QIcon>
#include <QImage>

#include "platform/ui/win_defs.h"

class CWnd;
class QMimeData;
class QSystemTrayIcon;

// Tray icon notifications arrive as the owner's callback message with wParam = the icon id
// and lParam = WM_LBUTTONUP, WM_RBUTTONUP or WM_LBUTTONDBLCLK. The desktop reports a click
// only once it is over; with `pressThenRelease` a click is posted as the button-down message
// followed by the button-up message, for owners that act on the press.
class CTrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon();
  bool Create(CWnd* owner, UINT id, UINT callbackMessage, const QIcon& icon, const std::string& tip);
  bool Create(HWND owner, UINT id, UINT callbackMessage, const QIcon& icon, const std::string& tip,
              bool pressThenRelease);
  void SetTip(const std::string& tip);
  void SetIcon(const QIcon& icon);
  void Show(bool visible);
  // True when the desktop shows tray icons; only then may a window hide itself to the tray.
  static bool TrayAvailable();
  QSystemTrayIcon* Icon() const { return icon_.get(); }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

bool SetClipboardText(const std::string& text);
std::string GetClipboardText();
bool SetClipboardImage(const QImage& image);
QImage GetClipboardImage();

namespace platform::ui {
// The local files of a drop (URL lists); other URLs are left out.
std::vector<std::string> DroppedLocalFiles(const QMimeData& data);

}  // namespace platform::ui
