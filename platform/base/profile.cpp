#include "platform/base/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/base/log.h"
#include "platform/base/profile_document.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::optional<std::string> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool ReadFd(int fd, std::string* out) {
  out->clear();
  char chunk[8192];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out->append(chunk, static_cast<std::size_t>(n));
  }
}

bool WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the file and holds an exclusive lock on the inode that the path names right now
// (a writer that renamed a new file over it in the meantime makes us try again). Each retry
// means another writer finished a write; one that writes on and on can win every round, so
// the limit is a time, not a number of rounds.
bool OpenLocked(const fs::path& file, std::unique_ptr<Fd>* out) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    auto fd = std::make_unique<Fd>(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (fd->get() < 0) return false;
    if (flock(fd->get(), LOCK_EX) != 0) return false;
    struct stat held {}, named {};
    if (fstat(fd->get(), &held) != 0) return false;
    if (stat(file.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      *out = std::move(fd);
      return true;
    }
  }
  errno = ETIMEDOUT;
  return false;
}

bool Failed(const fs::path& file, const char* what) {
  MORVANE_LOG(profile, Error, "%s: %s: %s", file.c_str(), what, std::strerror(errno));
  return false;
}

bool ContainsLineBreak(std::string_view s) { return s.find_first_of("\r\n", 0) != std::string_view::npos || s.find('\0') != std::string_view::npos; }

// A key that would read as a comment or a section header: it could never be read back.
bool IsLineSyntax(std::string_view key) {
  const std::size_t first = key.find_first_not_of(" \t\v\f");
  return first != std::string_view::npos && (key[first] == ';' || key[first] == '[');
}

// A line break would split the entry and could plant other keys in the file.
bool IsWritableEntry(std::string_view section, std::string_view key, const std::optional<std::string_view>& value) {
  return !section.empty() && !key.empty() && !ContainsLineBreak(section) && !ContainsLineBreak(key) &&
         !(value && ContainsLineBreak(*value)) && key.find('=') == std::string_view::npos &&
         section.find(']') == std::string_view::npos && !IsLineSyntax(key);
}

// Where a chain of symbolic links ends (the path itself when it is none), so that a write
// replaces the file the link points to and keeps the link.
fs::path FollowLinks(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// Read-modify-write of one file under its lock; the new content goes to a temporary file in
// the same folder that is renamed over the old one.
bool EditFile(const fs::path& named, const std::function<bool(ProfileDocument&)>& edit) {
  const fs::path file = FollowLinks(named);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    ProfileDocument empty;
    if (!edit(empty)) return true;  // nothing to remove from a missing file
  }
  std::unique_ptr<Fd> locked;
  if (!OpenLocked(file, &locked)) return Failed(file, "cannot open and lock");
  std::string bytes;
  if (!ReadFd(locked->get(), &bytes)) return Failed(file, "cannot read");
  ProfileDocument doc = ProfileDocument::Parse(bytes);
  if (!edit(doc)) return true;
  const std::optional<std::string> serialized = doc.Serialize();
  if (!serialized) return false;
  const std::string& updated = *serialized;

  std::string temp = file.string() + ".XXXXXX";
  Fd out(mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) return Failed(file, "cannot make a temporary file");
  struct stat st {};
  fstat(locked->get(), &st);
  fchmod(out.get(), st.st_mode & 07777);
  // The new content is on the disk before the rename makes it the file, so a power cut
  // leaves the old file or the new one, never an empty one.
  const char* failure = !WriteFd(out.get(), updated)              ? "cannot write the temporary file"
                        : fsync(out.get()) != 0                    ? "cannot flush the temporary file"
                        : rename(temp.c_str(), file.c_str()) != 0 ? "cannot rename the temporary file"
                                                                   : nullptr;
  if (failure != nullptr) {
    const int error = errno;
    unlink(temp.c_str());
    errno = error;
    return Failed(file, failure);
  }
  // And the rename itself is on the disk once the folder is.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || fsync(dir.get()) != 0)
    MORVANE_LOG(profile, Warning, "%s: cannot flush the folder: %s", file.c_str(), std::strerror(errno));
  return true;
}

}  // namespace

std::optional<std::string> ReadProfileString(const fs::path& file, std::string_view section,
                                             std::string_view key) {
  const auto bytes = ReadAll(file);
  if (!bytes) return std::nullopt;
  return ProfileDocument::Parse(*bytes).Get(section, key);
}

std::vector<std::string> ReadProfileSectionKeys(const fs::path& file, std::string_view section) {
  const auto bytes = ReadAll(file);
  if (!bytes) return {};
  return ProfileDocument::Parse(*bytes).Keys(section);
}

ProfileDocument ReadProfile(const fs::path& file) {
  const auto bytes = ReadAll(file);
  return bytes ? ProfileDocument::Parse(*bytes) : ProfileDocument();
}

bool EditProfile(const fs::path& file, const std::function<bool(ProfileDocument&)>& edit) {
  return EditFile(file, edit);
}

bool SetProfileEntry(ProfileDocument& doc, std::string_view section, std::string_view key,
                     const std::optional<std::string_view>& value, bool& changed) {
  if (!IsWritableEntry(section, key, value)) return false;
  ProfileDocument before = doc;
  if (!doc.Set(section, key, value)) return true;
  if (!doc.Serialize()) {
    doc = std::move(before);
    return false;
  }
  changed = true;
  return true;
}

bool WriteProfileEntries(const fs::path& file, std::initializer_list<ProfileEntry> entries) {
  bool refused = false;
  const bool written = EditFile(file, [&](ProfileDocument& doc) {
    bool changed = false;
    for (const ProfileEntry& entry : entries)
      if (!SetProfileEntry(doc, entry.section, entry.key, entry.value, changed)) refused = true;
    return changed;
  });
  return written && !refused;
}

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key,
                        const std::optional<std::string_view>& value) {
  if (!IsWritableEntry(section, key, value)) return false;
  return EditFile(file, [&](ProfileDocument& doc) { return doc.Set(section, key, value); });
}

}  // namespace platform
