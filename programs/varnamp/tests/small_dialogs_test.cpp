/*
 * Checks the small modal dialogs: the add-folder texts, the add-URL dialog and the item-info
 * dialog. Each modal test installs a CDialog modal hook that runs while DoModal is up. The hook
 * types into controls and sends WM_COMMAND messages, then the test inspects what the dialog kept
 * once DoModal returns. TearDown clears the hook and resets the platform services the tests
 * replace.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/services.h"
#include "programs/varnamp/ui/add_url_dialog.h"
#include "programs/varnamp/ui/audio_folder_dialog.h"
#include "programs/varnamp/ui/item_info_dialog.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "tests/support/event_pump.h"
#include "tests/support/file_dialog_probe.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;

class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::EnsureApplication(); }
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetServices();
  }
};

// Fills a combo box's edit text or a line edit's text; any other kind of control is left as it is.
void TypeInto(CDialog& dialog, int id, const std::string& text) {
  QWidget* widget = dialog.GetDlgItem(static_cast<UINT>(id))->Widget();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setEditText(QString::fromStdString(text));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(QString::fromStdString(text));
}

TEST_F(SmallDialogsTest, AddFolderDialogTitleAndCheckBoxTexts) {
  // Registers the string table that the title id and AudioText look up.
  RegisterAudioStrings();
  CAudioFolderDialog dialog(nullptr, kStringAddFolderTitle);
  EXPECT_EQ(dialog.Title(), "选择要添加媒体文件的所在路径");
  EXPECT_EQ(AudioText(kStringAddSubFolders), "搜索包括子目录");
}

TEST_F(SmallDialogsTest, AddUrlKeepsStreamAddressesAndRefusesEmptyText) {
  bool stayedOpen = false;
  CDialog::SetModalHook([&](CDialog& dialog) {
    // An address of blanks only is refused, so OK leaves the dialog running; the padded address
    // then closes it and is kept trimmed.
    TypeInto(dialog, CAddUrlDialog::kAddressCombo, "   ");
    dialog.SendMessage(WM_COMMAND, IDOK);
    stayedOpen = dialog.IsModalRunning();
    TypeInto(dialog, CAddUrlDialog::kAddressCombo, " http://h/a.mp3 ");
    dialog.SendMessage(WM_COMMAND, IDOK);
  });
  CAddUrlDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(dialog.Address(), "http://h/a.mp3");
}

// The address field is one line above the buttons, inside the dialog.
TEST_F(SmallDialogsTest, AddUrlFieldLiesAboveTheButtonsInsideTheDialog) {
  QRect field, ok, cancel, client;
  CDialog::SetModalHook([&](CDialog& dialog) {
    // Geometry is read while the dialog is up, and then Cancel ends it.
    field = dialog.GetDlgItem(CAddUrlDialog::kAddressCombo)->Widget()->geometry();
    ok = dialog.GetDlgItem(IDOK)->Widget()->geometry();
    cancel = dialog.GetDlgItem(IDCANCEL)->Widget()->geometry();
    client = dialog.Widget()->rect();
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
  });
  CAddUrlDialog dialog;
  dialog.DoModal();
  EXPECT_FALSE(field.intersects(ok)) << "the field runs under OK";
  EXPECT_FALSE(field.intersects(cancel)) << "the field runs under Cancel";
  EXPECT_TRUE(client.contains(field));
}

TEST_F(SmallDialogsTest, ItemInfoBrowseKeepsTheTypedTitle) {
  std::string lastFolder = "/nowhere";
  platform::ui::FileDialogRequest asked;
  // Preset to ? so the check below proves the request overwrote it.
  asked.initialPath = "?";
  // Replaces the open-files service: it records the request and returns one chosen file.
  platform::ui::Services().openFiles = [&](const platform::ui::FileDialogRequest& request) {
    asked = request;
    return std::vector<std::string>{"/music/new/song.mp3"};
  };
  CDialog::SetModalHook([&](CDialog& dialog) {
    TypeInto(dialog, CItemInfoDialog::kNewTitle, "新标题");
    dialog.SendMessage(WM_COMMAND, CItemInfoDialog::kBrowse);
    dialog.SendMessage(WM_COMMAND, IDOK);
  });
  CItemInfoDialog dialog;
  dialog.SetItem("旧标题", "/music/old.mp3");
  dialog.SetLastFolder(&lastFolder);
  dialog.SetFileFilter("音频文件 (*.mp3)|*.mp3|所有文件 (*.*)|*.*||");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(asked.initialPath, "") << "a last folder that does not exist is not used";
  // The |-separated pairs become "name (pattern)" entries joined by ;;, and *.* turns into *.
  EXPECT_EQ(asked.filter, "音频文件 (*.mp3) (*.mp3);;所有文件 (*.*) (*)");
  EXPECT_FALSE(asked.multiple);
  EXPECT_EQ(dialog.GetNewTitle(), "新标题");
  EXPECT_EQ(dialog.GetNewPath(), "/music/new/song.mp3");
  // The last folder becomes the folder of the file chosen.
  EXPECT_EQ(lastFolder, "/music/new");
}

// "浏览" opens the desktop's file dialog wide enough for every column of its detail view,
// also for the files it lists past the first thousand and the rows it has not shown yet.
TEST_F(SmallDialogsTest, ItemInfoBrowseDialogShowsAllItsColumns) {
  test_support::TempFolder folder;
  // 1100 one-byte files push the listing past a thousand entries, and one file of nearly 1 GiB
  // needs the widest size text.
  constexpr int kSmallFiles = 1100;
  for (int i = 0; i < kSmallFiles; ++i) std::ofstream(folder / ("a" + std::to_string(10000 + i) + ".mp3")) << "x";
  std::ofstream(folder / "z.mp3").close();
  std::filesystem::resize_file(folder / "z.mp3", (std::uint64_t{1} << 30) - 1);  // sparse: "1,024.00 MiB"
  std::string lastFolder = folder.Path().string();
  // The probe is given the number of files the folder holds.
  test_support::FileDialogProbe probe(kSmallFiles + 1);
  CDialog::SetModalHook([&](CDialog& dialog) {
    // openFiles is not replaced in this test, so Browse opens the file dialog the probe watches;
    // Cancel then closes the item dialog.
    dialog.SendMessage(WM_COMMAND, CItemInfoDialog::kBrowse);
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
  });
  CItemInfoDialog dialog;
  dialog.SetItem("标题", "/music/old.mp3");
  dialog.SetLastFolder(&lastFolder);
  dialog.DoModal();
  test_support::ExpectEveryColumnShown(probe.Look());
}

}  // namespace
