/*
 * Builds the five pages of the player's options dialog from control tables held in code, and links
 * them to the settings file. AudioOptionPages copies the current values into the pages' fields,
 * and DoDataExchange moves those fields to and from the controls. Each save opens a fresh
 * CAudioSettings on the ini path, sets the fields that its save call writes, and then tells the
 * owner window what changed through NotifyCommand. Some switches are written as soon as they are
 * clicked, through OnChange; others are written only in OnApply. ShowAudioOptionsDialog creates
 * the pages, runs the dialog modally and remembers the page that was open.
 */
#include "programs/varnamp/ui/option_pages.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/resources.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "toolkit/ui/audio_registration.h"
#include "toolkit/ui/run_at_startup.h"
#include "toolkit/ui/system_helpers.h"
#include "toolkit/ui/xdg_association_store.h"

namespace varnamp {
namespace {

// Short aliases keep each control table entry on a single line.
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kButton = ControlKind::PushButton;
constexpr ControlKind kText = ControlKind::Text;

// The pages fill the options dialog's page frame (239 x 166 less a border).
DialogTemplate PageTemplate(int id, std::vector<DialogControl> controls) {
  return DialogTemplate{id, "", 236, 162, std::move(controls), DS_NOCAPTION};
}

// A control id with no window is ignored rather than dereferenced.
void Enable(CDialog& page, int id, bool on) {
  if (CWnd* control = page.GetDlgItem(static_cast<UINT>(id))) control->EnableWindow(on);
}

// --- general page ---

enum GeneralControl : int {
  kMainTopMost = 1026,
  kSetupTopMost = 1019,
  kAutoRun = 1025,
  kMiniToTray = 1024,
  kShowTooltip = 1027,
  kFollowParent = 1022,
  kSnapWithWnd = 1028,
  kSnapPixelEdit = 1041,
  kSnapPixelSpin = 1042,
  kArrangeAfterSkin = 1029,
  kAlphaBlend = 1023,
};

// The snap row is three controls side by side: a check box, a number edit with its spin buddy, and
// trailing text.
DialogTemplate GeneralTemplate() {
  return PageTemplate(138, {{kCheck, kMainTopMost, "主窗口总在最上", 8, 6, 220, 12},
                            {kCheck, kSetupTopMost, "属性配置时主窗口在最上", 8, 21, 220, 12},
                            {kCheck, kAutoRun, "在WINDOWS系统启动时自动运行", 8, 36, 220, 12},
                            {kCheck, kMiniToTray, "主窗口最小化时显示在任务栏的托盘区", 8, 51, 220, 12},
                            {kCheck, kShowTooltip, "显示帮助提示信息", 8, 66, 220, 12},
                            {kCheck, kFollowParent, "所有窗口跟随主窗口移动", 8, 81, 220, 12},
                            {kCheck, kSnapWithWnd, "当窗口之间相距", 8, 96, 70, 12},
                            {ControlKind::Edit, kSnapPixelEdit, "", 80, 95, 22, 13},
                            {ControlKind::Spin, kSnapPixelSpin, "", 102, 95, 9, 13},
                            {kText, 0, "个像素点时窗口边界吸合", 115, 97, 110, 10},
                            {kCheck, kArrangeAfterSkin, "更换界面后所有窗口自动排列", 8, 111, 220, 12},
                            {kCheck, kAlphaBlend, "使用半透明窗体(需要重新启动应用程序)", 8, 126, 220, 12}});
}

// --- file association page ---

enum AssociationControl : int { kTypeList = 1011, kTickAll = 3, kApplyTypes = 4, kUntickAll = 5, kTypesIcon = 141 };

DialogTemplate AssociationTemplate() {
  return PageTemplate(
      140, {{ControlKind::Picture, kTypesIcon, "", 6, 6, 20, 20},
            {kText, 0, "在下边的列表中，可以选择你喜欢使用音频播放器可以直接在资源浏览器中通过鼠标双击来打开的文件类型。",
             32, 5, 198, 26},
            {ControlKind::ListView, kTypeList, "", 6, 34, 224, 104},
            {kButton, kTickAll, "选中全部", 6, 144, 56, 14},
            {kButton, kUntickAll, "取消选中", 68, 144, 56, 14},
            {kButton, kApplyTypes, "应用", 174, 144, 56, 14}});
}

// --- assistant page ---

enum AssistantControl : int {
  kEnableSchedule = 1019,
  kTimedPlay = 1012,
  kCloseProgram = 1013,
  kShutdown = 1014,
  kAskFirst = 1022,
  kTimePicker = 1021,
  kRunText = 1034,
};

// The timed-play radio and the ask-first check are created hidden and disabled, so only the
// close-program and shutdown modes can be picked.
DialogTemplate AssistantTemplate() {
  return PageTemplate(144, {{kCheck, kEnableSchedule, "启动辅助管理", 8, 6, 150, 12},
                            {ControlKind::GroupBox, 0, "辅助模式", 6, 22, 224, 62},
                            {kRadio, kTimedPlay, "定时播放(必须在开机的情况下)", 14, 34, 210, 12, CS_HIDDEN | CS_DISABLED},
                            {kRadio, kCloseProgram, "定时关闭 - Morvane音频播放器", 14, 36, 210, 12},
                            {kRadio, kShutdown, "定时关闭 - 电脑(当前系统必须支持高级电源管理)", 14, 52, 212, 12},
                            {kCheck, kAskFirst, "执行操作前进行询问", 14, 68, 210, 12, CS_HIDDEN | CS_DISABLED},
                            {ControlKind::GroupBox, 0, "时间条件", 6, 90, 224, 34},
                            {kText, 0, "在", 16, 106, 12, 10},
                            {ControlKind::Edit, kTimePicker, "", 30, 103, 60, 14},
                            {kText, kRunText, "执行辅助管理功能", 96, 106, 120, 10}});
}

// --- skin page ---

enum SkinControl : int {
  kRandomSkin = 1028,
  kSkinPerItem = 1033,
  kSkinList = 1029,
  kPreviewFrame = 1030,
  kApplySkin = 1010,
};

DialogTemplate SkinTemplate() {
  return PageTemplate(148, {{ControlKind::GroupBox, 0, "界面设置", 6, 4, 224, 154},
                            {kText, 0, "选择界面方案：", 12, 16, 84, 10},
                            {ControlKind::ListBox, kSkinList, "", 12, 28, 84, 96},
                            {kText, 0, "界面方案预览：", 102, 16, 120, 10},
                            {ControlKind::Frame, kPreviewFrame, "", 102, 28, 122, 96},
                            {kCheck, kRandomSkin, "每次程序启动时随机更换界面方案", 12, 128, 156, 12},
                            {kCheck, kSkinPerItem, "每次播放新的媒体文件时更换界面方案", 12, 142, 156, 12},
                            {kButton, kApplySkin, "应用", 172, 140, 52, 14}});
}

// --- links page ---

constexpr int kFirstLink = 1035;
constexpr int kHandCursor = 160;

// Six empty text controls take consecutive ids from kFirstLink, one row every 14 units down; their
// captions and targets are set in OnInitDialog.
DialogTemplate LinksTemplate() {
  std::vector<DialogControl> controls{{ControlKind::GroupBox, 0, "Morvane网页", 6, 6, 224, 104}};
  for (int i = 0; i < 6; ++i) controls.push_back({kText, kFirstLink + i, "", 18, 22 + 14 * i, 200, 11});
  return PageTemplate(159, std::move(controls));
}

}  // namespace

// --- general page ---

CGeneralPage::CGeneralPage(std::string iniPath) : CTreeCtrlPage(GeneralTemplate()), iniPath_(std::move(iniPath)) {
  // The spin control is bound to a member so OnInitDialog can give it the pixel edit box as its
  // buddy.
  BindControl(kSnapPixelSpin, snapSpin_);
}

void CGeneralPage::Fill(const CAudioSettings& current) {
  mainTopMost = current.mainTopMost;
  setupTopMost = current.setupTopMost;
  autoRun = current.autoRunWithWin;
  miniToTray = current.miniToTray;
  showTooltip = current.showTooltip;
  followParent = current.followParentWnd;
  snapWithWnd = current.snapWithWnd;
  snapPixel = current.snapPixel;
  arrangeAfterSkin = current.snapWithPixel;
  alphaBlend = current.alphaBlendOn;
  // alphaPercent is 0 whenever blending is off, and that is the value OnChange hands to
  // SetAlphaBlend.
  alphaPercent = current.alphaBlendOn != 0 ? current.alphaBlendPercent : 0;
}

BOOL CGeneralPage::OnInitDialog() {
  snapSpin_.SetBuddy(GetDlgItem(kSnapPixelEdit));
  CTreeCtrlPage::OnInitDialog();
  // When IsWin9x is true the blend check box is only hidden, so its value still goes through
  // DoDataExchange.
  if (IsWin9x()) GetDlgItem(kAlphaBlend)->ShowWindow(false);
  return TRUE;
}

void CGeneralPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kMainTopMost, mainTopMost);
  DDX_Check(dx, kSetupTopMost, setupTopMost);
  DDX_Check(dx, kAutoRun, autoRun);
  DDX_Check(dx, kMiniToTray, miniToTray);
  DDX_Check(dx, kShowTooltip, showTooltip);
  DDX_Check(dx, kFollowParent, followParent);
  DDX_Check(dx, kSnapWithWnd, snapWithWnd);
  DDX_Check(dx, kArrangeAfterSkin, arrangeAfterSkin);
  DDX_Check(dx, kAlphaBlend, alphaBlend);
  DDX_Text(dx, kSnapPixelEdit, snapPixel);
  // A pixel count outside 1 to 20 fails validation when the controls are read back.
  DDV_MinMaxInt(dx, kSnapPixelEdit, snapPixel, 1, 20);
}

