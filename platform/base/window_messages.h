// Window message numbers, defined once for every layer. Values are fixed: they travel in
// posted messages between the suite's parts.
#pragma once

#include "platform/base/win_types.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_COPYDATA = 0x004A;
// Listed out of numeric order; only the names are used, so the order has no effect.
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
// WM_MOUSEMOVE through WM_MBUTTONDBLCLK (0x0200–0x0209, plus WM_MOUSEWHEEL at 0x020A) are
// consecutive. NonClientMouseMessage relies on this offset: WM_LBUTTONDOWN 0x0201 maps to 0x00A1.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// WM_CAPTURECHANGED and WM_DEVICECHANGE lie outside that run, so NonClientMouseMessage gives them
// numbers that are not named here.
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DEVICECHANGE = 0x0219;
// Marks where numbers for private messages conventionally begin, above every value listed.
constexpr UINT WM_USER = 0x0400;

// A client mouse message's non-client form: WM_NCMOUSEMOVE + (message - WM_MOUSEMOVE).
constexpr UINT NonClientMouseMessage(UINT message) { return message - 0x0200 + 0x00A0; }
