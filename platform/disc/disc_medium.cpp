/*
 * Sends a drive to the opener for its medium kind, and supplies the name helpers shared by the
 * media.
 */
#include "platform/disc/disc_medium.h"

#include <cctype>

namespace platform::disc {

std::unique_ptr<DiscMedium> OpenDiscMedium(const Drive& drive) {
  switch (drive.kind) {
    case MediumKind::Folder: return OpenFolderMedium(drive.source);
    case MediumKind::IsoImage: return OpenIsoImageMedium(drive.source);
    case MediumKind::Device:
    // A device and a cue image are both read as a CD.
    case MediumKind::CueImage: return OpenCdMedium(drive.source);
    case MediumKind::None: break;
  }
  return nullptr;
}

std::string CleanIsoName(std::string name) {
  if (const auto semicolon = name.rfind(';'); semicolon != std::string::npos) name.resize(semicolon);
  // Cuts at the last semicolon, then drops one trailing dot, unless the name is just that dot.
  if (name.size() > 1 && name.back() == '.') name.pop_back();
  return name;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace platform::disc