BOOL CGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    // These six switches are saved as soon as they are clicked; the follow, snap and arrange
    // controls wait for OnApply.
    case kSetupTopMost: case kAlphaBlend: case kMiniToTray: case kAutoRun: case kMainTopMost: case kShowTooltip:
      OnChange();
      return TRUE;
    default: return CTreeCtrlPage::OnCommand(wParam, lParam);
  }
}

void CGeneralPage::OnChange() {
  UpdateData(true);  // the switches are written even when the pixel count is out of range
  // A percentage the file already holds stays; without one the loader takes 80.
  CAudioSettings values(iniPath_, {});
  values.mainTopMost = mainTopMost;
  values.setupTopMost = setupTopMost;
  values.SetAlphaBlend(alphaBlend, alphaPercent);
  values.showTooltip = showTooltip;
  values.autoRunWithWin = autoRun;
  values.miniToTray = miniToTray;
  values.SaveGeneralPageSwitches();
  // The owner window is told through kCommandGeneralSettings after the file has been written.
  NotifyCommand(kCommandGeneralSettings);
}

void CGeneralPage::OnApply() {
  CAudioSettings values(iniPath_, {});
  // Follow, snap, pixel count and arrange-after-skin are written as one group, and then
  // kCommandDockingSettings is sent.
  values.followParentWnd = followParent;
  values.snapWithWnd = snapWithWnd;
  values.snapPixel = snapPixel;
  values.snapWithPixel = arrangeAfterSkin;
  values.SaveDockingSettings();
  NotifyCommand(kCommandDockingSettings);
}

