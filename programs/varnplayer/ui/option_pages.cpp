/*
 * Builds the option dialog's pages from layouts made in code and keeps each page's copy of the
 * settings, values_, in step with its controls. Pages load values_ into their controls on init.
 * Some write them back on every click (general, capture, skin choice) and others in OnApply. A
 * page then saves only its own group and sends the matching reload command through Tell.
 * VideoOptionPages constructs every page from the same settings, and AddTo registers them in a
 * tree.
 */
#include "programs/varnplayer/ui/option_pages.h"

#include <QFont>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/base/gcc_false_reports.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "toolkit/ui/xdg_association_store.h"

namespace varnplayer {
namespace {

using C = DialogControl;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kButton = ControlKind::PushButton;


// Layouts are drawn on a 260 x 180 grid and scaled into the options dialog's page frame
// (236 x 162); the heights of single-line controls stay.
DialogTemplate PageTemplate(int id, std::vector<DialogControl> controls) {
  // Example: a control at x 8 with width 240 becomes x 7 with width 216. A check box 12 high stays
  // 12, and a group box 34 high becomes 30. The 260 grid shrinks to 234, inside the 236 frame.
  for (DialogControl& c : controls) {
    c.x = c.x * 9 / 10;
    c.cx = c.cx * 9 / 10;
    c.y = c.y * 9 / 10;
    if (c.cy > 20) c.cy = c.cy * 9 / 10;
  }
  return DialogTemplate{id, "", 236, 162, std::move(controls), DS_NOCAPTION};
}

DialogTemplate GeneralTemplate() {
  return PageTemplate(143, {{kCheck, 1029, "主窗口总在最上", 8, 8, 240, 12},
                            {kCheck, 1036, "属性配置时主窗口在最上", 8, 24, 240, 12},
                            {kCheck, 1031, "没有视频文件播放时显示友好画面", 8, 40, 240, 12},
                            {kCheck, 1032, "插入光盘自动播放", 8, 56, 240, 12},
                            {kCheck, 1034, "显示帮助提示信息", 8, 72, 240, 12},
                            {kCheck, 1035, "播放状态下禁止屏幕保护程序启动", 8, 88, 240, 12},
                            {kCheck, 1067, "播放视频文件时自动全屏显示", 8, 104, 240, 12},
                            {kCheck, 1030, "使用半透明窗体(需要重新启动应用程序)", 8, 120, 240, 12}});
}

DialogTemplate CaptureTemplate() {
  return PageTemplate(146, {{kRadio, 1035, "截屏保存到剪贴板", 8, 8, 200, 12},
                            {kRadio, 1044, "截屏设置成墙纸", 8, 24, 120, 12},
                            {ControlKind::DropList, 1045, "", 132, 22, 80, 14},
                            {kRadio, 1068, "每次截图后提醒用户选择保存路径", 8, 40, 240, 12},
                            {kRadio, 1036, "截屏保存到文件", 8, 56, 200, 12},
                            {ControlKind::Edit, 1037, "", 20, 72, 232, 14},
                            {kButton, 1039, "浏览...", 132, 90, 56, 14},
                            {kButton, 1040, "默认路径", 196, 90, 56, 14}});
}

DialogTemplate OsdTemplate() {
  return PageTemplate(147, {{kCheck, 1046, "允许显示动作提示信息", 8, 8, 200, 12},
                            {ControlKind::RightText, 0, "显示时间(秒):", 8, 26, 70, 10},
                            {ControlKind::Edit, 1047, "", 82, 24, 40, 14},
                            {ControlKind::GroupBox, 0, "显示位置", 8, 42, 244, 34},
                            {kRadio, 1048, "左上", 16, 56, 50, 12},
                            {kRadio, 1049, "右上", 72, 56, 50, 12},
                            {kRadio, 1051, "左下", 128, 56, 50, 12},
                            {kRadio, 1052, "右下", 184, 56, 50, 12},
                            {ControlKind::Text, 1055, "", 8, 84, 110, 12},
                            {ControlKind::Text, 1056, "", 122, 84, 40, 12},
                            {kButton, 1050, "选择字体...", 180, 82, 72, 14},
                            {ControlKind::Text, 0, "文字颜色", 8, 104, 50, 10},
                            {ControlKind::OwnerDrawButton, 1053, "", 60, 102, 30, 14},
                            {ControlKind::Text, 0, "背景颜色", 100, 104, 50, 10},
                            {ControlKind::OwnerDrawButton, 1054, "", 152, 102, 30, 14},
                            {kButton, 1073, "默认设置", 180, 150, 72, 14}});
}

DialogTemplate AssociationTemplate() {
  return PageTemplate(169, {{ControlKind::ListView, 1069, "", 8, 8, 244, 144},
                            {kButton, 1070, "选择全部", 8, 158, 60, 14},
                            {kButton, 1071, "取消选中", 74, 158, 60, 14},
                            {kButton, 1072, "应用", 192, 158, 60, 14}});
}

DialogTemplate AdvancedTemplate() {
  return PageTemplate(148, {{ControlKind::GroupBox, 0, "多画面预览", 8, 8, 244, 34},
                            {kRadio, 1057, "4 画面", 16, 22, 50, 12},
                            {kRadio, 1058, "9 画面", 72, 22, 50, 12},
                            {kRadio, 1060, "12 画面", 128, 22, 50, 12},
                            {kRadio, 1059, "24 画面", 184, 22, 50, 12},
                            {ControlKind::RightText, 0, "快进/快退(秒):", 8, 54, 70, 10},
                            {ControlKind::Edit, 1063, "", 82, 52, 40, 14},
                            {ControlKind::Spin, 1064, "", 123, 52, 10, 14}});
}

DialogTemplate ResumeTemplate() {
  return PageTemplate(164, {{kCheck, 1062, "记录非正常关闭程序时的播放进度(如:死机)", 8, 8, 244, 12},
                            {ControlKind::RightText, 0, "跳过(秒):", 8, 28, 70, 10},
                            {ControlKind::Edit, 1063, "", 82, 26, 40, 14},
                            {ControlKind::Spin, 1064, "", 123, 26, 10, 14}});
}

DialogTemplate SkinTemplate() {
  return PageTemplate(145, {{ControlKind::ListBox, 1041, "", 8, 8, 90, 140},
                            {ControlKind::Frame, 1066, "", 104, 8, 148, 140},
                            {kCheck, 1040, "每次程序启动时随机更换界面方案", 8, 158, 170, 12},
                            {kButton, 1065, "应用", 192, 156, 60, 14}});
}

DialogTemplate LinksTemplate() {
  return PageTemplate(176, {{ControlKind::GroupBox, 0, "Morvane网页", 8, 8, 244, 110},
                            {ControlKind::Text, 1074, "", 20, 24, 220, 12},
                            {ControlKind::Text, 1075, "", 20, 39, 220, 12},
                            {ControlKind::Text, 1076, "", 20, 54, 220, 12},
                            {ControlKind::Text, 1077, "", 20, 69, 220, 12},
                            {ControlKind::Text, 1078, "", 20, 84, 220, 12},
                            {ControlKind::Text, 1079, "", 20, 99, 220, 12}});
}

// Gives the position in ids of the first checked button, or -1 when none is checked.
int CheckedRadio(const CDialog& page, std::initializer_list<int> ids) {
  int index = 0;
  for (int id : ids) {
    if (page.IsDlgButtonChecked(id)) return index;
    ++index;
  }
  return -1;
}
// Checks only the button at position chosen, so an out-of-range value leaves every button
// unchecked.
void CheckRadio(CDialog& page, std::initializer_list<int> ids, int chosen) {
  int index = 0;
  for (int id : ids) page.CheckDlgButton(id, index++ == chosen);
}
void Enable(CDialog& page, int id, bool on) {
  if (CWnd* control = page.GetDlgItem(static_cast<UINT>(id))) control->EnableWindow(on);
}

// A button's position in these lists is its stored index 0..3. For pictures, the order 1057, 1058,
// 1060, 1059 gives 4, 9, 12 and 24 pictures, which matches PictureCountForSetting.
constexpr std::initializer_list<int> kCaptureRadios = {1035, 1044, 1068, 1036};
constexpr std::initializer_list<int> kCornerRadios = {1048, 1049, 1051, 1052};
constexpr std::initializer_list<int> kPictureRadios = {1057, 1058, 1060, 1059};
}  // namespace

void COptionPage::Tell(UINT command) {
  // Nothing is sent when there is no notify window or its handle is no longer a window.
  // SendMessage makes the owner reload before Tell returns.
  if (CWnd* window = NotifyWindow(); window && IsWindow(window->GetSafeHwnd()))
    window->SendMessage(WM_COMMAND, command, 0);
}

// --- general ---

CGeneralPage::CGeneralPage(const CVideoSettings& current) : COptionPage(GeneralTemplate(), current) {}

BOOL CGeneralPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  CheckDlgButton(1029, values_.mainTopMost != 0);
  CheckDlgButton(1036, values_.setupTopMost != 0);
  CheckDlgButton(1031, values_.startUpVideo != 0);
  CheckDlgButton(1032, values_.autoPlayInsertCd != 0);
  CheckDlgButton(1034, values_.showTooltip != 0);
  // This box blocks the screen saver, so it shows the opposite of allowScreenSaver, and OnChange
  // stores it reversed again.
  CheckDlgButton(1035, values_.allowScreenSaver == 0);
  CheckDlgButton(1067, values_.playAutoFullScreen != 0);
  CheckDlgButton(1030, values_.alphaBlendOn != 0);
  return TRUE;
}

