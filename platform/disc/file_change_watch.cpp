/*
 * Tells whether one file may have changed, from inotify events on its folder read through a
 * non-blocking descriptor, or by comparing stat results while no watch is in place. The
 * constructor records the file's stat before trying the watch, so a change made before the watch
 * began is not lost. TakeChange either drains the queued events, keeping those that name the file,
 * or, while unwatched, retries the watch and compares stat. When the folder is deleted or moved,
 * or its watch is dropped, watching_ turns false and the stat record is refreshed, so polling
 * starts from that state.
 */
#include "platform/disc/file_change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace platform::disc {
namespace {
// MOVED_TO and MOVED_FROM catch a file renamed over the target or away from it.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
// The folder itself going away ends the watch.
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
}  // namespace

FileChangeWatch::FileChangeWatch(std::filesystem::path file) : file_(std::move(file)), name_(file_.filename().string()) {
  // If this fails, fd_ stays negative, TryWatch always fails, and only stat comparison is used.
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  existed_ = ::stat(file_.c_str(), &last_) == 0;
  TryWatch();
}

FileChangeWatch::~FileChangeWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileChangeWatch::TryWatch() {
  if (fd_ < 0) return false;
  const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
  // IN_ONLYDIR makes the watch fail when the parent is not a folder.
  watching_ = ::inotify_add_watch(fd_, folder.c_str(), kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) >= 0;
  return watching_;
}

bool FileChangeWatch::StatChanged() {
  struct stat now {};
  const bool exists = ::stat(file_.c_str(), &now) == 0;
  // A rename over the file shows up as a new inode even when size and time stamp match.
  const bool changed = exists != existed_ ||
                       (exists && (now.st_ino != last_.st_ino || now.st_dev != last_.st_dev || now.st_size != last_.st_size ||
                                   now.st_mtim.tv_sec != last_.st_mtim.tv_sec || now.st_mtim.tv_nsec != last_.st_mtim.tv_nsec));
  existed_ = exists;
  last_ = now;
  return changed;
}

bool FileChangeWatch::TakeChange() {
  if (!watching_) {
    // The folder may exist now; whatever happened before the watch counts through the stat.
    TryWatch();
    return StatChanged();
  }
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    // The loop stops before a partial header. event.len includes the name's NUL padding.
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      // IN_Q_OVERFLOW means events were lost, so a change is assumed.
      if (event.mask & (kFolderEvents | IN_Q_OVERFLOW)) {
        changed = true;
        if (event.mask & kFolderEvents) watching_ = false;
      } else if (event.len > 0 && name_ == std::string(name, ::strnlen(name, event.len))) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  // The events read before this have already set changed.
  if (!watching_) StatChanged();  // polling resumes from the file as it is now
  return changed;
}

}  // namespace platform::disc
