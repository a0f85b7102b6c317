/*
 * Builds two dialog templates in code and runs a sheet that switches property pages from a bitmap
 * combo box instead of tabs. Pages are added before OnInitDialog, which creates each one hidden,
 * fills the combo from each caption's text before "|", and then activates current_. On each
 * switch, OnSourceChanged asks the old page to let go and the new one to accept, then moves the
 * new page onto a hidden place-marker frame. The CD-ROM page lists the engine's drives, browses
 * them in a folder tree and opens or closes the door. It also saves its options at once and sends
 * kReloadDiscKeys to the notify window.
 */
#include "programs/varnplayer/ui/play_source_sheet.h"

#include <cctype>
#include <strings.h>

#include "programs/varnplayer/core/cd_door.h"
#include "programs/varnplayer/ui/resources.h"

namespace {
DialogTemplate SheetTemplate() {
  DialogTemplate t{CComboSheet::kTemplateId, "文件播放列表...", 340, 232, {}};
  // The hidden frame only marks where pages are put; the OK button is owner-drawn so play_ can
  // draw its icon.
  t.controls = {
      {ControlKind::DropList, CComboSheet::kSourceCombo, "", 6, 6, 160, 14},
      {ControlKind::Frame, CComboSheet::kPagePlace, "", 4, 24, 330, 190, CS_HIDDEN},
      {ControlKind::OwnerDrawButton, IDOK, "开始播放", 218, 214, 56, 16},
      {ControlKind::PushButton, IDCANCEL, "取消", 280, 214, 54, 16},
  };
  return t;
}

constexpr const char* kOpenDoorText = "弹出光盘";
constexpr const char* kCloseDoorText = "关闭光盘";

DialogTemplate CdromTemplate() {
  using P = CCdromFilelistPage;
  // BitmapForCaption splits this caption: the part before "|" becomes the combo text, and "cDrom"
  // lowercased to "cdrom" picks bitmap 140.
  DialogTemplate t{P::kTemplateId, "播放光盘文件|cDrom", 330, 190, {}};
  t.controls = {
      {ControlKind::DropList, P::kDrives, "", 4, 4, 100, 14},
      {ControlKind::PushButton, P::kDoor, kOpenDoorText, 108, 3, 54, 15},
      {ControlKind::TreeView, P::kTree, "", 4, 22, 322, 136},
      {ControlKind::CheckBox, P::kAutoPlay, "插入媒体光盘自动播放", 4, 162, 200, 12},
      {ControlKind::CheckBox, P::kEjectAtEnd, "光盘播放完后自动弹出(无循环模式情况下)", 4, 176, 240, 12},
  };
  return t;
}
}  // namespace

// --- sheet ---

CComboSheet::CComboSheet(CWnd* parent) : CDialog(SheetTemplate(), parent) {
  BindControl(kSourceCombo, combo_);
  BindControl(IDOK, play_);
}

int CComboSheet::AddPage(CPropertyPage* page, int templateId) {
  // A null page is not stored, and 0 comes back.
  if (page == nullptr) return 0;
  pages_.push_back(page);
  templateIds_.push_back(templateId);
  // templateIds_ grows with pages_, so both stay indexed alike.
  return static_cast<int>(pages_.size()) - 1;
}

bool CComboSheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  current_ = index;
  return true;
}

int CComboSheet::BitmapForCaption(const std::string& caption, std::string* comboText) {
  const std::size_t bar = caption.find('|');
  if (comboText) *comboText = caption.substr(0, bar);
  // Without a bar, substr(0, npos) makes the whole caption the combo text and the file bitmap is
  // used.
  if (bar == std::string::npos) return kFileBitmap;
  std::string kind = caption.substr(bar + 1);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return kind == "cdrom" ? kCdromBitmap : kFileBitmap;
}

