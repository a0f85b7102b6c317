#include "ripper/cdaccess/drive_catalog.h"

#include <mutex>

#include "platform/disc/drive_table.h"

namespace varnrip {

std::vector<CatalogDrive> DriveTableCatalog::Drives() {
  using platform::disc::MediumKind;
  std::vector<CatalogDrive> drives;
  for (const auto& drive : platform::disc::LoadDriveTable()) {
    CatalogDrive entry{drive.letter, {}, drive.isVirtual};
    // A folder stands for a disc without audio tracks: the drive shows, with no CD in it.
    if (drive.kind != MediumKind::None && drive.kind != MediumKind::Folder)
      entry.source = drive.source.string();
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
