/*
 * Reads a skin panel's FILELIST_INFO section into a FileListInfo, using the same defaults as the
 * struct's initialisers. A rectangle whose right or bottom falls before its left or top is
 * collapsed to zero size.
 */
#include "programs/varnamp/core/file_list_info.h"

#include "toolkit/core/ini_file.h"
#include "toolkit/core/skin_tokens.h"

namespace varnamp {

FileListInfo ReadFileListInfo(const std::string& panelFile) {
  constexpr const char* kSection = "FILELIST_INFO";
  const CIniFile ini(panelFile);
  FileListInfo info;
  info.textColor = ini.GetHex(kSection, "TEXTCOLOR", 0x808080);
  info.backColor = ini.GetHex(kSection, "BKGNDCOLOR", 0xFFFFFF);
  info.scrollColor = ini.GetHex(kSection, "SCROLLCLR", 0xFFFFFF);
  info.listRect = ParseRectTokens(ini.GetString(kSection, "wndrect", "0,0,0,0"));
  // For example, left 10 and right 4 becomes right 10, an empty width rather than a negative one.
  if (info.listRect.right < info.listRect.left) info.listRect.right = info.listRect.left;
  if (info.listRect.bottom < info.listRect.top) info.listRect.bottom = info.listRect.top;
  return info;
}

}  // namespace varnamp
