/*
 * Tests the bitmap helpers against a shared Qt application. They check that key-colour regions
 * match a pixel-by-pixel reference, including past one batch of runs, and that pixel masks are
 * relative to their rectangle and fast on large pictures. They also cover skin button masks
 * reporting file errors through a replaceable error dialog runner, silent failure on undecodable
 * files, transparent palette cells, and cropping and blitting.
 */
#include <ctime>
#include <filesystem>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_images.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/skin_button.h"

namespace {

class BitmapHelpersTest : public ::testing::Test {
 protected:
  // Every image, bitmap and widget call below needs the application to exist first.
  void SetUp() override { platform::ui::EnsureApplication(); }
};

// The slow reference. It adds one 1x1 rectangle per pixel whose RGB, with the top byte masked off,
// differs from the key when keepOther is true, or equals it when false.
QRegion PixelByPixel(const QImage& image, QRgb key, bool keepOther) {
  QRegion region;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (((image.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF)) == keepOther) region += QRect(x, y, 1, 1);
  return region;
}

TEST_F(BitmapHelpersTest, AllWhiteGivesEmptyRegionNullGivesNone) {
  // With this key and keepOther true, an all-white bitmap yields a valid but empty region, while a
  // null CBitmap yields an invalid one.
  const CRgn empty = RegionFromBitmap(SolidBitmap(30, 20, Qt::white), static_cast<COLORREF>(-1), true);
  EXPECT_TRUE(empty.IsValid());
  EXPECT_TRUE(empty.Region().isEmpty());
  EXPECT_FALSE(RegionFromBitmap(CBitmap(), static_cast<COLORREF>(-1), true).IsValid());
}

TEST_F(BitmapHelpersTest, ManyRunsMatchRegionBuiltAtOnce) {
  // A checkerboard-like pattern: 100 rows x 50 runs = 5000 runs, over two batches.
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Each row has dark pixels at x = y%3, then every 4th, giving 50 isolated runs. Neighbouring
  // rows start at different offsets, so no rows merge and the region keeps 5000 rectangles, more
  // than one batch.
  for (int y = 0; y < 100; ++y)
    for (int x = (y % 3); x < 200; x += 4) image.setPixel(x, y, qRgb(10, 20, 30));
  const CRgn batched = RegionFromBitmap(CBitmap(image), static_cast<COLORREF>(-1), true);
  EXPECT_GT(batched.Region().rectCount(), toolkit::kRegionBatch);
  EXPECT_EQ(batched.Region(), PixelByPixel(image, qRgb(255, 255, 255), true));
  // Keying on the dark colour with keepOther false selects the same pixels through the other
  // branch.
  const CRgn keyed = RegionFromBitmap(CBitmap(image), RGB(10, 20, 30), false);
  EXPECT_EQ(keyed.Region(), PixelByPixel(image, qRgb(10, 20, 30), false));
}

TEST_F(BitmapHelpersTest, PixelMaskHoldsExactlyTheColour) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  image.setPixel(3, 4, qRgb(255, 0, 255));
  image.setPixel(4, 4, qRgb(255, 0, 255));
  CRgn region;
  const CBitmap bitmap(image);
  EXPECT_TRUE(RegionFromBitmapPixels(2, 2, 8, 8, &region, &bitmap, RGB(255, 0, 255)));
  // The rectangle starts at (2,2), so the coloured pixels at (3,4) and (4,4) become one 2x1 run at
  // (1,2).
  EXPECT_EQ(region.Region(), QRegion(1, 2, 2, 1));  // relative to the rectangle's corner
  // A null region pointer makes the call fail.
  EXPECT_FALSE(RegionFromBitmapPixels(0, 0, 2, 2, nullptr, &bitmap, 0));
  CRgn whole;
  // When every pixel of the rectangle is the colour, the call returns false yet still fills the
  // region with the whole rectangle.
  EXPECT_FALSE(RegionFromBitmapPixels(0, 0, 3, 3, &whole, &bitmap, RGB(0, 0, 0)));  // nothing differs
  EXPECT_EQ(whole.Region(), QRegion(0, 0, 3, 3));
}

