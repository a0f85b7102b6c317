// The program's tray icon: add, change and remove it through the desktop's icon table.
// Clicks reach the owner as its callback message (wParam the icon id, lParam the mouse
// message): the button-down message and then the button-up message of each click.
#pragma once

#include <string>

#include <QIcon>

#include "platform/ui/win_defs.h"

namespace toolkit {
// The tip as the tray keeps it: at most 63 bytes, never ending inside a character.
std::string TrayTipText(const char* tip);
}  // namespace toolkit

// Message, icon and tip; fails when the icon is already there.
bool AddTrayIcon(HWND window, UINT id, const QIcon& icon, const char* tip, UINT callbackMessage);
// Icon and tip (the callback message stays); fails when there is no such icon.
bool ModifyTrayIcon(HWND window, UINT id, const QIcon& icon, const char* tip);
bool DeleteTrayIcon(HWND window, UINT id);
