// The bar spectrum with falling peak marks, drawn over the piece of the skin under it.
// Every call is made on the GUI thread; blocks from the engine's thread arrive through the
// window's CSpectrumSink.
#pragma once

#include <cstdint>

#include <QImage>
#include <QPainter>
#include <QSize>

#include "platform/ui/window.h"
#include "programs/varnamp/core/spectrum.h"

namespace varnamp {

// Draws the background and the bars and peaks of one row on `painter` over an area of `size`;
// `bar` keeps the bar picture between calls (made again for another size).
void RenderSpectrum(QPainter& painter, QSize size, const QImage& background, const CSpectrumState& state,
                    QImage& bar);
// The same into `target` (its own size).
void RenderSpectrum(QImage& target, const QImage& background, const CSpectrumState& state);

class CSpectrumDisplay : public CWnd {
 public:
  CSpectrumDisplay() { ownerPaints_ = true; }

  void SetBackground(CBitmap background) { background_ = std::move(background); }
  // Stores one block and repaints, at once, the part where bars or peaks moved when the
  // window is on screen: straight from the window's backing store to the display, or, with
  // `withWindowPass`, in a paint pass of the window, which also takes whatever else of the
  // window waits to be painted (one flush for both).
  void SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum, const std::uint8_t* bars,
               bool withWindowPass = false);
  // Empties the display (no bars, no peak marks).
  void Clear();
  const CSpectrumState& State() const { return state_; }

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  // Repaints what differs from the row before when the window is on screen.
  void RepaintIfMoved(const CSpectrumState& before, bool withWindowPass);

  CBitmap background_;
  CSpectrumState state_;
  QImage bar_;  // the bar picture, kept between paints
};

}  // namespace varnamp
