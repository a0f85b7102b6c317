/*
 * Gives each audio skin element its background, cut from the main picture at the element's
 * rectangle, and gives scrolling text a font sized to that rectangle's height.
 */
#include "programs/varnamp/ui/skin_elements.h"

#include "platform/ui/window_extras.h"

namespace varnamp {

void CSkinScrollInfoObject::Setup(const RECT& rect, const CBitmap& mainPicture) {
  SetBackground(skin::Crop(mainPicture, rect));
  SetTextFont(platform::ui::FontForCellHeight("宋体", rect.bottom - rect.top));
}

void CSkinFrequencyObject::Setup(const RECT& rect, const CBitmap& mainPicture) {
  SetBackground(skin::Crop(mainPicture, rect));
}

}  // namespace varnamp
