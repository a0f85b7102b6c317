/*
 * Turns ISO 639-1 codes of DVD streams into LCIDs and Chinese display names. A fixed table of ten
 * languages answers first, and DvdLanguageText falls back to a LanguageNameSource.
 * IsoCodesChineseNames builds such a source in two steps: the iso-codes JSON list maps a code to
 * its English name, and the zh_CN gettext catalogue maps that English name to a translation. Each
 * returned source reads both files at most once, on its first call, and every copy of it shares
 * the result.
 */
#include "engine/sources/dvd/dvd_language.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace {
// One row of the built-in table: the ISO 639-1 code, its LCID and the Chinese name returned for
// it.
struct Row {
  const char* iso;
  int lcid;
  const char* name;
};
// Both lookups scan the rows in order and stop at the first match, so each code and each LCID
// should appear only once.
constexpr Row kTable[] = {
    {"de", 1031, "德语"}, {"en", 1033, "英语"}, {"es", 1034, "西班牙语"}, {"fr", 1036, "法语"},
    {"ja", 1041, "日语"}, {"ko", 1042, "朝鲜语"}, {"nl", 1043, "荷兰语"}, {"pt", 2070, "葡萄牙语"},
    {"sv", 1053, "瑞典语"}, {"zh", 2052, "中文"},
};

constexpr const char* kIsoList = "/usr/share/iso-codes/json/iso_639-2.json";
constexpr const char* kChineseCatalogue = "/usr/share/locale/zh_CN/LC_MESSAGES/iso_639-2.mo";

// Reads a 32-bit word at a byte offset and reverses its bytes when the catalogue uses the other
// byte order. If the four bytes would run past the end, it gives 0, so a truncated file yields
// zero counts or empty texts.
std::uint32_t Word(const std::string& bytes, std::size_t at, bool swapped) {
  if (at + 4 > bytes.size()) return 0;
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return swapped ? __builtin_bswap32(v) : v;
}

// A gettext catalogue: original text to translation.
std::map<std::string, std::string> ReadCatalogue(const char* path) {
  std::map<std::string, std::string> out;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The gettext magic, read in host order, tells the byte order. The reversed form means every
  // later word must be swapped. Any other value, including 0 from a missing or empty file, yields
  // an empty map.
  const std::uint32_t magic = Word(bytes, 0, false);
  const bool swapped = magic == 0xde120495u;
  if (magic != 0x950412deu && !swapped) return out;
  // Header words: the entry count at offset 8, then the offsets of the original and translation
  // descriptor tables at 12 and 16.
  const std::uint32_t count = Word(bytes, 8, swapped);
  const std::uint32_t originals = Word(bytes, 12, swapped), translations = Word(bytes, 16, swapped);
  const auto text = [&](std::uint32_t table, std::uint32_t i) -> std::string {
    // Each descriptor is 8 bytes, length then offset. For example, entry 3 of a table at 28 reads
    // its length at 52 and its offset at 56. A text reaching past the end of the file comes back
    // empty.
    const std::uint32_t length = Word(bytes, table + 8 * i, swapped), offset = Word(bytes, table + 8 * i + 4, swapped);
    if (std::size_t{offset} + length > bytes.size()) return {};
    return bytes.substr(offset, length);
  };
  // The count is capped at 100000, so a corrupt header cannot drive the loop through billions of
  // entries. emplace keeps the first of any duplicate originals.
  for (std::uint32_t i = 0; i < count && i < 100000; ++i) out.emplace(text(originals, i), text(translations, i));
  return out;
}

// ISO 639-1 code to English name.
std::map<std::string, std::string> ReadIsoNames(const char* path) {
  std::map<std::string, std::string> out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return out;
  // Only entries of the "639-2" array that have a non-empty alpha_2 code are kept. A missing file
  // or unparsable JSON gives an empty map.
  const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value("639-2").toArray();
  for (const auto& entry : list) {
    const QJsonObject o = entry.toObject();
    const QString code = o.value("alpha_2").toString();
    if (!code.isEmpty()) out.emplace(code.toStdString(), o.value("name").toString().toStdString());
  }
  return out;
}
}  // namespace

// Exact, case-sensitive match against the table, so "EN" or an empty code gives 0.
int DvdLanguageLcid(const std::string& iso639) {
  for (const Row& r : kTable)
    if (iso639 == r.iso) return r.lcid;
  return 0;
}

// 0, or any LCID outside the table, gives null; DvdLanguageText takes that as its cue to ask the
// source.
const char* DvdLanguageName(int lcid) {
  for (const Row& r : kTable)
    if (lcid == r.lcid) return r.name;
  return nullptr;
}

// The maps sit behind a shared_ptr captured by value, so copies of the function share one load.
// call_once makes concurrent first calls wait for a single read of both files.
LanguageNameSource IsoCodesChineseNames() {
  struct Names {
    std::once_flag loaded;
    std::map<std::string, std::string> english, chinese;
  };
  auto names = std::make_shared<Names>();
  return [names](const std::string& iso639) -> std::string {
    std::call_once(names->loaded, [&] {
      names->english = ReadIsoNames(kIsoList);
      names->chinese = ReadCatalogue(kChineseCatalogue);
    });
    const auto english = names->english.find(iso639);
    // A code reaches its Chinese name only through its English name. A code missing from the JSON,
    // or an English name with no non-empty translation, gives an empty result.
    if (english == names->english.end()) return {};
    const auto chinese = names->chinese.find(english->second);
    return chinese == names->chinese.end() || chinese->second.empty() ? std::string{} : chinese->second;
  };
}

// The lookup order is: the table's name by LCID, then the source, then kUnknownLanguageName. The
// source is skipped for an empty code or an empty function. For example, "fr" returns the table's
// name without calling the source.
std::string DvdLanguageText(const std::string& iso639, const LanguageNameSource& source) {
  if (const char* name = DvdLanguageName(DvdLanguageLcid(iso639))) return name;
  if (!iso639.empty() && source) {
    std::string name = source(iso639);
    if (!name.empty()) return name;
  }
  return kUnknownLanguageName;
}
