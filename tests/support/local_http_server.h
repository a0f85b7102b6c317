// A local HTTP server for tests on a plain socket and its own threads (no child process):
// it serves the files of one folder (as a plain server does: no ranges, so a reader cannot
// seek), logs each request path, and has a second port that takes connections but never
// answers. "/endless/<name>" serves the file over and over without a length, as a live
// stream does, until the client goes or the server stops.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::filesystem::path folder);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool Ready() const { return httpPort_ > 0 && silentPort_ > 0; }
  int HttpPort() const { return httpPort_; }
  int SilentPort() const { return silentPort_; }
  static std::string Url(const std::string& scheme, int port, const std::string& path);
  // The request paths so far, one a line.
  std::string RequestLog() const;
  // Connections the silent port took so far (it never answers them).
  int SilentConnections() const;

 private:
  void AcceptLoop();
  void Answer(int connection);
  std::string Request(int connection);
  void Forget(int connection);

  const std::filesystem::path folder_;
  int listener_ = -1;
  int silent_ = -1;
  int wake_[2] = {-1, -1};  // a pipe whose write end stops the accept loop
  int httpPort_ = 0;
  int silentPort_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::string log_;
  std::set<int> connections_;
  std::vector<int> silentConnections_;  // held open until the server stops
  std::vector<std::thread> answers_;
  std::thread acceptor_;
};

}  // namespace test_support