// --- file association page ---

CFileAssociationPage::CFileAssociationPage(std::string iniPath, std::string programPath,
                                           std::shared_ptr<toolkit::IAssociationStore> store)
    : CTreeCtrlPage(AssociationTemplate()),
      iniPath_(std::move(iniPath)),
      program_(std::move(programPath)),
      store_(std::move(store)) {
  BindControl(kTypeList, list_);
  // Without an injected store the page uses the XDG association store, so store_ is never null
  // once the constructor has run.
  if (!store_) store_ = std::make_shared<toolkit::XdgAssociationStore>();
}

BOOL CFileAssociationPage::OnInitDialog() {
  CTreeCtrlPage::OnInitDialog();
  // The icon is set only when the picture control is backed by a QLabel.
  if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(kTypesIcon)->Widget())) {
    icon->setPixmap(platform::ui::LoadIconResource(kIconFileTypes).pixmap(icon->size()));
  }
  // Report view with check boxes: the first column holds the type text, the second holds its
  // description, and each row's check shows whether that type is associated now.
  list_.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  RECT client{};
  list_.GetClientRect(&client);
  const int scrollBar = list_.Widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  list_.InsertColumn(0, AudioText(kStringFileTypeColumn), 100);
  // The description column takes what is left after the 100-pixel type column and a vertical
  // scroll bar, and is never narrower than 40. A 330-pixel client with a 16-pixel scroll bar gives
  // 214.
  list_.InsertColumn(1, AudioText(kStringTypeDescriptionColumn),
                     std::max(40, static_cast<int>(client.right - client.left) - 100 - scrollBar));
  CAudioSettings file(iniPath_, {});
  file.LoadFileTypeList();
  // rows_ is kept so that list item i maps back to rows_[i] when the choices are applied.
  rows_ = AudioFileTypeRows(file.extList);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const AudioFileTypeRow& row = rows_[i];
    const int item = list_.InsertItem(static_cast<int>(i), row.text);
    list_.SetItemText(item, 1, AudioText(row.descriptionId));
    // A row starts checked when the store reports its extension as registered to the row's program
    // id.
    list_.SetCheck(item, toolkit::IsFileAssociated(*store_, row.extension.c_str(), row.progId));
  }
  return TRUE;
}

