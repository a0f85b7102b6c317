// A settings file declared as one table: each row names its section, key, groups, type,
// default, range and reading rule, and the table loads a group of rows from one parse of
// the file and saves it through one edit of the file.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/profile.h"
#include "platform/base/profile_document.h"

namespace settings {

using Text = std::optional<std::string>;  // a key's value; nullopt when the key is missing

// How "on" is read from a flag's text (a missing key reads as its default's text).
enum class Truth {
  Exact,        // exactly "TRUE"
  AnyCase,      // "TRUE" in any case
  EmptyOrExact  // empty or exactly "TRUE"
};

// What a number out of its range becomes.
enum class OutOfRange { Keep, Clamp, Replace };

// How a number's text is read.
enum class NumberText {
  Lenient,  // an empty value is the default; other text reads as far as it is a number (else 0)
  Strict    // text that does not start with a number is the default
};

struct Range {
  long long low = INT32_MIN;
  long long high = INT32_MAX;
  OutOfRange rule = OutOfRange::Keep;
  int replacement = 0;  // for OutOfRange::Replace
  NumberText text = NumberText::Lenient;
};

// One key of a settings file. `load` sets the owner's field from the key's text; `save` gives
// the text to write (nullopt removes the key). A row without `save` is only read.
template <typename Owner>
struct Row {
  const char* section;
  const char* key;
  unsigned groups;  // bit mask of the groups the row belongs to
  std::function<void(Owner&, const Text&)> load;
  std::function<Text(const Owner&)> save;
};

// Readers and writers of the value forms the settings files share.
bool ReadTruth(const Text& text, bool defaultOn, Truth rule);
std::string TruthText(bool on);  // "TRUE" / "FALSE"
int ReadNumber(const Text& text, int defaultValue, const Range& range);
std::uint32_t ReadHexNumber(const Text& text, std::uint32_t defaultValue);
std::string HexText(std::uint32_t value);  // eight upper-case hex places
// "TOPMOST" or a number other than 0.
bool ReadTopMost(const Text& text);
// "TRUE" in any case or a number other than 0.
bool ReadTruthOrNumber(const Text& text);
// Translucency "TRUE,<percent>" (or a non-zero number before the comma) is on; a percent
// outside 10..100 is 80. Off reads 0,0.
void ReadAlphaBlend(const Text& text, int& on, int& percent);
// How translucency is written when on ("FALSE" when off).
enum class AlphaForm {
  WithPercent,      // "TRUE,<percent>"
  Switch,           // "TRUE" (reads back as 80)
  PercentWhenKept,  // "TRUE,<percent>" for a percent the reader keeps (10..100), else "TRUE"
};
std::string AlphaBlendText(int on, int percent, AlphaForm form = AlphaForm::WithPercent);
// Numbers split at commas from the text cut to `readBytes - 1` characters (a missing key reads
// `defaultText`); a missing or non-numeric piece reads 0.
void ReadNumberList(const Text& text, const char* defaultText, std::size_t readBytes, std::span<int> values);
std::string NumberListText(std::span<const int> values);  // "a,b,...,z"

// Row makers for the common types.
template <typename Owner>
Row<Owner> TextRow(const char* section, const char* key, unsigned groups, std::string Owner::*field,
                   const char* defaultText = "") {
  return {section, key, groups, [field, defaultText](Owner& o, const Text& t) { o.*field = t.value_or(defaultText); },
          [field](const Owner& o) -> Text { return o.*field; }};
}

template <typename Owner>
Row<Owner> NumberRow(const char* section, const char* key, unsigned groups, int Owner::*field, int defaultValue,
                     Range range = {}) {
  return {section, key, groups,
          [field, defaultValue, range](Owner& o, const Text& t) { o.*field = ReadNumber(t, defaultValue, range); },
          [field](const Owner& o) -> Text { return std::to_string(o.*field); }};
}

template <typename Owner, typename Field>
Row<Owner> HexRow(const char* section, const char* key, unsigned groups, Field Owner::*field,
                  std::uint32_t defaultValue) {
  return {section, key, groups,
          [field, defaultValue](Owner& o, const Text& t) { o.*field = static_cast<Field>(ReadHexNumber(t, defaultValue)); },
          [field](const Owner& o) -> Text { return HexText(static_cast<std::uint32_t>(o.*field)); }};
}

// A flag written "TRUE" / "FALSE", held as 1 / 0.
template <typename Owner>
Row<Owner> FlagRow(const char* section, const char* key, unsigned groups, int Owner::*field, bool defaultOn,
                   Truth rule) {
  return {section, key, groups,
          [field, defaultOn, rule](Owner& o, const Text& t) { o.*field = ReadTruth(t, defaultOn, rule) ? 1 : 0; },
          [field](const Owner& o) -> Text { return TruthText(o.*field != 0); }};
}

// A flag written "1" / "0": any number but 0 is on; text that is no number is the default.
template <typename Owner>
Row<Owner> BitRow(const char* section, const char* key, unsigned groups, bool Owner::*field, bool defaultOn) {
  return {section, key, groups,
          [field, defaultOn](Owner& o, const Text& t) {
            o.*field = ReadNumber(t, defaultOn ? 1 : 0, {.text = NumberText::Strict}) != 0;
          },
          [field](const Owner& o) -> Text { return o.*field ? "1" : "0"; }};
}

// Stay-on-top written "TOPMOST" when on, empty when off.
template <typename Owner>
Row<Owner> TopMostRow(const char* section, const char* key, unsigned groups, int Owner::*field) {
  return {section, key, groups, [field](Owner& o, const Text& t) { o.*field = ReadTopMost(t) ? 1 : 0; },
          [field](const Owner& o) -> Text { return o.*field != 0 ? "TOPMOST" : ""; }};
}

// A flag written "TRUE" / "FALSE" that also reads a non-zero number as on.
template <typename Owner>
Row<Owner> TruthOrNumberRow(const char* section, const char* key, unsigned groups, int Owner::*field) {
  return {section, key, groups, [field](Owner& o, const Text& t) { o.*field = ReadTruthOrNumber(t) ? 1 : 0; },
          [field](const Owner& o) -> Text { return TruthText(o.*field != 0); }};
}

template <typename Owner>
Row<Owner> AlphaBlendRow(const char* section, const char* key, unsigned groups, int Owner::*on, int Owner::*percent,
                         AlphaForm form = AlphaForm::WithPercent) {
  return {section, key, groups, [on, percent](Owner& o, const Text& t) { ReadAlphaBlend(t, o.*on, o.*percent); },
          [on, percent, form](const Owner& o) -> Text { return AlphaBlendText(o.*on, o.*percent, form); }};
}

// A list of numbers written "a,b,...,z".
template <typename Owner, std::size_t N>
Row<Owner> NumberListRow(const char* section, const char* key, unsigned groups, std::array<int, N> Owner::*field,
                         const char* defaultText, std::size_t readBytes) {
  return {section, key, groups,
          [field, defaultText, readBytes](Owner& o, const Text& t) { ReadNumberList(t, defaultText, readBytes, o.*field); },
          [field](const Owner& o) -> Text { return NumberListText(o.*field); }};
}

// A key whose groups write one fixed text (a marker); it reads into nothing.
template <typename Owner>
Row<Owner> FixedTextRow(const char* section, const char* key, unsigned groups, const char* written) {
  return {section, key, groups, nullptr, [written](const Owner&) -> Text { return written; }};
}

template <typename Owner>
class Table {
 public:
  Table(std::initializer_list<Row<Owner>> rows) : rows_(rows) {}

