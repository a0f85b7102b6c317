// What the equalizer and playlist panels tell the main window, and the screen point of a
// right click packed into a message's lParam.
#pragma once

#include "platform/base/win_types.h"

namespace varnamp {

// WM_COMMAND ids sent to the owner when a panel is closed (its button or WM_CLOSE).
inline constexpr UINT kCommandEqualizerClosed = 1339;
inline constexpr UINT kCommandPlaylistClosed = 1334;
// Messages to the owner: the list asks to play its current item (wParam 0, lParam 0); a right
// click on a panel (wParam the panel's handle, lParam the screen point).
inline constexpr UINT kMessagePlayListItem = 1324;
inline constexpr UINT kMessagePanelRightClick = 1234;
// The list's notification to the playlist panel.
inline constexpr UINT kMessageListNotify = 2024;

// x in the low word, y in the high word.
constexpr LPARAM PackScreenPoint(POINT point) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}
// Both words sign-extended: screens left of or above the primary one have negative points.
constexpr POINT UnpackScreenPoint(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
               static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

}  // namespace varnamp
