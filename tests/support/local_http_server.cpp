/*
 * The constructor opens two loopback listeners and a wake pipe, then starts one accept thread.
 * That thread polls all three. It holds silent-port connections open without reading them, and it
 * starts one answering thread per HTTP connection. Each answering thread reads the request head,
 * logs its path, and sends a file, a 404 or an endless stream before forgetting the connection.
 * The log, the connection sets and the thread list share one mutex. The destructor wakes the
 * accept loop through the pipe, shuts down open connections so endless answers end, then joins the
 * threads and closes every descriptor.
 */
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace test_support {
namespace {

// A TCP socket listening on a free port of 127.0.0.1, and that port (0 on failure).
int ListenOnLoopback(int* port) {
  // SOCK_CLOEXEC keeps the socket out of child processes that the test starts.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so the kernel picks a free one, which getsockname reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    // MSG_NOSIGNAL: a client that has gone makes send fail instead of raising SIGPIPE in the test
    // process.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // Partial sends loop on; zero or an error ends the whole send.
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Response(const std::string& status, const std::string& body) {
  // No Accept-Ranges header, and Connection: close, so each connection carries exactly one answer.
  return "HTTP/1.0 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}  // namespace

LocalHttpServer::LocalHttpServer(std::filesystem::path folder) : folder_(std::move(folder)) {
  listener_ = ListenOnLoopback(&httpPort_);
  silent_ = ListenOnLoopback(&silentPort_);
  // On any failure both ports read 0, so Ready() is false and no thread starts.
  if (listener_ < 0 || silent_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    httpPort_ = silentPort_ = 0;
    return;
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Set before the pipe is written, so the loop and any endless answer see it once they wake.
  stopping_ = true;
  if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
  {
    // Ends the answers still sending: their next send fails.
    std::lock_guard lock(mutex_);
    // shutdown rather than close: the answering thread still owns the descriptor and closes it in
    // Forget.
    for (const int connection : connections_) shutdown(connection, SHUT_RDWR);
  }
  // Joined only after the acceptor has ended, so answers_ no longer grows.
  for (auto& answer : answers_) answer.join();
  for (const int fd : silentConnections_) close(fd);
  for (const int fd : {listener_, silent_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

std::string LocalHttpServer::Url(const std::string& scheme, int port, const std::string& path) {
  return scheme + "://127.0.0.1:" + std::to_string(port) + path;
}

std::string LocalHttpServer::RequestLog() const {
  std::lock_guard lock(mutex_);
  return log_;
}

int LocalHttpServer::SilentConnections() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(silentConnections_.size());
}

void LocalHttpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd fds[3] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {silent_, POLLIN, 0}};
    // A timeout of -1 waits indefinitely; a poll error or a byte on the wake pipe ends the loop.
    if (poll(fds, 3, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
    if ((fds[2].revents & POLLIN) != 0) {
      // These connections are never read or answered, so a client on them waits for a reply that
      // never comes.
      if (const int held = accept4(silent_, nullptr, nullptr, SOCK_CLOEXEC); held >= 0) {
        std::lock_guard lock(mutex_);
        silentConnections_.push_back(held);
      }
    }
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.insert(connection);
    // Pushed under the lock so that the destructor sees every thread and every connection it must
    // end.
    answers_.emplace_back([this, connection] { Answer(connection); });
  }
}

// The request line and headers, up to the blank line ("" when the client went first).
std::string LocalHttpServer::Request(int connection) {
  std::string request;
  char buffer[1024];
  // Reads until the blank line or 16384 bytes; a longer head is returned as read, without the
  // blank line.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    // A client that closes or fails before the head ends yields "", so Answer sends nothing.
    if (n <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(n));
  }
  return request;
}

void LocalHttpServer::Answer(int connection) {
  std::istringstream request(Request(connection));
  std::string method, path;
  // "GET /a.mp3 HTTP/1.1" gives method "GET" and path "/a.mp3".
  request >> method >> path;
  if (!path.empty()) {
    std::lock_guard lock(mutex_);
    log_ += path + '\n';
  }
  // Only plain names inside the folder are served.
  constexpr std::string_view kEndless = "/endless/";
  // "/endless/a.mp3" opens folder_/a.mp3, just as "/a.mp3" does; only the way it is sent differs.
  const bool endless = path.starts_with(kEndless);
  std::ifstream file;
  if (method == "GET" && path.starts_with('/') && path.find("..") == std::string::npos)
    file.open(folder_ / path.substr(endless ? kEndless.size() : 1), std::ios::binary);
  if (file && endless) {
    const std::string body(std::istreambuf_iterator<char>(file), {});
    // No Content-Length: the body is resent until the server stops or a send fails; an empty file
    // sends only the head.
    if (SendAll(connection, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n"))
      while (!stopping_ && !body.empty() && SendAll(connection, body)) {
      }
  } else if (file) {
    SendAll(connection, Response("200 OK", std::string(std::istreambuf_iterator<char>(file), {})));
  } else if (!path.empty()) {
    // A request with no path (the client closed early) gets no reply at all.
    SendAll(connection, Response("404 Not Found", {}));
  }
  // Erases before closing, under the lock, so the destructor never shuts down a number that was
  // already closed and reused.
  Forget(connection);
}

void LocalHttpServer::Forget(int connection) {
  std::lock_guard lock(mutex_);
  connections_.erase(connection);
  close(connection);
}

}  // namespace test_support
