// The bar spectrum with falling peak marks, drawn over the piece of the skin under it.
// Every call is made on the GUI thread; blocks from the engine's thread arrive through the
// window's CSpectrumSink.
#pragma once

#include <cstdint>

#include <QImage>

#include "platform/ui/window.h"
#include "programs/varnamp/core/Spectrum.h"

namespace varnamp {

// Draws the background and the bars and peaks of one row into `target` (its own size).
void RenderSpectrum(QImage& target, const QImage& background, const CSpectrumState& state);

class CSpectrumDisplay : public CWnd {
 public:
  CSpectrumDisplay() { ownerPaints_ = true; }

  void SetBackground(CBitmap background) { background_ = std::move(background); }
  // Stores one block and repaints when the bars or peaks moved and the window is on screen.
  void SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum, const std::uint8_t* bars);
  // Empties the display (no bars, no peak marks).
  void Clear();
  const CSpectrumState& State() const { return state_; }

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  // Repaints when the bars or peaks differ from those given and the window is on screen.
  void RepaintIfMoved(const std::vector<std::uint8_t>& levels, const std::vector<std::uint8_t>& peaks);

  CBitmap background_;
  CSpectrumState state_;
  QImage canvas_;  // the off-screen picture, kept between paints
};

}  // namespace varnamp
