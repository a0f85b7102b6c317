#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "programs/varnamp/ui/AddUrlDialog.h"
#include "programs/varnamp/ui/AudioFolderDialog.h"
#include "programs/varnamp/ui/AudioStrings.h"
#include "programs/varnamp/ui/ItemInfoDialog.h"
#include "tests/support/event_pump.h"

namespace {
using namespace varnamp;

class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::EnsureApplication(); }
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    CItemInfoDialog::SetFilePicker(nullptr);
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
  std::string askedStart = "?";
  CItemInfoDialog::SetFilePicker([&](CWnd*, const std::string& start) {
    askedStart = start;
    return std::string("/music/new/song.mp3");
  });
  CDialog::SetModalHook([&](CDialog& dialog) {
    TypeInto(dialog, CItemInfoDialog::kNewTitle, "新标题");
    dialog.SendMessage(WM_COMMAND, CItemInfoDialog::kBrowse);
    dialog.SendMessage(WM_COMMAND, IDOK);
  });
  CItemInfoDialog dialog;
  dialog.SetItem("旧标题", "/music/old.mp3");
  dialog.SetLastFolder(&lastFolder);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(askedStart, "") << "a last folder that does not exist is not used";
  EXPECT_EQ(dialog.GetNewTitle(), "新标题");
  EXPECT_EQ(dialog.GetNewPath(), "/music/new/song.mp3");
  EXPECT_EQ(lastFolder, "/music/new");
}

}  // namespace