BOOL CGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    // A click on any of the eight boxes stores all eight at once.
    case 1029: case 1036: case 1031: case 1032: case 1034: case 1035: case 1067: case 1030:
      OnChange();
      return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

void CGeneralPage::OnChange() {
  values_.mainTopMost = IsDlgButtonChecked(1029);
  values_.setupTopMost = IsDlgButtonChecked(1036);
  values_.startUpVideo = IsDlgButtonChecked(1031);
  values_.autoPlayInsertCd = IsDlgButtonChecked(1032);
  values_.showTooltip = IsDlgButtonChecked(1034);
  values_.allowScreenSaver = !IsDlgButtonChecked(1035);
  values_.playAutoFullScreen = IsDlgButtonChecked(1067);
  values_.alphaBlendOn = IsDlgButtonChecked(1030);
  // The page stores the translucency switch alone; the loader then takes its default percentage.
  values_.SaveGeneralPageSettings();
  Tell(kReloadGeneral);
}

// --- capture ---

CCapturePage::CCapturePage(const CVideoSettings& current, std::string picturesFolder)
    : COptionPage(CaptureTemplate(), current), pictures_(std::move(picturesFolder)) {
  BindControl(1045, styles_);
  // A stored mode outside 0..3 is clamped before it picks a radio button.
  mode_ = std::clamp(values_.captureModeIndex, 0, 3);
}

