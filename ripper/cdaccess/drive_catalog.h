// Where the CD access library finds its drives: the drive letters of real drives and of
// virtual disc images. The library numbers the entries by letter, so a drive keeps its
// host adapter/target/LUN as long as it keeps its letter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#define VARNRIP_CXX_EXPORT __attribute__((visibility("default")))

namespace varnrip {

struct CatalogDrive {
  char letter = 0;      // 'A'..'Z'
  std::string source;   // device node or image file (.cue, .toc, ...); empty: no disc
  bool isImage = false; // a virtual drive
};

class DriveCatalog {
 public:
  virtual ~DriveCatalog() = default;
  // Drives in letter order.
  virtual std::vector<CatalogDrive> Drives() = 0;
};

// The platform's drive table: real drives and the virtual drives of drives.ini.
class DriveTableCatalog : public DriveCatalog {
 public:
  std::vector<CatalogDrive> Drives() override;
};

// A fixed list (tests, and callers that already know their drives).
class FixedDriveCatalog : public DriveCatalog {
 public:
  explicit FixedDriveCatalog(std::vector<CatalogDrive> drives) : drives_(std::move(drives)) {}
  std::vector<CatalogDrive> Drives() override { return drives_; }

 private:
  std::vector<CatalogDrive> drives_;
};

// Replaces the catalog the entry points use; null restores the default.
VARNRIP_CXX_EXPORT void UseDriveCatalog(std::shared_ptr<DriveCatalog> catalog);
std::shared_ptr<DriveCatalog> CurrentDriveCatalog();

}  // namespace varnrip
