// A new version of a file is written beside it under a temporary name and renamed over it only
// when it is complete, so a kill, a full disk or a power cut leaves the old file or the new one.
// Every program that replaces a file this way (settings, playlists, converted files) goes
// through here, so all temporary files have one form, ".<name>.morvane-XXXXXX", and a
// temporary left by a write that was cut short is removed by the next write of that file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Where a chain of symbolic links ends (the path itself when it is none), so that a write
// replaces the file a link points to and keeps the link.
std::filesystem::path FollowLinks(std::filesystem::path path);

// The name a temporary file of `file` has while it is being written: ".<name>.morvane-" and
// six letters or digits in place of the X's, in the file's folder.
std::string TemporaryNamePattern(const std::filesystem::path& file);

class FileReplacement {
 public:
  // Starts a replacement of `file` (a link is written through). Temporary files of earlier
  // replacements of the file that were cut short are removed first: names of our form only,
  // regular files of our user that no running write holds (each write locks its temporary
  // file until it ends). The temporary file is made with `mode`, or with the mode of any new
  // file (0666 less the umask) when none is given. Nullopt, with errno, when it cannot be made.
  static std::optional<FileReplacement> Begin(const std::filesystem::path& file,
                                              std::optional<mode_t> mode = std::nullopt);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the temporary file unless it was committed.
  ~FileReplacement();

  const std::filesystem::path& Target() const { return target_; }
  // Where the new content goes: through Descriptor() or by opening the path.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  int Descriptor() const { return fd_; }

  // Puts the new content on the disk and renames it over the target. False, with errno and
  // the temporary file removed, when that fails: the target is as it was.
  [[nodiscard]] bool Commit();
  // Removes the temporary file; the target is as it was.
  void Abandon();

 private:
  FileReplacement(std::filesystem::path target, std::filesystem::path temporary, int fd);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;  // holds the lock that tells a running write from a leftover
};

}  // namespace platform
