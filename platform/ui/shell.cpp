/*
 * Wraps desktop services in the framework's classic call style: a tray icon whose Qt activations
 * become messages posted to an owner, clipboard text and images, and the local file paths of a
 * drop. Every entry point first calls EnsureApplication, so the Qt application exists before any
 * Qt object is touched. CTrayIcon holds its QSystemTrayIcon only after Create, and SetTip, SetIcon
 * and Show do nothing before then.
 */
#include "platform/ui/shell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>

#include "platform/ui/window.h"

CTrayIcon::CTrayIcon() = default;
CTrayIcon::~CTrayIcon() = default;

// The CWnd overload posts to a null target when there is no owner and never asks for press
// messages.
bool CTrayIcon::Create(CWnd* owner, UINT id, UINT callbackMessage, const QIcon& icon, const std::string& tip) {
  return Create(owner ? owner->GetSafeHwnd() : nullptr, id, callbackMessage, icon, tip, false);
}

bool CTrayIcon::Create(HWND target, UINT id, UINT callbackMessage, const QIcon& icon, const std::string& tip,
                       bool pressThenRelease) {
  platform::ui::EnsureApplication();
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  icon_->setToolTip(QString::fromStdString(tip));
  // The icon itself is the connection's context, so the handler goes away with the icon when
  // Create runs again or the object is destroyed; the lambda captures target, id and message by
  // value.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [target, id, callbackMessage, pressThenRelease](QSystemTrayIcon::ActivationReason reason) {
                     // Context maps to WM_RBUTTONUP, DoubleClick to WM_LBUTTONDBLCLK, and every
                     // other reason to WM_LBUTTONUP.
                     LPARAM mouse = WM_LBUTTONUP;
                     if (reason == QSystemTrayIcon::Context) mouse = WM_RBUTTONUP;
                     else if (reason == QSystemTrayIcon::DoubleClick) mouse = WM_LBUTTONDBLCLK;
                     // A right click posts WM_RBUTTONDOWN and then WM_RBUTTONUP; a double click is
                     // posted alone, with no down message before it.
                     if (pressThenRelease && mouse != WM_LBUTTONDBLCLK)
                       PostMessage(target, callbackMessage, id, mouse == WM_LBUTTONUP ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
                     PostMessage(target, callbackMessage, id, mouse);
                   });
  return true;
}

void CTrayIcon::SetTip(const std::string& tip) { if (icon_) icon_->setToolTip(QString::fromStdString(tip)); }
void CTrayIcon::SetIcon(const QIcon& icon) { if (icon_) icon_->setIcon(icon); }
void CTrayIcon::Show(bool visible) { if (icon_) icon_->setVisible(visible); }
bool CTrayIcon::TrayAvailable() {
  platform::ui::EnsureApplication();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SetClipboardText(const std::string& text) {
  platform::ui::EnsureApplication();
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  return true;
}
std::string GetClipboardText() {
  platform::ui::EnsureApplication();
  return QGuiApplication::clipboard()->text().toStdString();
}
bool SetClipboardImage(const QImage& image) {
  platform::ui::EnsureApplication();
  // A null image is refused with false, and the clipboard keeps what it had.
  if (image.isNull()) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}
QImage GetClipboardImage() {
  platform::ui::EnsureApplication();
  return QGuiApplication::clipboard()->image();
}

namespace platform::ui {

std::vector<std::string> DroppedLocalFiles(const QMimeData& data) {
  std::vector<std::string> files;
  // Web and other non-file URLs are skipped; the order of the drop is kept.
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace platform::ui
