// The multi-picture preview: N still pictures at equal steps through the medium, laid over
// the video window's client area; a click on one jumps there and ends the preview (command
// 1554 to the parent). Pictures are grabbed one per turn of the event loop, so the window
// stays responsive however many there are, and only while the preview is shown.
#pragma once

#include "engine/interface/ivm_player.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class CMultiPictureDialog : public CDialog {
 public:
  static constexpr int kTemplateId = 163;
  static constexpr int kList = 1058;
  static constexpr int kClose = 1059;
  static constexpr int kBand = 1060;
  static constexpr int kHint = 1093;
  static constexpr int kThumbnailSize = 144;
  static constexpr UINT kEndPreviewCommand = 1554;
  // Posted to itself for the next picture of a fill.
  static constexpr UINT kGrabNextMessage = WM_USER + 322;

  explicit CMultiPictureDialog(IVMPlayer* engine);

  // N for the next fill (4, 9, 12 or 24 from SubPicPlayNum 0..3).
  void SetPictureCount(int count) { count_ = count > 0 ? count : 9; }
  static int PictureCountForSetting(int subPicPlayNum);
  // Clears the view to N framed, captioned cells and starts grabbing their pictures.
  void GrabThumbnails();
  // True while pictures of the current fill are still to come.
  bool IsGrabbing() const { return next_ < count_ && filling_; }
  // The millisecond of picture `index` of `count` over a medium of `length` ms.
  static int PictureTime(int length, int count, int index) { return length / count * index; }
  int ChosenIndex() const { return chosen_; }
  // The window that gets command 1554 (the parent when none is set).
  void SetNotifyWindow(CWnd* window) { notify_ = window; }
  CListCtrl& List() { return list_; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnDialogKey(int qtKey, QWidget* target) override;
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  int MediumLength() const;
  void GrabNext();
  void Choose(int index);
  void EndPreview();

  IVMPlayer* engine_;
  int count_ = 9;
  int length_ = 0;
  int next_ = 0;
  int generation_ = 0;
  bool filling_ = false;
  int chosen_ = -1;
  CWnd* notify_ = nullptr;
  CImageList images_;
  CListCtrl list_;
};
