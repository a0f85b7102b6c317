// Resource, command and message numbers of the disc server.
#pragma once

#include "platform/base/win_types.h"

namespace discsprite {
constexpr int IDI_PROGRAM = 128;
constexpr int IDI_TRAY = 130;
constexpr int IDR_TRAYMENU = 131;
constexpr int IDB_MENU_BAND = 132;
constexpr int IDB_VIDEO_PLAYER = 133;
constexpr int IDB_AUDIO_PLAYER = 134;
constexpr int IDB_ABOUT = 135;

constexpr int IDS_TRAY_TIP = 102;
constexpr int IDS_EXIT_QUESTION = 103;
constexpr int IDS_START_ERROR = 104;

constexpr UINT ID_RUN_VIDEO_PLAYER = 32771;
constexpr UINT ID_EXIT = 32772;
constexpr UINT ID_ABOUT = 32773;
constexpr UINT ID_AUTO_PLAY = 32774;
constexpr UINT ID_RUN_AUDIO_PLAYER = 32775;
constexpr UINT ID_RUN_AT_STARTUP = 32776;
// Sent by a second start: show the tray icon again.
constexpr UINT ID_SHOW_TRAY_ICON = 1524;

constexpr UINT kTrayIconId = 500;
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 100;
constexpr UINT WM_ENGINE_NOTIFY = WM_USER + 101;
}  // namespace discsprite
