// The three source pages of the main dialog: one file with its start and end points, a batch
// list, and the tracks of a Video CD. The runs ask the pages for pending files and write each
// outcome back into the list.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/media/core/interfaces.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/slider_ctrl.h"
#include "programs/vpsprite/core/conversion_runs.h"
#include "programs/vpsprite/core/source_list.h"

class CToolBar;

namespace vpsprite {

class CSourcePage : public CDialog {
 public:
  CSourcePage(int templateId, CWnd* parent);
  void OnOK() override {}
  void OnCancel() override {}
};

// A page whose files are a list view over a SourceList.
class CListSourcePage : public CSourcePage {
 public:
  CListSourcePage(int templateId, CWnd* parent, bool checkedOnly);
  SourceList& List() { return list_; }
  // Reads the check boxes back, then shows the list again (after a run changed statuses).
  void SyncFromView();
  void ShowList();
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CListCtrl& View() { return view_; }
  const CImageList& Icons() const { return icons_; }

 protected:
  // Adds an item with its type's name and small icon; false when `local` and not a file.
  bool AddFile(const std::string& path, bool local);

  SourceList list_;
  CListCtrl view_;
  bool checkBoxes_;

 private:
  int IconFor(const std::string& mimeType, const QIcon& themeIcon);

  CImageList icons_;
  std::map<std::string, int> iconOfType_;
};

class CBatchPage : public CListSourcePage {
 public:
  explicit CBatchPage(CWnd* parent) ;
  // Adds files the way the add button does; a path the file type database has no name for
  // is left out.
  void AddFiles(const std::vector<std::string>& paths);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CVcdPage : public CListSourcePage {
 public:
  CVcdPage(CWnd* parent, std::string initialDrive);
  BOOL OnInitDialog() override;
  // Lists the drive's "MPEGAV\*.dat" tracks, checked and pending.
  void Refresh();
  void CheckAll(bool checked);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::string initialDrive_;
  CComboBox drives_;
};

class CSingleFilePage : public CSourcePage {
 public:
  CSingleFilePage(CWnd* parent, std::string initialPath, bool playFlag);
  BOOL OnInitDialog() override;
  void DestroyWindow() override;
  // The seek slider's moves show their time.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Opens a file in the preview graph, paused on its first picture: its length decides the
  // points; false (with the box) when it cannot be rendered.
  bool OpenFile(const std::string& path);
  void Release();
  // The preview's play and stop (stop pauses: the picture stays).
  void Play();
  void Pause();
  bool IsPlaying() const { return playing_; }
  // The picture the preview shows now (null without a file or without video).
  QImage PreviewImage() const;
  // Where the preview's picture lies in the page (empty without video).
  RECT PictureRect() const { return picture_; }
  const std::string& Path() const { return path_; }
  SelectionPoints& Points() { return points_; }
  std::uint32_t GetStartTime() const { return points_.Start(); }
  std::uint32_t GetEndTime() const { return points_.EndTime(); }
  bool PlayFlag();
  void SetPlayFlag(bool play) { play_ = play; }
  // Moves the seek slider to `ms` and lets it go, as the user does: the preview shows that place.
  void SeekTo(std::uint32_t ms);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPoints();
  void EnableCommands();
  void ShowPosition(std::uint32_t ms);
  void OnTimer(UINT id) override;

  std::string initialPath_;
  std::string path_;
  bool play_;
  SelectionPoints points_;
  CSliderCtrl seek_;
  std::unique_ptr<CToolBar> toolbar_;
  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaSeeking> seeking_;
  ComPtr<IVideoWindow> window_;
  RECT picture_{};
  bool playing_ = false;
};

}  // namespace vpsprite