BOOL CFileAssociationPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kTickAll: case kUntickAll:
      // Ticking or unticking all rows only changes the checks; nothing is registered until Apply
      // is pressed.
      for (int i = 0; i < list_.GetItemCount(); ++i) list_.SetCheck(i, LOWORD(wParam) == kTickAll);
      return TRUE;
    case kApplyTypes: ApplyAssociations(); return TRUE;
    default: return CTreeCtrlPage::OnCommand(wParam, lParam);
  }
}

void CFileAssociationPage::ApplyAssociations() {
  std::vector<std::pair<std::string, bool>> choices;
  // Items and rows are paired by index, and the loop stops at the shorter of the two.
  for (int i = 0; i < list_.GetItemCount() && i < static_cast<int>(rows_.size()); ++i)
    choices.emplace_back(rows_[static_cast<std::size_t>(i)].extension, list_.GetCheck(i));
  toolkit::ApplyAudioFileTypes(*store_, program_, choices);  // failures are silent
}

// --- assistant page ---

CAssistantPage::CAssistantPage(std::string iniPath) : CTreeCtrlPage(AssistantTemplate()), iniPath_(std::move(iniPath)) {
  BindControl(kTimePicker, picker_);
}

void CAssistantPage::Fill(const CAudioSettings& current) {
  mode = current.workMode;
  enabled = current.scheduleEnabled;
  handedTime = current.workTime;
}

BOOL CAssistantPage::OnInitDialog() {
  CTreeCtrlPage::OnInitDialog();
  // The mode controls start enabled or disabled to match the enable check box's state at this
  // point.
  EnableModeControls();
  picker_.SetFormat("HH:mm:ss");
  // The stored time is decimal text read with atol, and an empty or non-numeric string gives 0.
  // OnChange writes the value back with to_string, so "3600" comes back as 3600.
  time = handedTime.empty() ? 0 : static_cast<std::time_t>(std::atol(handedTime.c_str()));
  picker_.SetTime(time);
  return TRUE;
}

void CAssistantPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kEnableSchedule, enabled);
  // On save, anything but a checked shutdown radio is stored as close-program, and the time is
  // read from the picker only while its widget exists.
  if (dx.Saving()) {
    mode = IsDlgButtonChecked(kShutdown) ? kWorkModeShutdown : kWorkModeCloseProgram;
    if (picker_.Widget()) time = picker_.GetTime();
  } else {
    // On load, a mode that matches neither value leaves both radios unchecked, and the hidden
    // timed-play radio is never set.
    CheckDlgButton(kCloseProgram, mode == kWorkModeCloseProgram);
    CheckDlgButton(kShutdown, mode == kWorkModeShutdown);
  }
}

void CAssistantPage::EnableModeControls() {
  const bool on = IsDlgButtonChecked(kEnableSchedule);
  // The enable check governs the two mode radios, the hidden ask-first check and the time field.
  for (int id : {kCloseProgram, kShutdown, kAskFirst, kTimePicker}) Enable(*this, id, on);
}

BOOL CAssistantPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Toggling the enable check only changes which controls can be used; nothing is written here.
  if (LOWORD(wParam) == kEnableSchedule) {
    EnableModeControls();
    return TRUE;
  }
  return CTreeCtrlPage::OnCommand(wParam, lParam);
}

