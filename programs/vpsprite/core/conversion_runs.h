// The runs of the main dialog without its windows: the codec check before a start, the batch
// loop over a source list, the single file's start and end points, and the shutdown countdown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/win_types.h"
#include "programs/vpsprite/core/converter_settings.h"
#include "programs/vpsprite/core/option_states.h"
#include "programs/vpsprite/core/source_list.h"

enum class ConversionResult : int { kConverted = 0x20002, kSkipped = 0x30001, kFailed = 0x40001 };

// The error text that refuses a start with this output type, or empty.
std::string CheckOutputCodecs(OutputType type, Mpeg4OptionsState& mpeg4, AviOptionsState& avi, Mp3OptionsState& mp3);

struct BatchHooks {
  std::function<ConversionResult(const std::string& path)> runOne;
  // A file was skipped with `pending` files left: true stops the whole run.
  std::function<bool(int pending)> askStop;
};

struct BatchOutcome {
  bool nothingPending = false;  // the list had no pending item (the empty-list box)
  bool stopped = false;         // the user ended the run after a skip
  int converted = 0;
};

// Failed items become pending again, then each pending item runs once and gets its status.
BatchOutcome RunBatchList(SourceList& list, const BatchHooks& hooks);

// The single-file page's start and end points in milliseconds of a file of `length`.
class SelectionPoints {
 public:
  void Reset(std::uint32_t length);  // the whole file
  bool SetStart(std::uint32_t position);  // false (no change) unless before the end point
  bool SetEnd(std::uint32_t position);    // false (no change) unless after the start point
  std::uint32_t Start() const { return start_; }
  std::uint32_t End() const { return end_; }
  std::uint32_t Length() const { return length_; }
  // The job's end time: the end point, or 0 (to the end) when it is the full length.
  std::uint32_t EndTime() const { return end_ < length_ ? end_ : 0; }

 private:
  std::uint32_t start_ = 0, end_ = 0, length_ = 0;
};

// The preview's picture of `width` x `height` fitted into `area` keeping its aspect: full
// width and centred vertically, or, when that is too tall, full height centred horizontally.
// The whole area for a picture without a size.
RECT FitPreview(const RECT& area, long width, long height);

// The countdown before a shutdown: 30 steps; the 31st tick ends it.
class ShutdownCountdown {
 public:
  static constexpr int kSteps = 30;
  static constexpr int kTickMs = 500;
  // One timer tick; true when the countdown has run out.
  bool Tick() { return ++position_ > kSteps; }
  int Position() const { return position_ > kSteps ? kSteps : position_; }

 private:
  int position_ = 0;
};
