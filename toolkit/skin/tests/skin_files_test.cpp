/*
 * Checks that ResolveSkinFile matches a name from a skin.ini to a file in the skin folder
 * regardless of case, accepting backslashes, dot segments and doubled slashes. Names that leave
 * the folder through '..', a symlink or an absolute path resolve to nothing, as do missing files,
 * folders and the empty name.
 */
#include "toolkit/skin/skin_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(SkinFiles, NamesAreFoundWithoutRegardToCaseAndOnlyInsideTheFolder) {
  test_support::TempFolder root;
  const fs::path folder = root / "skins" / "dark";
  Touch(folder / "Main.BMP");
  Touch(folder / "Cursors" / "hand.cur");
  Touch(root / "skins" / "secret.bmp");
  // A link inside the skin folder that points back at the temp root, so 'up/skins/secret.bmp'
  // names an existing file outside the folder.
  fs::create_directory_symlink(root.Path(), folder / "up");

  struct Case {
    const char* name;
    const char* found;  // nullptr: not found
  };
  const Case cases[] = {
      {"main.bmp", "Main.BMP"},
      {"MAIN.bmp", "Main.BMP"},
      {"cursors\\HAND.cur", "Cursors/hand.cur"},
      {"./Cursors//hand.cur", "Cursors/hand.cur"},
      {"..\\secret.bmp", nullptr},
      {"Cursors/../../secret.bmp", nullptr},
      {"up/skins/secret.bmp", nullptr},
      {"/etc/passwd", nullptr},
      {"C:\\x.bmp", nullptr},
      {"missing.bmp", nullptr},
      {"Cursors", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = skin::ResolveSkinFile(folder, c.name);
    if (c.found == nullptr) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      // Both sides are canonicalized because the returned path may be spelled differently from the
      // expected one.
      EXPECT_EQ(fs::canonical(*found), fs::canonical(folder / c.found));
    }
  }
}

}  // namespace
