// An ISO 9660 image of 2048-byte sectors, read with libiso9660.
#include <algorithm>
#include <cstring>

#include "platform/disc/disc_library_log.h"
#include "platform/disc/iso_tree.h"

namespace platform::disc {
namespace {
// Given to the shared_ptr as its deleter, so the image is closed once, when the medium and the
// last file opened from it have all been destroyed.
struct IsoDeleter {
  void operator()(iso9660_t* iso) const { iso9660_close(iso); }
};
using IsoPtr = std::shared_ptr<iso9660_t>;

// A file of the image read as a run of whole 2048-byte sectors from its first sector; it holds its
// own share of the image, so it stays readable after the medium is gone.
class IsoImageFile : public DiscFile {
 public:
  IsoImageFile(IsoPtr iso, lsn_t start, std::uint64_t size) : iso_(std::move(iso)), start_(start), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  // Reading at or past the end gives 0, and the length is cut to what remains. Each pass reads the
  // one sector that holds the current position and copies from it. For example, with offset 3000
  // and length 2000, the first pass reads sector start_+1 and copies 1096 bytes from byte 952, and
  // the second reads start_+2 and copies 904 bytes from byte 0. A failed sector read returns -1,
  // even after bytes were copied.
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    if (offset >= size_) return 0;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    char sector[ISO_BLOCKSIZE];
    while (done < length) {
      const std::uint64_t position = offset + done;
      const lsn_t lsn = start_ + static_cast<lsn_t>(position / ISO_BLOCKSIZE);
      if (iso9660_iso_seek_read(iso_.get(), sector, lsn, 1) != ISO_BLOCKSIZE) return -1;
      const std::size_t within = position % ISO_BLOCKSIZE;
      const std::size_t take = std::min(length - done, ISO_BLOCKSIZE - within);
      std::memcpy(out + done, sector + within, take);
      done += take;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  IsoPtr iso_;
  lsn_t start_;
  std::uint64_t size_;
};

class IsoImageMedium : public DiscMedium {
 public:
  // Each lambda captures its own copy of the image pointer, so the guarded listing keeps the image
  // open. The image's byte count lets it refuse folders whose extent lies past the end.
  IsoImageMedium(IsoPtr iso, std::uint64_t imageBytes)
      : iso_(std::move(iso)),
        readDir_(iso_tree::GuardedReadDir([iso = iso_](const char* path) { return iso9660_ifs_stat(iso.get(), path); },
                                          [iso = iso_](const char* path) { return iso9660_ifs_readdir(iso.get(), path); },
                                          iso_tree::IsoSectorReader(iso_), imageBytes)) {}

  // An empty folder path resolves to "/" with no stat, so the root lists. A path that resolves to
  // a file gives nullopt.
  std::optional<std::vector<DiscEntry>> List(const std::vector<std::string>& folder) override {
    auto resolved = iso_tree::Resolve(readDir_, folder);
    if (!resolved || (resolved->second && resolved->second->type != iso9660_stat_s::_STAT_DIR))
      return std::nullopt;
    auto stats = readDir_(resolved->first);
    if (!stats) return std::nullopt;
    std::vector<DiscEntry> entries;
    for (const auto& stat : *stats)
      entries.push_back({iso_tree::DisplayName(*stat), stat->type == iso9660_stat_s::_STAT_DIR, stat->size});
    return entries;
  }

  std::unique_ptr<DiscFile> Open(const std::vector<std::string>& path) override {
    // Resolve gives a null stat for no components, and the check below reads that stat without
    // testing it.
    if (path.empty()) return nullptr;
    auto resolved = iso_tree::Resolve(readDir_, path);
    if (!resolved || resolved->second->type != iso9660_stat_s::_STAT_FILE) return nullptr;
    return std::make_unique<IsoImageFile>(iso_, resolved->second->lsn, resolved->second->size);
  }

 private:
  IsoPtr iso_;
  iso_tree::ReadDir readDir_;
};
}  // namespace

// Fails with no medium when the image's size cannot be read, because that size bounds every folder
// listing.
std::unique_ptr<DiscMedium> OpenIsoImageMedium(const std::filesystem::path& image) {
  RouteCdioMessages();  // a damaged image's complaints go to the log, not to standard error
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(image, error);
  if (error) return nullptr;
  iso9660_t* iso = iso9660_open_ext(image.c_str(), ISO_EXTENSION_ALL);
  if (iso == nullptr) return nullptr;
  return std::make_unique<IsoImageMedium>(IsoPtr(iso, IsoDeleter{}), bytes);
}

}  // namespace platform::disc
