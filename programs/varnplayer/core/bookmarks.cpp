/*
 * Keeps a five-slot ring of "chapter,position" records for one disc in section BOOKMARK#1 of the
 * ini file at `ini_`. Writers make one profile edit; readers open the file once per call through
 * CIniFile. "serialno" ties the records to a disc, and "recordindex" names the slot the next Add
 * writes. A record from a different serial clears the whole ring before it is stored.
 */
#include "programs/varnplayer/core/bookmarks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/base/profile.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/settings_table.h"

namespace varnplayer {
namespace {
constexpr const char* kSection = "BOOKMARK#1";

std::string SlotKey(int slot) { return "recordpos" + std::to_string(slot); }
std::string SerialText(DWORD serial) { return std::to_string(static_cast<unsigned long>(serial)); }

// Text without a comma, or empty text, gives nullopt. Otherwise strtoul reads the chapter before
// the comma and the position after it, so "3,125000" gives chapter 3 and position 125000.
// Non-numeric parts become 0 rather than failing.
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

// For a different disc (serials compared as decimal text, ignoring case), the serial is stored,
// all five slots are erased, and the record goes to slot 1 with "recordindex" 2. For the same
// disc, the record goes to the indexed slot and the index moves one on. For example, index 5
// writes slot 5 and stores 6; the next Add reads 6, finds it out of range and writes slot 1. This
// is how the ring wraps.
void CBookmarks::Add(DWORD serial, unsigned long chapter, unsigned long position) const {
  const std::string record = std::to_string(chapter) + "," + std::to_string(position);
  (void)platform::EditProfile(ini_, [&](platform::ProfileDocument& doc) {
    bool changed = false;
    const auto set = [&](const std::string& key, const std::optional<std::string_view>& value) {
      platform::SetProfileEntry(doc, kSection, key, value, changed);
    };
    const std::string stored = doc.Get(kSection, "serialno").value_or("");
    if (strcasecmp(stored.c_str(), SerialText(serial).c_str()) != 0) {
      set("serialno", SerialText(serial));
      for (int slot = 1; slot <= kBookmarkSlots; ++slot) set(SlotKey(slot), std::nullopt);
      set(SlotKey(1), record);
      set("recordindex", "2");
      // The lambda reports whether any entry actually changed.
      return changed;
    }
    int slot = settings::ReadNumber(doc.Get(kSection, "recordindex"), 1, {});
    if (slot < 1 || slot > kBookmarkSlots) slot = 1;
    set(SlotKey(slot), record);
    set("recordindex", std::to_string(slot + 1));
    return changed;
  });
}

// Only the slot keys are erased and the index is reset to 1. "serialno" is left alone, so Add
// keeps treating this as the same disc.
void CBookmarks::DeleteAll() const {
  (void)platform::EditProfile(ini_, [&](platform::ProfileDocument& doc) {
    bool changed = false;
    for (int slot = 1; slot <= kBookmarkSlots; ++slot)
      platform::SetProfileEntry(doc, kSection, SlotKey(slot), std::nullopt, changed);
    platform::SetProfileEntry(doc, kSection, "recordindex", "1", changed);
    return changed;
  });
}

// The serial must match before any slot counts. Then one non-empty slot is enough, even if its
// text does not parse.
bool CBookmarks::HasBookmarks(DWORD serial) const {
  const CIniFile ini(ini_);
  if (strcasecmp(ini.GetString(kSection, "serialno").c_str(), SerialText(serial).c_str()) != 0) return false;
  for (int slot = 1; slot <= kBookmarkSlots; ++slot)
    if (!ini.GetString(kSection, SlotKey(slot).c_str()).empty()) return true;
  return false;
}

// The walk ends at the first empty slot, so records after a gap are never listed. A slot without a
// comma is skipped without ending the walk. A negative chapterCount counts as 0, which lets only
// chapter-0 records through.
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

// A slot outside 1..5 gives nullopt without reading the file. An empty slot gives nullopt through
// ParseRecord.
std::optional<BookmarkRecord> CBookmarks::Get(int slot) const {
  if (slot < 1 || slot > kBookmarkSlots) return std::nullopt;
  return ParseRecord(slot, CIniFile(ini_).GetString(kSection, SlotKey(slot).c_str()));
}

// The position is split from milliseconds. For example, 3723000 gives hours 1, minutes (3723 %
// 3600) / 60 = 2 and seconds 3723 % 60 = 3, shown as 01:02:03. Hours keep only their low eight
// bits.
std::string CBookmarks::MenuText(const BookmarkRecord& record) {
  const unsigned long hours = (record.position / 3600000) & 0xFF;
  const unsigned long minutes = (record.position / 1000 % 3600) / 60;
  const unsigned long seconds = record.position / 1000 % 60;
  char text[64];
  std::snprintf(text, sizeof text, "第%lu章 %2.2lu:%2.2lu:%2.2lu", record.chapter, hours, minutes, seconds);
  return text;
}

}  // namespace varnplayer
