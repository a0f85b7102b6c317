// Resource, control and command numbers of VarnRipper.
#pragma once

namespace varnripper {
// Each IDD_ value is the .id of a template built in resources.cpp, and TProgressForm loads
// IDD_PROGRESS by this number.
constexpr int IDD_MAIN = 100;
constexpr int IDD_PROGRESS = 101;
constexpr int IDD_RIP_OPTIONS = 102;
constexpr int IDR_MAINMENU = 130;
constexpr int IDI_PROGRAM = 128;
constexpr int IDB_ABOUT = 200;
constexpr int IDB_PLAY = 201;  // "PLAYBITMAP"
constexpr int IDB_STOP = 202;  // "STOPBITMAP"
// The slider's images 0-5: W95_HTB, W95_HRL, W95_VTB, W95_VRL, W95_VTBP, W95_HTBP.
constexpr int IDB_SLIDER_FIRST = 210;

// Main form: side bar and pages.
constexpr int IDC_SIDE_RIPPER = 1000;
// The side bar's ids are consecutive, in the same order as the ID_TOOLS_RIPPER menu commands.
constexpr int IDC_SIDE_CONVERTER = 1001;
constexpr int IDC_SIDE_OPTIONS = 1002;
// CD page.
constexpr int IDC_TRACKS = 1010;
constexpr int IDC_SELECTION_TEXT = 1011;
constexpr int IDC_CDROM_UNITS = 1012;
constexpr int IDC_RIP = 1013;
constexpr int IDC_PLAY = 1014;
constexpr int IDC_REFRESH = 1015;
constexpr int IDC_SELECT_ALL = 1016;
constexpr int IDC_EJECT = 1017;
// A frame that holds a TSlider rather than a native slider control.
constexpr int IDC_CD_PROGRESS = 1018;
constexpr int IDC_CD_TIME = 1019;
// Converter page.
constexpr int IDC_CONVERT_FILES_GROUP = 1030;
constexpr int IDC_SOURCE_FILE = 1031;
constexpr int IDC_SOURCE_EDIT = 1032;
constexpr int IDC_DEST_FOLDER = 1033;
constexpr int IDC_DEST_EDIT = 1034;
constexpr int IDC_CONVERT_SETTINGS_GROUP = 1035;
constexpr int IDC_MODE_TO_MP3 = 1036;
constexpr int IDC_MODE_TO_WAVE = 1037;
constexpr int IDC_AUTO_PLAY = 1038;
constexpr int IDC_DELETE_SOURCE = 1039;
constexpr int IDC_TAG_GROUP = 1040;
constexpr int IDC_TITLE_LABEL = 1041;
constexpr int IDC_TITLE = 1042;
constexpr int IDC_ARTIST_LABEL = 1043;
constexpr int IDC_ARTIST = 1044;
constexpr int IDC_ALBUM_LABEL = 1045;
constexpr int IDC_ALBUM = 1046;
constexpr int IDC_YEAR_LABEL = 1047;
constexpr int IDC_YEAR = 1048;
constexpr int IDC_GENRE_LABEL = 1049;
constexpr int IDC_GENRE = 1050;
constexpr int IDC_COMMENT_LABEL = 1051;
constexpr int IDC_COMMENT = 1052;
constexpr int IDC_STATUS = 1053;
constexpr int IDC_CONVERT_PROGRESS = 1054;
constexpr int IDC_CONVERT = 1055;
constexpr int IDC_CONVERT_STOP = 1056;
// Sits over the status line and the converter progress bar, and is created hidden.
constexpr int IDC_PLAYER_SLIDER = 1057;
// Settings page.
constexpr int IDC_RIPPER_GROUP = 1070;
// The rip options dialog reuses these four ids for its output folder, browse button and format
// radio buttons.
constexpr int IDC_OUTPUT_DIR = 1071;
constexpr int IDC_BROWSE_OUTPUT = 1072;
constexpr int IDC_SAVE_MP3 = 1073;
constexpr int IDC_SAVE_WAVE = 1074;
constexpr int IDC_MP3_GROUP = 1075;
constexpr int IDC_CHANNEL_GROUP = 1076;
// The four channel radio buttons take 1077 to 1080. The next id, 1081, is IDC_QUALITY_GROUP, so
// adding a fifth button would collide with it.
constexpr int IDC_CHANNEL_DUAL = 1077;  // .. + 3
constexpr int IDC_QUALITY_GROUP = 1081;
constexpr int IDC_RECOMMEND = 1082;
constexpr int IDC_CONST_BITRATE = 1083;
constexpr int IDC_USE_VBR = 1084;
constexpr int IDC_VBR = 1085;
constexpr int IDC_VBR_LABEL = 1086;
constexpr int IDC_OTHER_GROUP = 1087;
constexpr int IDC_LANGUAGE = 1088;
constexpr int IDC_ACCEPT_OPTIONS = 1089;
constexpr int IDC_DEFAULT_OPTIONS = 1090;
// Progress form.
constexpr int IDC_CURRENT_TRACK = 1100;
constexpr int IDC_TRACK_DETAIL = 1101;
constexpr int IDC_WAVE_NAME = 1102;
constexpr int IDC_WAVE_DETAIL = 1103;
constexpr int IDC_MP3_NAME = 1104;
constexpr int IDC_MP3_DETAIL = 1105;
constexpr int IDC_RIP_GROUP = 1106;
constexpr int IDC_TRACK_LENGTH = 1107;
constexpr int IDC_TOTAL_SIZE = 1108;
constexpr int IDC_DISC_WRITE = 1109;
constexpr int IDC_TOTAL_SECTOR = 1110;
constexpr int IDC_READING_SECTOR = 1111;
// The two progress bars are the only controls that SetBar changes.
constexpr int IDC_RIP_PROGRESS = 1112;
constexpr int IDC_ENCODE_GROUP = 1113;
constexpr int IDC_ENCODE_PROGRESS = 1114;
constexpr int IDC_STOP = 1115;
// The details and stop ids are the two commands that TProgressForm::OnCommand handles itself.
constexpr int IDC_DETAIL = 1116;
// Rip options dialog.
constexpr int IDC_PROMPT_OPTIONS = 1130;

// Menu commands.
constexpr unsigned ID_FILE_RIP = 40001;
constexpr unsigned ID_FILE_PLAY = 40002;
constexpr unsigned ID_FILE_EJECT = 40003;
constexpr unsigned ID_FILE_EXIT = 40004;
constexpr unsigned ID_EDIT_REFRESH = 40010;
constexpr unsigned ID_EDIT_SELECT_ALL = 40011;
constexpr unsigned ID_EDIT_INVERT = 40012;
// 40020 to 40022 open pages 0 to 2, in the same order as the side bar buttons.
constexpr unsigned ID_TOOLS_RIPPER = 40020;  // .. + 2: pages 0-2
constexpr unsigned ID_HELP_CONTENTS = 40030;
constexpr unsigned ID_HELP_WEB = 40031;
constexpr unsigned ID_HELP_MAIL = 40032;
constexpr unsigned ID_HELP_ABOUT = 40033;
// Drive commands start 100 below the bit-rate range, so a drive index of 100 or more would reach
// ID_BITRATE_FIRST.
constexpr unsigned ID_DRIVE_FIRST = 40100;    // + drive index
constexpr unsigned ID_BITRATE_FIRST = 40200;  // + bit-rate index

// The key of the single entry in the string table built by Resources().
constexpr int IDS_APP_TITLE = 57344;
}  // namespace varnripper
