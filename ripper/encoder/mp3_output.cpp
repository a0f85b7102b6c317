/*
 * Writes the encoded bytes to a file, bare or inside a RIFF container. Create reserves the
 * container header's size in zeros, Write appends data and counts it, RewriteFirstFrame overwrites
 * the start of the data with the final info frame, and Close pads the data to an even length,
 * writes the real header at offset 0 and closes the file. Failures are latched in failed_ and
 * logged once; later calls still run but answer false.
 */
#include "ripper/encoder/mp3_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/log.h"

namespace mpge {
namespace {

constexpr int kFormatMp3 = 0;
constexpr int kFormatRiffWave = 1;
// 12 bytes of RIFF, size and form type, plus 8 + 30 for 'fmt ', 8 + 4 for 'fact' and 8 for the
// 'data' header: 70. The RMP3 form needs only 12 + 8 = 20.
constexpr long kRiffWaveHeader = 70;  // RIFF + 'fmt ' (30) + 'fact' (4) + 'data'
constexpr long kRiffRmpHeader = 20;   // RIFF 'RMP3' + 'data'

long HeaderSize(int format) {
  if (format == kFormatMp3) return 0;
  return format == kFormatRiffWave ? kRiffWaveHeader : kRiffRmpHeader;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> ContainerHeader(int format, const StreamFacts& facts, uint32_t dataBytes) {
  std::vector<uint8_t> h;
  // RIFF chunks are padded to an even size and the RIFF size counts the pad: 1001 data bytes in a
  // WAVE file give 70 - 8 + 1001 + 1 = 1064.
  const uint32_t pad = dataBytes & 1;
  PutTag(h, "RIFF");
  Put32(h, static_cast<uint32_t>(HeaderSize(format) - 8 + dataBytes + pad));
  if (format == kFormatRiffWave) {
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, 30);
    Put16(h, 0x55);  // MPEG layer 3
    Put16(h, facts.channels);
    Put32(h, facts.rate);
    Put32(h, facts.bitRate * 1000 / 8);
    Put16(h, 1);
    Put16(h, 0);
    Put16(h, 12);
    Put16(h, 1);   // id: MPEG
    Put32(h, 2);   // no padding flag
    // Bytes per frame from bitrate and sample rate: 128 kbit/s at 44100 Hz gives 144000 * 128 /
    // 44100 = 417.
    Put16(h, static_cast<uint32_t>((facts.rate < 32000 ? 72000 : 144000) * facts.bitRate / facts.rate));
    Put16(h, 1);
    Put16(h, 1393);
    PutTag(h, "fact");
    Put32(h, 4);
    Put32(h, facts.samples);
  } else {
    PutTag(h, "RMP3");
  }
  PutTag(h, "data");
  Put32(h, dataBytes);
  return h;
}

}  // namespace

std::unique_ptr<Mp3Output> Mp3Output::Create(const std::string& path, int format) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    MORVANE_LOG(ripper, Error, "MP3 output %s: cannot create it: %s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<Mp3Output> output(new Mp3Output(file, path, format));
  // Zero bytes hold the header's place so that the data starts at dataOffset_; a bare MP3 reserves
  // nothing.
  const std::vector<uint8_t> reserved(output->dataOffset_, 0);
  if (!reserved.empty() && std::fwrite(reserved.data(), 1, reserved.size(), file) != reserved.size())
    output->Fail("reserve the container header", errno);
  return output;
}

Mp3Output::Mp3Output(std::FILE* file, std::string path, int format)
    : file_(file), path_(std::move(path)), format_(format), dataOffset_(HeaderSize(format)) {
  // setvbuf must come before any I/O on the stream. The destructor body closes the file before the
  // buffer_ member is destroyed, so the stream never outlives its buffer.
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

void Mp3Output::Fail(const char* operation, int error) {
  if (!failed_) MORVANE_LOG(ripper, Error, "MP3 output %s: cannot %s: %s", path_.c_str(), operation, std::strerror(error));
  failed_ = true;
}

Mp3Output::~Mp3Output() {
  if (file_) std::fclose(file_);
}

bool Mp3Output::Write(const uint8_t* bytes, std::size_t size) {
  if (size && std::fwrite(bytes, 1, size, file_) != size) Fail("write", errno);
  dataBytes_ += size;
  return !failed_;
}

bool Mp3Output::RewriteFirstFrame(const uint8_t* bytes, std::size_t size) {
  // An empty frame, or one longer than the data written so far, is not written; the current state
  // is answered.
  if (!size || size > dataBytes_) return !failed_;
  if (std::fseek(file_, dataOffset_, SEEK_SET) != 0 || std::fwrite(bytes, 1, size, file_) != size)
    Fail("rewrite the info frame", errno);
  // Back to the end so that later writes append.
  std::fseek(file_, 0, SEEK_END);
  return !failed_;
}

bool Mp3Output::Close(const StreamFacts& facts) {
  if (format_ != kFormatMp3 && !failed_) {
    // The data size goes into 32-bit header fields, so it is capped.
    const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFF0u));
    if (dataBytes & 1) {
      const uint8_t zero = 0;
      // The pad byte is written after dataBytes was taken, so the data chunk size leaves it out
      // while the RIFF size counts it through the pad.
      Write(&zero, 1);
    }
    const auto header = ContainerHeader(format_, facts, dataBytes);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size())
      Fail("write the container header", errno);
  }
  // fclose flushes the buffer, so a write error can first appear here.
  if (std::fclose(file_) != 0) Fail("close", errno);
  file_ = nullptr;
  return !failed_;
}

}  // namespace mpge
