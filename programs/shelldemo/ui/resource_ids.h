// Resource and command numbers of the shell demo.
#pragma once

namespace shelldemo {
constexpr int IDD_MAIN = 102;
constexpr int IDD_ABOUT = 103;
constexpr int IDR_MAINMENU = 130;
constexpr int IDR_ACCELERATORS = 152;
constexpr int IDI_PROGRAM = 128;
constexpr int IDB_BANNER = 200;

// Control numbers inside the dialog templates; the about box reuses IDC_BANNER and IDC_COUNT_TEXT.
constexpr int IDC_COUNT_TEXT = 1000;
constexpr int IDC_BANNER = 1001;
constexpr int IDC_COUNT_BUTTON = 1002;

// Command numbers shared by the menu items and the accelerator table, matched on the low word of
// wParam.
constexpr unsigned ID_COUNT = 32771;
constexpr unsigned ID_RESET = 32772;
constexpr unsigned ID_EXIT = 32773;
constexpr unsigned ID_ABOUT = 32774;

constexpr int IDS_CAPTION = 104;
constexpr int IDS_COUNT_FORMAT = 105;
constexpr int IDS_REALLY_QUIT = 106;
constexpr int IDS_APP_TITLE = 57344;
}  // namespace shelldemo
