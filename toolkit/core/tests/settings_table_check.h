// Round trip of a settings table: the rows of `groups` saved from `owner` into an empty file
// give `expectedFile` exactly, and that file loaded into `fresh` saves every row back to the
// same text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "toolkit/core/settings_table.h"

namespace settings_test {

template <typename Owner>
void ExpectRoundTrip(const settings::Table<Owner>& table, const Owner& owner, Owner fresh, unsigned groups,
                     const std::string& expectedFile) {
  platform::ProfileDocument written;
  bool failed = false;
  table.Store(written, owner, groups, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(written.Serialize().value_or("<unencodable>"), expectedFile);

  table.Load(platform::ProfileDocument::Parse(expectedFile), fresh, groups);
  for (const settings::Row<Owner>& row : table.Rows()) {
    if ((row.groups & groups) == 0 || !row.save || !row.load) continue;
    EXPECT_EQ(row.save(fresh), row.save(owner)) << row.section << "/" << row.key;
  }
}

}  // namespace settings_test