void CAssistantPage::OnChange() {
  UpdateData(true);
  CAudioSettings values(iniPath_, {});
  values.workTime = std::to_string(static_cast<long>(time));
  values.workMode = mode;
  values.scheduleEnabled = enabled;
  values.SaveScheduleSettings();
  NotifyCommand(kCommandScheduleSettings);
}

// --- skin page ---

CSkinPage::CSkinPage(std::string iniPath, std::filesystem::path skinsFolder)
    : CTreeCtrlPage(SkinTemplate()), iniPath_(std::move(iniPath)), skinsFolder_(std::move(skinsFolder)) {
  BindControl(kSkinList, list_);
}

void CSkinPage::Fill(const CAudioSettings& current) {
  randomSkin = current.randChangeSkin;
  skinPerItem = current.playActionSkin;
  currentSkin_ = current.skinName;
}

BOOL CSkinPage::OnInitDialog() {
  CTreeCtrlPage::OnInitDialog();
  ownerPaints_ = true;
  storedIndex_ = 0;
  ListSkinFolders();
  LoadPreview();
  return TRUE;
}

void CSkinPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kRandomSkin, randomSkin);
  DDX_Check(dx, kSkinPerItem, skinPerItem);
}

void CSkinPage::ListSkinFolders() {
  skins_ = skin::ListSkins(skinsFolder_);
  list_.ResetContent();
  for (const skin::SkinChoice& choice : skins_) list_.AddString(choice.title);
  // ChooseSkinIndex picks from the listed skins using the current skin name and storedIndex_. A
  // negative result leaves no row selected and storedIndex_ unchanged.
  const int chosen = skin::ChooseSkinIndex(skins_, currentSkin_, storedIndex_);
  if (chosen >= 0) {
    list_.SetCurSel(chosen);
    // Recording the shown row means OnChange writes a skin name only after the user picks a
    // different row.
    storedIndex_ = chosen;
  }
}

void CSkinPage::LoadPreview() {
  preview_ = QImage();
  const int index = list_.GetCurSel();
  if (index >= 0 && index < static_cast<int>(skins_.size())) {
    const std::string& folder = skins_[static_cast<std::size_t>(index)].folder;
    // The preview is a bitmap named after the folder inside that folder. For a folder Blue,
    // ResolveSkinFile is asked for Blue.bmp under skinsFolder_/Blue.
    if (const auto file = skin::ResolveSkinFile(skinsFolder_ / folder, folder + ".bmp"))
      preview_.load(QString::fromStdString(file->string()));
  }
  // No selection, a missing file or an image that fails to load all fall back to the built-in
  // no-preview bitmap.
  if (preview_.isNull()) preview_ = platform::ui::LoadBitmapResource(kBitmapNoPreview);
}

BOOL CSkinPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A new selection updates the remembered skin name and the preview, then repaints; nothing is
  // saved here.
  if (LOWORD(wParam) == kSkinList && HIWORD(wParam) == LBN_SELCHANGE) {
    const int index = list_.GetCurSel();
    if (index >= 0 && index < static_cast<int>(skins_.size())) currentSkin_ = skins_[static_cast<std::size_t>(index)].folder;
    LoadPreview();
    Invalidate();
    return TRUE;
  }
  if (LOWORD(wParam) == kApplySkin) {
    // Apply saves the chosen name first and then asks the owner to load that skin.
    OnChange();
    NotifyCommand(kCommandLoadChosenSkin);
    Invalidate();
    return TRUE;
  }
  return CTreeCtrlPage::OnCommand(wParam, lParam);
}

void CSkinPage::OnChange() {
  UpdateData(true);
  const int index = list_.GetCurSel();
  // Nothing is written when there is no selection, when the index is out of range, or when the row
  // is already the stored one.
  if (index < 0 || index >= static_cast<int>(skins_.size()) || index == storedIndex_) return;
  storedIndex_ = index;
  CAudioSettings values(iniPath_, {});
  values.skinName = skins_[static_cast<std::size_t>(index)].folder;
  values.SaveSkinName();
}

