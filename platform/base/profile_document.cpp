#include "platform/base/profile_document.h"

#include <strings.h>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

enum class Kind { Other, Comment, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed and unquoted
};

Parsed Classify(std::string_view line) {
  Parsed p;
  const std::string_view t = Trim(line);
  if (t.empty()) return p;
  if (t.front() == ';') {
    p.kind = Kind::Comment;
    return p;
  }
  if (t.front() == '[') {
    const std::size_t close = t.find(']');
    p.kind = Kind::Section;
    p.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return p;
  }
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::Key;
  p.name = Trim(t.substr(0, eq));
  std::string_view value = Trim(t.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  p.value = value;
  return p;
}

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// One line of the file as UTF-8. Line breaks never occur inside a character of either
// encoding, so lines decode on their own and a damaged line spoils no other.
std::string DecodeLine(std::string_view bytes, bool gb18030) {
  if (gb18030)
    if (auto text = Gb18030ToUtf8(bytes)) return *text;
  return DecodeLegacyText(bytes);
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
  ProfileDocument doc;
  if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom || bytes.substr(0, kUtf16BeBom.size()) == kUtf16BeBom) {
    doc.form_ = bytes.front() == kUtf16LeBom.front() ? Form::kUtf16Le : Form::kUtf16Be;
    doc.ParseUtf16Lines(bytes.substr(kUtf16LeBom.size()));
    return doc;
  }
  if (bytes.substr(0, kBom.size()) == kBom) {
    doc.bom_ = true;
    bytes.remove_prefix(kBom.size());
  }
  doc.form_ = IsValidUtf8(bytes) ? Form::kUtf8 : Form::kGb18030;
  doc.ParseLines(bytes);
  return doc;
}

void ProfileDocument::ParseLines(std::string_view bytes) {
  bool newlineSeen = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    Line line;
    if (end == std::string_view::npos) {
      line.bytes = std::string(bytes.substr(start));
      start = bytes.size();
    } else {
      line.bytes = std::string(bytes.substr(start, end - start));
      const std::size_t eolLength = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
      line.eol = std::string(bytes.substr(end, eolLength));
      start = end + eolLength;
      if (!newlineSeen) {
        newline_ = line.eol;
        newlineSeen = true;
      }
    }
    line.text = DecodeLine(*line.bytes, form_ == Form::kGb18030);
    lines_.push_back(std::move(line));
  }
}

// Lines end at the code units CR and LF; each line keeps its own bytes (a last odd byte stays
// with the last line) and decodes on its own.
void ProfileDocument::ParseUtf16Lines(std::string_view bytes) {
  const bool bigEndian = form_ == Form::kUtf16Be;
  const auto unitAt = [&](std::size_t i) -> char16_t {
    if (i + 1 >= bytes.size()) return 0xFFFF;  // the odd byte at the end: no line break
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  bool newlineSeen = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && unitAt(end) != u'\r' && unitAt(end) != u'\n') end += 2;
    Line line;
    line.bytes = std::string(bytes.substr(start, end - start));
    line.text = Utf16ToUtf8(*line.bytes, bigEndian);
    start = std::min(end, bytes.size());
    if (end < bytes.size()) {
      const bool crlf = unitAt(end) == u'\r' && unitAt(end + 2) == u'\n';
      line.eol = crlf ? "\r\n" : unitAt(end) == u'\r' ? "\r" : "\n";
      start = end + (crlf ? 4 : 2);
      if (!newlineSeen) {
        newline_ = line.eol;
        newlineSeen = true;
      }
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<std::string> ProfileDocument::Encode(std::string_view text) const {
  if (!IsValidUtf8(text)) return std::nullopt;
  switch (form_) {
    case Form::kGb18030: return Utf8ToGb18030(text);
    case Form::kUtf16Le: return Utf8ToUtf16(text, false);
    case Form::kUtf16Be: return Utf8ToUtf16(text, true);
    case Form::kUtf8: break;
  }
  return std::string(text);
}

std::optional<std::string> ProfileDocument::Serialize() const {
  std::string out = form_ == Form::kUtf16Le ? std::string(kUtf16LeBom)
                    : form_ == Form::kUtf16Be ? std::string(kUtf16BeBom)
                    : bom_                    ? std::string(kBom)
                                              : std::string();
  for (const Line& line : lines_) {
    if (line.bytes) {
      out += *line.bytes;
    } else {
      const auto encoded = Encode(line.text);
      if (!encoded) return std::nullopt;
      out += *encoded;
    }
    out += IsUtf16() ? *Encode(line.eol) : line.eol;
  }
  return out;
}

std::size_t ProfileDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::Section && SameName(p.name, section)) return i;
  }
  return std::string::npos;
}

