/*
 * Lets processes of the same user find a running instance and talk to it, through a per-user
 * folder that holds lock files and Unix sockets. A listening window binds a socket named from a
 * hash of its caption. Callers find that socket, check the peer's user id, and open a fresh
 * connection for each request. Every request and answer is a frame: a 4-byte little-endian length
 * that counts the type byte plus the payload, then the type byte, then the payload. Answers carry
 * the request type with the high bit set. The listener runs on the Qt event loop through socket
 * notifiers and passes each request to the window as a sent or posted message.
 */
#include "platform/ui/instance_registry.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QWidget>

#include "platform/base/log.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// An answer repeats the request's type ORed with kAnswer, so a probe is answered with type 0x81,
// and Exchange checks this before it reads a body.
enum FrameType : std::uint8_t { kProbe = 1, kCopyData = 2, kPost = 3, kRaise = 4, kAnswer = 0x80 };
// The largest length field either side accepts, counting the type byte; a larger value ends the
// connection or drops the answer instead of allocating that much.
constexpr std::uint32_t kMaxFrame = 1u << 20;

// Writes the lowest byte first, so 0x0102 becomes 02 01 00 00 00 00 00 00; GetU64 is its inverse
// and reads exactly 8 bytes, so callers check the size first.
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint64_t GetU64(const char* p) {
  std::uint64_t v = 0;
  // The unsigned char cast keeps bytes of 0x80 and above from sign-extending into the higher bits.
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}
// The length counts the type byte, so an empty payload gives length 1 and a 5-byte frame.
std::string Frame(std::uint8_t type, const std::string& payload) {
  std::string out;
  const auto length = static_cast<std::uint32_t>(payload.size() + 1);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  out.push_back(static_cast<char>(type));
  out += payload;
  return out;
}

// Asks the kernel for the user and process ids of the socket's other end; false when it cannot
// tell.
bool PeerCredentials(int fd, ucred* out) {
  socklen_t size = sizeof(*out);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, out, &size) == 0;
}

// Returns a connected blocking socket, or -1 when the path does not fit or nothing accepts there.
int ConnectTo(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path and its terminating zero must both fit in sun_path, hence >=.
  if (text.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

using Clock = std::chrono::steady_clock;

// Each round recomputes the time left, so the whole write shares one deadline and partial sends
// continue where they stopped; MSG_NOSIGNAL makes a closed peer an error return instead of
// SIGPIPE.
bool WriteAll(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, left) <= 0) return false;
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// False when the deadline passes, the peer closes (recv 0) or recv fails; the buffer may then be
// partly filled.
bool ReadExactly(int fd, char* buffer, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    const ssize_t n = recv(fd, buffer + done, size - done, 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// One request and its answer on a fresh connection.
std::optional<std::string> Exchange(const InstancePeer& peer, std::uint8_t type, const std::string& payload,
                                    int timeoutMs) {
  // Gives nullopt at once when nothing accepts on the path.
  const int fd = ConnectTo(peer.socket);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> answer;
  ucred cred{};
  // One deadline covers the write and both reads, so timeoutMs bounds the whole exchange.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The user id is checked again on this connection rather than relying on the one seen by
  // FindInstanceWindow.
  if (PeerCredentials(fd, &cred) && cred.uid == getuid() && WriteAll(fd, Frame(type, payload), deadline)) {
    char header[5];
    if (ReadExactly(fd, header, 5, deadline)) {
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
      // Only an answer of the matching type and a sane length is taken; anything else leaves
      // answer as nullopt.
      if (static_cast<std::uint8_t>(header[4]) == (type | kAnswer) && length >= 1 && length <= kMaxFrame) {
        std::string body(length - 1, '\0');
        // An empty body is still an answer: the listener sends one for an unknown type or a
        // payload too short.
        if (body.empty() || ReadExactly(fd, body.data(), body.size(), deadline)) answer = std::move(body);
      }
    }
  }
  close(fd);
  return answer;
}

}  // namespace

// Uses $XDG_RUNTIME_DIR when set and not empty, otherwise a directory in the temp folder named
// with the user id. The last folder is checked with lstat, so a symlink or a folder owned by
// another user gives an empty path.
std::filesystem::path InstanceFolder() {
  std::filesystem::path base;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) base = runtime;
  else base = std::filesystem::temp_directory_path() / ("morvanelumora-" + std::to_string(getuid()));
  std::error_code error;
  // Errors are ignored here; the mkdir and lstat below decide.
  std::filesystem::create_directories(base, error);
  const std::filesystem::path folder = base / "morvanelumora";
  // EEXIST is accepted: an existing folder is reused once the ownership check passes.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    MORVANE_LOG(process, Error, "instance folder %s: cannot make it: %s", folder.c_str(), std::strerror(errno));
    return {};
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    MORVANE_LOG(process, Error, "instance folder %s: not a folder of this user", folder.c_str());
    return {};
  }
  // Our own folder with looser permissions is set back to 0700; the result is not checked.
  if ((info.st_mode & 0777) != 0700) chmod(folder.c_str(), 0700);
  return folder;
}

