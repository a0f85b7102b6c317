// The video player's option pages shown in the options dialog's tree. Each edits a group
// of video.ini keys (or the file associations) and tells the main dialog with a command
// so that it reloads the group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/list_ctrl.h"
#include "platform/ui/up_down_ctrl.h"
#include "programs/varnplayer/core/option_rules.h"
#include "programs/varnplayer/core/video_settings.h"
#include "toolkit/ui/file_association.h"
#include "toolkit/ui/options_dialog.h"
#include "toolkit/ui/small_controls.h"

namespace varnplayer {

// Commands the pages send to the main dialog.
enum OptionCommand : UINT {
  kReloadCapture = 1124,
  kReloadGeneral = 1125,
  kApplySkinNow = 1126,
  kReloadOsd = 1127,
  kReloadAdvanced = 1128,
  kReloadSkinOptions = 1129,
  kReloadResume = 1130,
};

// A page over a copy of the main dialog's settings (same file).
class COptionPage : public CTreeCtrlPage {
 public:
  COptionPage(DialogTemplate dialogTemplate, const CVideoSettings& current)
      : CTreeCtrlPage(std::move(dialogTemplate)), values_(current) {}
  const CVideoSettings& Values() const { return values_; }

 protected:
  void Tell(UINT command);
  CVideoSettings values_;
};

class CGeneralPage : public COptionPage {
 public:
  explicit CGeneralPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnChange() override;
};

class CCapturePage : public COptionPage {
 public:
  // picturesFolder: where captures go by default and when a typed folder is unusable.
  CCapturePage(const CVideoSettings& current, std::string picturesFolder);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnChange() override;
  void OnApply() override;
  void DestroyWindow() override;
  // The wallpaper style chosen in this run (read by the creator after OK).
  int WallpaperStyle() const { return wallpaperStyle_; }
  void SetMode(int mode);
  std::string DefaultPath() const;

 private:
  void ApplyModeStates();
  void TakeWallpaperStyle();
  std::string pictures_;
  int mode_ = 0;
  int wallpaperStyle_ = 0;
  CComboBox styles_;
};

class COsdPage : public COptionPage {
 public:
  explicit COsdPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnApply() override;
  void RestoreDefaults();

 private:
  void ChooseFont();
  int enabled_ = 1;
  std::string delay_;
  int corner_ = 1;
  std::string face_;
  std::string size_;
  CColorSwatchButton textColour_;
  CColorSwatchButton backColour_;
};

class CFileAssociationPage : public COptionPage {
 public:
  // The store is the desktop's unless one is given (tests).
  CFileAssociationPage(const CVideoSettings& current, std::string programPath,
                       std::shared_ptr<toolkit::IAssociationStore> store = nullptr);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ApplyAssociations();
  CListCtrl& List() { return list_; }

 private:
  std::string program_;
  std::shared_ptr<toolkit::IAssociationStore> store_;
  std::vector<std::string> entries_;
  CListCtrl list_;
};

class CAdvancedPage : public COptionPage {
 public:
  explicit CAdvancedPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnApply() override;

 private:
  int pictures_ = 1;
  int seekStep_ = 0;
  CUpDownCtrl spin_;
};

class CRecordBreakPage : public COptionPage {
 public:
  explicit CRecordBreakPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnApply() override;

 private:
  int resume_ = 0;
  int skip_ = 0;
  CUpDownCtrl spin_;
};

class CSkinPage : public COptionPage {
 public:
  explicit CSkinPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnChange() override;
  void OnApply() override;
  void ListSkinFolders();
  const std::vector<SkinChoice>& Skins() const { return skins_; }
  CListBox& SkinList() { return list_; }
  const QImage& Preview() const { return preview_; }

 protected:
  void OnPaint(CDC& dc) override;

 private:
  void LoadPreview();
  std::vector<SkinChoice> skins_;
  int storedIndex_ = 0;
  std::string currentSkin_;
  QImage preview_;
  CListBox list_;
};

class CLinksPage : public COptionPage {
 public:
  explicit CLinksPage(const CVideoSettings& current);
  BOOL OnInitDialog() override;

 private:
  CHyperLink links_[6];
};

// The eight pages in their order with their tree titles.
struct VideoOptionPages {
  VideoOptionPages(const CVideoSettings& current, const std::string& picturesFolder, const std::string& programPath);
  CGeneralPage general;
  CCapturePage capture;
  COsdPage osd;
  CFileAssociationPage associations;
  CAdvancedPage advanced;
  CRecordBreakPage resume;
  CSkinPage skin;
  CLinksPage links;
  // Adds every page to the dialog.
  void AddTo(COptionsDialog& dialog);
};

}  // namespace varnplayer
