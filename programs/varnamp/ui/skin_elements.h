// The two element objects audio skins add to the shared ones: the scrolling title
// (SCROLLINFO_OBJS) and the spectrum (FREQUENCE_OBJS), each over the piece of the main
// picture under it.
#pragma once

#include "programs/varnamp/ui/scroll_text_button.h"
#include "programs/varnamp/ui/spectrum_display.h"
#include "toolkit/skin/ui/skin_elements.h"

namespace varnamp {

class CSkinScrollInfoObject : public CScrollTextButton, public skin::SkinElementIdentity {
 public:
  // Background cut from the main picture at the element's rectangle; a "宋体" font of the
  // element's height.
  void Setup(const RECT& rect, const CBitmap& mainPicture);
};

class CSkinFrequencyObject : public CSpectrumDisplay, public skin::SkinElementIdentity {
 public:
  void Setup(const RECT& rect, const CBitmap& mainPicture);
};

}  // namespace varnamp