std::string CCapturePage::DefaultPath() const { return (std::filesystem::path(pictures_) / "VPV_.bmp").string(); }

BOOL CCapturePage::OnInitDialog() {
  COptionPage::OnInitDialog();
  for (const char* style : {"居中", "平铺", "拉伸"}) styles_.AddString(style);
  styles_.SetCurSel(0);
  // An empty stored path shows the default file in the pictures folder instead.
  if (CWnd* edit = GetDlgItem(1037)) edit->SetWindowText(values_.capturePath.empty() ? DefaultPath() : values_.capturePath);
  CheckRadio(*this, kCaptureRadios, mode_);
  ApplyModeStates();
  return TRUE;
}

void CCapturePage::ApplyModeStates() {
  // The path edit and its Browse and Default buttons work only in mode 3 (save to file); the
  // wallpaper style list works only in mode 1.
  for (int id : {1037, 1039, 1040}) Enable(*this, id, mode_ == 3);
  Enable(*this, 1045, mode_ == 1);
}

void CCapturePage::SetMode(int mode) {
  mode_ = mode;
  CheckRadio(*this, kCaptureRadios, mode);
  ApplyModeStates();
  OnChange();
}

BOOL CCapturePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == 1035 || id == 1044 || id == 1068 || id == 1036) {
    // The radio ids map in the order of kCaptureRadios: 1035 gives 0, 1044 gives 1, 1068 gives 2
    // and 1036 gives 3.
    SetMode(id == 1035 ? 0 : id == 1044 ? 1 : id == 1068 ? 2 : 3);
    return TRUE;
  }
  CWnd* edit = GetDlgItem(1037);
  // Browse starts in the pictures folder and writes the chosen folder plus VPV_.bmp into the edit;
  // cancelling leaves the edit unchanged. Neither Browse nor Default saves; the text is stored by
  // the next mode change or apply.
  if (id == 1039 && edit) {
    const auto folder = platform::ui::Services().pickFolder(GetSafeHwnd(), "请选择保存图像文件的路径", pictures_);
    if (folder) edit->SetWindowText((std::filesystem::path(*folder) / "VPV_.bmp").string());
    return TRUE;
  }
  if (id == 1040 && edit) {
    edit->SetWindowText(DefaultPath());
    return TRUE;
  }
  return COptionPage::OnCommand(wParam, lParam);
}

