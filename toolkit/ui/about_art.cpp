/*
 * Draws the two title lines of an about picture in one font family: a bold name fitted to the
 * width left of the picture's drawing, and the subtitle under it.
 */
#include "toolkit/ui/about_art.h"

#include <QFontMetrics>

namespace toolkit {
namespace {
QFont Font(int pixelSize, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
}  // namespace

void DrawAboutTitles(QPainter& p, int height, int room, const QString& subtitle) {
  constexpr int kMargin = 14, kGap = 8;
  const QString name = QStringLiteral("MorvaneLumora III");
  const int width = room - kMargin - kGap;
  int size = height / 7;
  while (size > 8 && QFontMetrics(Font(size, true)).horizontalAdvance(name) > width) --size;
  p.setFont(Font(size, true));
  p.setPen(QColor(250, 250, 245));
  p.drawText(QRect(kMargin, height / 5, width, height / 4), Qt::AlignLeft | Qt::AlignVCenter, name);
  p.setFont(Font(height / 9, false));
  // The subtitle's size is height / 9 and is not shrunk to fit.
  p.drawText(QRect(kMargin, height / 2, width, height / 5), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
}

}  // namespace toolkit
