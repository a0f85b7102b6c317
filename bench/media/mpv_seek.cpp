/*
 * Times exact seeks of the reference player while it is paused, by driving it over its JSON IPC
 * socket. TimeMpvSeeks starts the player with null outputs and an IPC server path. IpcConnection
 * retries connecting until the socket appears. Each seek command is then timed until the next
 * "playback-restart" event line, and a screenshot can follow outside the timing. Events and
 * replies share one line buffer, so WaitFor drops every line that lacks its needle.
 */
#include "mpv_seek.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench_process.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

class IpcConnection {
 public:
  // Retries up to 200 times, 50 ms apart (about 10 s), because the player creates the socket some
  // time after it starts.
  explicit IpcConnection(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating null must fit in sun_path; a longer path leaves the connection
    // unconnected.
    if (path.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (int attempt = 0; attempt < 200 && fd_ < 0; ++attempt) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        fd_ = fd;
        break;
      }
      close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~IpcConnection() {
    if (fd_ >= 0) close(fd_);
  }
  IpcConnection(const IpcConnection&) = delete;
  IpcConnection& operator=(const IpcConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    // A partial write counts as failure; the newline ends the JSON command.
    return write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // Reads lines until one contains `needle` (kept in `found`); false on a time-out or a closed
  // socket.
  bool WaitFor(const std::string& needle, std::chrono::milliseconds timeout, std::string* found = nullptr) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      // Lines left in the buffer by an earlier call are checked before reading more, so nothing
      // read past an earlier match is lost.
      for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (line.find(needle) == std::string::npos) continue;
        if (found) *found = line;
        return true;
      }
      // The time left is recomputed on each pass, so `timeout` bounds the whole wait, not each
      // read.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

// Saves the picture on show (the video alone, as decoded) to `path`; false when the player
// reports an error or does not answer.
bool SaveShownPicture(IpcConnection& ipc, const std::string& path) {
  std::string reply;
  // request_id 7 lets the reply be told apart from event lines, and only an "error":"success"
  // reply counts.
  const std::string command =
      R"({"command":["screenshot-to-file",")" + path + R"(","video"],"request_id":7})";
  return ipc.Send(command) && ipc.WaitFor("\"request_id\":7", std::chrono::seconds(10), &reply) &&
         reply.find("\"error\":\"success\"") != std::string::npos;
}

}  // namespace

std::vector<double> TimeMpvSeeks(const std::vector<std::string>& medium, const std::vector<double>& targets,
                                 const std::string& socketPath, int settleMs, const std::string& shotPrefix) {
  // Removes any leftover socket so the connection cannot reach a stale path before the player
  // creates its own.
  std::filesystem::remove(socketPath);
  std::vector<std::string> argv = {"mpv", "--no-config", "--ao=null", "--vo=null", "--pause", "--keep-open=yes",
                                   "--hr-seek=yes", "--screenshot-format=png", "--screenshot-png-compression=0",
                                   "--input-ipc-server=" + socketPath};
  argv.insert(argv.end(), medium.begin(), medium.end());
  const pid_t pid = Start(argv);
  if (pid <= 0) return {};
  std::vector<double> latencies;
  {
    IpcConnection ipc(socketPath);
    const char* restart = "\"event\":\"playback-restart\"";
    // The first playback-restart marks the opening picture.
    if (ipc.Connected() && ipc.WaitFor(restart, std::chrono::seconds(20))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
      for (double target : targets) {
        char command[128];
        std::snprintf(command, sizeof command, R"({"command":["seek",%.3f,"absolute+exact"]})", target);
        const auto t0 = Clock::now();
        // Any failure clears all times, so the caller gets an empty result.
        if (!ipc.Send(command) || !ipc.WaitFor(restart, std::chrono::seconds(10))) {
          latencies.clear();
          break;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!shotPrefix.empty() &&
            !SaveShownPicture(ipc, shotPrefix + std::to_string(latencies.size() - 1) + ".png")) {
          latencies.clear();
          break;
        }
      }
      ipc.Send(R"({"command":["quit"]})");
    }
  }
  kill(pid, SIGTERM);
  Wait(pid);
  std::filesystem::remove(socketPath);
  return latencies;
}

}  // namespace bench