BOOL CComboSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  varnplayer::RegisterSourceSheetArt();
  play_.SetIcon(kPlayIcon, kPlayIcon);
  play_.SetFlat(false);
  play_.SetAlign(1, false);
  combo_.SetDroppedHeight(kDropListHeight);
  // Combo items are added in page order, so a combo index is a page index.
  for (CPropertyPage* page : pages_) {
    page->Create(this);
    page->ShowWindow(false);
    std::string text;
    const int bitmap = BitmapForCaption(page->Template().caption, &text);
    combo_.AddItem(bitmap, text);
  }
  combo_.SetCurSel(current_);
  if (current_ < PageCount()) {
    const int wanted = current_;
    // With current_ at -1, OnSourceChanged finds no old page to deactivate or hide for the first
    // display.
    current_ = -1;
    combo_.SetCurSel(wanted);
    OnSourceChanged();
  }
  UpdateData(false);
  return TRUE;
}

void CComboSheet::DestroyWindow() {
  // Pages are destroyed before the dialog, each through its own DestroyWindow.
  for (CPropertyPage* page : pages_) page->DestroyWindow();
  CDialog::DestroyWindow();
}

void CComboSheet::OnSourceChanged() {
  CPropertyPage* old = current_ >= 0 && current_ < PageCount() ? pages_[static_cast<std::size_t>(current_)] : nullptr;
  // A page that refuses to be left keeps the sheet on it, and the combo goes back to its entry.
  if (old && !old->OnKillActive()) {
    combo_.SetCurSel(current_);
    return;
  }
  const int index = combo_.GetCurSel();
  if (index < 0 || index >= PageCount()) return;
  const int previous = current_;
  // current_ moves to the new index before OnSetActive is asked; a refusal returns without showing
  // the new page or hiding the old one.
  current_ = index;
  CPropertyPage* page = pages_[static_cast<std::size_t>(index)];
  if (!page->OnSetActive()) return;
  // Reselecting the same page does not hide it; it is only placed again.
  if (old && previous != index) old->ShowWindow(false);
  ShowPage(index);
}

