#include "programs/varnamp/ui/SpectrumDisplay.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

namespace varnamp {
namespace {

QColor ToColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

}  // namespace

void RenderSpectrum(QImage& target, const QImage& background, const CSpectrumState& state) {
  QPainter painter(&target);
  painter.fillRect(target.rect(), Qt::black);
  if (!background.isNull()) painter.drawImage(QPoint(0, 0), background);
  const int height = target.height() % 256;
  const SpectrumLayout layout = ComputeSpectrumLayout(target.width(), height, state.BarCount());
  if (layout.barWidth <= 0) return;
  // Kind 2 (never asked for by the player) shows its first row.
  for (int i = 0; i < state.BarCount(); ++i) {
    const int x = layout.firstX + i * layout.cellWidth;
    const int level = state.Levels()[static_cast<std::size_t>(i)];
    // The lowest `level` rows of a bar picture `height` rows high, ending on the baseline.
    for (int row = std::max(0, height - level); row < height; ++row) {
      const int y = layout.baseline - (height - row);
      painter.fillRect(x, y, layout.barWidth, 1, ToColor(SpectrumRowColour(row, height)));
    }
    const int peak = state.Peaks()[static_cast<std::size_t>(i)];
    painter.fillRect(x, layout.baseline - peak, layout.barWidth, CSpectrumState::kPeakHeight,
                     ToColor(kSpectrumPeakColour));
  }
}

void CSpectrumDisplay::SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                               const std::uint8_t* bars) {
  const std::vector<std::uint8_t> levels = state_.Levels(), peaks = state_.Peaks();
  state_.SetData(kind, barCount, maximum, bars);
  if (state_.Levels() == levels && state_.Peaks() == peaks) return;  // the picture stands
  // Nobody sees a hidden or minimised window; the next row after it shows again is drawn.
  const QWidget* widget = Widget();
  if (widget == nullptr || !widget->isVisible() || widget->window()->isMinimized()) return;
  Invalidate();
}

void CSpectrumDisplay::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  QImage canvas(client.right, client.bottom, QImage::Format_RGB32);
  if (canvas.isNull()) return;
  RenderSpectrum(canvas, background_.Image(), state_);
  dc.DrawImage(0, 0, canvas);
}

}  // namespace varnamp
