// The converter's settings file: a 14-byte header "VPSPRITE 3.0.0" and length-prefixed
// records (32-bit little-endian length, then the bytes). The file is outside input: a length
// that runs past the end of the file ends the reading, a record that does not fit the
// caller's field is skipped. Writing goes to a temporary file renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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
  // Starts a new file (a temporary beside the path) and writes the header; on failure later
  // writes do nothing and Close reports false.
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

  // Closes the file; after writing, renames the finished temporary file over the path.
  // False when a write failed (the old file then stays as it was).
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  bool ReadPendingLength();
  void Abandon();

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  bool writing_ = false;
  bool writeFailed_ = false;
  std::int32_t pending_ = -1;  // -1: no length pending
  long remaining_ = 0;         // bytes left after the read position (reading)
};
