#include "programs/varnamp/ui/spectrum_display.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

#include "platform/ui/direct_paint.h"

namespace varnamp {
namespace {

QColor ToColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// The bar picture of the given size: row r in the colour of row r, fading to the bottom.
QImage BarPicture(int width, int height) {
  QImage bar(width, height, QImage::Format_RGB32);
  for (int row = 0; row < height; ++row) {
    const QRgb colour = ToColor(SpectrumRowColour(row, height)).rgb();
    std::fill_n(reinterpret_cast<QRgb*>(bar.scanLine(row)), width, colour);
  }
  return bar;
}

}  // namespace

void RenderSpectrum(QPainter& painter, QSize size, const QImage& background, const CSpectrumState& state,
                    QImage& bar) {
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
  if (!background.isNull()) painter.drawImage(QPoint(0, 0), background);
  const int height = size.height() % 256;
  const SpectrumLayout layout = ComputeSpectrumLayout(size.width(), height, state.BarCount());
  if (layout.barWidth <= 0 || height <= 0) return;
  if (bar.width() != layout.barWidth || bar.height() != height) bar = BarPicture(layout.barWidth, height);
  const QColor peakColour = ToColor(kSpectrumPeakColour);
  // Kind 2 (never asked for by the player) shows its first row.
  for (int i = 0; i < state.BarCount(); ++i) {
    const int x = layout.firstX + i * layout.cellWidth;
    // The lowest `level` rows of the bar picture, ending on the baseline.
    const int level = std::min<int>(state.Levels()[static_cast<std::size_t>(i)], height);
    if (level > 0)
      painter.drawImage(QPoint(x, layout.baseline - level), bar, QRect(0, height - level, layout.barWidth, level));
    const int peak = state.Peaks()[static_cast<std::size_t>(i)];
    painter.fillRect(x, layout.baseline - peak, layout.barWidth, CSpectrumState::kPeakHeight, peakColour);
  }
}

void RenderSpectrum(QImage& target, const QImage& background, const CSpectrumState& state) {
  QPainter painter(&target);
  QImage bar;
  RenderSpectrum(painter, target.size(), background, state, bar);
}

void CSpectrumDisplay::SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                               const std::uint8_t* bars, bool withWindowPass) {
  const CSpectrumState before = state_;
  state_.SetData(kind, barCount, maximum, bars);
  RepaintIfMoved(before, withWindowPass);
}

void CSpectrumDisplay::Clear() {
  const CSpectrumState before = state_;
  state_.Clear();
  RepaintIfMoved(before, true);
}

void CSpectrumDisplay::RepaintIfMoved(const CSpectrumState& before, bool withWindowPass) {
  // Nobody sees a hidden or minimised window; it is drawn whole when it shows again.
  const QWidget* widget = Widget();
  if (widget == nullptr || !widget->isVisible() || widget->window()->isMinimized()) return;
  RECT client;
  GetClientRect(&client);
  const bool sameBars = before.Kind() == state_.Kind() && before.BarCount() == state_.BarCount();
  const RECT changed = sameBars ? SpectrumChangedRect(client.right, client.bottom, state_.BarCount(), before.Levels(),
                                                      before.Peaks(), state_.Levels(), state_.Peaks())
                                : client;
  if (changed.right <= changed.left || changed.bottom <= changed.top) return;  // the picture stands
  // Painted at once: a row is drawn as it arrives, and only the bars that moved go to the
  // display. The display paints every pixel of its element, so a row needs no pass of the
  // window's repaint machinery, which costs more than the drawing.
  const QSize size(client.right, client.bottom);
  const auto paint = [&](QPainter& painter) { RenderSpectrum(painter, size, background_.Image(), state_, bar_); };
  if (!withWindowPass && platform::ui::PaintDirect(*this, changed, paint)) return;
  RedrawWindow(changed);
}

void CSpectrumDisplay::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  // Straight into the window's own off-screen picture (the backing store), in its format,
  // cut to what the paint asks for.
  RenderSpectrum(*dc.Painter(), QSize(client.right, client.bottom), background_.Image(), state_, bar_);
}

}  // namespace varnamp
