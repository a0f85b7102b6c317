// Disc bookmarks in section BOOKMARK#1 of the settings file: the serial number of the disc
// they belong to, five "chapter,position" records and the slot the next one overwrites.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace varnplayer {

inline constexpr int kBookmarkSlots = 5;

struct BookmarkRecord {
  int slot = 0;  // 1..5
  unsigned long chapter = 0;
  unsigned long position = 0;  // milliseconds
};

class CBookmarks {
 public:
  explicit CBookmarks(std::string iniPath) : ini_(std::move(iniPath)) {}

  // Stores a record of the disc: a disc other than the stored one clears all five first.
  void Add(DWORD serial, unsigned long chapter, unsigned long position) const;
  // Empties the five records; the disc stays.
  void DeleteAll() const;

  // True when the records belong to this disc and at least one is stored.
  bool HasBookmarks(DWORD serial) const;
  // The records from slot 1 on, stopping at the first empty slot; those whose chapter is
  // above `chapterCount` are left out.
  std::vector<BookmarkRecord> MenuRecords(int chapterCount) const;
  // One stored record; nullopt for an empty or unusable slot.
  std::optional<BookmarkRecord> Get(int slot) const;

  // "第%d章 %2.2d:%2.2d:%2.2d" of the record.
  static std::string MenuText(const BookmarkRecord& record);

 private:
  std::string ini_;
};

}  // namespace varnplayer
