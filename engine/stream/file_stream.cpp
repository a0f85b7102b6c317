/*
 * Serves a CByteStream from a POSIX file descriptor. OpenFile turns the two mode fields into
 * open() flags and stream flags, then passes position 0 and, for seekable modes, the file's size
 * to the base class's Open. The raw read, peek, write and seek overrides work directly on the
 * descriptor, and read and write retry when interrupted. Buffering and bit handling stay in the
 * base class. CloseStream calls Finish before it optionally truncates the file at the descriptor's
 * offset and closes it, and Control adds the truncate-at-close switch on top of the base codes.
 */
#include "engine/stream/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vplayer {

CFileStream::~CFileStream() { Close(); }

int CFileStream::OpenFile(const char* path, int mode) {
  // A reused object gives up its previous descriptor before it opens a new one.
  Close();
  if (!path) return -1;
  int oflags = O_CLOEXEC;
  int streamFlags = 0;
  // The access field sets the flags, which GetFlags reports with kOpen added: mode 3 gives
  // 2|4|8|0x10, which reads back as 31 in the file test.
  switch (mode & 3) {
    case kRead: oflags |= O_RDONLY; streamFlags = kReadable; break;
    // O_APPEND makes every write land at the file's current end, wherever the stream's position
    // is.
    case kWrite: oflags |= O_WRONLY | O_APPEND; streamFlags = kWritable; break;
    case kRandomRead: oflags |= O_RDONLY; streamFlags = kReadable | kSeekable; break;
    default: oflags |= O_RDWR; streamFlags = kReadable | kWritable | kSeekable | kReadWriteFile; break;
  }
  switch (mode & 12) {
    case kCreate: oflags |= O_CREAT; break;
    case kCreateTruncate: oflags |= O_CREAT | O_TRUNC; break;
    case kCreateNew: oflags |= O_CREAT | O_EXCL; break;
    default: break;
  }
  // The 0600 permission only matters when open creates the file.
  const int fd = ::open(path, oflags, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  // A directory opens with the read-only mode, so it is rejected here and its descriptor is
  // closed.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  fd_ = fd;
  truncateAtClose_ = false;
  int64_t size = 0;
  // Only seekable modes report a size; the sequential read and append modes open with size 0.
  if (streamFlags & kSeekable) size = st.st_size;
  Open(streamFlags, 0, size);
  return 0;
}

int CFileStream::CloseStream() {
  Finish();
  if (fd_ >= 0) {
    if (truncateAtClose_) {
      // The cut falls at the descriptor's current offset, where the last raw read or write ended;
      // if ftruncate fails, the file keeps its length.
      const off_t here = ::lseek(fd_, 0, SEEK_CUR);
      if (here >= 0 && ::ftruncate(fd_, here) != 0) {
        // The file keeps its length; nothing more to do.
      }
    }
    ::close(fd_);
    fd_ = -1;
  }
  truncateAtClose_ = false;
  return 0;
}

int CFileStream::ReadRaw(char* buf, int count) {
  if (fd_ < 0 || count <= 0) return 0;
  int done = 0;
  while (done < count) {
    const ssize_t r = ::read(fd_, buf + done, static_cast<size_t>(count - done));
    // An interrupted call is retried; end of file or any other error stops the loop and returns
    // the short count.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<int>(r);
  }
  return done;
}

int CFileStream::PeekRaw(char* buf, int count) {
  // A descriptor whose offset cannot be queried peeks nothing; otherwise the offset is restored
  // after the read.
  const off_t here = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  if (here < 0) return 0;  // a pipe cannot be peeked without a buffer
  const int got = ReadRaw(buf, count);
  ::lseek(fd_, here, SEEK_SET);
  return got;
}

int CFileStream::WriteRaw(const char* buf, int count) {
  if (fd_ < 0 || count <= 0) return 0;
  int done = 0;
  while (done < count) {
    const ssize_t w = ::write(fd_, buf + done, static_cast<size_t>(count - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<int>(w);
  }
  return done;
}

int64_t CFileStream::SeekRaw(int64_t position) {
  if (fd_ < 0) return 0;
  const off_t r = ::lseek(fd_, static_cast<off_t>(position), SEEK_SET);
  // A failed lseek reports position 0.
  return r < 0 ? 0 : static_cast<int64_t>(r);
}

int64_t CFileStream::Control(int code, void* ptr, int64_t arg) {
  switch (code) {
    case kCtlSetTruncateAtClose: {
      const bool old = truncateAtClose_;
      // Only read-write files can set the switch; the old setting is returned, so a first call
      // returns 0.
      truncateAtClose_ = (GetFlags() & kReadWriteFile) && arg != 0;
      return old;
    }
    case kCtlGetTruncateAtClose: return truncateAtClose_;
    default: return CByteStream::Control(code, ptr, arg);
  }
}

}  // namespace vplayer
