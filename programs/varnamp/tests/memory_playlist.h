// A playlist kept in memory for the main window's tests: sequential order wraps at the end,
// random order draws from a seeded generator, the default list is a vector the test sees.
#pragma once

#include <random>
#include <vector>

#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/ui/audio_playlist.h"

namespace varnamp_test {

// items is the live list the window plays; defaultList is what LoadDefaultList copies in and
// SaveDefaultList copies back out.
class MemoryPlaylist : public varnamp::IAudioPlaylist {
 public:
  std::vector<varnamp::AudioPlaylistItem> items;
  std::vector<varnamp::AudioPlaylistItem> defaultList;
  // -1 while no item is current, as after Clear.
  int current = -1;
  bool random = false;
  // AddFilesDialog returns this value, and a nonzero answer with clear set empties the list first;
  // filesDialogs counts the calls.
  int filesDialogAnswer = 0;
  int filesDialogs = 0;
  std::vector<std::pair<std::string, bool>> addedPaths;

  int GetCount() const override { return static_cast<int>(items.size()); }
  int GetCurrentIndex() const override { return items.empty() ? -1 : current; }
  std::optional<varnamp::AudioPlaylistItem> CurrentItem() const override {
    if (current < 0 || current >= GetCount()) return std::nullopt;
    return items[static_cast<std::size_t>(current)];
  }
  int NextItem() override {
    if (items.empty()) return -1;
    // Sequential order moves on by one and wraps, so with three items index 2 goes to 0 and -1
    // goes to 0. Random order takes the generator modulo the count and may pick the same index
    // again.
    current = random ? static_cast<int>(generator_() % items.size()) : (current + 1) % GetCount();
    return current;
  }
  int PreviousItem() override {
    if (items.empty()) return -1;
    // Stepping back from 0 wraps to the last index: with three items, (0 + 3 - 1) % 3 gives 2.
    current = (current + GetCount() - 1) % GetCount();
    return current;
  }
  void SetPlayOrder(bool on) override { random = on; }
  void Clear() override {
    items.clear();
    current = -1;
  }
  void InsertItem(const varnamp::AudioPlaylistItem& item, int position) override {
    // A negative or too large position appends. Only the first item into an empty list becomes
    // current, and later inserts leave current where it was.
    if (position < 0 || position >= GetCount()) items.push_back(item);
    else items.insert(items.begin() + position, item);
    if (current < 0) current = 0;
  }
  void AddPath(const std::string& path, bool clear) override {
    addedPaths.emplace_back(path, clear);
    if (clear) Clear();
    // A path added this way gets the path as its title and -1 as its third field.
    InsertItem({varnamp::MakeMediaUrl(path), path, -1}, -1);
  }
  void LoadDefaultList() override {
    items = defaultList;
    current = items.empty() ? -1 : 0;
  }
  void SaveDefaultList() override { defaultList = items; }
  int AddFilesDialog(bool clear) override {
    ++filesDialogs;
    if (clear && filesDialogAnswer != 0) Clear();
    return filesDialogAnswer;
  }
  int AddFolderDialog(bool) override { return 0; }

 private:
  // The fixed seed makes random order repeat from run to run.
  std::mt19937 generator_{7};
};

}  // namespace varnamp_test
