// The saved state of a video compressor: our own versioned block.
//   0  "MLVS"            tag
//   4  u16 version       1
//   6  u32 FourCC        the compressor it belongs to
//   10 u16 count         key/value pairs that follow
//   12 pairs             u8 key length, key bytes, i32 value (little-endian)
// Unknown keys are ignored and values are clamped to their option's range; blocks of another
// system, another version or another compressor, and malformed blocks, are refused.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

struct CodecOptionSpec {
  const char* key;
  const char* label;
  int minimum;
  int maximum;
  int fallback;  // the value when the state has none
  std::vector<const char*> choices = {};  // names of the values minimum..maximum, when a list
};

using CodecOptionValues = std::map<std::string, int>;

enum class CodecStateResult { Ok, Malformed, Foreign, OtherVersion, OtherCompressor };

inline constexpr std::size_t kCodecStateMaxSize = 4096;

std::vector<BYTE> WriteCodecState(DWORD fourcc, const CodecOptionValues& values);
// Reads a block into `values` (only the keys of `options`, clamped); `values` is left as it
// was unless the result is Ok.
CodecStateResult ReadCodecState(const BYTE* block, std::size_t size, DWORD fourcc,
                                std::span<const CodecOptionSpec> options, CodecOptionValues* values);
// What a refusal means, for the log and the user.
const char* DescribeCodecStateResult(CodecStateResult result);
