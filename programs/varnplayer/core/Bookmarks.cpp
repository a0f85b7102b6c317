/*
 * Stores bookmarks for one disc at a time in a single ini section. "serialno" names the disc, the
 * recordpos keys hold "chapter,position" text, and "recordindex" names the slot the next Add
 * writes. Slots are used as a ring, and a bookmark for a different serial first drops all stored
 * ones. Each method opens the ini file anew through CIniFile.
 */
#include "programs/varnplayer/core/Bookmarks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "toolkit/core/IniFile.h"

namespace varnplayer {
namespace {
constexpr const char* kSection = "BOOKMARK#1";

std::string SlotKey(int slot) { return "recordpos" + std::to_string(slot); }
std::string SerialText(DWORD serial) { return std::to_string(static_cast<unsigned long>(serial)); }

// Empty text or text without a comma gives none; digits that strtoul cannot read become 0.
std::optional<BookmarkRecord> ParseRecord(int slot, const std::string& text) {
  const std::size_t comma = text.find(',');
  if (text.empty() || comma == std::string::npos) return std::nullopt;
  BookmarkRecord record;
  record.slot = slot;
  record.chapter = std::strtoul(text.substr(0, comma).c_str(), nullptr, 10);
  record.position = std::strtoul(text.c_str() + comma + 1, nullptr, 10);
  return record;
}
}  // namespace

void CBookmarks::Add(DWORD serial, unsigned long chapter, unsigned long position) const {
  const CIniFile ini(ini_);
  const std::string record = std::to_string(chapter) + "," + std::to_string(position);
  const std::string stored = ini.GetString(kSection, "serialno");
  // Another disc: each slot key is written with no value, this bookmark goes into slot 1, and the
  // next one goes into slot 2.
  if (strcasecmp(stored.c_str(), SerialText(serial).c_str()) != 0) {
    ini.WriteString(kSection, "serialno", SerialText(serial).c_str());
    for (int slot = 1; slot <= kBookmarkSlots; ++slot) ini.WriteString(kSection, SlotKey(slot).c_str(), nullptr);
    ini.WriteString(kSection, SlotKey(1).c_str(), record.c_str());
    ini.WriteInt(kSection, "recordindex", 2);
    return;
  }
  // An index past the last slot wraps. With N slots, an index of N writes slot N and stores N+1;
  // the next Add reads N+1, writes slot 1 and stores 2.
  int slot = ini.GetInt(kSection, "recordindex", 1);
  if (slot < 1 || slot > kBookmarkSlots) {
    slot = 1;
    ini.WriteInt(kSection, "recordindex", 2);
  }
  ini.WriteString(kSection, SlotKey(slot).c_str(), record.c_str());
  ini.WriteInt(kSection, "recordindex", slot + 1);
}

void CBookmarks::DeleteAll() const {
  const CIniFile ini(ini_);
  for (int slot = 1; slot <= kBookmarkSlots; ++slot) ini.WriteString(kSection, SlotKey(slot).c_str(), nullptr);
  ini.WriteInt(kSection, "recordindex", 1);
}

bool CBookmarks::HasBookmarks(DWORD serial) const {
  const CIniFile ini(ini_);
  if (strcasecmp(ini.GetString(kSection, "serialno").c_str(), SerialText(serial).c_str()) != 0) return false;
  for (int slot = 1; slot <= kBookmarkSlots; ++slot)
    if (!ini.GetString(kSection, SlotKey(slot).c_str()).empty()) return true;
  return false;
}

// Reading stops at the first empty slot, so bookmarks after a gap are not listed. Records whose
// chapter exceeds chapterCount are left out (a negative count counts as 0), and the serial is not
// checked.
std::vector<BookmarkRecord> CBookmarks::MenuRecords(int chapterCount) const {
  const CIniFile ini(ini_);
  std::vector<BookmarkRecord> records;
  for (int slot = 1; slot <= kBookmarkSlots; ++slot) {
    const std::string text = ini.GetString(kSection, SlotKey(slot).c_str());
    if (text.empty()) break;
    const auto record = ParseRecord(slot, text);
    if (record && record->chapter <= static_cast<unsigned long>(std::max(chapterCount, 0))) records.push_back(*record);
  }
  return records;
}

std::optional<BookmarkRecord> CBookmarks::Get(int slot) const {
  if (slot < 1 || slot > kBookmarkSlots) return std::nullopt;
  return ParseRecord(slot, CIniFile(ini_).GetString(kSection, SlotKey(slot).c_str()));
}

// Position is in milliseconds: 3,725,000 gives hours 1, minutes 2 and seconds 5, shown after the
// chapter number as 01:02:05.
std::string CBookmarks::MenuText(const BookmarkRecord& record) {
  const unsigned long hours = (record.position / 3600000) & 0xFF;
  const unsigned long minutes = (record.position / 1000 % 3600) / 60;
  const unsigned long seconds = record.position / 1000 % 60;
  char text[64];
  std::snprintf(text, sizeof text, "第%lu章 %2.2lu:%2.2lu:%2.2lu", record.chapter, hours, minutes, seconds);
  return text;
}

}  // namespace varnplayer
