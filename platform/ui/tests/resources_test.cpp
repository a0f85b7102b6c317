/*
 * Registers picture resources by ID, either as a PNG file path or as an in-memory image, and loads
 * them back. A file is read on first load, not at registration, and the loaded image is kept:
 * deleting the file afterwards still gives the same picture. Bitmap and icon IDs are looked up
 * separately. Missing files and unknown IDs load as null, and an image registered later for an ID
 * replaces the file registered for it.
 */
#include "platform/ui/resources.h"

#include <gtest/gtest.h>


#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/window.h"

namespace {

QString PicturePath(const QTemporaryDir& dir, const char* name) { return dir.filePath(QString::fromLatin1(name)); }

// Writes a 3 by 2 PNG filled with one colour, so both size and pixel value can be checked after
// loading.
bool SavePicture(const QString& path, QRgb color) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(color);
  return image.save(path, "PNG");
}

// A picture registered by its file is read when it is first asked for, not when registered.
TEST(Resources, APictureRegisteredByItsFileIsReadWhenFirstAskedFor) {
  platform::ui::EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bitmap = PicturePath(dir, "9101.png"), icon = PicturePath(dir, "9102.png");
  platform::ui::RegisterBitmapFile(9101, bitmap);
  platform::ui::RegisterIconFile(9102, icon);
  EXPECT_TRUE(platform::ui::HasBitmapResource(9101));
  EXPECT_TRUE(platform::ui::HasIconResource(9102));
  // 9102 was registered only as an icon, so it is not found among bitmaps.
  EXPECT_FALSE(platform::ui::HasBitmapResource(9102));
  // The files are made only now: registering did not read them.
  ASSERT_TRUE(SavePicture(bitmap, qRgb(0, 128, 255)));
  ASSERT_TRUE(SavePicture(icon, qRgb(255, 0, 0)));
  const QImage loaded = platform::ui::LoadBitmapResource(9101);
  ASSERT_EQ(loaded.size(), QSize(3, 2));
  // Masking with 0xFFFFFF drops the alpha byte: qRgb(0, 128, 255) becomes 0x0080FF.
  EXPECT_EQ(loaded.pixel(2, 1) & 0xFFFFFF, 0x0080FFu);
  const QIcon loadedIcon = platform::ui::LoadIconResource(9102);
  ASSERT_FALSE(loadedIcon.isNull());
  EXPECT_EQ(loadedIcon.pixmap(QSize(3, 2)).toImage().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  // Read once: the file going away changes nothing.
  ASSERT_TRUE(QFile::remove(bitmap));
  EXPECT_EQ(platform::ui::LoadBitmapResource(9101).size(), QSize(3, 2));
}

TEST(Resources, AnUnreadableOrUnknownPictureIsNullAndARegisteredImageReplacesAFile) {
  platform::ui::EnsureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  platform::ui::RegisterBitmapFile(9103, PicturePath(dir, "missing.png"));
  // A registered file that does not exist gives a null image instead of an error.
  EXPECT_TRUE(platform::ui::LoadBitmapResource(9103).isNull());
  platform::ui::RegisterIconFile(9104, PicturePath(dir, "missing.png"));
  EXPECT_TRUE(platform::ui::LoadIconResource(9104).isNull());
  EXPECT_TRUE(platform::ui::LoadBitmapResource(9199).isNull());
  EXPECT_FALSE(platform::ui::HasBitmapResource(9199));

  const QString path = PicturePath(dir, "9105.png");
  ASSERT_TRUE(SavePicture(path, qRgb(0, 0, 0)));
  platform::ui::RegisterBitmapFile(9105, path);
  QImage drawn(1, 1, QImage::Format_RGB32);
  drawn.fill(qRgb(1, 2, 3));
  // The later in-memory registration wins: the load returns the 1 by 1 image, not the 3 by 2 file.
  platform::ui::RegisterBitmapResource(9105, drawn);
  EXPECT_EQ(platform::ui::LoadBitmapResource(9105).size(), QSize(1, 1));
}

}  // namespace
