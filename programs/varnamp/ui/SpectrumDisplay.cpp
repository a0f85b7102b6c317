#include "programs/varnamp/ui/SpectrumDisplay.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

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

void RenderSpectrum(QImage& target, const QImage& background, const CSpectrumState& state) {
  QPainter painter(&target);
  painter.fillRect(target.rect(), Qt::black);
  if (!background.isNull()) painter.drawImage(QPoint(0, 0), background);
  const int height = target.height() % 256;
  const SpectrumLayout layout = ComputeSpectrumLayout(target.width(), height, state.BarCount());
  if (layout.barWidth <= 0 || height <= 0) return;
  const QImage bar = BarPicture(layout.barWidth, height);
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

void CSpectrumDisplay::SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                               const std::uint8_t* bars) {
  const std::vector<std::uint8_t> levels = state_.Levels(), peaks = state_.Peaks();
  state_.SetData(kind, barCount, maximum, bars);
  RepaintIfMoved(levels, peaks);
}

void CSpectrumDisplay::Clear() {
  const std::vector<std::uint8_t> levels = state_.Levels(), peaks = state_.Peaks();
  state_.Clear();
  RepaintIfMoved(levels, peaks);
}

void CSpectrumDisplay::RepaintIfMoved(const std::vector<std::uint8_t>& levels, const std::vector<std::uint8_t>& peaks) {
  if (state_.Levels() == levels && state_.Peaks() == peaks) return;  // the picture stands
  // Nobody sees a hidden or minimised window; the next row after it shows again is drawn.
  const QWidget* widget = Widget();
  if (widget == nullptr || !widget->isVisible() || widget->window()->isMinimized()) return;
  Invalidate();
}

void CSpectrumDisplay::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  if (canvas_.width() != client.right || canvas_.height() != client.bottom)
    canvas_ = QImage(client.right, client.bottom, QImage::Format_RGB32);
  if (canvas_.isNull()) return;
  RenderSpectrum(canvas_, background_.Image(), state_);
  dc.DrawImage(0, 0, canvas_);
}

}  // namespace varnamp
