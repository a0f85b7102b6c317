// A menu item's text as a window caption.
#pragma once

#include <string>
#include <string_view>

// Drops the mnemonic marks (a trailing "(&A)" group, other '&'; "&&" stays one '&') and a
// trailing "...": "关于播放器(&A)..." becomes "关于播放器".
std::string MenuItemCaption(std::string_view menuText);