void CCapturePage::OnChange() {
  const CWnd* edit = GetDlgItem(1037);
  // The edit's text is normalized against the pictures folder before it is stored; a missing edit
  // passes an empty string.
  values_.capturePath = NormalizeCapturePath(edit ? edit->GetWindowText() : std::string(), pictures_);
  values_.captureModeIndex = mode_;
  values_.SaveCaptureSettings();
  Tell(kReloadCapture);
}

void CCapturePage::TakeWallpaperStyle() {
  if (!styles_.Widget()) return;
  const int chosen = styles_.GetCurSel();
  // Only styles 1 and 2 are kept; no selection (-1) or style 0 gives 0.
  wallpaperStyle_ = chosen == 1 || chosen == 2 ? chosen : 0;
}

void CCapturePage::OnApply() {
  TakeWallpaperStyle();
  OnChange();
}

void CCapturePage::DestroyWindow() {
  // The style is read before the base destroys the window, while the drop list still exists.
  TakeWallpaperStyle();
  COptionPage::DestroyWindow();
}

// --- on-screen display ---

COsdPage::COsdPage(const CVideoSettings& current) : COptionPage(OsdTemplate(), current) {
  BindControl(1053, textColour_);
  BindControl(1054, backColour_);
  // These exchange members are filled before the window exists; OnInitDialog pushes them into the
  // controls through UpdateData.
  enabled_ = values_.enableOsd;
  delay_ = std::to_string(values_.osdDelay);
  corner_ = std::clamp(values_.osdShowPos, 0, 3);
  face_ = values_.osdFontFace.empty() ? "宋体" : values_.osdFontFace;
  size_ = std::to_string(values_.osdFontSize);
  textColour_.SetColor(values_.osdTextColor);
  backColour_.SetColor(values_.osdBackColor);
}

BOOL COsdPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  UpdateData(false);
  return TRUE;
}

void COsdPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1046, enabled_);
  DDX_Text(dx, 1047, delay_);
  DDX_Text(dx, 1055, face_);
  DDX_Text(dx, 1056, size_);
  // When saving, no checked corner counts as 0; when loading, corner_ picks which radio is
  // checked.
  if (dx.Saving()) corner_ = std::max(CheckedRadio(*this, kCornerRadios), 0);
  else CheckRadio(*this, kCornerRadios, corner_);
}

BOOL COsdPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case 1050: ChooseFont(); return TRUE;
    case 1073: RestoreDefaults(); return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

