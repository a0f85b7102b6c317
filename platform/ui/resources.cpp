#include "platform/ui/resources.h"

#include <map>

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {
namespace {
std::map<int, QImage>& Bitmaps() {
  static std::map<int, QImage> bitmaps;
  return bitmaps;
}
std::map<int, QIcon>& Icons() {
  static std::map<int, QIcon> icons;
  return icons;
}
std::map<int, QCursor>& Cursors() {
  static std::map<int, QCursor> cursors;
  return cursors;
}
}  // namespace

void RegisterBitmapResource(int id, QImage image) { Bitmaps()[id] = std::move(image); }
QImage LoadBitmapResource(int id) {
  auto it = Bitmaps().find(id);
  return it == Bitmaps().end() ? QImage() : it->second;
}
void RegisterIconResource(int id, QIcon icon) { Icons()[id] = std::move(icon); }
QIcon LoadIconResource(int id) {
  auto it = Icons().find(id);
  return it == Icons().end() ? QIcon() : it->second;
}
std::optional<QCursor> LoadCursorResource(int id) {
  auto it = Cursors().find(id);
  if (it == Cursors().end()) return std::nullopt;
  return it->second;
}

QImage SystemMessageIcon(unsigned style) {
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(20);
  p.setFont(font);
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
      p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, style == 0x20 ? QStringLiteral("?") : QStringLiteral("i"));
      break;
    case 0x30: {  // exclamation: yellow triangle with a black mark
      QPainterPath path;
      path.moveTo(16, 2);
      path.lineTo(30, 29);
      path.lineTo(2, 29);
      path.closeSubpath();
      p.setBrush(QColor(255, 220, 0));
      p.setPen(QPen(Qt::black, 1));
      p.drawPath(path);
      p.setPen(Qt::black);
      p.drawText(QRect(2, 8, 28, 22), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    default:
      return QImage();
  }
  return icon;
}
}  // namespace platform::ui