// A large element's mask, and one whose rectangle reaches far past its picture, are made in a
// moment (pixel by pixel, the first took minutes and the second never ended) and hold exactly
// the pixels of the colour; so does the outline of the picture (tens of batches of runs).
TEST_F(BitmapHelpersTest, LargePixelMasksAreQuickAndExact) {
  // A 300x300 checkerboard holds 45000 coloured pixels, each a separate rectangle: the worst case
  // for merging runs.
  constexpr int kSide = 300;
  QImage image(kSide, kSide, QImage::Format_RGB32);
  std::vector<QRect> coloured;  // a checkerboard: no two coloured pixels touch
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool on = (x + y) % 2 == 0;
      image.setPixel(x, y, on ? qRgb(255, 0, 255) : qRgb(0, 0, 0));
      if (on) coloured.emplace_back(x, y, 1, 1);
    }
  QRegion expected;
  // The expected region is built in one setRects call from the same list of single pixels.
  expected.setRects(coloured.data(), static_cast<int>(coloured.size()));
  const CBitmap bitmap(image);
  const std::clock_t started = std::clock();
  CRgn whole, beyond;
  EXPECT_TRUE(RegionFromBitmapPixels(0, 0, kSide, kSide, &whole, &bitmap, RGB(255, 0, 255)));
  EXPECT_TRUE(RegionFromBitmapPixels(kSide - 10, kSide - 10, 1000000, 1000000, &beyond, &bitmap, RGB(255, 0, 255)));
  const CRgn outline = RegionFromBitmap(bitmap, RGB(255, 0, 255), false);
  // CPU time, not wall time, covers all three calls together.
  EXPECT_LT(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC, 5.0) << "CPU seconds";
  // An empty symmetric difference means the same pixel set, however the rectangles are split.
  EXPECT_TRUE(whole.Region().xored(expected).isEmpty());
  EXPECT_TRUE(outline.Region().xored(expected).isEmpty());
  EXPECT_TRUE(beyond.Region().xored(expected.intersected(QRect(kSide - 10, kSide - 10, 10, 10)).translated(-(kSide - 10), -(kSide - 10))).isEmpty());
}

// Replaces the error dialog runner so messages are recorded and answered with 1 instead of shown.
// It then creates a 100x100 owner and an 8x8 skin button with id 1; TearDown puts the default
// runner back.
class MaskTest : public BitmapHelpersTest {
 protected:
  void SetUp() override {
    BitmapHelpersTest::SetUp();
    toolkit::SetErrorDialogRunner([this](const toolkit::ErrorDialogRequest& r) {
      errors.push_back(r.message);
      return 1;
    });
    owner.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, true);
    button.Create("", &owner, RECT{0, 0, 8, 8}, 1);
  }
  void TearDown() override { toolkit::SetErrorDialogRunner(nullptr); }
  // Every call overwrites the same mask.bmp in the temporary folder and returns its path.
  std::string Write(const QImage& image) {
    const QString path = dir.filePath("mask.bmp");
    image.save(path);
    return path.toStdString();
  }
  QTemporaryDir dir;
  std::vector<std::string> errors;
  CWnd owner;
  CSkinButton button;
};

TEST_F(MaskTest, MaskKeepingWholeRectangleIsNoError) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  EXPECT_TRUE(button.SetMaskRegion(Write(image), 0, 0, 8, 8, RGB(255, 0, 255)));
  EXPECT_TRUE(errors.empty());
  // A mask keeping all 8x8 pixels sets a single-rectangle window region.
  EXPECT_EQ(button.GetWindowRgn(nullptr), SIMPLEREGION);
}

TEST_F(MaskTest, MaskWithoutTheColourGivesEmptyRegion) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::black);
  EXPECT_TRUE(button.SetMaskRegion(Write(image), 0, 0, 8, 8, RGB(255, 0, 255)));
  // A mask without the colour still succeeds, and the button gets an empty window region.
  EXPECT_EQ(button.GetWindowRgn(nullptr), NULLREGION);
}

TEST_F(MaskTest, MissingPictureShowsFileErrorAndLeavesNoRegion) {
  // For a missing file, the call fails, records exactly one error message and sets no window
  // region at all.
  EXPECT_FALSE(button.SetMaskRegion(dir.filePath("none.bmp").toStdString(), 0, 0, 8, 8, 0));
  EXPECT_EQ(errors, std::vector<std::string>{"文件操作失败！"});
  EXPECT_EQ(button.GetWindowRgn(nullptr), RGN_ERROR);
}

