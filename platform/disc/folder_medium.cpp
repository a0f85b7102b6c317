// A folder standing for a disc: names are matched without case.
#include <fstream>
#include <system_error>

#include "platform/disc/disc_medium.h"

namespace platform::disc {
namespace fs = std::filesystem;

namespace {
// Reads are clipped to the size taken when the file was opened.
class NativeFile : public DiscFile {
 public:
  NativeFile(std::ifstream stream, std::uint64_t size) : stream_(std::move(stream)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    // For a size of 100, an offset of 90 and a length of 32, 10 bytes are read.
    if (offset >= size_) return 0;
    if (length > size_ - offset) length = static_cast<std::size_t>(size_ - offset);
    // Clearing eof and fail left by an earlier short read lets seekg work again.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(length));
    // Only badbit counts as an error; a file that shrank since opening gives a short count.
    if (stream_.bad()) return -1;
    return stream_.gcount();
  }

 private:
  std::ifstream stream_;
  std::uint64_t size_;
};

class FolderMedium : public DiscMedium {
 public:
  explicit FolderMedium(fs::path root) : root_(std::move(root)) {}

  std::optional<std::vector<DiscEntry>> List(const std::vector<std::string>& folder) override {
    const std::optional<fs::path> path = Resolve(folder);
    std::error_code error;
    if (!path || !fs::is_directory(*path, error)) return std::nullopt;
    std::vector<DiscEntry> entries;
    for (const fs::directory_entry& item : fs::directory_iterator(*path, error)) {
      DiscEntry entry;
      entry.name = item.path().filename().string();
      entry.isFolder = item.is_directory(error);
      if (!entry.isFolder) entry.size = item.file_size(error);
      // A size that cannot be read is given as 0.
      if (error) entry.size = 0;
      entries.push_back(std::move(entry));
    }
    if (error) return std::nullopt;
    return entries;
  }

  std::unique_ptr<DiscFile> Open(const std::vector<std::string>& path) override {
    const std::optional<fs::path> file = Resolve(path);
    std::error_code error;
    if (!file || !fs::is_regular_file(*file, error)) return nullptr;
    // The size is taken before the stream opens, and that size bounds every later read.
    const std::uint64_t size = fs::file_size(*file, error);
    std::ifstream stream(*file, std::ios::binary);
    if (error || !stream) return nullptr;
    return std::make_unique<NativeFile>(std::move(stream), size);
  }

 private:
  // Walks the components below the root, each matched without case; ".." is refused.
  std::optional<fs::path> Resolve(const std::vector<std::string>& components) const {
    fs::path current = root_;
    for (const std::string& component : components) {
      // Empty, "." and ".." parts are refused, so the components alone cannot climb above root_.
      if (component.empty() || component == "." || component == "..") return std::nullopt;
      std::error_code error;
      // The exact name is tried first; an error here is treated as absent and falls through to the
      // scan.
      if (fs::exists(current / component, error)) {
        current /= component;
        continue;
      }
      std::optional<fs::path> found;
      // The first entry of the folder that matches without case wins, in the order the folder
      // gives them.
      for (const fs::directory_entry& item : fs::directory_iterator(current, error)) {
        if (SameNameIgnoringCase(item.path().filename().string(), component)) {
          found = item.path();
          break;
        }
      }
      if (!found) return std::nullopt;
      current = *found;
    }
    return current;
  }

  fs::path root_;
};
}  // namespace

std::unique_ptr<DiscMedium> OpenFolderMedium(const fs::path& folder) {
  std::error_code error;
  // Gives nullptr when the path is not a folder or its status cannot be read.
  if (!fs::is_directory(folder, error)) return nullptr;
  return std::make_unique<FolderMedium>(folder);
}

}  // namespace platform::disc
