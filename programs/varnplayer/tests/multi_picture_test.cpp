#include "programs/varnplayer/ui/multi_picture_dialog.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "screenshot.h"
#include "tests/support/fake_vm_frame.h"
#include "tests/support/fake_vm_player.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::OwnerWindow;
using varnplayer_test::PumpUntil;

class MultiPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    engine_ = FakeVMPlayer::Create();
    log_->paint = [](HDC dc, int x, int y, int w, int h, unsigned rgb) {
      reinterpret_cast<QPainter*>(dc)->fillRect(x, y, w, h, QColor::fromRgb(rgb));
    };
    {
      auto lock = engine_->Lock();
      engine_->values().durationMs = 60000;
      engine_->values().frames = [this](int ms) {
        const unsigned shade = 0x203040u + static_cast<unsigned>(ms / 15000) * 0x302010u;
        return FakeVMFrame::Create(log_, shade);
      };
    }
    owner_.CreateWnd(nullptr, RECT{0, 0, 640, 420}, 0, true);
  }
  void TearDown() override {
    owner_.DestroyWindow();
    engine_->Release();
  }
  std::vector<std::intptr_t> GrabTimes() {
    std::vector<std::intptr_t> times;
    for (const auto& call : engine_->CallsOf("GrabFrame")) times.push_back(call.args.at(1));
    return times;
  }

  std::shared_ptr<FakeVMFrame::Log> log_ = std::make_shared<FakeVMFrame::Log>();
  FakeVMPlayer* engine_ = nullptr;
  OwnerWindow owner_;
};

TEST_F(MultiPicture, GrabsOnePicturePerTurnAtEqualSteps) {
  CMultiPictureDialog dialog(engine_);
  dialog.SetPictureCount(4);
  ASSERT_TRUE(dialog.Create(&owner_));
  dialog.MoveWindow(0, 0, 640, 420);
  dialog.ShowWindow(true);
  // The fill returns at once with captioned cells; the pictures follow turn by turn.
  EXPECT_EQ(dialog.List().GetItemCount(), 4);
  EXPECT_EQ(dialog.List().GetItemText(3, 0), "第04预览图");
  EXPECT_LE(engine_->CountOf("GrabFrame"), 1);
  PumpUntil([&] { return !dialog.IsGrabbing(); });
  EXPECT_EQ(GrabTimes(), (std::vector<std::intptr_t>{0, 15000, 30000, 45000}));
  EXPECT_EQ(log_->draws, 4);
  EXPECT_EQ(log_->released, 4);
  varnplayer_test::Pump(100);
  const auto shot = varnplayer_test::SaveScreenshot(dialog, "multi_picture_grid");
  EXPECT_TRUE(std::filesystem::exists(shot));

  // A click on the third picture seeks there and ends the preview.
  owner_.received.clear();
  dialog.List().ClickItem(2);
  EXPECT_EQ(engine_->CallsOf("SetPosition").at(0).args, (std::vector<std::intptr_t>{0, 30000}));
  EXPECT_EQ(owner_.received, std::vector<std::string>{"command 1554"});
  EXPECT_EQ(dialog.ChosenIndex(), 2);
  dialog.DestroyWindow();
}

TEST_F(MultiPicture, ZeroLengthTakesEveryPictureAtTheStartAndKeysDoNotClose) {
  {
    auto lock = engine_->Lock();
    engine_->values().durationMs = 0;
    engine_->values().frames = nullptr;  // nothing can be grabbed: framed cells only
  }
  CMultiPictureDialog dialog(engine_);
  dialog.SetPictureCount(CMultiPictureDialog::PictureCountForSetting(2));
  ASSERT_TRUE(dialog.Create(&owner_));
  dialog.MoveWindow(0, 0, 640, 420);
  dialog.ShowWindow(true);
  PumpUntil([&] { return !dialog.IsGrabbing(); });
  EXPECT_EQ(GrabTimes(), std::vector<std::intptr_t>(12, 0));
  EXPECT_EQ(dialog.List().GetItemCount(), 12);
  EXPECT_TRUE(dialog.OnDialogKey(Qt::Key_Escape, nullptr));
  EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
  dialog.List().ClickItem(5);
  EXPECT_EQ(engine_->CallsOf("SetPosition").at(0).args, (std::vector<std::intptr_t>{0, 0}));
  EXPECT_EQ(CMultiPictureDialog::PictureCountForSetting(7), 9);
  EXPECT_EQ(CMultiPictureDialog::PictureCountForSetting(3), 24);
  dialog.DestroyWindow();
}

// The video window makes the preview hidden before any medium opens; the fill begun at the
// dialog's start must not go on grabbing once one does (each grab seeks the second graph).
TEST_F(MultiPicture, AHiddenPreviewGrabsNothingUntilItIsShownAndFilled) {
  CMultiPictureDialog dialog(engine_);
  dialog.SetPictureCount(4);
  ASSERT_TRUE(dialog.Create(&owner_));
  dialog.ShowWindow(SW_HIDE);
  PumpUntil([&] { return !dialog.IsGrabbing(); });
  varnplayer_test::Pump(50);
  EXPECT_EQ(engine_->CountOf("GrabFrame"), 0);

  dialog.ShowWindow(SW_SHOW);
  dialog.GrabThumbnails();
  ASSERT_TRUE(dialog.IsGrabbing());
  dialog.ShowWindow(SW_HIDE);  // closed before the fill ends: the rest is not grabbed
  PumpUntil([&] { return !dialog.IsGrabbing(); });
  EXPECT_LE(engine_->CountOf("GrabFrame"), 1);
  dialog.DestroyWindow();
}

TEST_F(MultiPicture, ARefillBeforeTheLastPictureStartsOver) {
  CMultiPictureDialog dialog(engine_);
  dialog.SetPictureCount(4);
  ASSERT_TRUE(dialog.Create(&owner_));
  dialog.ShowWindow(SW_SHOW);
  dialog.GrabThumbnails();  // again, at once
  PumpUntil([&] { return !dialog.IsGrabbing(); });
  EXPECT_LE(engine_->CountOf("GrabFrame"), 5);  // at most one picture of the first fill
  EXPECT_EQ(GrabTimes().back(), 45000);
  dialog.DestroyWindow();
}

}  // namespace