void COsdPage::ChooseFont() {
  // The edits are read first, so a typed face or size is where the font picker starts; a size that
  // does not parse to a positive number starts at 1 point.
  UpdateData(true);
  QFont initial(QString::fromStdString(face_));
  initial.setPointSize(std::max(1, std::atoi(size_.c_str())));
  if (const auto chosen = platform::ui::Services().pickFont(GetSafeHwnd(), initial)) {
    face_ = chosen->family().toStdString();
    size_ = std::to_string(chosen->pointSize());
    UpdateData(false);
  }
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
void COsdPage::RestoreDefaults() {
  enabled_ = 1;
  delay_ = "4";
  corner_ = 1;
  size_ = "12";
  face_ = "宋体";
  // The colour buttons are outside the data exchange, so they are given their colours and
  // repainted directly.
  textColour_.SetColor(RGB(0, 255, 0));
  backColour_.SetColor(RGB(0, 0, 0));
  textColour_.Invalidate();
  backColour_.Invalidate();
  UpdateData(false);
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

void COsdPage::OnApply() {
  values_.osdTextColor = textColour_.GetColor();
  values_.osdBackColor = backColour_.GetColor();
  // Text in the delay or size edit that is not a number is stored as 0 by atoi.
  values_.osdDelay = std::atoi(delay_.c_str());
  values_.osdShowPos = corner_;
  values_.osdFontFace = face_;
  values_.osdFontSize = std::atoi(size_.c_str());
  // Any nonzero check state is stored as 1.
  values_.enableOsd = enabled_ != 0 ? 1 : 0;
  values_.SaveOsdSettings();
  Tell(kReloadOsd);
}

// --- file associations ---

CFileAssociationPage::CFileAssociationPage(const CVideoSettings& current, std::string programPath,
                                           std::shared_ptr<toolkit::IAssociationStore> store)
    : COptionPage(AssociationTemplate(), current), program_(std::move(programPath)), store_(std::move(store)) {
  BindControl(1069, list_);
  // Without a given store, the page uses the XDG association store.
  if (!store_) store_ = std::make_shared<toolkit::XdgAssociationStore>();
}

BOOL CFileAssociationPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  list_.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  RECT client{};
  list_.GetClientRect(&client);
  list_.InsertColumn(0, "文件类型", 100);
  // The second column gets the client width less 18 and less the first column's 100, with a
  // minimum of 60; for example, a client 220 wide gives 102.
  list_.InsertColumn(1, "类型描述", std::max(60, static_cast<int>(client.right - client.left) - 18 - 100));
  values_.LoadFileTypeList();
  std::string extList = values_.extList;
  // The extension list is cut to its first 259 characters before it is split into entries.
  if (extList.size() > 259) extList.resize(259);
  entries_ = AssociationExtensions(extList);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ExtensionInfo info = DescribeExtension(entries_[i]);
    const int row = list_.InsertItem(static_cast<int>(i), entries_[i]);
    list_.SetItemText(row, 1, info.description);
    // A row starts checked when the store reports its extension already bound to its program id.
    list_.SetCheck(row, toolkit::IsFileAssociated(*store_, info.dotted.c_str(), info.progId));
  }
  return TRUE;
}

BOOL CFileAssociationPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case 1070: case 1071:
      // Select-all and clear only change the check boxes; nothing is written until Apply.
      for (int i = 0; i < list_.GetItemCount(); ++i) list_.SetCheck(i, LOWORD(wParam) == 1070);
      return TRUE;
    case 1072: ApplyAssociations(); return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

void CFileAssociationPage::ApplyAssociations() {
  for (int i = 0; i < list_.GetItemCount(); ++i) {
    // Each row's extension is worked out again from its first-column text.
    const ExtensionInfo info = DescribeExtension(list_.GetItemText(i, 0));
    // A checked row is written with the varnplayer_undo name, and an unchecked row is restored
    // under that same name.
    if (list_.GetCheck(i)) {
      toolkit::AssociationRequest request;
      request.programPath = program_;
      request.undoName = "varnplayer_undo";
      request.extension = info.dotted.c_str();
      request.progId = info.progId;
      request.description = "varnplayer associate file type";
      request.iconIndex = info.iconIndex;
      toolkit::WriteFileAssociation(*store_, request);
    } else {
      toolkit::RestoreFileAssociation(*store_, info.dotted.c_str(), "varnplayer_undo", info.progId);
    }
  }
  // The change notice goes out once, after every row has been handled.
  toolkit::NotifyAssociationChanged(*store_);
}

