/*
 * Helpers the skinned windows share: building the broken-skin message from a text pattern, loading
 * a picture a skin package names, narrowing painting to the area asked for, and moving a window
 * with snapping. WorkAreaSnapTarget and WindowSnapTarget build the targets that MoveWithSnapping
 * passes to SnapWindowPosition.
 */
#include "programs/varnamp/ui/skin_window_support.h"

#include <filesystem>

#include "platform/ui/window.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "toolkit/skin/skin_files.h"

namespace fs = std::filesystem;

namespace varnamp {

// Each "%s" in the pattern is replaced in turn: the first by the name of the folder holding the
// skin file, every later one by the full path. For "/skins/blue/skin.ini" and "%s: %s" that gives
// "blue: /skins/blue/skin.ini".
std::string FormatBrokenSkinDetail(const std::string& skinFile) {
  const std::string pattern = AudioText(kStringSkinFileBrokenDetail);
  const std::string folderName = fs::path(skinFile).parent_path().filename().string();
  std::string text;
  std::size_t used = 0;
  int argument = 0;
  for (std::size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", used)) {
    text.append(pattern, used, at - used);
    text += argument++ == 0 ? folderName : skinFile;
    used = at + 2;
  }
  text.append(pattern, used);
  return text;
}

CBitmap LoadSkinPicture(const skin::CSkinPackage& package, const std::string& name) {
  CBitmap picture;
  if (const std::optional<fs::path> path = skin::ResolveSkinFile(package.Folder(), name)) picture.LoadFile(path->string());
  return picture;
}

RECT PaintArea(const CDC& dc, const RECT& client) {
  const QRect area = platform::ui::ToQRect(client).intersected(platform::ui::ToQRect(dc.GetPaintRect()));
  return area.isEmpty() ? client : platform::ui::FromQRect(area);
}

SnapTarget WorkAreaSnapTarget() { return SnapTarget{CWnd::GetWorkArea(), true}; }

std::optional<SnapTarget> WindowSnapTarget(const CWnd* window, const CWnd& self) {
  if (window == nullptr || window == &self || window->Widget() == nullptr || !window->IsWindowVisible())
    return std::nullopt;
  SnapTarget target;
  window->GetWindowRect(&target.rect);
  return target;
}

void MoveWithSnapping(CWnd& window, POINT offset, bool snapOn, int distance, std::span<const SnapTarget> targets) {
  if (window.Widget() == nullptr) return;
  SnapRequest request;
  window.GetWindowRect(&request.oldRect);
  request.offsetX = offset.x;
  request.offsetY = offset.y;
  request.snapOn = snapOn;
  request.distance = distance;
  // The current window rectangle and the offset go to SnapWindowPosition, and the corner it
  // returns is where the widget's top-left goes.
  const POINT corner = SnapWindowPosition(request, targets);
  window.Widget()->move(corner.x, corner.y);
}

}  // namespace varnamp
