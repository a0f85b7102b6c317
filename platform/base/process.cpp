#include "platform/base/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/base/log.h"

extern char** environ;

namespace platform {
int StartDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder) {
  std::vector<std::string> argvStorage;
  argvStorage.push_back(program.string());
  argvStorage.insert(argvStorage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStorage) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  if (!workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argvStorage[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    MORVANE_LOG(process, Error, "cannot start %s: %s", argvStorage[0].c_str(), std::strerror(rc));
    return -1;
  }
  // Reap the child when it ends so it never lingers as a zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return static_cast<int>(pid);
}
}  // namespace platform
