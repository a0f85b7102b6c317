// An INI file held as its lines, for reading and for edits that keep the rest unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text_encoding.h"

namespace platform {

class ProfileDocument {
 public:
  // Parses raw file bytes (UTF-8 with or without BOM, GB18030, or UTF-16 with its BOM in
  // either byte order; any line endings).
  static ProfileDocument Parse(std::string_view bytes);
  // The file's bytes in its original encoding, BOM and line endings: lines that were not
  // edited keep their bytes exactly. nullopt when an edited line cannot be encoded.
  // (A UTF-16 file stays UTF-16.)
  std::optional<std::string> Serialize() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<std::string> Sections() const;

  // Sets (or with nullopt removes) a key. Returns whether anything changed.
  bool Set(std::string_view section, std::string_view key, const std::optional<std::string_view>& value);
  bool RemoveSection(std::string_view section);

 private:
  // How the file stores its text.
  enum class Form { kUtf8, kGb18030, kUtf16Le, kUtf16Be };
  struct Line {
    std::string text;                  // UTF-8, without the line ending
    std::string eol;                   // "\r\n", "\n", "\r" or "" (last line without one), as text
    std::optional<std::string> bytes;  // as stored in the file, without the line ending; nullopt for new text
  };
  void ParseLines(std::string_view bytes);
  void ParseUtf16Lines(std::string_view bytes);
  bool IsUtf16() const { return form_ == Form::kUtf16Le || form_ == Form::kUtf16Be; }
  // Index of the first header line of the section, or npos.
  std::size_t FindSection(std::string_view section) const;
  // One past the last line belonging to the section that starts at `header`.
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::string_view key) const;
  void EnsureLastLineEnded();
  // UTF-8 text in the file's encoding; nullopt when it cannot be written in it.
  std::optional<std::string> Encode(std::string_view text) const;

  std::vector<Line> lines_;
  std::string newline_ = "\n";
  Form form_ = Form::kUtf8;
  bool bom_ = false;  // a UTF-8 file's BOM (UTF-16 files always have theirs)
};

}  // namespace platform
