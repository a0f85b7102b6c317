#include "platform/base/file_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/base/log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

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

// Logs the failure; errno stays the system's reason for the caller.
bool Failed(const fs::path& file, const char* what) {
  const int error = errno;
  MORVANE_LOG(profile, Error, "%s: %s: %s", file.c_str(), what, std::strerror(error));
  errno = error;
  return false;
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

// Writes `bytes` to a new temporary file of the mode `mode` and renames it over `file`.
bool ReplaceWith(const fs::path& file, const std::string& bytes, mode_t mode) {
  std::optional<FileReplacement> replacement = FileReplacement::Begin(file, mode);
  if (!replacement) return Failed(file, "cannot make a temporary file");
  if (!WriteFd(replacement->Descriptor(), bytes)) {
    const int error = errno;
    replacement->Abandon();
    errno = error;
    return Failed(file, "cannot write the temporary file");
  }
  return replacement->Commit() || Failed(file, "cannot replace it with the temporary file");
}

}  // namespace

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

bool WriteFileWhole(const fs::path& file, const std::string& bytes) {
  return RewriteFile(file, [&](const std::string&) -> std::optional<std::string> { return bytes; }) ==
         RewriteOutcome::kWritten;
}

}  // namespace platform