void CComboSheet::ShowPage(int index) {
  CPropertyPage* page = pages_[static_cast<std::size_t>(index)];
  RECT place{};
  // Without the marker the page goes to the client origin.
  if (CWnd* marker = GetDlgItem(kPagePlace)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  RECT size{};
  page->GetWindowRect(&size);
  // The page keeps its own size and only moves.
  page->MoveWindow(place.left, place.top, size.right - size.left, size.bottom - size.top);
  page->ShowWindow(true);
  // Stacking the page under the combo keeps the combo above it.
  if (page->Widget() && combo_.Widget()) page->Widget()->stackUnder(combo_.Widget());
}

BOOL CComboSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Only selection changes switch pages; other combo notifications go on to CDialog.
  if (id == kSourceCombo && HIWORD(wParam) == CBN_SELCHANGE) {
    OnSourceChanged();
    return TRUE;
  }
  if (id == kPlayCommand) {
    EndDialog(IDOK);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// --- CD-ROM page ---

CCdromFilelistPage::CCdromFilelistPage(IVMPlayer* engine, varnplayer::CVideoSettings& settings, CWnd* notify)
    : CPropertyPage(CdromTemplate()), engine_(engine), settings_(settings), notify_(notify) {
  BindControl(kDrives, drives_);
  BindControl(kTree, tree_);
}

BOOL CCdromFilelistPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CheckDlgButton(kAutoPlay, settings_.autoPlayInsertCd != 0);
  CheckDlgButton(kEjectAtEnd, settings_.endPlayEjectCd != 0);
  char buffer[260] = {};
  int count = 0, bytes = 0;
  // Each drive takes 4 bytes in the buffer, of which the first 3 are kept, so entry 1 is bytes 4
  // to 6. The bound stops at 65 entries, since (64 + 1) * 4 = 260.
  if (engine_ && engine_->EnumCdDrives(&count, buffer, sizeof buffer, &bytes) == kPlayerOk) {
    for (int i = 0; i < count && (i + 1) * 4 <= static_cast<int>(sizeof buffer); ++i)
      drives_.AddString(std::string(buffer + i * 4, 3));
    drives_.SetCurSel(0);
    // The drive combo is enabled only with two or more drives.
    drives_.EnableWindow(count >= 2);
    for (int i = 0; i < drives_.GetCount() && !settings_.defaultCd.empty(); ++i) {
      // A saved drive matches the first entry it is a case-insensitive prefix of; with an empty
      // saved drive, entry 0 stays selected.
      if (strncasecmp(drives_.GetLBText(i).c_str(), settings_.defaultCd.c_str(), settings_.defaultCd.size()) == 0) {
        drives_.SetCurSel(i);
        break;
      }
    }
  }
  // The extensions and the first tree are set up only once, even if OnInitDialog runs again.
  if (!treeMade_) {
    treeMade_ = true;
    for (const char* extension : {"dat", "avi", "mpg", "mpeg", "mpa", "mpv", "ra", "rm"}) tree_.AddExtension(extension);
    ShowDrive(drives_.GetLBText(drives_.GetCurSel()));
  }
  UpdateDoorButton();
  return TRUE;
}

void CCdromFilelistPage::ShowDrive(const std::string& drive) {
  tree_.DisplayTree(drive, true);
  tree_.SelectPath(drive);
}

void CCdromFilelistPage::UpdateDoorButton() {
  CWnd* button = GetDlgItem(kDoor);
  if (!button) return;
  const int index = drives_.GetCurSel();
  button->EnableWindow(index >= 0);
  const std::string drive = index >= 0 ? drives_.GetLBText(index) : std::string();
  // Whether the door is open is asked of the drive's first character.
  const bool open = !drive.empty() && varnplayer::CdDoorIsOpen(drive.front());
  button->SetWindowText(open ? kCloseDoorText : kOpenDoorText);
}

void CCdromFilelistPage::OnDoor() {
  const int index = drives_.GetCurSel();
  if (index < 0) return;
  const std::string drive = drives_.GetLBText(index);
  if (drive.empty()) return;
  const bool open = !varnplayer::CdDoorIsOpen(drive.front());
  // A door that did not move leaves everything as it was.
  if (varnplayer::SetCdDoor(open ? 1 : 0, drive.front()) == 0) return;
  UpdateDoorButton();
  ShowDrive(drive);  // the disc is gone, or back
}

void CCdromFilelistPage::Notify() {
  // SendMessage goes only to a notify window that still exists.
  if (notify_ && IsWindow(notify_->GetSafeHwnd())) notify_->SendMessage(WM_COMMAND, kReloadDiscKeys, 0);
}

void CCdromFilelistPage::OnDriveChanged() {
  const int index = drives_.GetCurSel();
  if (index < 0) return;
  const std::string drive = drives_.GetLBText(index);
  ShowDrive(drive);
  UpdateDoorButton();
  // The drive is saved at once, not on OK.
  settings_.defaultCd = drive;
  settings_.SaveCdSettings();
  Notify();
}

void CCdromFilelistPage::OnCheckBoxChanged() {
  // Both boxes are read and saved together, whichever one changed.
  settings_.autoPlayInsertCd = IsDlgButtonChecked(kAutoPlay) ? 1 : 0;
  settings_.endPlayEjectCd = IsDlgButtonChecked(kEjectAtEnd) ? 1 : 0;
  settings_.SaveCdSettings();
  Notify();
}

BOOL CCdromFilelistPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kDrives && HIWORD(wParam) == CBN_SELCHANGE) {
    OnDriveChanged();
    return TRUE;
  }
  if (id == kDoor) {
    OnDoor();
    return TRUE;
  }
  if (id == kAutoPlay || id == kEjectAtEnd) {
    OnCheckBoxChanged();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