// --- advanced and resume ---

CAdvancedPage::CAdvancedPage(const CVideoSettings& current) : COptionPage(AdvancedTemplate(), current) {
  BindControl(1064, spin_);
  pictures_ = PictureChoiceShown(values_.subPicPlayNum);
  seekStep_ = values_.seekGotoSec;
}

BOOL CAdvancedPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  spin_.SetBuddy(GetDlgItem(1063));
  // The spin range matches the range check in DoDataExchange, 1 to 300 seconds.
  spin_.SetRange(1, 300);
  UpdateData(false);
  return TRUE;
}

void CAdvancedPage::DoDataExchange(CDataExchange& dx) {
  if (!dx.Saving()) CheckRadio(*this, kPictureRadios, pictures_);
  else if (const int checked = CheckedRadio(*this, kPictureRadios); checked >= 0) pictures_ = checked;
  DDX_Text(dx, 1063, seekStep_);
  DDV_MinMaxInt(dx, 1063, seekStep_, 1, 300);
}

void CAdvancedPage::OnApply() {
  // A value out of range shows as nine pictures, which it means; left so, it stays as it is.
  if (pictures_ != PictureChoiceShown(values_.subPicPlayNum)) values_.subPicPlayNum = pictures_;
  values_.seekGotoSec = seekStep_;
  values_.SaveAdvancedSettings();
  Tell(kReloadAdvanced);
}

CRecordBreakPage::CRecordBreakPage(const CVideoSettings& current) : COptionPage(ResumeTemplate(), current) {
  BindControl(1064, spin_);
  resume_ = values_.recordBreakPos;
  skip_ = values_.skipLength;
}

BOOL CRecordBreakPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  spin_.SetBuddy(GetDlgItem(1063));
  // The skip length ranges from 0 to 300 seconds, so 0 is allowed here, unlike the seek step.
  spin_.SetRange(0, 300);
  return TRUE;
}

void CRecordBreakPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1062, resume_);
  DDX_Text(dx, 1063, skip_);
  DDV_MinMaxInt(dx, 1063, skip_, 0, 300);
}

void CRecordBreakPage::OnApply() {
  values_.recordBreakPos = resume_;
  values_.skipLength = skip_;
  values_.SaveResumeSettings();
  Tell(kReloadResume);
}

// --- skins ---

CSkinPage::CSkinPage(const CVideoSettings& current) : COptionPage(SkinTemplate(), current) {
  BindControl(1041, list_);
  currentSkin_ = values_.skinName;
}

BOOL CSkinPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  // The page paints its own background and preview; storedIndex_ starts at 0 until ListSkinFolders
  // sets it.
  ownerPaints_ = true;
  storedIndex_ = 0;
  CheckDlgButton(1040, values_.randChangeSkin != 0);
  ListSkinFolders();
  LoadPreview();
  return TRUE;
}

void CSkinPage::ListSkinFolders() {
  // The skins are what ListSkins finds under the skins folder in the program folder.
  skins_ = ListSkins((values_.ProgramFolder() / "skins").string());
  list_.ResetContent();
  for (const SkinChoice& skin : skins_) list_.AddString(skin.title);
  const int chosen = ChooseSkinIndex(skins_, currentSkin_, storedIndex_);
  if (chosen >= 0) list_.SetCurSel(chosen);
  // With no matching skin (-1), nothing is selected and the stored index falls back to 0.
  storedIndex_ = std::max(chosen, 0);
}

void CSkinPage::LoadPreview() {
  preview_ = QImage();
  const int index = list_.GetCurSel();
  if (index >= 0 && index < static_cast<int>(skins_.size())) {
    const std::string& folder = skins_[static_cast<std::size_t>(index)].folder;
    // A skin's preview is the bitmap named after its folder inside that folder, for example
    // skins/blue/blue.bmp.
    preview_.load(QString::fromStdString((values_.ProgramFolder() / "skins" / folder / (folder + ".bmp")).string()));
  }
  // No selection or a bitmap that cannot be loaded shows the built-in no-preview picture.
  if (preview_.isNull()) preview_ = platform::ui::LoadBitmapResource(kBitmapNoPreview);
  Invalidate();
}

