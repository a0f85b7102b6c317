// The video compressors installed, the open one, and its state for the settings file.
#pragma once

#include <string>
#include <vector>

#include "converter/jobs/job_params.h"
#include "platform/media/codecs/video_codecs.h"
#include "platform/media/core/interfaces.h"

class VideoCompressorList {
 public:
  using Installed = std::function<bool(const VideoCompressorSpec&)>;
  // `installed` answers which compressors this installation offers (all whose encoder exists).
  explicit VideoCompressorList(Installed installed = {}) : installed_(std::move(installed)) {}

  // Rebuilds the list; opens the compressor the selection names and gives it its state.
  void Rebuild(const VideoCompressorSelection* selection);
  void Select(int index);
  // The selected compressor's FourCC and current state (valid until the next call); null
  // when none is selected.
  const VideoCompressorSelection* GetSelection();
  bool HasConfigureDialog();
  void Configure(HWND owner);
  bool SupportsQuality() const;

  int Count() const { return static_cast<int>(entries_.size()); }
  const char* Description(int index) const;
  DWORD FourCC(int index) const;
  int Selected() const { return selected_; }
  // Selects the first compressor with the FourCC (letter case ignored), or none.
  bool SelectFourCC(DWORD fourcc);

 private:
  struct Entry {
    ICINFO info;
    DWORD fourcc;
    std::string description;
  };
  Installed installed_;
  std::vector<Entry> entries_;
  ComPtr<IBaseFilter> open_;
  int selected_ = -1;
  VideoCompressorSelection selection_;
  std::vector<BYTE> state_;
};
