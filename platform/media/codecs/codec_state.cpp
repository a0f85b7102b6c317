/*
 * Writes and parses the versioned state block of a video compressor. WriteCodecState lays out the
 * tag, version, FourCC and key/value pairs as little-endian fields. ReadCodecState checks the
 * fields in that order and keeps only keys from the given option table, clamped to their ranges.
 * It copies them into the caller's map only once the whole block and its owner have passed.
 * DescribeCodecStateResult turns each result into a message.
 */
#include "platform/media/codecs/codec_state.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr BYTE kTag[4] = {'M', 'L', 'V', 'S'};
constexpr WORD kVersion = 1;

// A bounds-checked cursor over the block. A Take that asks for more bytes than remain fails
// without moving, so a truncated block ends as Malformed.
struct Reader {
  const BYTE* p;
  std::size_t left;
  bool Take(void* out, std::size_t n) {
    if (n > left) return false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  bool U8(BYTE* v) { return Take(v, 1); }
  bool U16(WORD* v) {
    BYTE b[2];
    if (!Take(b, 2)) return false;
    *v = static_cast<WORD>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(DWORD* v) {
    BYTE b[4];
    if (!Take(b, 4)) return false;
    *v = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
         static_cast<DWORD>(b[3]) << 24;
    return true;
  }
};

// Appends the low bytes of v, least significant first. For example, 0x0102 with 2 bytes gives 02
// 01.
void Put(std::vector<BYTE>& out, DWORD v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
}  // namespace

std::vector<BYTE> WriteCodecState(DWORD fourcc, const CodecOptionValues& values) {
  std::vector<BYTE> out(kTag, kTag + 4);
  Put(out, kVersion, 2);
  Put(out, fourcc, 4);
  // Keys that are empty or longer than 255 bytes are left out. Their length must fit in one byte,
  // and a length of 0 is refused as Malformed when read.
  std::vector<std::pair<std::string, int>> pairs;
  for (const auto& [key, value] : values)
    if (!key.empty() && key.size() <= 255) pairs.emplace_back(key, value);
  Put(out, static_cast<DWORD>(pairs.size()), 2);
  for (const auto& [key, value] : pairs) {
    out.push_back(static_cast<BYTE>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    // The value is written as its 32-bit two's-complement pattern. The LONG cast when reading
    // brings negative values back unchanged.
    Put(out, static_cast<DWORD>(value), 4);
  }
  return out;
}

CodecStateResult ReadCodecState(const BYTE* block, std::size_t size, DWORD fourcc,
                                std::span<const CodecOptionSpec> options, CodecOptionValues* values) {
  // The size is capped at kCodecStateMaxSize before anything is read, and a null block counts as
  // Malformed.
  if (!block || size > kCodecStateMaxSize) return CodecStateResult::Malformed;
  Reader r{block, size};
  BYTE tag[4];
  if (!r.Take(tag, 4)) return CodecStateResult::Malformed;
  // The tag is checked before the version, so a block from another system reports Foreign rather
  // than Malformed.
  if (std::memcmp(tag, kTag, 4) != 0) return CodecStateResult::Foreign;
  WORD version = 0, count = 0;
  DWORD owner = 0;
  if (!r.U16(&version)) return CodecStateResult::Malformed;
  if (version != kVersion) return CodecStateResult::OtherVersion;
  if (!r.U32(&owner) || !r.U16(&count)) return CodecStateResult::Malformed;
  // Values are gathered into a local map, so `values` stays untouched on any refusal, including
  // OtherCompressor, which is only known after the whole parse.
  CodecOptionValues read;
  for (WORD i = 0; i < count; ++i) {
    BYTE length = 0;
    std::string key;
    DWORD raw = 0;
    if (!r.U8(&length) || length == 0) return CodecStateResult::Malformed;
    key.resize(length);
    if (!r.Take(key.data(), length) || !r.U32(&raw)) return CodecStateResult::Malformed;
    auto spec = std::find_if(options.begin(), options.end(), [&](const CodecOptionSpec& o) { return key == o.key; });
    // An unknown key has already had its bytes consumed, so skipping it keeps the parse aligned.
    if (spec == options.end()) continue;
    // The value is clamped to the option's range. For example, a datarate of 90000 with range
    // 16..50000 becomes 50000. When a key appears twice, the last one wins.
    read[key] = std::clamp(static_cast<int>(static_cast<LONG>(raw)), spec->minimum, spec->maximum);
  }
  // Bytes left over after the last pair make the block Malformed.
  if (r.left != 0) return CodecStateResult::Malformed;
  // Letter case of a FourCC does not tell compressors apart.
  auto lower = [](DWORD v) {
    DWORD out = 0;
    for (int i = 0; i < 4; ++i) {
      BYTE c = static_cast<BYTE>(v >> (8 * i));
      if (c >= 'A' && c <= 'Z') c = static_cast<BYTE>(c - 'A' + 'a');
      out |= static_cast<DWORD>(c) << (8 * i);
    }
    return out;
  };
  // The owner is compared only after a complete parse, ignoring ASCII case, so a block saved by
  // 'xvid' is accepted by 'XVID'.
  if (lower(owner) != lower(fourcc)) return CodecStateResult::OtherCompressor;
  // The values read are merged in, so keys absent from the block keep the caller's values.
  for (auto& [key, value] : read) (*values)[key] = value;
  return CodecStateResult::Ok;
}

const char* DescribeCodecStateResult(CodecStateResult result) {
  switch (result) {
    case CodecStateResult::Ok: return "state read";
    case CodecStateResult::Malformed: return "the saved compressor state is damaged";
    case CodecStateResult::Foreign: return "the saved compressor state comes from another system and cannot be read";
    case CodecStateResult::OtherVersion: return "the saved compressor state has a version this program does not read";
    case CodecStateResult::OtherCompressor: return "the saved compressor state belongs to another compressor";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}
