/*
 * Maps control ids and saved show positions to corners, places the text window 10 pixels in from
 * its corner, and counts timer ticks to hide a text once its delay has passed.
 */
#include "programs/varnplayer/core/osd_state.h"

namespace varnplayer {

int OsdCornerForId(int id, int current) {
  switch (id) {
    case 100: return kOsdTopLeft;
    case 101: return kOsdBottomLeft;
    case 102: return kOsdTopRight;
    case 103: return kOsdBottomRight;
    default: return current;
  }
}

int OsdIdForShowPos(int showPos) {
  switch (showPos) {
    case 0: return 100;
    case 1: return 102;
    case 2: return 101;
    case 3: return 103;
    default: return 0;
  }
}

OsdPlacement PlaceOsd(int corner, int areaWidth, int areaHeight, int textWidth, int textHeight) {
  OsdPlacement placement{10, 10, textWidth + 4, textHeight + 4};
  // The window is 4 wider and taller than the text; at top-right in a 640-wide area, a 100-wide
  // text gives x = 640 - 104 - 10 = 526.
  if (corner == kOsdTopRight || corner == kOsdBottomRight) placement.x = areaWidth - placement.width - 10;
  if (corner == kOsdBottomLeft || corner == kOsdBottomRight) placement.y = areaHeight - placement.height - 10;
  return placement;
}

bool COsdState::ShowText(const std::string& text) {
  if (!enabled_ || suspended_) return false;
  text_ = text;
  ticks_ = 0;
  showing_ = true;
  return true;
}

bool COsdState::Tick() {
  if (!showing_) return false;
  // The count must exceed the delay, so with the default of 10 the text hides on the 11th tick
  // after ShowText.
  if (++ticks_ <= delay_) return false;
  ticks_ = 0;
  showing_ = false;
  return true;
}

void COsdState::Suspend() {
  suspended_ = true;
  showing_ = false;
  ticks_ = 0;
}

}  // namespace varnplayer
