/*
 * Reads and writes the settings file as a header followed by length-prefixed records. Reading goes
 * through an open FILE. remaining_ counts the bytes left, and pending_ holds a length read ahead,
 * so ReadRecord can report a size first and then read or skip that same record. Any damage closes
 * the file through Abandon, after which every read gives an empty record. Writing collects the
 * header and records in memory, and Close hands them whole to platform::RewriteFile.
 */
#include "programs/vpsprite/core/settings_file.h"

#include <cerrno>
#include <cstring>

#include "platform/base/file_rewrite.h"

namespace {
constexpr char kHeader[14] = {'V', 'P', 'S', 'P', 'R', 'I', 'T', 'E', ' ', '3', '.', '0', '.', '0'};

std::int32_t FromLittleEndian(const std::uint8_t b[4]) {
  // The value is built byte by byte, so it does not depend on the host's byte order.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}
}  // namespace

CSettingsFile::~CSettingsFile() { Close(); }

int CSettingsFile::OpenRead() {
  Close();
  file_ = std::fopen(path_.c_str(), "rb");
  if (!file_) return 1;
  writing_ = false;
  pending_ = -1;
  char header[sizeof kHeader];
  // The file size is taken first so that record lengths can be checked against what is left.
  if (std::fseek(file_, 0, SEEK_END) != 0 || (remaining_ = std::ftell(file_)) < 0 || std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, file_) != sizeof header || std::memcmp(header, kHeader, sizeof header) != 0) {
    Abandon();
    return 1;
  }
  remaining_ -= static_cast<long>(sizeof header);
  return 0;
}

void CSettingsFile::OpenWrite() {
  Close();
  writing_ = true;
  written_.assign(kHeader, sizeof kHeader);
}

void CSettingsFile::WriteRecord(const void* bytes, std::int32_t size) {
  if (!writing_) return;
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  const char length[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 24)};
  written_.append(length, sizeof length);
  // The length is written even when no bytes follow, so an empty record still takes its slot.
  if (size >= 1 && bytes) written_.append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool CSettingsFile::ReadPendingLength() {
  // A length already read ahead is reused rather than reading another.
  if (pending_ >= 0) return true;
  std::uint8_t length[4];
  if (remaining_ < 4 || std::fread(length, 1, 4, file_) != 4) {
    Abandon();  // the end of the file reads as empty records
    return false;
  }
  remaining_ -= 4;
  const std::int32_t n = FromLittleEndian(length);
  // A negative length, or one longer than the rest of the file, ends the reading.
  if (n < 0 || n > remaining_) {
    Abandon();
    return false;
  }
  pending_ = n;
  return true;
}

std::int32_t CSettingsFile::ReadRecord(void* buffer, std::size_t capacity) {
  if (!file_ || writing_ || !ReadPendingLength()) return 0;
  const std::int32_t n = pending_;
  // An empty record is consumed at once, even by a size query.
  if (n == 0) {
    pending_ = -1;
    return 0;
  }
  // A size query leaves the length pending for the next call.
  if (!buffer) return n;
  pending_ = -1;
  remaining_ -= n;
  // A record too large for the caller is skipped, so the next record still lines up.
  if (static_cast<std::size_t>(n) > capacity) {
    if (std::fseek(file_, n, SEEK_CUR) != 0) Abandon();
    return 0;
  }
  if (std::fread(buffer, 1, static_cast<std::size_t>(n), file_) != static_cast<std::size_t>(n)) {
    Abandon();
    return 0;
  }
  return n;
}

std::vector<std::uint8_t> CSettingsFile::ReadRecordBytes(std::size_t limit) {
  const std::int32_t n = ReadRecord(nullptr, 0);
  if (n <= 0) return {};
  if (static_cast<std::size_t>(n) > limit) {
    std::uint8_t skipped;
    // Capacity 0 makes ReadRecord skip the pending record.
    ReadRecord(&skipped, 0);
    return {};
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  if (ReadRecord(bytes.data(), bytes.size()) != n) return {};
  return bytes;
}

bool CSettingsFile::ReadInt32Record(std::int32_t* value) {
  std::uint8_t bytes[4];
  const std::int32_t n = ReadRecord(nullptr, 0);
  if (n <= 0) return false;
  // A record of another size is consumed by passing capacity 0, so the file stays aligned.
  if (ReadRecord(bytes, n == 4 ? sizeof bytes : 0) != 4) return false;
  *value = FromLittleEndian(bytes);
  return true;
}

void CSettingsFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  pending_ = -1;
}

bool CSettingsFile::Close() {
  if (!writing_) {
    // After reading, or with nothing open, Close only closes the file and reports success.
    Abandon();
    return true;
  }
  writing_ = false;
  const platform::RewriteOutcome outcome =
      platform::RewriteFile(path_, [this](const std::string&) -> std::optional<std::string> { return written_; });
  // EIO is used when errno is 0, so a failed write never reports 0.
  writeError_ = outcome == platform::RewriteOutcome::kFailed ? (errno != 0 ? errno : EIO) : 0;
  written_.clear();
  return writeError_ == 0;
}
