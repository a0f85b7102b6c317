#include "platform/base/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

#include "platform/base/log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".morvane-";
constexpr std::size_t kRandomPlaces = 6;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens a leftover candidate without following a link or blocking on a special file; a file
// that we may not read is opened for writing (neither changes it).
int OpenCandidate(int folder, const char* name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = openat(folder, name, O_RDONLY | kFlags);
  return fd >= 0 ? fd : openat(folder, name, O_WRONLY | kFlags);
}

// A running write holds the lock of its temporary file from its making to its rename, and a
// kill lets it go: a temporary whose lock can be taken is a leftover. It is removed while the
// lock is held, so a write that made it just now and waits for the lock sees it gone.
void RemoveLeftoverTemporaries(const fs::path& file) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(FolderOf(file).c_str()));
  if (!dir) return;
  const int folder = dirfd(dir.get());
  const std::string prefix = TemporaryPrefix(file);
  while (const dirent* entry = readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    struct stat named {};
    if (fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(named.st_mode) || named.st_uid != geteuid()) continue;
    const int fd = OpenCandidate(folder, entry->d_name);
    if (fd < 0) continue;
    struct stat held {};
    const bool leftover = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
                          fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
    if (leftover && unlinkat(folder, entry->d_name, 0) == 0)
      MORVANE_LOG(profile, Info, "%s: removed %s, left by a write that was cut short", file.c_str(), entry->d_name);
    close(fd);
  }
}

// The path still names the open file: no leftover sweep removed it before we held its lock.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path.c_str(), &named) == 0 && SameFile(held, named);
}

// A new, locked temporary file beside `file`: -1 with errno when none can be made.
int MakeTemporary(const fs::path& file, std::optional<mode_t> mode, std::string* path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  const std::string pattern = TemporaryNamePattern(file);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = pattern;
    for (std::size_t i = candidate.size() - kRandomPlaces; i < candidate.size(); ++i) candidate[i] = kLetters[letter(random)];
    // Made no wider than its final mode, so nobody can open it for reading in between.
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (flock(fd, LOCK_EX) != 0) {
      const int error = errno;
      unlink(candidate.c_str());
      close(fd);
      errno = error;
      return -1;
    }
    if (!StillNamed(fd, candidate)) {
      close(fd);
      continue;
    }
    if (mode) fchmod(fd, *mode & 07777);
    *path = std::move(candidate);
    return fd;
  }
  errno = EEXIST;
  return -1;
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

std::optional<FileReplacement> FileReplacement::Begin(const fs::path& file, std::optional<mode_t> mode) {
  fs::path target = FollowLinks(file);
  RemoveLeftoverTemporaries(target);
  std::string temporary;
  const int fd = MakeTemporary(target, mode, &temporary);
  if (fd < 0) return std::nullopt;
  return FileReplacement(std::move(target), fs::path(std::move(temporary)), fd);
}

FileReplacement::FileReplacement(fs::path target, fs::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
  other.fd_ = -1;
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  if (fd_ < 0) return;
  const int error = errno;
  unlink(temporary_.c_str());
  close(fd_);
  fd_ = -1;
  errno = error;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // The new content is on the disk before the rename makes it the file, so a power cut
  // leaves the old file or the new one, never an empty one.
  if (fsync(fd_) != 0 || rename(temporary_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  close(fd_);
  fd_ = -1;
  // And the rename itself is on the disk once the folder is.
  const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0)
    MORVANE_LOG(profile, Warning, "%s: cannot flush the folder: %s", target_.c_str(), std::strerror(errno));
  if (folder >= 0) close(folder);
  return true;
}

}  // namespace platform