void CSkinPage::OnApply() {
  UpdateData(true);
  CAudioSettings values(iniPath_, {});
  // The two skin-change flags are saved apart from the skin name and are announced with their own
  // command.
  values.randChangeSkin = randomSkin;
  values.playActionSkin = skinPerItem;
  values.SaveSkinFlags();
  NotifyCommand(kCommandSkinFlags);
}

void CSkinPage::OnPaint(CDC& dc) {
  RECT client{};
  GetClientRect(&client);
  dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  CWnd* frame = GetDlgItem(kPreviewFrame);
  if (!frame || preview_.isNull()) return;
  RECT area{};
  frame->GetWindowRect(&area);
  ScreenToClient(&area);
  // The preview is inset 2 pixels on each side of the frame and clipped to the smaller of the
  // inset frame and the image. A 120 x 90 frame with a 200 x 150 image shows the image's top-left
  // 116 x 86.
  const int width = std::max(0, static_cast<int>(area.right - area.left) - 4);
  const int height = std::max(0, static_cast<int>(area.bottom - area.top) - 4);
  dc.BitBlt(area.left + 2, area.top + 2, std::min(width, preview_.width()), std::min(height, preview_.height()),
            preview_, 0, 0);
}

// --- links page ---

CLinksPage::CLinksPage() : CTreeCtrlPage(LinksTemplate()) {
  // links_[i] is bound to the control with id kFirstLink + i.
  for (int i = 0; i < 6; ++i) BindControl(kFirstLink + i, links_[i]);
}

BOOL CLinksPage::OnInitDialog() {
  CTreeCtrlPage::OnInitDialog();
  static const char* const kLinks[6][2] = {
      {"MorvaneLumora 主页", "https://morvane.example/lumora"},
      {"音频播放器使用帮助", "https://morvane.example/lumora/varnamp/help"},
      {"下载更多的界面方案", "https://morvane.example/lumora/varnamp/skins"},
      {"下载最新版本", "https://morvane.example/lumora/download"},
      {"用户论坛", "https://morvane.example/forum"},
      {"给我们写信", "mailto:lumora@morvane.example"},
  };
  for (int i = 0; i < 6; ++i) {
    // Each link gets the hand cursor resource, its caption and its target.
    links_[i].SetCursorResource(kHandCursor);
    links_[i].SetText(kLinks[i][0]);
    links_[i].SetURL(kLinks[i][1]);
  }
  return TRUE;
}

// --- the dialog ---

AudioOptionPages::AudioOptionPages(const CAudioSettings& current, const std::string& programPath,
                                   std::shared_ptr<toolkit::IAssociationStore> store)
    : general(current.IniPath()),
      associations(current.IniPath(), programPath, std::move(store)),
      assistant(current.IniPath()),
      skin(current.IniPath(), current.SkinsFolder()) {
  // Only the general, assistant and skin pages take values here; the association page reads its
  // type list from the ini file when it opens.
  general.Fill(current);
  assistant.Fill(current);
  skin.Fill(current);
}

void AudioOptionPages::AddTo(COptionsDialog& dialog) {
  dialog.AddPage(general, AudioText(kStringGeneralPage));
  // The association and assistant pages are passed the general page as their parent; the other
  // pages are added without one.
  dialog.AddPage(associations, AudioText(kStringAssociationPage), &general);
  dialog.AddPage(assistant, AudioText(kStringAssistantPage), &general);
  dialog.AddPage(skin, AudioText(kStringSkinPage));
  dialog.AddPage(links, AudioText(kStringLinksPage));
}

int ShowAudioOptionsDialog(CWnd& owner, const CAudioSettings& current, int& lastPage,
                           std::shared_ptr<toolkit::IAssociationStore> store) {
  AudioOptionPages pages(current, toolkit::RunningProgramPath(), std::move(store));
  COptionsDialog dialog(&owner, kAudioOptionsLayout);
  pages.AddTo(dialog);
  dialog.SetCaption(AudioText(kStringOptionsCaption));
  dialog.SetNotifyWindow(&owner);
  // lastPage picks the page shown first and is updated only when the dialog closes with OK, so
  // Cancel keeps the earlier value.
  dialog.currentPage = lastPage;
  const int result = dialog.DoModal();
  if (result == IDOK) lastPage = dialog.currentPage;
  return result;
}

}  // namespace varnamp
