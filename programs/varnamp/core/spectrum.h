// The spectrum display's data: bar levels with falling peak marks, the bar layout inside an
// element, the colours of a bar, and the hand-over of blocks from the engine's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/base/win_types.h"

namespace varnamp {

inline constexpr COLORREF kSpectrumBottomColour = RGB(4, 106, 147);
inline constexpr COLORREF kSpectrumTopColour = RGB(193, 235, 249);
inline constexpr COLORREF kSpectrumPeakColour = RGB(4, 106, 147);

// Levels and peaks of kind x bar count entries. A new peak holds for a while, then falls one
// step every hold blocks while hold shrinks by one a block, down to the floor of 1.
class CSpectrumState {
 public:
  static constexpr int kInitialBars = 19;
  static constexpr std::uint8_t kPeakHeight = 1;
  static constexpr std::uint8_t kNewPeakHold = 20;

  CSpectrumState();

  // One block of kind x barCount values (from the engine's spectrum).
  void SetData(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum, const std::uint8_t* bars);
  // No bars and no peak marks, as at the start (the sound stopped or paused).
  void Clear() { Reset(kind_, barCount_); }

  int Kind() const { return kind_; }
  int BarCount() const { return barCount_; }
  const std::vector<std::uint8_t>& Levels() const { return levels_; }
  const std::vector<std::uint8_t>& Peaks() const { return peaks_; }
  const std::vector<std::uint8_t>& Holds() const { return holds_; }

 private:
  void Reset(int kind, int barCount);

  int kind_ = 1;
  int barCount_ = kInitialBars;
  std::vector<std::uint8_t> levels_, peaks_, holds_, falls_;
};

// Where the bars of one row go in an element of width x height: cells of width/count pixels
// (a one-pixel gap after each bar), centred; the baseline lies three pixels below the bottom.
struct SpectrumLayout {
  int cellWidth = 0;
  int barWidth = 0;  // 0: too narrow to draw anything
  int firstX = 0;
  int baseline = 0;
};
SpectrumLayout ComputeSpectrumLayout(int width, int height, int barCount);

// The part of an element of width x height whose picture differs between two rows of the
// same kind and bar count (levels and peaks before and after): one rectangle around every
// bar top and peak mark that moved, cut to the element; empty when nothing visible moved.
RECT SpectrumChangedRect(int width, int height, int barCount, const std::vector<std::uint8_t>& levelsBefore,
                         const std::vector<std::uint8_t>& peaksBefore, const std::vector<std::uint8_t>& levelsAfter,
                         const std::vector<std::uint8_t>& peaksAfter);

// The colour of row r (0 at the top) of a bar `height` rows high: top colour fading to the
// bottom colour.
COLORREF SpectrumRowColour(int row, int height);

// Blocks from the engine's spectrum thread, taken by the GUI thread. Owned by the window,
// so it outlives every skin load; only the GUI thread touches the elements.
class CSpectrumSink {
 public:
  struct Block {
    std::uint8_t kind = 1;
    std::uint8_t barCount = 0;
    std::uint8_t maximum = 0;
    std::vector<std::uint8_t> bars;
  };
  static constexpr std::size_t kMaxWaiting = 16;

  // Any thread. True when the queue was empty, so the caller posts one wake-up; the oldest
  // block goes when too many wait.
  bool Push(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum, const std::uint8_t* bars);
  // GUI thread: every waiting block, oldest first.
  std::vector<Block> Take();

 private:
  platform::Mutex mutex_;
  std::deque<Block> waiting_ GUARDED_BY(mutex_);
};

}  // namespace varnamp
