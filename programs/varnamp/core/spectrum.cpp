/*
 * Keeps the spectrum display's levels and falling peaks, and lays the bars out in an element. It
 * computes the rectangle to repaint and the bar colour per row. CSpectrumSink hands blocks from
 * the engine thread to the GUI thread. The GUI thread feeds each Block it takes to SetData, then
 * compares Levels and Peaks before and after through SpectrumChangedRect to redraw only what
 * moved.
 */
#include "programs/varnamp/core/spectrum.h"

#include <algorithm>

namespace varnamp {

CSpectrumState::CSpectrumState() { Reset(1, kInitialBars); }

void CSpectrumState::Reset(int kind, int barCount) {
  const std::size_t entries = static_cast<std::size_t>(kind) * static_cast<std::size_t>(barCount);
  levels_.assign(entries, 0);
  // Peaks start at 1, the floor SetData never lets them fall below. Holds start at 10.
  peaks_.assign(entries, 1);
  holds_.assign(entries, 10);
  falls_.assign(entries, 0);
  kind_ = kind;
  barCount_ = barCount;
}

void CSpectrumState::SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t /*maximum: drawing uses the height*/,
                             const std::uint8_t* bars) {
  // A block of another shape resets every entry, and a null block stops after that reset, with no
  // decay.
  if (kind != kind_ || barCount != barCount_) Reset(kind, barCount);
  if (bars == nullptr) return;
  // levels_.size() values are read from bars, kind times barCount.
  std::copy(bars, bars + levels_.size(), levels_.begin());
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    // holds_ never reaches 0 (assigned 10 or 20, floor 1), so the modulo is defined. The peak
    // drops one step each time falls_ wraps, so drops come faster as hold shrinks.
    falls_[i] = static_cast<std::uint8_t>((falls_[i] + 1) % holds_[i]);
    if (falls_[i] == 0 && peaks_[i] > 1) --peaks_[i];
    if (holds_[i] > 1) --holds_[i];
    if (peaks_[i] < levels_[i]) {
      // A level rising above its peak lifts the mark to level plus kPeakHeight, capped at 255, and
      // holds it for 20 blocks.
      peaks_[i] = static_cast<std::uint8_t>(std::min(255, levels_[i] + kPeakHeight));
      holds_[i] = kNewPeakHold;
    }
  }
}

SpectrumLayout ComputeSpectrumLayout(int width, int height, int barCount) {
  SpectrumLayout layout;
  layout.baseline = std::max(0, height) + 3;
  if (barCount <= 0 || width <= 0) return layout;
  // For example, width 100 with 19 bars gives cells of 5 and bars of 4. That leaves 5 pixels, so
  // firstX is 2.
  layout.cellWidth = width / barCount;
  if (layout.cellWidth == 0) return layout;
  // A cell of one pixel has no room for the gap; narrower elements show no bars.
  layout.barWidth = layout.cellWidth >= 2 ? layout.cellWidth - 1 : layout.cellWidth;
  layout.firstX = (width - barCount * layout.cellWidth) / 2;
  return layout;
}

RECT SpectrumChangedRect(int width, int height, int barCount, const std::vector<std::uint8_t>& levelsBefore,
                         const std::vector<std::uint8_t>& peaksBefore, const std::vector<std::uint8_t>& levelsAfter,
                         const std::vector<std::uint8_t>& peaksAfter) {
  // Drawn the way the display draws: on a height taken modulo 256, bars ending on the baseline.
  const SpectrumLayout layout = ComputeSpectrumLayout(width, height % 256, barCount);
  const std::size_t bars = std::min({static_cast<std::size_t>(std::max(barCount, 0)), levelsBefore.size(),
                                     peaksBefore.size(), levelsAfter.size(), peaksAfter.size()});
  // The rectangle starts inverted, so the first add sets it and an untouched one is caught as
  // empty.
  RECT changed{width, height, 0, 0};
  const auto add = [&](int x, int top, int bottom) {  // rows [top, bottom) of the bar at x
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    if (top >= bottom) return;
    changed = RECT{std::min<LONG>(changed.left, x), std::min<LONG>(changed.top, top),
                   std::max<LONG>(changed.right, x + layout.barWidth), std::max<LONG>(changed.bottom, bottom)};
  };
  if (layout.barWidth <= 0) return RECT{};
  for (std::size_t i = 0; i < bars; ++i) {
    const int x = layout.firstX + static_cast<int>(i) * layout.cellWidth;
    const int level0 = levelsBefore[i], level1 = levelsAfter[i], peak0 = peaksBefore[i], peak1 = peaksAfter[i];
    // Only the rows between the old and new tops change. For height 40 the baseline is 43, so
    // levels 10 and 20 give rows 23 to 33.
    if (level0 != level1) add(x, layout.baseline - std::max(level0, level1), layout.baseline - std::min(level0, level1));
    if (peak0 != peak1) {
      // Both the old peak mark, now erased, and the new one must be repainted.
      add(x, layout.baseline - peak0, layout.baseline - peak0 + CSpectrumState::kPeakHeight);
      add(x, layout.baseline - peak1, layout.baseline - peak1 + CSpectrumState::kPeakHeight);
    }
  }
  if (changed.left >= changed.right || changed.top >= changed.bottom) return RECT{};
  return changed;
}

COLORREF SpectrumRowColour(int row, int height) {
  if (height <= 0) return kSpectrumTopColour;
  const auto channel = [row, height](int top, int bottom) {
    // Linear from the top colour at row 0 to the bottom colour at row height. The product is taken
    // in long long so a tall bar cannot overflow int.
    return top - static_cast<int>(static_cast<long long>(row) * (top - bottom) / height);
  };
  return RGB(channel(GetRValue(kSpectrumTopColour), GetRValue(kSpectrumBottomColour)),
             channel(GetGValue(kSpectrumTopColour), GetGValue(kSpectrumBottomColour)),
             channel(GetBValue(kSpectrumTopColour), GetBValue(kSpectrumBottomColour)));
}

bool CSpectrumSink::Push(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum, const std::uint8_t* bars) {
  Block block{kind, barCount, maximum, {}};
  // The bars are copied before locking, so the engine thread holds the mutex only for the queue
  // update.
  if (bars != nullptr) block.bars.assign(bars, bars + static_cast<std::size_t>(kind) * barCount);
  const platform::MutexLock lock(mutex_);
  const bool wasEmpty = waiting_.empty();
  // At 16 waiting blocks the oldest is dropped. The queue is then not empty, so no second wake-up
  // is asked for.
  if (waiting_.size() >= kMaxWaiting) waiting_.pop_front();
  waiting_.push_back(std::move(block));
  return wasEmpty;
}

std::vector<CSpectrumSink::Block> CSpectrumSink::Take() {
  const platform::MutexLock lock(mutex_);
  // Moving every block out leaves the queue empty, so the next Push returns true again.
  std::vector<Block> taken(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
  waiting_.clear();
  return taken;
}

}  // namespace varnamp
