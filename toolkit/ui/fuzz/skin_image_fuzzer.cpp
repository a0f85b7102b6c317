// libFuzzer target: a skin's picture file (the first input byte chooses BMP or PNG, the rest
// is the file) loaded as the skins load theirs, then turned into a window outline and an
// element's mask region as a skin package does. The outline lies inside the picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_files.h"
#include "toolkit/ui/bitmap_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto path = fuzz_support::WriteFuzzFile((data[0] & 1) ? "mask.png" : "mask.bmp", data + 1, size - 1);
  CBitmap bitmap;
  SIZE picture{};
  if (!LoadBitmapFile(path.string(), &bitmap, &picture)) return 0;
  // A few bytes can declare a picture of millions of pixels, whose regions take seconds to
  // make (in time linear in the pixels) under the sanitizers: those are only loaded.
  if (static_cast<long long>(picture.cx) * picture.cy > (1 << 20)) return 0;
  const CRgn outline = RegionFromBitmap(bitmap, RGB(255, 255, 255), true);
  if (outline.Kind() != NULLREGION && outline.Kind() != RGN_ERROR) {
    const QRect bounds = outline.Region().boundingRect();
    if (bounds.left() < 0 || bounds.top() < 0 || bounds.right() >= picture.cx || bounds.bottom() >= picture.cy) std::abort();
  }
  CRgn element;
  RegionFromBitmapPixels(picture.cx / 4, picture.cy / 4, picture.cx / 2 + 1, picture.cy / 2 + 1, &element, &bitmap,
                         RGB(255, 0, 255));
  return 0;
}
