/*
 * Writes a RIFF/WAVE file as a 44-byte header followed by raw PCM, rewriting the header after
 * every change so its sizes match the data. Create opens the file and writes a header for zero
 * bytes. Append adds frames at the end, and Unwrite cuts frames off the end. Both keep dataBytes_
 * and then call WriteHeader. WriteHeader seeks to the start, rewrites the header and seeks back to
 * the end of the data, so the next fwrite appends there.
 */
#include "platform/audio/wav_file_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace platform::audio {
namespace {
constexpr std::uint64_t kHeaderBytes = 44;
// A RIFF size field holds 32 bits; the data stays below it.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Stores little-endian, low byte first, as RIFF fields need.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
}  // namespace

std::string NumberedWavPath(const std::string& path, unsigned n) {
  // n of 0 or 1 returns the path unchanged.
  if (n <= 1) return path;
  std::filesystem::path p(path);
  // "/tmp/out.wav" with n 3 becomes "/tmp/out-3.wav". An empty parent leaves a bare name, so
  // "heard" becomes "heard-2".
  std::filesystem::path numbered = p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string());
  return numbered.string();
}

std::unique_ptr<WavFileWriter> WavFileWriter::Create(const std::string& path, const PcmFormat& format,
                                                     std::string* error) {
  // "w+b" creates or truncates the file and allows seeking back to rewrite the header.
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  if (file == nullptr) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<WavFileWriter> writer(new WavFileWriter(file, format));
  // On failure the writer goes out of scope, and its destructor closes the file.
  if (!writer->WriteHeader()) {
    if (error) *error = "cannot write " + path;
    return nullptr;
  }
  return writer;
}

WavFileWriter::~WavFileWriter() {
  if (file_) std::fclose(file_);
}

bool WavFileWriter::WriteHeader() {
  std::uint8_t h[kHeaderBytes];
  // Fits in 32 bits because Append never lets dataBytes_ pass kMaxDataBytes.
  const std::uint32_t data = static_cast<std::uint32_t>(dataBytes_);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus the
  // data.
  Put32(h + 4, static_cast<std::uint32_t>(36 + dataBytes_));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  // Format tag 3 marks float samples and 1 integer PCM.
  Put16(h + 20, format_.isFloat ? 3 : 1);
  Put16(h + 22, format_.channels);
  Put32(h + 24, format_.rate);
  Put32(h + 28, format_.rate * format_.FrameBytes());
  Put16(h + 32, format_.FrameBytes());
  Put16(h + 34, format_.bitsPerSample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) return false;
  // Leaves the file position at the end of the data, where Append writes next.
  if (std::fseek(file_, static_cast<long>(kHeaderBytes + dataBytes_), SEEK_SET) != 0) return false;
  return std::fflush(file_) == 0;
}

bool WavFileWriter::Append(const std::uint8_t* data, std::size_t frames) {
  // Writes only as much as keeps the data at or under kMaxDataBytes; frames past that are not
  // written.
  const std::uint64_t bytes = std::min<std::uint64_t>(frames * format_.FrameBytes(), kMaxDataBytes - dataBytes_);
  // With no room left, the call succeeds only when no frames were asked for.
  if (bytes == 0) return frames == 0;
  if (std::fwrite(data, 1, bytes, file_) != bytes) return false;
  dataBytes_ += bytes;
  return WriteHeader();
}

bool WavFileWriter::Unwrite(std::uint64_t frames) {
  // Clamped, so removing more frames than exist leaves zero bytes.
  dataBytes_ -= std::min(dataBytes_, frames * format_.FrameBytes());
  // Buffered writes are flushed before truncating through the descriptor, so a later flush cannot
  // write data past the new end.
  if (std::fflush(file_) != 0) return false;
  if (::ftruncate(::fileno(file_), static_cast<off_t>(kHeaderBytes + dataBytes_)) != 0) return false;
  return WriteHeader();
}

}  // namespace platform::audio
