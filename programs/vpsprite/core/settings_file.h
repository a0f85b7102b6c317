// The converter's settings file: a 14-byte header "VPSPRITE 3.0.0" and length-prefixed
// records (32-bit little-endian length, then the bytes). The file is outside input: a length
// that runs past the end of the file ends the reading, a record that does not fit the
// caller's field is skipped. The records written are kept until Close, which replaces the file
// whole (platform::RewriteFile: a link is written through, the mode is kept, a file that cannot
// be written stays as it is).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class CSettingsFile {
 public:
  explicit CSettingsFile(std::filesystem::path path) : path_(std::move(path)) {}
  virtual ~CSettingsFile();
  CSettingsFile(const CSettingsFile&) = delete;
  CSettingsFile& operator=(const CSettingsFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // 0 when the file is open for reading with a valid header; otherwise nonzero, file closed.
  int OpenRead();
  // Starts a new file with the header; the records follow until Close.
  void OpenWrite();
  void WriteRecord(const void* bytes, std::int32_t size);

  // With a null buffer: the length of the next record (0 for an empty or missing record),
  // which stays pending. With a buffer: reads the pending record when it fits `capacity`
  // (returns its length), else skips it (returns 0). A negative length, or one that runs past
  // the end of the file, closes the file.
  std::int32_t ReadRecord(void* buffer, std::size_t capacity);
  // Reads the next record whole when it is at most `limit` bytes; empty otherwise.
  std::vector<std::uint8_t> ReadRecordBytes(std::size_t limit);
  // Reads a record that must be exactly 4 bytes; false (record consumed) otherwise.
  bool ReadInt32Record(std::int32_t* value);

  // Closes the file; after writing, replaces the file with the header and the records.
  // False when that failed (the old file then stays as it was).
  bool Close();
  bool IsOpen() const { return file_ != nullptr || writing_; }
  // Why the last Close after writing failed (errno), 0 when it did not.
  int WriteError() const { return writeError_; }
  // The last failure was a file or folder that takes no writes (read-only, no permission).
  bool NotWritable() const { return writeError_ == EACCES || writeError_ == EPERM || writeError_ == EROFS; }

 private:
  bool ReadPendingLength();
  void Abandon();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;  // reading
  bool writing_ = false;
  std::string written_;        // header and records, until Close
  int writeError_ = 0;
  std::int32_t pending_ = -1;  // -1: no length pending
  long remaining_ = 0;         // bytes left after the read position (reading)
};
