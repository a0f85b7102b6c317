// VarnAmp's five option pages in the options dialog's tree. Each page writes its keys of
// audio.ini itself and tells the main window with a command so that it re-reads the group.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/ui/controls.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/up_down_ctrl.h"
#include "programs/varnamp/core/audio_file_types.h"
#include "programs/varnamp/core/audio_settings.h"
#include "toolkit/skin/skin_files.h"
#include "toolkit/ui/file_association.h"
#include "toolkit/ui/options_dialog.h"
#include "toolkit/ui/small_controls.h"

namespace varnamp {

// Commands the pages send to the main window (WM_COMMAND, lParam 0).
enum OptionCommand : UINT {
  kCommandGeneralSettings = 1224,  // re-read the general group (tooltips, tray)
  kCommandLoadChosenSkin = 1225,   // load the skin DefaultSkin names
  kCommandSkinFlags = 1226,        // re-read RandChangeSkin and PlayActionSkin
  kCommandScheduleSettings = 1228, // re-read worktime, workmode, enablemode
  kCommandDockingSettings = 1229,  // re-read the general group (following and snapping)
};

// The general page (dialog 138): window, tray, tooltip, docking and translucency switches.
class CGeneralPage : public CTreeCtrlPage {
 public:
  explicit CGeneralPage(std::string iniPath);
  // The fields from the settings in memory (all 0 until then).
  void Fill(const CAudioSettings& current);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange& dx) override;
  // Writes the six keys the main window applies at once; 1224.
  void OnChange() override;
  // Writes the four docking keys; 1229.
  void OnApply() override;

  int mainTopMost = 0;
  int setupTopMost = 0;
  int autoRun = 0;
  int miniToTray = 0;
  int showTooltip = 0;
  int followParent = 0;
  int snapWithWnd = 0;
  int snapPixel = 0;
  int arrangeAfterSkin = 0;
  int alphaBlend = 0;
  // Kept when translucency is written (no control shows it); 0 when there is none.
  int alphaPercent = 0;

 private:
  std::string iniPath_;
  CUpDownCtrl snapSpin_;
};

// The file association page (dialog 140): the ExtList types with check boxes.
class CFileAssociationPage : public CTreeCtrlPage {
 public:
  // The store is the desktop's unless one is given (tests).
  CFileAssociationPage(std::string iniPath, std::string programPath,
                       std::shared_ptr<toolkit::IAssociationStore> store = nullptr);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Registers every ticked row, restores every unticked one, then tells the desktop.
  void ApplyAssociations();
  CListCtrl& List() { return list_; }

 private:
  std::string iniPath_;
  std::string program_;
  std::shared_ptr<toolkit::IAssociationStore> store_;
  std::vector<AudioFileTypeRow> rows_;
  CListCtrl list_;
};

// The assistant page (dialog 144): the scheduled close of the player or shutdown.
class CAssistantPage : public CTreeCtrlPage {
 public:
  explicit CAssistantPage(std::string iniPath);
  void Fill(const CAudioSettings& current);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange& dx) override;
  // Writes worktime, workmode and enablemode; 1228.
  void OnChange() override;
  void OnApply() override { OnChange(); }
  CDateTimeCtrl& TimePicker() { return picker_; }

  int mode = 0;           // 0 close the player, 1 shut the computer down
  std::time_t time = 0;   // only its time of day counts
  int enabled = 0;
  std::string handedTime; // worktime as the main window has it

 private:
  void EnableModeControls();
  std::string iniPath_;
  CDateTimeCtrl picker_;
};

// The skin page (dialog 148): the skins of the program's skin folder with a preview.
class CSkinPage : public CTreeCtrlPage {
 public:
  explicit CSkinPage(std::string iniPath, std::filesystem::path skinsFolder);
  void Fill(const CAudioSettings& current);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange& dx) override;
  // Stores the chosen skin as DefaultSkin when it differs from the remembered one.
  void OnChange() override;
  // Writes the two skin flags; 1226.
  void OnApply() override;
  void ListSkinFolders();
  const std::vector<skin::SkinChoice>& Skins() const { return skins_; }
  CListBox& SkinList() { return list_; }
  const std::string& CurrentSkin() const { return currentSkin_; }
  const QImage& Preview() const { return preview_; }

  int randomSkin = 0;
  int skinPerItem = 0;

 protected:
  void OnPaint(CDC& dc) override;

 private:
  void LoadPreview();
  std::string iniPath_;
  std::filesystem::path skinsFolder_;
  std::vector<skin::SkinChoice> skins_;
  std::string currentSkin_;
  int storedIndex_ = 0;
  QImage preview_;
  CListBox list_;
};

// The links page (dialog 159): six hyperlinks.
class CLinksPage : public CTreeCtrlPage {
 public:
  CLinksPage();
  BOOL OnInitDialog() override;
  CHyperLink& Link(int index) { return links_[index]; }

 private:
  CHyperLink links_[6];
};

// The five pages filled from the settings in memory, in the tree's order.
struct AudioOptionPages {
  // programPath: what the file types start; store: the desktop's unless given (tests).
  AudioOptionPages(const CAudioSettings& current, const std::string& programPath,
                   std::shared_ptr<toolkit::IAssociationStore> store = nullptr);
  CGeneralPage general;
  CFileAssociationPage associations;
  CAssistantPage assistant;
  CSkinPage skin;
  CLinksPage links;
  // Adds the pages with their titles: general at the root with the association and
  // assistant pages under it, then skins and links at the root.
  void AddTo(COptionsDialog& dialog);
};

// The options dialog (template 137) of the main window `owner`: the five pages filled from
// `current`, `owner` as their notify window, caption "属性设置", opened on `lastPage`, which
// becomes the page shown last when the dialog ends with its button. Returns the dialog's
// result. The caller sets its own z-order around the call.
int ShowAudioOptionsDialog(CWnd& owner, const CAudioSettings& current, int& lastPage,
                           std::shared_ptr<toolkit::IAssociationStore> store = nullptr);

}  // namespace varnamp
