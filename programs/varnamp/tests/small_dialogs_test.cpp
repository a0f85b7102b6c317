#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

#include "programs/varnamp/ui/AddUrlDialog.h"
#include "programs/varnamp/ui/AudioFolderDialog.h"
#include "programs/varnamp/ui/AudioStrings.h"
#include "platform/ui/services.h"
#include "programs/varnamp/ui/ItemInfoDialog.h"
#include "tests/support/event_pump.h"
#include "tests/support/file_dialog_probe.h"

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

void TypeInto(CDialog& dialog, int id, const std::string& text) {
  QWidget* widget = dialog.GetDlgItem(static_cast<UINT>(id))->Widget();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setEditText(QString::fromStdString(text));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(QString::fromStdString(text));
}

TEST_F(SmallDialogsTest, AddFolderDialogTitleAndCheckBoxTexts) {
  RegisterAudioStrings();
  CAudioFolderDialog dialog(nullptr, kStringAddFolderTitle);
  EXPECT_EQ(dialog.Title(), "选择要添加媒体文件的所在路径");
  EXPECT_EQ(AudioText(kStringAddSubFolders), "搜索包括子目录");
}

TEST_F(SmallDialogsTest, AddUrlKeepsStreamAddressesAndRefusesEmptyText) {
  bool stayedOpen = false;
  CDialog::SetModalHook([&](CDialog& dialog) {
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
  asked.initialPath = "?";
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
  EXPECT_EQ(asked.filter, "音频文件 (*.mp3) (*.mp3);;所有文件 (*.*) (*)");
  EXPECT_FALSE(asked.multiple);
  EXPECT_EQ(dialog.GetNewTitle(), "新标题");
  EXPECT_EQ(dialog.GetNewPath(), "/music/new/song.mp3");
  EXPECT_EQ(lastFolder, "/music/new");
}

// "浏览" opens the desktop's file dialog wide enough for every column of its detail view.
TEST_F(SmallDialogsTest, ItemInfoBrowseDialogShowsAllItsColumns) {
  std::string lastFolder = std::filesystem::temp_directory_path().string();
  test_support::FileDialogProbe probe;
  CDialog::SetModalHook([&](CDialog& dialog) {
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
