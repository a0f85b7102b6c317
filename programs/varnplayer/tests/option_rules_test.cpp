/*
 * Checks the option rules without any window: how a typed capture path becomes a stored bmp path,
 * which extensions the association list offers and how each is described, and how skin folders are
 * found, titled and chosen.
 */
#include "programs/varnplayer/core/option_rules.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {
using namespace varnplayer;

TEST(OptionRules, CapturePathKeepsTheFolderAndForcesBmp) {
  struct Case {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"/home/ann/shots/cap.png", "/home/ann/shots/cap.bmp"},
      {"/home/ann/shots/", "/home/ann/shots/VPV_.bmp"},
      {"Z:\\shots\\cap.jpg", "/pics/cap.bmp"},  // a drive is no place for pictures
      {"shots/cap", "/pics/cap.bmp"},
      {"", "/pics/VPV_.bmp"},
  };
  // A folder alone gets the name VPV_.bmp; a drive path, a relative path or an empty text falls
  // back to the given folder.
  for (const Case& c : cases) EXPECT_EQ(NormalizeCapturePath(c.typed, "/pics"), c.expected) << c.typed;
}

TEST(OptionRules, ExtensionListGetsRealMediaUnlessAnEntryHoldsIt) {
  EXPECT_EQ(AssociationExtensions("mpg:mpeg:avi:dat:vob"),
            (std::vector<std::string>{"mpg", "mpeg", "avi", "dat", "vob", "ra", "rm"}));
  // Here ra is not added because the entry ram holds it, and RM keeps rm out, so case is ignored.
  EXPECT_EQ(AssociationExtensions("mpg:ram"), (std::vector<std::string>{"mpg", "ram", "rm"}));
  EXPECT_EQ(AssociationExtensions("RM:ra"), (std::vector<std::string>{"RM", "ra"}));
  const ExtensionInfo avi = DescribeExtension("AVI");
  EXPECT_EQ(avi.dotted, ".AVI");
  EXPECT_EQ(avi.progId, "varnplay.AVI");
  EXPECT_EQ(avi.iconIndex, 9);
  const ExtensionInfo other = DescribeExtension(".xyz");
  EXPECT_EQ(other.dotted, ".xyz");
  EXPECT_EQ(other.description, "未知媒体文件");
  EXPECT_EQ(other.iconIndex, 7);
}

TEST(OptionRules, SkinsNeedAnIniAndNoDotAndAreTitledByTheirIni) {
  varnplayer_test::TempFolder temp;
  temp.Write("skins/blue/skin.ini", "[FUNCTION_INFO]\nSkinTitle=蓝色\n");
  temp.Write("skins/plain/skin.ini", "[FUNCTION_INFO]\n");
  temp.Write("skins/dotted.old/skin.ini", "[FUNCTION_INFO]\nSkinTitle=x\n");
  temp.Write("skins/empty/readme.txt", "x");
  temp.Write("skins/file.ini", "x");
  const auto skins = ListSkins((temp / "skins").string());
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[0].folder, "blue");
  EXPECT_EQ(skins[0].title, "蓝色");
  EXPECT_EQ(skins[1].title, "plain");
  // Names match ignoring case; an unknown name falls back to the given index when it is in range,
  // else to 0, and an empty list gives -1.
  EXPECT_EQ(ChooseSkinIndex(skins, "PLAIN", 0), 1);
  EXPECT_EQ(ChooseSkinIndex(skins, "gone", 1), 1);
  EXPECT_EQ(ChooseSkinIndex(skins, "gone", 5), 0);
  EXPECT_EQ(ChooseSkinIndex({}, "gone", 0), -1);
}

}  // namespace
