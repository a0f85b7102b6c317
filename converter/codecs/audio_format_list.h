// The audio formats the compression drivers offer: format tags (PCM left out) in driver
// order, each with its formats, and the selection the option pages work on.
#pragma once

#include <string>
#include <vector>

#include "platform/media/codecs/audio_codecs.h"

class AudioFormatList {
 public:
  explicit AudioFormatList(EncoderLookup has = LibavcodecHasEncoder) : has_(std::move(has)) {}

  // Rebuilds the lists; selects `wanted` when a driver still offers exactly that format.
  void Rebuild(const WAVEFORMATEX* wanted);
  void SelectTag(int index);
  void SelectFormat(int index);
  // A copy of the selected format (16 bytes for PCM, else 18 + cbSize), valid until the next
  // call or rebuild; null when no format is selected.
  const WAVEFORMATEX* GetSelectedFormat();

  int TagCount() const { return static_cast<int>(tags_.size()); }
  int FormatCount() const;  // of the selected tag
  const char* TagName(int index) const;
  WORD TagOf(int index) const;
  const char* FormatDescription(int index) const;  // of the selected tag
  // The header of format `index` of the selected tag (for the pages' default rules).
  const WAVEFORMATEX* FormatHeader(int index) const;
  int SelectedTag() const { return selectedTag_; }
  int SelectedFormat() const { return selectedFormat_; }

  // The MP3 and MPEG-4 pages' default: the first tag whose first format is MPEG Layer-3, and
  // in it the 44.1 kHz stereo format of `avgBytesPerSec` (else its last). False when none.
  bool SelectDefaultMp3Format(DWORD avgBytesPerSec);
  // The AVI page's default: the first MPEG Layer-3 tag (else the last tag), and in it the
  // 44.1 kHz stereo format of 12000 bytes a second (else the last format).
  void SelectDefaultAviFormat();

 private:
  struct Tag {
    WORD tag;
    std::string name;
    std::vector<AudioFormatEntry> formats;
  };
  EncoderLookup has_;
  std::vector<Tag> tags_;
  int selectedTag_ = -1;
  int selectedFormat_ = -1;
  std::vector<BYTE> handedOut_;
};
