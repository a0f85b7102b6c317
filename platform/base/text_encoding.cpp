/*
 * Checks UTF-8 by hand and converts text between UTF-8 and GB18030 through iconv, and between
 * UTF-8 and raw UTF-16 bytes by hand. Utf8SequenceLength is the one validator. IsValidUtf8,
 * Utf8ToUtf16, CutUtf8's callers and DecodeLegacyText's repair pass all step through text with it,
 * so they agree on what counts as valid. DecodeLegacyText tries UTF-8 first, then GB18030, then
 * repairs byte by byte. CutUtf8 and CopyUtf8 shorten text without splitting a character.
 */
#include "platform/base/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid sequence.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  // Casts to unsigned char so the range tests below work on platforms where char is signed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t length;
  unsigned char lowest = 0x80, highest = 0xBF;  // bounds of the second byte
  // Leads C0 and C1 are rejected because they could only give overlong forms of values below 0x80.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    // E0 needs a second byte of at least A0, which rejects overlong 3-byte forms of values below
    // 0x800.
    if (c == 0xE0) lowest = 0xA0;
    if (c == 0xED) highest = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    // F0 needs a second byte of at least 90, which rejects overlong 4-byte forms; F4 with at most
    // 8F caps values at U+10FFFF, so F4 90 80 80 is refused.
    if (c == 0xF0) lowest = 0x90;
    if (c == 0xF4) highest = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this is checked before any following
  // byte is read.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < lowest || byte(i + 1) > highest) return 0;
  // Every byte after the second must be a continuation byte, 10xxxxxx.
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

// The deleter closes the iconv descriptor on every return path, including the nullopt ones.
struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts all of `in`; nullopt on any invalid or incomplete sequence.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  iconv_t raw = iconv_open(to, from);
  // iconv_open returns (iconv_t)-1 when it cannot convert between the two encodings.
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  // The first guess is twice the input plus slack; on E2BIG the buffer doubles and conversion
  // resumes where it stopped.
  out.resize(in.size() * 2 + 16);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  std::size_t used = 0;
  while (inLeft > 0) {
    // The output pointers are rebuilt on each pass because the resize below may move the buffer.
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t r = iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft);
    used = out.size() - outLeft;
    // A call that does not fail has consumed all remaining input.
    if (r != static_cast<std::size_t>(-1)) break;
    // Only E2BIG is retried; an invalid (EILSEQ) or incomplete (EINVAL) sequence fails the whole
    // conversion.
    if (errno != E2BIG) return std::nullopt;
    out.resize(out.size() * 2);
  }
  // Trims the slack down to the bytes iconv actually wrote.
  out.resize(used);
  return out;
}

}  // namespace

// Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) {
  return Convert("UTF-8", "GB18030", bytes);
}

std::optional<std::string> Utf8ToGb18030(std::string_view text) {
  // Validates first, so the nullopt case rests on the same validator as the rest of the file.
  if (!IsValidUtf8(text)) return std::nullopt;
  return Convert("GB18030", "UTF-8", text);
}

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Expects c at most 0x10FFFF, which both callers guarantee. For example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUnit(std::string& out, char16_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}
}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  const auto unitAt = [&](std::size_t i) {
    // Reading bytes[i + 1] stays in range because the loop requires i + 1 < size.
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unitAt(i);
    // A high surrogate pairs only if a whole second unit follows (bytes i+2 and i+3). For example,
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t next = unitAt(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
        // Together with the loop's own step, this skips the low surrogate just used.
        i += 2;
        continue;
      }
    }
    // A high surrogate with no low one after it, or a stray low surrogate, becomes U+FFFD.
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  // An odd byte left at the end becomes one U+FFFD.
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::optional<std::string> Utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return std::nullopt;
    char32_t c = static_cast<unsigned char>(text[i]);
    // Keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    if (n > 1) c &= 0x3F >> (n - 1);
    // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    if (c >= 0x10000) {
      // For example, U+1F600 minus 0x10000 is 0xF600: the high unit is 0xD800 + 0x3D = D83D and
      // the low unit is 0xDC00 + 0x200 = DE00.
      AppendUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
      AppendUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
    } else {
      AppendUnit(out, static_cast<char16_t>(c), bigEndian);
    }
  }
  return out;
}

std::string DecodeLegacyText(std::string_view bytes, TextEncoding* detected) {
  // Pure ASCII passes this test, so it is reported as Utf8.
  if (IsValidUtf8(bytes)) {
    if (detected) *detected = TextEncoding::Utf8;
    return std::string(bytes);
  }
  // Set before the attempt, so bytes that fail GB18030 and go through the repair loop are still
  // reported as Gb18030.
  if (detected) *detected = TextEncoding::Gb18030;
  if (auto converted = Gb18030ToUtf8(bytes)) return *converted;
  // Neither encoding: keep valid UTF-8 sequences, replace the rest with U+FFFD.
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) {
      // Writes U+FFFD in UTF-8. Each bad byte gets one replacement, and decoding starts again at
      // the next byte.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Step back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::size_t CopyUtf8(char* buffer, std::size_t size, std::string_view text) {
  if (buffer == nullptr || size == 0) return 0;
  // size - 1 leaves room for the terminator, so a size of 1 yields an empty string.
  const std::string_view cut = CutUtf8(text, size - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return cut.size();
}

}  // namespace platform
