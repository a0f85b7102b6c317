// The main window's view of the playlist window's list box.
#pragma once

#include <functional>
#include <string>

#include "programs/varnamp/ui/audio_playlist.h"
#include "programs/varnamp/ui/list_box_ex.h"

namespace varnamp {

class CListBoxPlaylist : public IAudioPlaylist {
 public:
  // The list box outlives this view; the folder dialog is the playlist window's; iniPath is
  // audio.ini, which keeps the default list's current item (lastplayindex).
  CListBoxPlaylist(CListBoxEx& list, std::function<int(bool replace)> folderDialog, std::string iniPath)
      : list_(list), folderDialog_(std::move(folderDialog)), iniPath_(std::move(iniPath)) {}

  int GetCount() const override { return list_.Items().GetCount(); }
  int GetCurrentIndex() const override { return list_.Items().GetCurrentIndex(); }
  std::optional<AudioPlaylistItem> CurrentItem() const override;
  int NextItem() override { return list_.Items().NextItem(nullptr); }
  int PreviousItem() override { return list_.Items().PreviousItem(nullptr); }
  void SetPlayOrder(bool random) override { list_.Items().SetPlayOrder(random ? 1 : 0); }
  void Clear() override { list_.Items().ClearList(); }
  void InsertItem(const AudioPlaylistItem& item, int position) override {
    list_.Items().InsertItem(item.title, item.url, item.seconds, position);
  }
  void AddPath(const std::string& path, bool clear) override { list_.Items().AddPath(path, clear); }
  void LoadDefaultList() override;
  void SaveDefaultList() override;
  int AddFilesDialog(bool clear) override { return list_.AddFilesDialog(clear); }
  int AddFolderDialog(bool replace) override { return folderDialog_ ? folderDialog_(replace) : 0; }

 private:
  CListBoxEx& list_;
  std::function<int(bool)> folderDialog_;
  std::string iniPath_;
};

}  // namespace varnamp
