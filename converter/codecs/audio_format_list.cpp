/*
 * Keeps a snapshot of the audio formats the enumerated drivers offer, grouped by format tag,
 * together with a selection made of a tag index and a format index into that snapshot. Rebuild
 * clears everything, refills the tag list and tries to find `wanted` byte for byte. SelectTag and
 * SelectFormat move the selection, and the count, name, description and header accessors read the
 * selected tag. GetSelectedFormat copies the chosen bytes into handedOut_, so the pointer it
 * returns does not depend on the list, but it is only good until the next call or Rebuild. The two
 * default selectors are built from SelectTag, SelectFormat and FormatHeader.
 */
#include "converter/codecs/audio_format_list.h"

#include <cstring>

void AudioFormatList::Rebuild(const WAVEFORMATEX* wanted) {
  tags_.clear();
  handedOut_.clear();
  // Both at -1 means nothing is selected, and FormatCount then reports 0.
  selectedTag_ = selectedFormat_ = -1;
  // A null `wanted` leaves `want` empty, so no match is attempted and nothing is selected.
  const std::vector<BYTE> want = wanted ? CopyWaveFormat(wanted, WaveFormatSize(*wanted)) : std::vector<BYTE>();
  for (const AudioDriverEntry& driver : EnumerateAudioDrivers(has_))
    for (const AudioFormatTagEntry& tag : driver.tags) {
      // Tags are skipped before the match test, so every kept tag has at least one format and the
      // index recorded below is its position in tags_.
      if (tag.tag == WAVE_FORMAT_PCM || tag.formats.empty()) continue;
      // Only the first exact match across all drivers is taken; later equal formats are listed but
      // not selected.
      if (selectedTag_ < 0 && !want.empty())
        for (std::size_t j = 0; j < tag.formats.size(); ++j)
          if (tag.formats[j].format == want) {
            // The size before the push_back below is the index this tag is about to get.
            selectedTag_ = static_cast<int>(tags_.size());
            selectedFormat_ = static_cast<int>(j);
            break;
          }
      tags_.push_back({tag.tag, tag.name, tag.formats});
    }
}

void AudioFormatList::SelectTag(int index) {
  // Choosing the current tag again keeps its format selection. Choosing another tag resets the
  // format to 0, and an out-of-range index other than -1 changes nothing.
  if (index == selectedTag_) return;
  if (index == -1) {
    selectedTag_ = selectedFormat_ = -1;
  } else if (index >= 0 && index < TagCount()) {
    selectedTag_ = index;
    selectedFormat_ = 0;
  }
}

void AudioFormatList::SelectFormat(int index) {
  if (selectedTag_ < 0) return;
  // An out-of-range index clears only the format and keeps the tag selected.
  selectedFormat_ = index >= 0 && index < FormatCount() ? index : -1;
}

const WAVEFORMATEX* AudioFormatList::GetSelectedFormat() {
  if (selectedTag_ < 0 || selectedFormat_ < 0) return nullptr;
  // The copy replaces the previous one, so an earlier returned pointer stops being valid here.
  handedOut_ = tags_[static_cast<std::size_t>(selectedTag_)].formats[static_cast<std::size_t>(selectedFormat_)].format;
  return reinterpret_cast<const WAVEFORMATEX*>(handedOut_.data());
}

int AudioFormatList::FormatCount() const {
  return selectedTag_ < 0 ? 0 : static_cast<int>(tags_[static_cast<std::size_t>(selectedTag_)].formats.size());
}

const char* AudioFormatList::TagName(int index) const {
  return index >= 0 && index < TagCount() ? tags_[static_cast<std::size_t>(index)].name.c_str() : nullptr;
}

WORD AudioFormatList::TagOf(int index) const {
  return index >= 0 && index < TagCount() ? tags_[static_cast<std::size_t>(index)].tag : 0;
}

const char* AudioFormatList::FormatDescription(int index) const {
  if (index < 0 || index >= FormatCount()) return nullptr;
  return tags_[static_cast<std::size_t>(selectedTag_)].formats[static_cast<std::size_t>(index)].description.c_str();
}

const WAVEFORMATEX* AudioFormatList::FormatHeader(int index) const {
  if (index < 0 || index >= FormatCount()) return nullptr;
  return reinterpret_cast<const WAVEFORMATEX*>(
      tags_[static_cast<std::size_t>(selectedTag_)].formats[static_cast<std::size_t>(index)].format.data());
}

bool AudioFormatList::SelectDefaultMp3Format(DWORD avgBytesPerSec) {
  for (int i = 0; i < TagCount(); ++i) {
    const auto& formats = tags_[static_cast<std::size_t>(i)].formats;
    // The test is made on the tag's first format only, as the header describes.
    if (formats.empty() || WaveHeaderOf(formats.front().format).wFormatTag != WAVE_FORMAT_MPEGLAYER3) continue;
    SelectTag(i);
    // Every kept tag has formats, so `chosen` starts at 0 or more. For avgBytesPerSec 16000, the
    // first 44100 Hz stereo format of 16000 bytes a second wins, otherwise the last format is
    // used.
    int chosen = FormatCount() - 1;
    for (int j = 0; j < FormatCount(); ++j) {
      const WAVEFORMATEX* h = FormatHeader(j);
      if (h->nSamplesPerSec == 44100 && h->nChannels == 2 && h->nAvgBytesPerSec == avgBytesPerSec) {
        chosen = j;
        break;
      }
    }
    SelectFormat(chosen);
    return true;
  }
  // When no tag qualifies, the selection is cleared and the caller gets false.
  SelectTag(-1);
  return false;
}

void AudioFormatList::SelectDefaultAviFormat() {
  // Each tag is selected in turn and the loop stops at the first MP3 one. Without one, the last
  // tag stays selected, and with no tags nothing is selected.
  for (int i = 0; i < TagCount(); ++i) {
    SelectTag(i);
    const WAVEFORMATEX* first = FormatHeader(0);
    if (first && first->wFormatTag == WAVE_FORMAT_MPEGLAYER3) break;
  }
  // Each format is selected as it is tested, so when none matches the last one stays selected.
  for (int j = 0; j < FormatCount(); ++j) {
    SelectFormat(j);
    const WAVEFORMATEX* h = FormatHeader(j);
    if (h->nSamplesPerSec == 44100 && h->nChannels == 2 && h->nAvgBytesPerSec == 12000) break;
  }
}
