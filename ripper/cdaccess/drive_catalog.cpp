#include "ripper/cdaccess/drive_catalog.h"

#include <algorithm>
#include <mutex>

#include <cdio/cdio.h>

namespace varnrip {

std::vector<CatalogDrive> RealDriveCatalog::Drives() {
  std::vector<std::string> nodes;
  if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
    for (char** device = devices; *device; ++device) nodes.emplace_back(*device);
    cdio_free_device_list(devices);
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  std::vector<CatalogDrive> drives;
  char letter = 'D';
  for (auto& node : nodes) {
    if (letter > 'Z') break;
    drives.push_back({letter++, std::move(node), false});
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
  if (!currentCatalog) currentCatalog = std::make_shared<RealDriveCatalog>();
  return currentCatalog;
}

}  // namespace varnrip
