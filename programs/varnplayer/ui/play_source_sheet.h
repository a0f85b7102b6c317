// The play-source sheet: pages chosen with a picture combo box instead of tabs (the file
// page and the CD-ROM page), ended with "开始播放" or "取消".
#pragma once

#include <string>
#include <vector>

#include "engine/interface/ivm_player.h"
#include "platform/ui/property_page.h"
#include "programs/varnplayer/core/video_settings.h"
#include "programs/varnplayer/ui/folder_tree_ctrl.h"
#include "toolkit/ui/small_controls.h"

class CComboSheet : public CDialog {
 public:
  static constexpr int kTemplateId = 134;
  static constexpr int kSourceCombo = 1017;
  static constexpr int kPagePlace = 1018;
  static constexpr UINT kPlayCommand = 1324;
  static constexpr int kFileBitmap = 141;
  static constexpr int kCdromBitmap = 140;
  static constexpr int kPlayIcon = 158;
  // The source combo box is made 100 pixels taller than its closed box: its list.
  static constexpr int kDropListHeight = 100;

  explicit CComboSheet(CWnd* parent = nullptr);

  // The page's index; a null page is refused with 0.
  int AddPage(CPropertyPage* page, int templateId);
  // Only 0 <= index < page count.
  bool SetActivePage(int index);
  int ActivePage() const { return current_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CBitmapComboBox& SourceCombo() { return combo_; }
  // Switches to the page chosen in the combo box (its selection change).
  void OnSourceChanged();
  // The bitmap of a page caption's part after "|": "file" 141, "cdrom" 140, else 141.
  static int BitmapForCaption(const std::string& caption, std::string* comboText);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The pages' windows go first, each through its own DestroyWindow (the file page keeps its
  // list there for the creator to read).
  void DestroyWindow() override;

 private:
  void ShowPage(int index);

  std::vector<CPropertyPage*> pages_;
  std::vector<int> templateIds_;
  int current_ = 0;
  CBitmapComboBox combo_;
  CHoverIconButton play_;
};

class CCdromFilelistPage : public CPropertyPage {
 public:
  static constexpr int kTemplateId = 135;
  static constexpr int kTree = 1019;
  static constexpr int kDrives = 1021;
  static constexpr int kDoor = 1022;
  static constexpr int kAutoPlay = 1027;
  static constexpr int kEjectAtEnd = 1028;
  static constexpr UINT kReloadDiscKeys = 1234;

  // The engine lists the drives; settings are written at once and `notify` (the main
  // dialog) told with command 1234.
  CCdromFilelistPage(IVMPlayer* engine, varnplayer::CVideoSettings& settings, CWnd* notify);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CComboBox& Drives() { return drives_; }
  CFolderTreeCtrl& Tree() { return tree_; }
  void OnDriveChanged();
  void OnCheckBoxChanged();
  // Opens the selected drive's door, or closes it when it is open.
  void OnDoor();

 private:
  void Notify();
  void ShowDrive(const std::string& drive);
  void UpdateDoorButton();

  IVMPlayer* engine_;
  varnplayer::CVideoSettings& settings_;
  CWnd* notify_;
  CComboBox drives_;
  CFolderTreeCtrl tree_;
  bool treeMade_ = false;
};