TEST_F(BitmapHelpersTest, UndecodableFileFailsQuietly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.bmp");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("not a picture");
  f.close();
  int dialogs = 0;
  // The runner counts any dialog, so zero proves that loading undecodable bytes shows none.
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest&) { return ++dialogs; });
  CBitmap bitmap;
  EXPECT_FALSE(LoadBitmapFile(path.toStdString(), &bitmap, nullptr));
  EXPECT_EQ(dialogs, 0);
  toolkit::SetErrorDialogRunner(nullptr);
}

TEST_F(BitmapHelpersTest, ResourceCellKeepsTargetUnderTransparentIndex) {
  // Two cells of 4x2; palette index 0 (bottom-left pixel) is transparent.
  QImage strip(8, 2, QImage::Format_Indexed8);
  // Cell 1 spans x 4..7. Its pixels (5,0) and (6,1) land at (1,0) and (2,1) of the target, and
  // every index-0 pixel keeps the target's colour.
  strip.setColorTable({qRgb(255, 0, 255), qRgb(0, 128, 0), qRgb(0, 0, 200)});
  strip.fill(0);
  strip.setPixel(5, 0, 1);
  strip.setPixel(6, 1, 2);
  QImage target(4, 2, QImage::Format_RGB32);
  target.fill(qRgb(50, 60, 70));
  {
    CDC dc(&target);
    ASSERT_TRUE(DrawBitmapCell(dc, strip, 0, 0, 2, 1, 1, 0));
  }
  EXPECT_EQ(target.pixel(1, 0), qRgb(0, 128, 0));
  EXPECT_EQ(target.pixel(2, 1), qRgb(0, 0, 200));
  EXPECT_EQ(target.pixel(0, 0), qRgb(50, 60, 70));
  EXPECT_EQ(target.pixel(3, 1), qRgb(50, 60, 70));
  CDC dc(&target);
  // A resource number with no bitmap behind it makes drawing fail.
  EXPECT_FALSE(DrawResourceBitmapCell(dc, 987654, 0, 0, 1, 0, 1, 0));
}

}  // namespace

namespace {
TEST(BitmapBlits, CropAndBlitCopyTheRightArea) {
  platform::ui::EnsureApplication();
  QImage source(10, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) source.setPixel(x, y, qRgb(x * 20, y * 20, 0));
  CBitmap cropped;
  // Cropping (2,3)-(6,8) gives 4x5. Its (0,0) is source (2,3), that is (40,60,0), and its (3,4) is
  // source (5,7), that is (100,140,0).
  CropBitmap(&cropped, CBitmap(source), 2, 3, 6, 8);
  ASSERT_EQ(cropped.Width(), 4);
  ASSERT_EQ(cropped.Height(), 5);
  EXPECT_EQ(cropped.Image().pixel(0, 0), qRgb(40, 60, 0));
  EXPECT_EQ(cropped.Image().pixel(3, 4), qRgb(100, 140, 0));
  CBitmap untouched = SolidBitmap(2, 2, Qt::red);
  CropBitmap(&untouched, CBitmap(), 0, 0, 1, 1);  // no source: nothing happens
  EXPECT_EQ(untouched.Width(), 2);

  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    CDC dc(&target);
    BlitBitmap(dc, CBitmap(source), 1, 1, 4, 4, false, 5, 5);  // 3 x 3 from (5,5) to (1,1)
    BlitBitmap(dc, CBitmap(), 0, 0, 8, 8, false, 0, 0);       // null bitmap: nothing
  }
  // Target (1,1) holds source (5,5) and (3,3) holds source (7,7); (4,4) lies outside the 3x3 copy
  // and stays white.
  EXPECT_EQ(target.pixel(1, 1), qRgb(100, 100, 0));
  EXPECT_EQ(target.pixel(3, 3), qRgb(140, 140, 0));
  EXPECT_EQ(target.pixel(4, 4), qRgb(255, 255, 255));
}
}  // namespace
