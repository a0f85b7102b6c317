// Text encodings: every char* text of the suite is UTF-8; legacy files may be GB18030.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
bool IsValidUtf8(std::string_view bytes);

// Converts GB18030 (a superset of GBK and GB2312) to UTF-8; nullopt when the bytes are not GB18030.
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
// Converts UTF-8 to GB18030; nullopt when the text is not valid UTF-8.
std::optional<std::string> Utf8ToGb18030(std::string_view text);

// UTF-16 without its byte-order mark to UTF-8; an unpaired surrogate and a last odd byte
// read as U+FFFD, so the result is always valid UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 to UTF-16 (no byte-order mark); nullopt when the text is not valid UTF-8.
std::optional<std::string> Utf8ToUtf16(std::string_view text, bool bigEndian);

enum class TextEncoding { Utf8, Gb18030 };

// Bytes of an outside file as UTF-8: kept when valid UTF-8, else read as GB18030
// (bytes that are neither are replaced so the result is always valid UTF-8).
std::string DecodeLegacyText(std::string_view bytes, TextEncoding* detected = nullptr);

// The longest prefix of `text` of at most `maxBytes` bytes that does not split a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// Copies `text` into a zero-terminated buffer of `size` bytes without splitting a character.
// Returns the number of bytes copied (without the terminator). size 0 copies nothing.
std::size_t CopyUtf8(char* buffer, std::size_t size, std::string_view text);
}  // namespace platform