// The file name takes the first 32 hex digits of the caption's SHA-1, so every caption gives a
// name of the same length; empty when the folder is unavailable.
std::filesystem::path InstanceSocketPath(const std::string& caption) {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(caption), QCryptographicHash::Sha1).toHex();
  const std::filesystem::path folder = InstanceFolder();
  if (folder.empty()) return {};
  return folder / ("window-" + hash.left(32).toStdString());
}

// Takes an exclusive, non-blocking flock on a file named from a hash of name, and keeps the
// descriptor open so the lock lasts as long as the object. When flock fails, alreadyExists_ is set
// and the file closed. When the folder or file cannot be made, neither happens and AlreadyExists
// stays false.
NamedMutex::NamedMutex(const std::string& name) {
  const std::filesystem::path folder = InstanceFolder();
  if (folder.empty()) return;
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha1).toHex();
  const std::filesystem::path path = folder / ("mutex-" + hash.left(32).toStdString());
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    MORVANE_LOG(process, Error, "named mutex %s (%s): cannot open it: %s", name.c_str(), path.c_str(),
                std::strerror(errno));
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    alreadyExists_ = true;
    close(fd_);
    fd_ = -1;
  }
}

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

// --- listening side ----------------------------------------------------------------------

// One caller's connection: its socket, the bytes that arrived and are not handled yet, and
// the notifier that says more arrived.
struct Connection {
  // A non-blocking descriptor from accept4, closed by the destructor.
  int fd = -1;
  // Received bytes not yet taken as whole frames; a partial frame waits here for the rest.
  std::string buffer;
  QSocketNotifier* notifier = nullptr;  // deleted later: it may be the one calling us

  // Disabling first stops further activations, and deleteLater defers the delete because Serve can
  // erase the connection from inside this notifier's own signal.
  ~Connection() {
    if (notifier) {
      notifier->setEnabled(false);
      notifier->deleteLater();
    }
    if (fd >= 0) close(fd);
  }
};

// Owns the listening socket, its accept notifier and every accepted connection, keyed by
// descriptor. Handlers call through window, so the window must outlive the listener.
struct InstanceListener::Impl {
  CWnd* window = nullptr;
  std::function<void()> bringToFront;
  std::filesystem::path path;
  int listening = -1;
  std::unique_ptr<QSocketNotifier> acceptor;
  std::map<int, std::unique_ptr<Connection>> connections;

  // Connections are closed before the acceptor. The socket file is removed only when Listen bound
  // it, so a listener that gave way to a live instance leaves that instance's file alone.
  ~Impl() {
    connections.clear();
    acceptor.reset();
    if (listening >= 0) {
      close(listening);
      unlink(path.c_str());
    }
  }