  const std::vector<Row<Owner>>& Rows() const { return rows_; }

  // Loads the rows of `groups` from a parsed file.
  void Load(const platform::ProfileDocument& doc, Owner& owner, unsigned groups) const {
    for (const Row<Owner>& row : rows_)
      if ((row.groups & groups) != 0 && row.load) row.load(owner, doc.Get(row.section, row.key));
  }
  void Load(const std::filesystem::path& file, Owner& owner, unsigned groups) const {
    Load(platform::ReadProfile(file), owner, groups);
  }

  // Writes the rows of `groups` into the document in table order. Returns whether it changed;
  // `failed` turns true when an entry was refused.
  bool Store(platform::ProfileDocument& doc, const Owner& owner, unsigned groups, bool& failed) const {
    bool changed = false;
    for (const Row<Owner>& row : rows_) {
      if ((row.groups & groups) == 0 || !row.save) continue;
      const Text text = row.save(owner);
      std::optional<std::string_view> value;
      if (text) value = *text;
      if (!platform::SetProfileEntry(doc, row.section, row.key, value, changed)) {
        MORVANE_LOG(profile, Error, "[%s] %s: not written (a line break or entry syntax in it)", row.section, row.key);
        failed = true;
      }
    }
    return changed;
  }

  // Saves the rows of `groups` with one edit of the file. False when an entry was refused or
  // the file could not be written.
  bool Save(const std::filesystem::path& file, const Owner& owner, unsigned groups) const {
    bool failed = false;
    const bool written =
        platform::EditProfile(file, [&](platform::ProfileDocument& doc) { return Store(doc, owner, groups, failed); });
    return written && !failed;
  }

 private:
  std::vector<Row<Owner>> rows_;
};

}  // namespace settings
