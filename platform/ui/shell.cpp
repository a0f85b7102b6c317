#include "platform/ui/shell.h"

#include <fstream>
#include <iterator>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QUrl>

#include "platform/ui/window.h"

CTrayIcon::CTrayIcon() = default;
CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::Create(CWnd* owner, UINT id, UINT callbackMessage, const QIcon& icon, const std::string& tip) {
  platform::ui::EnsureApplication();
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  icon_->setToolTip(QString::fromStdString(tip));
  const HWND target = owner ? owner->GetSafeHwnd() : nullptr;
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [target, id, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                     LPARAM mouse = WM_LBUTTONUP;
                     if (reason == QSystemTrayIcon::Context) mouse = WM_RBUTTONUP;
                     else if (reason == QSystemTrayIcon::DoubleClick) mouse = WM_LBUTTONDBLCLK;
                     PostMessage(target, callbackMessage, id, mouse);
                   });
  return true;
}

void CTrayIcon::SetTip(const std::string& tip) { if (icon_) icon_->setToolTip(QString::fromStdString(tip)); }
void CTrayIcon::SetIcon(const QIcon& icon) { if (icon_) icon_->setIcon(icon); }
void CTrayIcon::Show(bool visible) { if (icon_) icon_->setVisible(visible); }
bool CTrayIcon::IsVisible() const { return icon_ && icon_->isVisible(); }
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
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

namespace {
std::uint32_t Read(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}
}  // namespace

std::optional<CursorFile> ParseCursorFile(std::string_view bytes) {
  // Header: reserved 0, type 2 (cursor), count; then 16-byte entries.
  if (bytes.size() < 6 + 16) return std::nullopt;
  if (Read(bytes, 0, 2) != 0 || Read(bytes, 2, 2) != 2) return std::nullopt;
  const std::uint32_t count = Read(bytes, 4, 2);
  if (count == 0 || 6 + 16ull * count > bytes.size()) return std::nullopt;
  const std::uint32_t hotX = Read(bytes, 6 + 4, 2), hotY = Read(bytes, 6 + 6, 2);
  const std::uint32_t length = Read(bytes, 6 + 8, 4), offset = Read(bytes, 6 + 12, 4);
  if (offset < 6 + 16ull * count || offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  // Qt reads the image when the file is presented as an icon file (type 1).
  QByteArray asIcon(bytes.data(), static_cast<qsizetype>(bytes.size()));
  asIcon[2] = 1;
  QBuffer buffer(&asIcon);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  CursorFile cursor;
  cursor.image = reader.read();
  if (cursor.image.isNull()) return std::nullopt;
  if (hotX >= static_cast<std::uint32_t>(cursor.image.width()) || hotY >= static_cast<std::uint32_t>(cursor.image.height()))
    return std::nullopt;
  cursor.hotspotX = static_cast<int>(hotX);
  cursor.hotspotY = static_cast<int>(hotY);
  return cursor;
}

std::optional<QCursor> LoadCursorFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto parsed = ParseCursorFile(bytes);
  if (!parsed) return std::nullopt;
  EnsureApplication();
  return QCursor(QPixmap::fromImage(parsed->image), parsed->hotspotX, parsed->hotspotY);
}

}  // namespace platform::ui