  // On failure nothing stays open, and the file that bind created is unlinked again.
  bool Listen() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      close(fd);
      return false;
    }
    // Only our user may connect (each caller's user id is checked as well).
    if (chmod(text.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(fd, SOMAXCONN) != 0) {
      close(fd);
      unlink(text.c_str());
      return false;
    }
    listening = fd;
    acceptor = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The acceptor is the context object, so the connection ends when the destructor resets it.
    QObject::connect(acceptor.get(), &QSocketNotifier::activated, acceptor.get(), [this] { Accept(); });
    return true;
  }

  // Takes every pending connection in one activation, since the socket is non-blocking; EAGAIN or
  // any error other than EINTR ends the loop, and callers of another user are closed at once.
  void Accept() {
    for (;;) {
      const int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      ucred cred{};
      if (!PeerCredentials(fd, &cred) || cred.uid != getuid()) {
        close(fd);
        continue;
      }
      auto connection = std::make_unique<Connection>();
      connection->fd = fd;
      // A raw notifier that the Connection owns and deletes later.
      connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
      QObject::connect(connection->notifier, &QSocketNotifier::activated, connection->notifier,
                       [this, fd] { Serve(fd); });
      connections[fd] = std::move(connection);
    }
  }

  // Reads what arrived and answers every whole frame; ends the connection when the caller
  // closed it or sent something that is not a frame.
  void Serve(int fd) {
    auto found = connections.find(fd);
    if (found == connections.end()) return;
    Connection& connection = *found->second;
    bool ended = false;
    char chunk[4096];
    // Reads until the socket would block, so one activation takes everything that arrived.
    for (;;) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        connection.buffer.append(chunk, static_cast<std::size_t>(n));
        // This caps one pass: the frames are handled below, and if the connection stays, the rest
        // is read on a later activation.
        if (connection.buffer.size() > 4 + kMaxFrame) break;  // judged below
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // recv 0 means the caller closed; EAGAIN only means everything has been read, and the
      // connection stays.
      ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    // Handling a request may run a nested event loop (a message box): no reads meanwhile.
    connection.notifier->setEnabled(false);
    while (connection.buffer.size() >= 5) {
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(connection.buffer[i])) << (8 * i);
      // A length of 0, or one above kMaxFrame, cannot be a frame, so the connection is dropped.
      if (length < 1 || length > kMaxFrame) {
        ended = true;
        break;
      }
      // An incomplete frame stays buffered until a later read.
      if (connection.buffer.size() < 4 + static_cast<std::size_t>(length)) break;
      const auto type = static_cast<std::uint8_t>(connection.buffer[4]);
      const std::string payload = connection.buffer.substr(5, length - 1);
      // For example, 01 00 00 00 01 is a probe with length 1 and an empty payload, and all 5 bytes
      // are erased.
      connection.buffer.erase(0, 4 + static_cast<std::size_t>(length));
      const std::string answer = Handle(type, payload);
      // Each answer gets its own one-second write deadline; a failed write ends the connection.
      if (!WriteAll(fd, Frame(type | kAnswer, answer), Clock::now() + std::chrono::seconds(1))) {
        ended = true;
        break;
      }
    }
    if (ended) {
      // Erasing destroys the Connection, closing fd and scheduling its notifier's deletion, so
      // connection must not be used after this.
      connections.erase(fd);
      return;
    }
    // Reading resumes only after every whole frame has been answered.
    connection.notifier->setEnabled(true);
  }

  // Returns an 8-byte little-endian value for each known type, and an empty answer for an unknown
  // type or a payload too short.
  std::string Handle(std::uint8_t type, const std::string& payload) {
    std::string answer;
    switch (type) {
      case kProbe:
        // The answer goes out only after SendMessage returns, so a window that does not get to it
        // leaves the caller waiting until its timeout.
        PutU64(answer, static_cast<std::uint64_t>(window->SendMessage(WM_NULL, 0, 0)));
        break;
      case kCopyData: {
        // The payload is dwData in 8 bytes, then the block; lpData points into payload, which
        // lives until SendMessage returns.
        if (payload.size() < 8) break;
        COPYDATASTRUCT data;
        data.dwData = static_cast<std::uintptr_t>(GetU64(payload.data()));
        data.cbData = static_cast<DWORD>(payload.size() - 8);
        data.lpData = payload.data() + 8;
        const LRESULT result = window->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        PutU64(answer, static_cast<std::uint64_t>(result));
        break;
      }
      case kPost: {
        // The payload is message, wParam and lParam, 8 bytes each, as PostInstanceMessage writes
        // them; the answer is 1 when the post succeeded.
        if (payload.size() < 24) break;
        const bool ok = window->PostMessage(static_cast<UINT>(GetU64(payload.data())),
                                            static_cast<WPARAM>(GetU64(payload.data() + 8)),
                                            static_cast<LPARAM>(GetU64(payload.data() + 16)));
        PutU64(answer, ok ? 1 : 0);
        break;
      }
      case kRaise:
        // When bringToFront is given, it replaces the default show, raise and activate.
        if (bringToFront) {
          bringToFront();
        } else if (QWidget* w = window->Widget()) {
          if (w->isMinimized()) w->showNormal();
          w->show();
          w->raise();
          w->activateWindow();
        }
        // The answer is always 1; the caller checks only that an answer came.
        PutU64(answer, 1);
        break;
      default:
        break;
    }
    return answer;
  }
};

// Creates the application if needed so the notifiers work, then listens unless a live instance
// already answers at the path. When the path is empty or a live instance holds it, the listener
// stays inactive and IsListening is false.
InstanceListener::InstanceListener(CWnd& window, const std::string& caption, std::function<void()> bringToFront)
    : impl_(std::make_unique<Impl>()) {
  EnsureApplication();
  impl_->window = &window;
  impl_->bringToFront = std::move(bringToFront);
  impl_->path = InstanceSocketPath(caption);
  if (impl_->path.empty()) return;
  // A socket file nobody answers on is left over from a crash: take it over. One that
  // answers belongs to a live instance: leave it alone.
  if (std::filesystem::exists(impl_->path)) {
    // Connecting is the whole liveness test; no request is sent.
    const int fd = ConnectTo(impl_->path);
    if (fd >= 0) {
      close(fd);
      return;
    }
    std::error_code error;
    // A removal error is ignored; bind then fails and the listener stays inactive.
    std::filesystem::remove(impl_->path, error);
  }
  impl_->Listen();
}

