// What the main window asks of the playlist: the current item and its neighbours, the play
// order, filling and clearing, the default list and the add dialogs. The playlist window's
// list box answers it; tests put in a list of their own.
#pragma once

#include <optional>
#include <string>

namespace varnamp {

struct AudioPlaylistItem {
  std::string url;    // the stored form: "file://...", "cda://X,N" or a stream address
  std::string title;
  int seconds = -1;   // -1: unknown
};

class IAudioPlaylist {
 public:
  virtual ~IAudioPlaylist() = default;

  virtual int GetCount() const = 0;
  // -1 for an empty list.
  virtual int GetCurrentIndex() const = 0;
  virtual std::optional<AudioPlaylistItem> CurrentItem() const = 0;
  // Move the current item on or back (in the play order) and answer its index; -1 when empty.
  virtual int NextItem() = 0;
  virtual int PreviousItem() = 0;
  virtual void SetPlayOrder(bool random) = 0;

  virtual void Clear() = 0;
  // At `position`, -1 at the end.
  virtual void InsertItem(const AudioPlaylistItem& item, int position) = 0;
  // A list file is read as a list, any other file becomes one item; `clear` first.
  virtual void AddPath(const std::string& path, bool clear) = 0;
  virtual void LoadDefaultList() = 0;
  virtual void SaveDefaultList() = 0;
  // The open-files and folder dialogs; non-zero when something was chosen.
  virtual int AddFilesDialog(bool clear) = 0;
  virtual int AddFolderDialog(bool replace) = 0;
};

}  // namespace varnamp
