// Pieces the skinned windows of VarnAmp share: the main window and its panels report a broken
// skin file alike, load their extra pictures alike and move with the same snapping.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/ui/gdi.h"
#include "programs/varnamp/core/window_snap.h"
#include "toolkit/skin/ui/skin_package.h"

class CWnd;

namespace varnamp {

// String 113 with the skin's folder name and the file's path.
std::string FormatBrokenSkinDetail(const std::string& skinFile);
// A picture named in the package's skin file (null when it does not load).
CBitmap LoadSkinPicture(const skin::CSkinPackage& package, const std::string& name);

// The part of the client area a paint pass of `dc` asks for (the whole client outside one).
RECT PaintArea(const CDC& dc, const RECT& client);

// The desktop's work area as a snap target.
SnapTarget WorkAreaSnapTarget();
// Another window as a snap target: none when it is missing, hidden or `self`.
std::optional<SnapTarget> WindowSnapTarget(const CWnd* window, const CWnd& self);
// Moves `window` by the offset, snapped to the targets when snapping is on.
void MoveWithSnapping(CWnd& window, POINT offset, bool snapOn, int distance, std::span<const SnapTarget> targets);

}  // namespace varnamp
