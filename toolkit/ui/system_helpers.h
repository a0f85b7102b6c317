// Small system helpers: the Windows-family test, RealMedia support, speaker mute,
// shortcut resolution and the work area.
#pragma once

#include <string>

#include "platform/base/win_types.h"

// Never a 95/98/Me system here.
inline bool IsWin9x() { return false; }
// The players always list the RealMedia types.
inline bool RealMediaSupported() { return true; }

// The speakers' mute switch of the default mixer; nothing happens without a mixer.
void SetSpeakerMute(bool on);
bool IsSpeakerMuted();

// The target of a shortcut: a symbolic link or a desktop link entry (Type=Link, URL=
// file://... or a path). Empty for an empty argument or any failure.
std::string ResolveShortcut(const std::string& shortcutPath);

