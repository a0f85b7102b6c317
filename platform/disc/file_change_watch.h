// Tells when one file is written, created, replaced or deleted, without reading it.
//
// The watch is on the file's folder (inotify), not on the file: a file that writers replace by
// renaming a new one over it would lose a watch of its own at the first write. When the folder
// cannot be watched (it does not exist yet, or inotify is unavailable), the file's identity and
// time stamp are compared at every TakeChange instead, and the folder watch is tried again.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace platform::disc {

class FileChangeWatch {
 public:
  explicit FileChangeWatch(std::filesystem::path file);
  ~FileChangeWatch();
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

  // Readable when the folder reports something; -1 while the file is compared by polling.
  int fd() const { return watching_ ? fd_ : -1; }
  // Consumes what the folder reported (or compares the file when polling): true when the file
  // may have changed since the last call.
  bool TakeChange();

 private:
  bool TryWatch();
  bool StatChanged();

  std::filesystem::path file_;
  std::string name_;  // the file's name inside its folder
  int fd_ = -1;
  bool watching_ = false;
  struct stat last_ {};
  bool existed_ = false;
};

}  // namespace platform::disc
