#include "platform/base/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/base/log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".morvane-";
constexpr std::size_t kRandomPlaces = 6;  // mkostemp's XXXXXX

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

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Logs the failure; errno stays the system's reason for the caller.
bool Failed(const fs::path& file, const char* what) {
  const int error = errno;
  MORVANE_LOG(profile, Error, "%s: %s: %s", file.c_str(), what, std::strerror(error));
  errno = error;
  return false;
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

std::string TemporaryPrefix(const fs::path& file) {
  // Appended, not "." + name: GCC 12 at -O3 reports a false -Wrestrict for that.
  std::string prefix = ".";
  prefix.append(file.filename().string()).append(kTemporaryMark);
  return prefix;
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kRandomPlaces || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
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

struct LockedFile {
  std::unique_ptr<Fd> fd;
  bool created = false;  // this call made the (empty) file
};

// Opens the file for writing and holds an exclusive lock on the inode that the path names
// right now (a writer that renamed a new file over it in the meantime makes us try again).
// Each retry means another writer finished a write; one that writes on and on can win every
// round, so the limit is a time, not a number of rounds.
bool OpenLocked(const fs::path& file, LockedFile* out) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    bool created = false;
    int raw = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (raw < 0 && errno == ENOENT) {
      raw = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (raw < 0 && errno == EEXIST) continue;  // another writer made it first
      created = raw >= 0;
    }
    auto fd = std::make_unique<Fd>(raw);
    if (fd->get() < 0) return false;
    if (flock(fd->get(), LOCK_EX) != 0) return false;
    struct stat held {}, named {};
    if (fstat(fd->get(), &held) != 0) return false;
    if (stat(file.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      out->fd = std::move(fd);
      out->created = created;
      return true;
    }
  }
  errno = ETIMEDOUT;
  return false;
}

// Under the file's lock no other writer of the file is between making its temporary file and
// renaming it (it would hold this lock), so every temporary file of our form is a leftover.
void RemoveLeftoverTemporaries(const fs::path& file) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(FolderOf(file).c_str()));
  if (!dir) return;
  const std::string prefix = TemporaryPrefix(file);
  while (const dirent* entry = readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlinkat(dirfd(dir.get()), entry->d_name, 0) == 0)
      MORVANE_LOG(profile, Info, "%s: removed %s, left by a write that was cut short", file.c_str(), entry->d_name);
  }
}

// Writes `bytes` to a new temporary file of the mode `mode` and renames it over `file`.
bool ReplaceWith(const fs::path& file, const std::string& bytes, mode_t mode) {
  std::string temp = TemporaryNamePattern(file);
  Fd out(mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) return Failed(file, "cannot make a temporary file");
  fchmod(out.get(), mode & 07777);
  // The new content is on the disk before the rename makes it the file, so a power cut
  // leaves the old file or the new one, never an empty one.
  const char* failure = !WriteFd(out.get(), bytes)                ? "cannot write the temporary file"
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
  Fd dir(open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || fsync(dir.get()) != 0)
    MORVANE_LOG(profile, Warning, "%s: cannot flush the folder: %s", file.c_str(), std::strerror(errno));
  return true;
}

}  // namespace

fs::path FollowLinks(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

std::string TemporaryNamePattern(const fs::path& file) {
  return (FolderOf(file) / TemporaryPrefix(file)).string() + std::string(kRandomPlaces, 'X');
}

RewriteOutcome RewriteFile(const fs::path& named, const RewriteContent& update) {
  const fs::path file = FollowLinks(named);
  std::error_code ec;
  if (!fs::exists(file, ec) && !update(std::string())) return RewriteOutcome::kUnchanged;
  LockedFile locked;
  if (!OpenLocked(file, &locked)) {
    Failed(file, "cannot open and lock");
    return RewriteOutcome::kFailed;
  }
  // A file this call made is gone again unless the new content replaces it.
  const auto undo = [&] {
    if (!locked.created) return;
    const int error = errno;
    unlink(file.c_str());
    errno = error;
  };
  RemoveLeftoverTemporaries(file);
  std::string bytes;
  if (!ReadFd(locked.fd->get(), &bytes)) {
    Failed(file, "cannot read");
    undo();
    return RewriteOutcome::kFailed;
  }
  const std::optional<std::string> updated = update(bytes);
  if (!updated) {
    undo();
    return RewriteOutcome::kUnchanged;
  }
  struct stat st {};
  const mode_t mode = fstat(locked.fd->get(), &st) == 0 ? st.st_mode : 0644;
  if (!ReplaceWith(file, *updated, mode)) {
    undo();
    return RewriteOutcome::kFailed;
  }
  return RewriteOutcome::kWritten;
}

}  // namespace platform
