/*
 * Builds the demo's resource tables once and returns the same object on every call. It holds the
 * main and about dialog templates, the main menu, one accelerator table and the string table.
 * Sizes and control rectangles are in dialog units. The main template is 220 by 110, and its menu
 * bar is added above that area. Ctrl+K and Ctrl+R send ID_COUNT and ID_RESET, the same commands
 * whose menu items show those keys after a tab.
 */
#include "programs/shelldemo/ui/resources.h"

#include "platform/ui/win_defs.h"
#include "programs/shelldemo/ui/resource_ids.h"

namespace shelldemo {

const platform::ui::ProgramResources& Resources() {
  // Built on the first call only. IDS_COUNT_FORMAT is a printf format given count_, and
  // IDS_REALLY_QUIT is the question asked on close.
  static const platform::ui::ProgramResources resources{
      .dialogs = {{
          .id = IDD_MAIN,
          .caption = "MorvaneLumora 程序外壳样例",
          .cx = 220,
          .cy = 110,
          .controls = {
              {ControlKind::Picture, IDC_BANNER, "", 7, 7, 206, 40},
              {ControlKind::Text, IDC_COUNT_TEXT, "", 7, 54, 206, 12},
              {ControlKind::DefPushButton, IDC_COUNT_BUTTON, "计数(&C)", 7, 88, 60, 15},
              {ControlKind::PushButton, IDCANCEL, "退出", 153, 88, 60, 15},
          },
          .menu = IDR_MAINMENU,
      },
      {
          .id = IDD_ABOUT,
          .caption = "关于程序外壳样例",
          .cx = 180,
          .cy = 62,
          .controls = {
              {ControlKind::Picture, IDC_BANNER, "", 7, 7, 20, 20},
              {ControlKind::Text, IDC_COUNT_TEXT, "MorvaneLumora 程序外壳样例\n版本 1.0", 34, 9, 139, 24},
              {ControlKind::DefPushButton, IDOK, "确定", 123, 41, 50, 14},
          },
      }},
      .menus = {{IDR_MAINMENU,
                 {{MF_POPUP, 0, "文件(&F)", {
                       {MF_STRING, ID_COUNT, "计数\tCtrl+K", {}},
                       {MF_STRING, ID_RESET, "清零\tCtrl+R", {}},
                       {MF_SEPARATOR, 0, "", {}},
                       {MF_STRING, ID_EXIT, "退出(&X)", {}},
                   }},
                  {MF_POPUP, 0, "帮助(&H)", {{MF_STRING, ID_ABOUT, "关于(&A)...", {}}}}}}},
      .accelerators = {{IDR_ACCELERATORS,
                        {{FVIRTKEY | FCONTROL, 'K', ID_COUNT}, {FVIRTKEY | FCONTROL, 'R', ID_RESET}}}},
      .strings = {
          {IDS_CAPTION, "MorvaneLumora 程序外壳样例"},
          {IDS_COUNT_FORMAT, "已计数 %d 次"},
          {IDS_REALLY_QUIT, "确实要退出吗？"},
          {IDS_APP_TITLE, "程序外壳样例"},
      },
  };
  return resources;
}

}  // namespace shelldemo
