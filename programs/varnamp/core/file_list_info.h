// FILELIST_INFO of a skin's filelist.ini: the playlist's colours and its place in the panel.
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace varnamp {

struct FileListInfo {
  COLORREF textColor = 0x808080;    // TEXTCOLOR, grey
  COLORREF backColor = 0xFFFFFF;    // BKGNDCOLOR
  COLORREF scrollColor = 0xFFFFFF;  // SCROLLCLR
  RECT listRect{};                  // wndrect "x,y,w,h" in client pixels
};

// Colours are hexadecimal colour references (0x00BBGGRR). A missing file or key gives the
// defaults; a negative width or height gives an empty rectangle.
FileListInfo ReadFileListInfo(const std::string& panelFile);

}  // namespace varnamp
