// Runs code in a child process that sees a small empty file system on a folder: a tmpfs of a
// given size mounted in a mount namespace of its own, so nothing outside the child sees it and
// it goes with the child. Writes past its size fail with ENOSPC, as on a full disk, for every
// file together (a file-size limit counts one file at a time). Needs the right to mount (root,
// as CI runs); without it the child answers kNoSmallDisk and the test is skipped.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

inline constexpr int kNoSmallDisk = 125;

// The child's exit code (what `body` returns), kNoSmallDisk when no disk could be mounted, or
// -1 when the child did not exit normally.
inline int RunOnSmallDisk(const std::filesystem::path& folder, std::size_t bytes, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(kNoSmallDisk);
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace test_support
