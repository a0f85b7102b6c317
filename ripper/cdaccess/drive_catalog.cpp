#include "ripper/cdaccess/drive_catalog.h"

#include <mutex>

#include <cctype>
#include <filesystem>

#include "platform/base/profile.h"
#include "platform/disc/drive_table.h"

namespace varnrip {

namespace {
// A cdrdao .toc image named by a virtual drive (the drive table itself knows cue/bin and iso).
std::string TocImageOf(char letter) {
  namespace fs = std::filesystem;
  for (const std::string& key : {std::string{letter}, std::string{letter, ':'}}) {
    const auto value = platform::ReadProfileString(platform::disc::DrivesIniPath(),
                                                   platform::disc::kDrivesSection, key);
    if (!value) continue;
    const fs::path path = *value;
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code error;
    if (extension == ".toc" && fs::is_regular_file(path, error)) return path.string();
  }
  return {};
}
}  // namespace

std::vector<CatalogDrive> DriveTableCatalog::Drives() {
  using platform::disc::MediumKind;
  std::vector<CatalogDrive> drives;
  for (const auto& drive : platform::disc::LoadDriveTable()) {
    CatalogDrive entry{drive.letter, {}, drive.isVirtual};
    // A folder stands for a disc without audio tracks: the drive shows, with no CD in it.
    if (drive.kind != MediumKind::None && drive.kind != MediumKind::Folder) {
      entry.source = drive.source.string();
    } else if (drive.isVirtual && drive.kind == MediumKind::None) {
      entry.source = TocImageOf(drive.letter);
    }
    drives.push_back(std::move(entry));
  }
  return drives;
}

namespace {
std::mutex catalogMutex;
std::shared_ptr<DriveCatalog> currentCatalog;
}  // namespace

void UseDriveCatalog(std::shared_ptr<DriveCatalog> catalog) {
  std::lock_guard lock(catalogMutex);
  currentCatalog = std::move(catalog);
}

std::shared_ptr<DriveCatalog> CurrentDriveCatalog() {
  std::lock_guard lock(catalogMutex);
  if (!currentCatalog) currentCatalog = std::make_shared<DriveTableCatalog>();
  return currentCatalog;
}

}  // namespace varnrip