BOOL CSkinPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 1041 && HIWORD(wParam) == LBN_SELCHANGE) {
    const int index = list_.GetCurSel();
    // Selecting a skin only previews it; the stored name changes when the apply button (1065)
    // calls OnChange.
    if (index >= 0 && index < static_cast<int>(skins_.size())) currentSkin_ = skins_[static_cast<std::size_t>(index)].folder;
    LoadPreview();
    return TRUE;
  }
  if (LOWORD(wParam) == 1065) {
    OnChange();
    return TRUE;
  }
  return COptionPage::OnCommand(wParam, lParam);
}

void CSkinPage::OnChange() {
  const int index = list_.GetCurSel();
  // The name is saved only when the selection differs from the last one saved, but the apply-skin
  // command is sent every time.
  if (index >= 0 && index < static_cast<int>(skins_.size()) && index != storedIndex_) {
    storedIndex_ = index;
    values_.skinName = skins_[static_cast<std::size_t>(index)].folder;
    values_.SaveSkinName();
  }
  Tell(kApplySkinNow);
  Invalidate();
}

void CSkinPage::OnApply() {
  values_.randChangeSkin = IsDlgButtonChecked(1040) ? 1 : 0;
  values_.SaveRandomSkinFlag();
  Tell(kReloadSkinOptions);
}

void CSkinPage::OnPaint(CDC& dc) {
  RECT area{};
  if (CWnd* frame = GetDlgItem(1066)) {
    frame->GetWindowRect(&area);
    ScreenToClient(&area);
  }
  RECT client{};
  GetClientRect(&client);
  // If the frame is missing, area stays zero and the preview is drawn at (2, 2).
  dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  dc.DrawImage(area.left + 2, area.top + 2, preview_);
}

// --- links ---

CLinksPage::CLinksPage(const CVideoSettings& current) : COptionPage(LinksTemplate(), current) {
  // The six link controls use consecutive ids, 1074 to 1079, in the order of kLinks.
  for (int i = 0; i < 6; ++i) BindControl(1074 + i, links_[i]);
}

BOOL CLinksPage::OnInitDialog() {
  COptionPage::OnInitDialog();
  static const char* const kLinks[6][2] = {
      {"MorvaneLumora 主页", "https://morvane.example/lumora"},
      {"下载最新版本", "https://morvane.example/lumora/download"},
      {"界面方案下载", "https://morvane.example/lumora/skins"},
      {"常见问题解答", "https://morvane.example/lumora/faq"},
      {"用户论坛", "https://morvane.example/forum"},
      {"联系我们", "mailto:lumora@morvane.example"},
  };
  for (int i = 0; i < 6; ++i) {
    links_[i].SetText(kLinks[i][0]);
    links_[i].SetURL(kLinks[i][1]);
  }
  return TRUE;
}

// --- the set ---

VideoOptionPages::VideoOptionPages(const CVideoSettings& current, const std::string& picturesFolder,
                                   const std::string& programPath)
    : general(current),
      capture(current, picturesFolder),
      osd(current),
      associations(current, programPath),
      advanced(current),
      resume(current),
      skin(current),
      links(current) {}

void VideoOptionPages::AddTo(COptionsDialog& dialog) {
  // A page given a parent appears nested under it: capture, display and associations under
  // general, and resume under advanced.
  dialog.AddPage(general, "普通设置");
  dialog.AddPage(capture, "截图设置", &general);
  dialog.AddPage(osd, "屏幕信息显示", &general);
  dialog.AddPage(associations, "设置文件关联", &general);
  dialog.AddPage(advanced, "高级设置");
  dialog.AddPage(resume, "智能属性设置", &advanced);
  dialog.AddPage(skin, "界面选择");
  dialog.AddPage(links, "Morvane网页");
}

}  // namespace varnplayer