InstanceListener::~InstanceListener() = default;  // closes the connections, removes the socket file

bool InstanceListener::IsListening() const { return impl_->listening >= 0; }

// --- calling side ------------------------------------------------------------------------

std::optional<InstancePeer> FindInstanceWindow(const std::string& caption) {
  // Connects only to read the listener's credentials, so the pid and uid come from the kernel;
  // nothing is sent.
  const std::filesystem::path path = InstanceSocketPath(caption);
  if (path.empty()) return std::nullopt;
  const int fd = ConnectTo(path);
  if (fd < 0) return std::nullopt;
  ucred cred{};
  const bool known = PeerCredentials(fd, &cred);
  close(fd);
  if (!known || cred.uid != getuid()) return std::nullopt;
  return InstancePeer{cred.pid, cred.uid, path};
}

// Any answer, even an empty one, counts as alive.
bool ProbeInstance(const InstancePeer& peer, int timeoutMs) {
  return Exchange(peer, kProbe, {}, timeoutMs).has_value();
}

bool SendCopyData(const InstancePeer& peer, std::uintptr_t dwData, const std::string& bytes, int timeoutMs,
                  LRESULT* result) {
  // The payload is dwData in 8 bytes, then the bytes; result is written only when an answer of at
  // least 8 bytes came.
  std::string payload;
  PutU64(payload, dwData);
  payload += bytes;
  const auto answer = Exchange(peer, kCopyData, payload, timeoutMs);
  if (!answer || answer->size() < 8) return false;
  if (result) *result = static_cast<LRESULT>(GetU64(answer->data()));
  return true;
}

bool PostInstanceMessage(const InstancePeer& peer, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs) {
  std::string payload;
  PutU64(payload, message);
  PutU64(payload, wParam);
  // lParam is cast to unsigned so a negative value keeps its bits across the 8 bytes.
  PutU64(payload, static_cast<std::uint64_t>(lParam));
  const auto answer = Exchange(peer, kPost, payload, timeoutMs);
  // True only when the listener reports that the post succeeded.
  return answer && answer->size() >= 8 && GetU64(answer->data()) == 1;
}

bool RaiseInstance(const InstancePeer& peer, int timeoutMs) {
  return Exchange(peer, kRaise, {}, timeoutMs).has_value();
}

namespace {
// The state letter of /proc/<pid>/stat (R, S, D, T, Z...); 0 when the process is gone.
char ProcessState(pid_t pid) {
  // The state follows the last ')', because the command name in parentheses may hold ')' or
  // spaces; '123 (a) b) S 1' gives 'S'.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() ? 0 : line[name + 2];
}

// Gone, or a zombie its parent has not collected yet.
bool ProcessEnded(pid_t pid) {
  const char state = ProcessState(pid);
  // X (dead) counts as ended too.
  return state == 0 || state == 'Z' || state == 'X';
}
}  // namespace

int EndGraceMs() {
  const char* text = std::getenv("MORVANE_END_GRACE_MS");
  // atoi gives 0 for text that is not a number, so such text, zero or a negative value all fall
  // back to 3000 ms.
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : 3000;
}

bool TerminateInstance(const InstancePeer& peer, int graceMs) {
  // Refuses a missing pid, this process itself and a peer recorded under another user.
  if (peer.pid <= 0 || peer.pid == getpid() || peer.uid != getuid()) return false;
  std::error_code error;
  // Compares both executables through their /proc links, so only a process running the same
  // program file is ended.
  const auto theirs = std::filesystem::read_symlink("/proc/" + std::to_string(peer.pid) + "/exe", error);
  if (error) return false;
  const auto ours = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || theirs != ours) return false;
  struct stat info {};
  // The /proc entry must belong to this user as well.
  if (stat(("/proc/" + std::to_string(peer.pid)).c_str(), &info) != 0 || info.st_uid != getuid()) return false;
  // A program that is only busy ends at the request once its work is done and keeps its
  // settings; one that stays hung is killed.
  if (kill(peer.pid, SIGTERM) != 0) return false;
  // A stopped process (job control) would sit out the whole grace with the request
  // pending: it is let go on, ends at once and keeps its settings too.
  if (ProcessState(peer.pid) == 'T') kill(peer.pid, SIGCONT);
  // Checks every 20 ms until the process has ended or the grace runs out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (!ProcessEnded(peer.pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // ESRCH means the process ended between the check and the kill, which counts as success.
  if (!ProcessEnded(peer.pid) && kill(peer.pid, SIGKILL) != 0 && errno != ESRCH) return false;
  std::filesystem::remove(peer.socket, error);  // a killed peer cannot remove it itself
  return true;
}

}  // namespace platform::ui
