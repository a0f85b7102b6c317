/*
 * Holds bitmaps and icons in two process-wide tables keyed by number. Each entry is either a
 * decoded picture or a file to decode the first time it is loaded, and each table has its own
 * mutex. Cursors live in a plain map that is only looked up. SystemMessageIcon paints the
 * message-box icons by hand.
 */
#include "platform/ui/resources.h"

#include <map>
#include <mutex>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/ui/image_file.h"

namespace platform::ui {
namespace {
// A picture by number: decoded already, or the file it is read from when first asked for.
template <typename Picture>
struct Entry {
  Picture picture;
  // A non-empty file means the picture has not been read yet.
  QString file;
};

template <typename Picture>
class Table {
 public:
  void Set(int id, Picture picture) {
    std::lock_guard lock(mutex_);
    // Registering a picture replaces the entry and drops any pending file.
    entries_[id] = {std::move(picture), {}};
  }
  void SetFile(int id, QString file) {
    std::lock_guard lock(mutex_);
    entries_[id] = {Picture(), std::move(file)};
  }
  bool Has(int id) const {
    std::lock_guard lock(mutex_);
    // Checks only the key, so a pending file is not read.
    return entries_.contains(id);
  }
  // `decode` reads a file the first time its picture is asked for.
  template <typename Decode>
  Picture Get(int id, Decode decode) {
    // The lock is held while decoding, so a concurrent Get on the same table waits. The file is
    // cleared even when decoding fails, so a failed read is not retried and yields a null picture
    // from then on.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    // An unknown id gives a default-constructed, null picture.
    if (it == entries_.end()) return Picture();
    if (!it->second.file.isEmpty()) {
      it->second.picture = decode(it->second.file);
      it->second.file.clear();
    }
    return it->second.picture;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, Entry<Picture>> entries_;
};

Table<QImage>& Bitmaps() {
  static Table<QImage> bitmaps;
  return bitmaps;
}
Table<QIcon>& Icons() {
  static Table<QIcon> icons;
  return icons;
}
std::map<int, QCursor>& Cursors() {
  static std::map<int, QCursor> cursors;
  return cursors;
}
}  // namespace

void RegisterBitmapResource(int id, QImage image) { Bitmaps().Set(id, std::move(image)); }
void RegisterBitmapFile(int id, QString file) { Bitmaps().SetFile(id, std::move(file)); }
bool HasBitmapResource(int id) { return Bitmaps().Has(id); }
QImage LoadBitmapResource(int id) { return Bitmaps().Get(id, ReadImageFile); }
void RegisterIconResource(int id, QIcon icon) { Icons().Set(id, std::move(icon)); }
void RegisterIconFile(int id, QString file) { Icons().SetFile(id, std::move(file)); }
bool HasIconResource(int id) { return Icons().Has(id); }
QIcon LoadIconResource(int id) {
  // An unreadable file becomes a null icon.
  return Icons().Get(id, [](const QString& file) {
    const QImage image = ReadImageFile(file);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  });
}
std::optional<QCursor> LoadCursorResource(int id) {
  auto it = Cursors().find(id);
  if (it == Cursors().end()) return std::nullopt;
  return it->second;
}

QImage SystemMessageIcon(unsigned style) {
  // The image is filled with transparency so that only the painted shape shows.
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(20);
  p.setFont(font);
  // The whole value is matched, so a full message-box type such as 0x24 (question with Yes/No)
  // gives a null image; callers pass only the icon bits.
  switch (style) {
    case 0x10:  // error: red disc with a white cross
      p.setBrush(QColor(204, 0, 0));
      p.setPen(QPen(QColor(96, 0, 0), 1));
      p.drawEllipse(QRectF(2, 2, 28, 28));
      p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    case 0x20:  // question: white bubble with a blue mark
    case 0x40:  // information: white bubble with a blue "i"
      p.setBrush(Qt::white);
      p.setPen(QPen(QColor(0, 0, 128), 1));
      p.drawEllipse(QRectF(2, 2, 28, 28));
      p.setPen(QColor(0, 0, 192));
      // Question and information share the bubble and differ only in the glyph.
      p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, style == 0x20 ? QStringLiteral("?") : QStringLiteral("i"));
      break;
    case 0x30: {  // exclamation: yellow triangle with a black mark
      QPainterPath path;
      // The triangle's apex is at the top centre (16,2) and its base lies along y=29.
      path.moveTo(16, 2);
      path.lineTo(30, 29);
      path.lineTo(2, 29);
      path.closeSubpath();
      p.setBrush(QColor(255, 220, 0));
      p.setPen(QPen(Qt::black, 1));
      p.drawPath(path);
      p.setPen(Qt::black);
      // The text box starts at y=8 so the mark sits in the triangle's wider lower part.
      p.drawText(QRect(2, 8, 28, 22), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    default:
      return QImage();
  }
  return icon;
}
}  // namespace platform::ui
