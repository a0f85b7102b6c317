/*
 * Holds the main dialog's logic without windows. CheckOutputCodecs tests only the codecs each
 * output type needs. RunBatchList drives a SourceList through caller-supplied hooks,
 * SelectionPoints keeps the start strictly before the end, and FitPreview does the aspect-ratio
 * arithmetic.
 */
#include "programs/vpsprite/core/conversion_runs.h"

std::string CheckOutputCodecs(OutputType type, Mpeg4OptionsState& mpeg4, AviOptionsState& avi, Mp3OptionsState& mp3) {
  switch (type) {
    case OutputType::kMpeg4:
      // Video is checked before audio, so the first missing codec's message is the one returned.
      // Wave needs no codec.
      if (!mpeg4.Video().GetSelection()) return "尚未安装支持此种模式下的 MPEG4 编码器\n建议重新安装MorvaneLumora III";
      if (!mpeg4.Audio().GetSelectedFormat()) return "尚未安装合适的 MP3 编码器";
      return {};
    case OutputType::kAvi:
      if (!avi.Video().GetSelection()) return "未选定合适的视频编码器";
      if (!avi.Audio().GetSelectedFormat()) return "未选定合适的音频编码器";
      return {};
    case OutputType::kMp3:
      if (!mp3.Audio().GetSelectedFormat()) return "尚未安装合适的 MP3 编码器";
      return {};
    case OutputType::kWave:
      return {};
  }
  return {};
}

BatchOutcome RunBatchList(SourceList& list, const BatchHooks& hooks) {
  BatchOutcome outcome;
  // The reset runs before the pending count, so items it makes pending are counted.
  list.ResetStatuses();
  if (list.CountPending() == 0) {
    outcome.nothingPending = true;
    return outcome;
  }
  // The loop ends only when NextPending returns a negative index, so each item's status must take
  // it out of the pending set.
  for (int index = list.NextPending(); index >= 0; index = list.NextPending()) {
    const std::string path = list.Items()[static_cast<std::size_t>(index)].path;
    const ConversionResult result = hooks.runOne(path);
    list.SetItemStatus(index, result == ConversionResult::kConverted);
    if (result == ConversionResult::kConverted) {
      ++outcome.converted;
    } else if (result == ConversionResult::kSkipped && list.CountPending() != 0 && hooks.askStop &&
               hooks.askStop(list.CountPending())) {
      outcome.stopped = true;
      break;
    }
  }
  return outcome;
}

void SelectionPoints::Reset(std::uint32_t length) {
  length_ = length;
  start_ = 0;
  end_ = length;
}

bool SelectionPoints::SetStart(std::uint32_t position) {
  // Equal positions are refused, so the start stays strictly before the end.
  if (position >= end_) return false;
  start_ = position;
  return true;
}

bool SelectionPoints::SetEnd(std::uint32_t position) {
  if (start_ >= position) return false;
  end_ = position;
  return true;
}

RECT FitPreview(const RECT& area, long width, long height) {
  if (width <= 0 || height <= 0) return area;
  // 64-bit intermediates keep the products below from overflowing.
  const long long areaWidth = area.right - area.left;
  const long long areaHeight = area.bottom - area.top;
  // Example: for a 400 x 300 area and a 640 x 360 picture, 400*360/640 = 225, which fits in 300,
  // so the top moves down 37. For a 400 x 500 picture, 375 exceeds 300, so the width becomes
  // 300*400/500 = 240, centred 80 pixels in.
  const long long fullWidthHeight = areaWidth * height / width;
  RECT fitted = area;
  if (fullWidthHeight > areaHeight) {
    const long long fittedWidth = areaHeight * width / height;
    fitted.left = static_cast<LONG>(area.left + (areaWidth - fittedWidth) / 2);
    fitted.right = static_cast<LONG>(fitted.left + fittedWidth);
  } else {
    fitted.top = static_cast<LONG>(area.top + (areaHeight - fullWidthHeight) / 2);
    fitted.bottom = static_cast<LONG>(fitted.top + fullWidthHeight);
  }
  return fitted;
}
