/*
 * Covers four shell helpers. The cursor file parser reads a hot spot and an image and refuses
 * malformed input. Dropped URLs are filtered to local paths and delivered only once a window
 * accepts files. The clipboard round-trips text and images. A tray icon's activations are posted
 * to its owner as callback messages. Cursor input is built by saving a Qt icon to memory and
 * patching its header into cursor form.
 */
#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/ui/cursor_file.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"

namespace {

// A cursor file made from an icon file written by Qt: type 2 and a hot spot.
std::string MakeCursor(int hotX, int hotY) {
  // The saved icon has a 6-byte header (reserved, type, count) followed by 16-byte directory
  // entries. Byte 2 is the low byte of the type, and 2 marks a cursor.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(qRgba(255, 0, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "ico"));
  bytes[2] = 2;
  // In a cursor's first directory entry, bytes 4–7 hold the hot spot's x and y as little-endian
  // 16-bit values. Only the low bytes carry the value, so the high bytes are zeroed.
  bytes[6 + 4] = static_cast<char>(hotX);
  bytes[6 + 5] = 0;
  bytes[6 + 6] = static_cast<char>(hotY);
  bytes[6 + 7] = 0;
  return bytes.toStdString();
}

TEST(CursorFile, HotSpotAndImage) {
  platform::ui::EnsureApplication();
  // Hot spot (5, 9) comes back as written, and the image keeps its 32 by 32 size.
  const auto cursor = platform::ui::ParseCursorFile(MakeCursor(5, 9));
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->hotspotX, 5);
  EXPECT_EQ(cursor->hotspotY, 9);
  EXPECT_EQ(cursor->image.size(), QSize(32, 32));
}

TEST(CursorFile, MalformedFilesAreRefused) {
  platform::ui::EnsureApplication();
  const std::string good = MakeCursor(1, 1);
  std::string iconType = good;
  iconType[2] = 1;
  std::string badOffset = good;
  badOffset[6 + 12] = static_cast<char>(0xFF);
  badOffset[6 + 13] = static_cast<char>(0xFF);
  std::string hugeCount = good;
  hugeCount[4] = static_cast<char>(0xFF);
  // Each input must be refused. They are: empty input, a header cut short, and a file cut off
  // inside its image. Then come icon type 1, an image offset pushed to 0xFFFF, a count of 255
  // entries, and a hot spot x of 40 outside the 32-pixel image.
  for (const std::string& bytes : {std::string(), good.substr(0, 10), good.substr(0, 30), iconType, badOffset, hugeCount,
                                   MakeCursor(40, 2)})
    EXPECT_FALSE(platform::ui::ParseCursorFile(bytes).has_value());
}

class DropTarget : public CWnd {
 public:
  // Records the paths of the last drop; the drop point is ignored.
  void OnDropFiles(const std::vector<std::string>& files, POINT) override { dropped = files; }
  std::vector<std::string> dropped;
};

TEST(Shell, DroppedUrlsBecomeLocalPaths) {
  platform::ui::EnsureApplication();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/media/视频/a.mpg"), QUrl("https://example.org/x.mp3"),
                QUrl::fromLocalFile("/tmp/b c.mp3")});
  // Only file URLs survive, in order. The https URL is dropped, and spaces and non-ASCII
  // characters come back unescaped.
  EXPECT_EQ(platform::ui::DroppedLocalFiles(data), (std::vector<std::string>{"/media/视频/a.mpg", "/tmp/b c.mp3"}));
  DropTarget target;
  target.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0, true);
  QDropEvent refused(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.Widget(), &refused);
  // A drop sent before DragAcceptFiles(true) does not reach OnDropFiles.
  EXPECT_TRUE(target.dropped.empty());  // not accepting files yet
  target.DragAcceptFiles(true);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.Widget(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.Widget(), &drop);
  // Two of the three URLs are local files.
  EXPECT_EQ(target.dropped.size(), 2u);
}

TEST(Shell, ClipboardRoundTrip) {
  platform::ui::EnsureApplication();
  EXPECT_TRUE(SetClipboardText("剪贴板 text"));
  EXPECT_EQ(GetClipboardText(), "剪贴板 text");
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  EXPECT_TRUE(SetClipboardImage(image));
  EXPECT_EQ(GetClipboardImage().convertToFormat(QImage::Format_RGB32).pixel(1, 1), qRgb(1, 2, 3));
  // An empty image cannot be put on the clipboard.
  EXPECT_FALSE(SetClipboardImage(QImage()));
}

class TrayOwner : public CWnd {
 public:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // WM_USER + 7 is the callback message handed to CTrayIcon::Create below.
    if (m == WM_USER + 7) got.emplace_back(w, l);
    return CWnd::WindowProc(m, w, l);
  }
  std::vector<std::pair<WPARAM, LPARAM>> got;
};

TEST(Shell, TrayActivationPostsCallbackAndOffscreenHasNoTray) {
  platform::ui::EnsureApplication();
  EXPECT_FALSE(CTrayIcon::TrayAvailable());  // nothing to hide to under the offscreen platform
  TrayOwner owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  CTrayIcon tray;
  // The owner, the icon ID 3 and the callback message are what the tray posts back on each
  // activation.
  ASSERT_TRUE(tray.Create(&owner, 3, WM_USER + 7, QIcon(), "DiscSprite"));
  emit tray.Icon()->activated(QSystemTrayIcon::Context);
  emit tray.Icon()->activated(QSystemTrayIcon::DoubleClick);
  QElapsedTimer t;
  t.start();
  while (owner.got.size() < 2 && t.elapsed() < 1000) QCoreApplication::processEvents();
  ASSERT_EQ(owner.got.size(), 2u);
  // A context activation arrives as WM_RBUTTONUP and a double click as WM_LBUTTONDBLCLK, each with
  // the icon ID in wParam.
  EXPECT_EQ(owner.got[0], (std::pair<WPARAM, LPARAM>{3, WM_RBUTTONUP}));
  EXPECT_EQ(owner.got[1], (std::pair<WPARAM, LPARAM>{3, WM_LBUTTONDBLCLK}));
}

}  // namespace
