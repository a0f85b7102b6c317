// The file system of the disc in a drive: a folder, an ISO 9660 image, or a CD (a device
// or a cue/bin image) read with libcdio.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/drive_table.h"

namespace platform::disc {

struct DiscEntry {
  std::string name;  // as on the disc (ISO version suffix removed)
  bool isFolder = false;
  std::uint64_t size = 0;  // bytes a reader gets
};

// A file opened on a disc. Reads are positioned; never more than Size() bytes in all.
class DiscFile {
 public:
  virtual ~DiscFile() = default;
  virtual std::uint64_t Size() const = 0;
  // Bytes read into buffer (0 at the end), or -1 on a read error.
  virtual std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};

class DiscMedium {
 public:
  virtual ~DiscMedium() = default;
  // Entries of the folder reached by `folder` (components matched without case; empty: the
  // root), or nullopt when no such folder exists.
  virtual std::optional<std::vector<DiscEntry>> List(const std::vector<std::string>& folder) = 0;
  // Opens the file named by `path` (components matched without case), or null.
  virtual std::unique_ptr<DiscFile> Open(const std::vector<std::string>& path) = 0;
};

// Opens the medium of a drive; null when it holds no disc or the disc cannot be read.
std::unique_ptr<DiscMedium> OpenDiscMedium(const Drive& drive);

// Per-kind openers (also used for a device or image named directly).
std::unique_ptr<DiscMedium> OpenFolderMedium(const std::filesystem::path& folder);
std::unique_ptr<DiscMedium> OpenIsoImageMedium(const std::filesystem::path& image);
std::unique_ptr<DiscMedium> OpenCdMedium(const std::filesystem::path& deviceOrCue);

// An ISO 9660 name without its ";1" version and a bare trailing dot ("README.;1" -> "README").
std::string CleanIsoName(std::string name);
// ASCII case-insensitive equality.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform::disc