std::size_t ProfileDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && Classify(lines_[i].text).kind != Kind::Section) ++i;
  return i;
}

std::size_t ProfileDocument::FindKey(std::size_t header, std::string_view key) const {
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::Key && SameName(p.name, key)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> ProfileDocument::Get(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return std::nullopt;
  const std::size_t line = FindKey(header, key);
  if (line == std::string::npos) return std::nullopt;
  return std::string(Classify(lines_[line].text).value);
}

std::vector<std::string> ProfileDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return keys;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Parsed p = Classify(lines_[i].text);
    if (p.kind != Kind::Key) continue;
    bool duplicate = false;
    for (const std::string& k : keys) duplicate = duplicate || SameName(k, p.name);
    if (!duplicate) keys.emplace_back(p.name);
  }
  return keys;
}

std::vector<std::string> ProfileDocument::Sections() const {
  std::vector<std::string> sections;
  for (const Line& line : lines_) {
    const Parsed p = Classify(line.text);
    if (p.kind != Kind::Section) continue;
    bool duplicate = false;
    for (const std::string& s : sections) duplicate = duplicate || SameName(s, p.name);
    if (!duplicate) sections.emplace_back(p.name);
  }
  return sections;
}

void ProfileDocument::EnsureLastLineEnded() {
  if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = newline_;
}

bool ProfileDocument::Set(std::string_view section, std::string_view key,
                          const std::optional<std::string_view>& value) {
  const std::string keyName(Trim(key));
  std::size_t header = FindSection(section);
  if (header == std::string::npos) {
    if (!value) return false;
    EnsureLastLineEnded();
    // Appended, not "[" + name: GCC 12 at -O3 reports a false -Wrestrict for that insert.
    std::string headerLine = "[";
    headerLine.append(Trim(section)).append("]");
    lines_.push_back({std::move(headerLine), newline_, std::nullopt});
    lines_.push_back({keyName + "=" + std::string(*value), newline_, std::nullopt});
    return true;
  }
  const std::size_t line = FindKey(header, key);
  if (line != std::string::npos) {
    if (!value) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
      return true;
    }
    // Keep the key as spelled in the file, byte for byte.
    Line& edited = lines_[line];
    const std::string& old = edited.text;
    std::string updated = std::string(Trim(std::string_view(old).substr(0, old.find('=')))) + "=" + std::string(*value);
    if (updated == old) return false;
    std::optional<std::string> bytes;
    // In an 8-bit file '=' and blanks are never part of a character; UTF-16 lines are written whole.
    if (const auto encoded = Encode(*value); encoded && edited.bytes && !IsUtf16()) {
      const std::string_view oldBytes(*edited.bytes);
      bytes = std::string(Trim(oldBytes.substr(0, oldBytes.find('=')))) + "=" + *encoded;
    }
    edited.text = std::move(updated);
    edited.bytes = std::move(bytes);
    return true;
  }
  if (!value) return false;
  // After the section's last non-blank line, so blank lines before the next section stay.
  std::size_t insertAt = SectionEnd(header);
  while (insertAt > header + 1 && Trim(lines_[insertAt - 1].text).empty()) --insertAt;
  if (insertAt == lines_.size()) EnsureLastLineEnded();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), {keyName + "=" + std::string(*value), newline_, std::nullopt});
  return true;
}

bool ProfileDocument::RemoveSection(std::string_view section) {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
  return true;
}

}  // namespace platform
