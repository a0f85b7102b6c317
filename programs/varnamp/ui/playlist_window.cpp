/*
 * Skinned playlist panel. On init it reads the list's rectangle and colours from the skin and
 * creates the list box there, and it re-applies them when the skin changes. Skin button names open
 * sub-menus of menu 135, whose commands act on the list's items. List notifications and the close
 * button are forwarded to the owner, and navigation keys are redirected to the list box.
 */
#include "programs/varnamp/ui/playlist_window.h"

#include "programs/varnamp/core/panel_messages.h"
#include "programs/varnamp/ui/add_url_dialog.h"
#include "programs/varnamp/ui/audio_folder_dialog.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"

namespace varnamp {
namespace {

DialogTemplate PlaylistTemplate() {
  return DialogTemplate{CPlaylistWindow::kDialogId, "曲目列表", 240, 244, {}, DS_NOCAPTION | DS_PIXELS, 0};
}

bool IsListKey(WPARAM key) {
  switch (key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_NEXT:
    case VK_PRIOR:
    case VK_HOME:
    case VK_END: return true;
    default: return false;
  }
}

}  // namespace

CPlaylistWindow::CPlaylistWindow(CWnd* owner) : CSkinPanel(PlaylistTemplate(), owner) {}

CPlaylistWindow::~CPlaylistWindow() { DestroyWindow(); }

BOOL CPlaylistWindow::OnInitDialog() {
  // Menu 135 is registered before the base initializes and before SetMenuResource names it, so the
  // button menus can be built from it.
  RegisterAudioMenus();
  CSkinPanel::OnInitDialog();
  SetMenuResource(kMenuAudio);
  // The rectangle and colours must be read before Create, which places the list at info_.listRect.
  // SetLastFolder lets the list's own dialogs share lastFolder_ with AddFolderDialog.
  ReadListInfo();
  list_.SetLastFolder(&lastFolder_);
  list_.Create(kMessageListNotify, info_.listRect, this);
  list_.SetTextColor(info_.textColor);
  list_.SetBackColor(info_.backColor);
  list_.SetScrollColor(info_.scrollColor);
  return TRUE;
}

// The destructor calls this too. The list box is destroyed before the panel that contains it.
void CPlaylistWindow::DestroyWindow() {
  list_.DestroyWindow();
  CSkinPanel::DestroyWindow();
}

void CPlaylistWindow::ApplyPanelSkin() {
  // There is nothing to restyle until OnInitDialog has created the list.
  if (list_.Widget() == nullptr) return;
  ReadListInfo();
  list_.SetBackColor(info_.backColor);
  list_.SetTextColor(info_.textColor);
  list_.SetScrollColor(info_.scrollColor);
  list_.MoveWindow(info_.listRect);
  list_.RecalcLayout();
}

LRESULT CPlaylistWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A list notification becomes kMessagePlayListItem to the owner, with both parameters 0.
  if (message == kMessageListNotify) {
    SendToOwner(kMessagePlayListItem, 0, 0);
    return 0;
  }
  return CSkinPanel::WindowProc(message, wParam, lParam);
}

void CPlaylistWindow::OnSkinFunction(const std::string& name) {
  if (name == "CLOSE_FUNCTION") SendToOwner(WM_COMMAND, kCommandPlaylistClosed);
  else if (name == "ADDBTN_FUNCTION") ShowListMenu(name, kSubMenuListAdd);
  else if (name == "DELBTN_FUNCTION") ShowListMenu(name, kSubMenuListRemove);
  else if (name == "SELBTN_FUNCTION") ShowListMenu(name, kSubMenuListSelect);
  else if (name == "LISTBTN_FUNCTION") ShowListMenu(name, kSubMenuListOptions);
}

void CPlaylistWindow::ShowListMenu(const std::string& functionName, int subMenu) {
  // The list's media-info work is stopped while the menu is open and allowed again when the menu
  // returns.
  list_.Items().StopMediaInfo();
  ShowButtonMenu(functionName, subMenu);
  list_.Items().AllowMediaInfo();
}

BOOL CPlaylistWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    // These ids are the items of the _LISTADD_, _LISTREM_, _LISTSEL_ and _LISTOPTS_ sub-menus of
    // menu 135.
    case 32777: list_.AddFilesDialog(false); return TRUE;
    case 32778: AddFolderDialog(false); return TRUE;
    case 32776: {
      CAddUrlDialog dialog(this);
      if (dialog.DoModal() == IDOK) list_.Items().AddUrl(dialog.Address(), -1);
      return TRUE;
    }
    case 32779: list_.Items().RemoveSelected(); return TRUE;
    case 32780: list_.Items().RemoveItems(-1, 1); return TRUE;
    case 32781: list_.Items().SetAllSelected(true, false); return TRUE;
    case 32782: list_.Items().SetAllSelected(false, true); return TRUE;
    case 32783: list_.Items().SetAllSelected(true, true); return TRUE;
    case 32784: list_.Items().ClearList(); return TRUE;
    case 32785: list_.LoadListDialog(); return TRUE;
    case 32786: list_.SaveListDialog(); return TRUE;
    default: return CSkinPanel::OnCommand(wParam, lParam);
  }
}

int CPlaylistWindow::AddFolderDialog(bool replace) {
  const std::optional<FolderChoice> choice = ChooseFolderToAdd(this, lastFolder_);
  // A cancel returns 0 and leaves both lastFolder_ and the list untouched. With replace, the list
  // is cleared only once a folder has been chosen.
  if (!choice) return 0;
  lastFolder_ = choice->folder;
  if (replace) list_.Items().ClearList();
  list_.Items().AddFolder(choice->folder, choice->includeSubFolders, -1);
  return 1;
}

// Closing asks the owner through kCommandPlaylistClosed instead of closing the panel here.
void CPlaylistWindow::OnClose() { SendToOwner(WM_COMMAND, kCommandPlaylistClosed); }

void CPlaylistWindow::OnMouseWheel(UINT flags, short delta, POINT screen) {
  list_.Items().ScrollByWheel(delta);
  CSkinPanel::OnMouseWheel(flags, delta, screen);
}

BOOL CPlaylistWindow::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    // Escape is consumed so it never reaches the panel's dialog handling. List keys are resent to
    // the list box with lParam 1 and are not processed by the panel.
    if (msg->wParam == VK_ESCAPE) return TRUE;
    if (IsListKey(msg->wParam)) {
      list_.SendMessage(WM_KEYDOWN, msg->wParam, 1);
      return TRUE;
    }
  }
  return CSkinPanel::PreTranslateMessage(msg);
}

}  // namespace varnamp
