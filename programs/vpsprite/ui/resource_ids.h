// Resource, control and command numbers of the converter.
#pragma once

namespace vpsprite {
// These are dialog template numbers, matched by the .id fields in resources.cpp.
constexpr int IDD_MAIN = 102;
constexpr int IDD_PROGRESS = 133;
constexpr int IDD_BATCH_PAGE = 134;
constexpr int IDD_SINGLE_PAGE = 135;
constexpr int IDD_VCD_PAGE = 136;
constexpr int IDD_COUNTDOWN = 153;

constexpr int IDI_PROGRAM = 128;
constexpr int IDI_BROWSE = 148;
constexpr int IDI_START = 149;
constexpr int IDI_COUNTDOWN = 154;
// IDB_TOOLBAR has the same number as IDD_SINGLE_PAGE, IDD_PROGRESS and IDB_PAGE_TOOLBAR match
// other constants here too, and ID_PAGE_OPEN through ID_PAGE_SET_END are toolbar command numbers.
// Within each of these groups, keep numbers apart where they meet in one window or one string
// table.
constexpr int IDB_TOOLBAR = 135;
constexpr int IDB_PAGE_TOOLBAR = 150;
constexpr int IDB_ABOUT = 157;
constexpr int IDB_FILE_TYPES = 158;  // the lists' small file-type icons

// Main dialog.
constexpr int IDC_SHUTDOWN = 1001;
constexpr int IDC_FOLDER = 1003;
constexpr int IDC_ADVANCED = 1008;
constexpr int IDC_BROWSE = 1014;
constexpr int IDC_POLICY = 1015;
constexpr int IDC_TOOLBAR_PLACE = 1019;
constexpr int IDC_EXPLORE = 1026;
constexpr int IDC_PAGE_PLACE = 1042;
constexpr int IDC_START = 1043;
constexpr int IDC_TYPE_MPEG4 = 1074;
constexpr int IDC_TYPE_AVI = 1075;
constexpr int IDC_TYPE_MP3 = 1076;
constexpr int IDC_TYPE_WAVE = 1077;
// These are toolbar command numbers. Their strings in Resources hold two parts separated by "\n".
constexpr unsigned ID_SINGLE_FILE = 1059;
constexpr unsigned ID_BATCH = 1060;
constexpr unsigned ID_VCD = 1061;
constexpr unsigned ID_HELP = 1062;
constexpr unsigned ID_ABOUT = 1063;

// Source pages.
constexpr int IDC_ADD_FILES = 1002;
constexpr int IDC_REMOVE_FILES = 1009;
constexpr int IDC_FILE_LIST = 1017;
constexpr int IDC_LIST_PLACE = 1018;  // where the list view goes
constexpr int IDC_DRIVE = 1038;
constexpr int IDC_REFRESH = 1034;
constexpr int IDC_NO_DRIVE = 1035;
constexpr int IDC_CHECK_ALL = 1036;
constexpr int IDC_UNCHECK_ALL = 1037;
constexpr int IDC_NO_DISC = 1039;
constexpr int IDC_PLAY_FLAG = 1004;
// This equals IDC_TOOLBAR_PLACE. One is in the main dialog and the other in the single-file page,
// so each template holds only one control with 1019.
constexpr int IDC_PAGE_TOOLBAR_PLACE = 1019;
constexpr int IDC_VIDEO_AREA = 1020;
constexpr int IDC_FILE_TEXT = 1021;
constexpr int IDC_LENGTH_TEXT = 1022;
constexpr int IDC_POSITION_TEXT = 1023;
constexpr int IDC_START_TEXT = 1024;
constexpr int IDC_END_TEXT = 1025;
constexpr int IDC_SEEK = 1044;
constexpr unsigned ID_PAGE_OPEN = 32810;
constexpr unsigned ID_PAGE_PLAY = 32811;
constexpr unsigned ID_PAGE_STOP = 32812;
constexpr unsigned ID_PAGE_WHOLE = 32813;
constexpr unsigned ID_PAGE_SET_START = 32814;
constexpr unsigned ID_PAGE_SET_END = 32815;

// Progress and countdown.
constexpr int IDC_CONVERTING_TEXT = 1012;
constexpr int IDC_PROGRESS = 1013;
// This equals IDC_BROWSE. IDC_PERCENT belongs to the progress template and IDC_BROWSE to the main
// template, so GetDlgItem finds the right control in each.
constexpr int IDC_PERCENT = 1014;
constexpr int IDC_ELAPSED = 1030;
constexpr int IDC_REMAINING = 1031;
constexpr int IDC_COUNTDOWN_ICON = 1040;

// These are string-table entries, not controls. They sit alongside the control-keyed strings in
// Resources.
constexpr int IDS_ADVANCED_TITLE = 1065;
constexpr int IDS_BROWSE_TITLE = 1027;
}  // namespace vpsprite
