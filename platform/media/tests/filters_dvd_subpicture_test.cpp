// DVD sub-picture units: gathering, decoding and composing with a button highlight.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/media/dvd/subpicture.h"

namespace {
using namespace platform::media::dvd;

// A 4×2 unit at (10, 20): line 0 = 1 1 3 3, line 1 = 2 2 2 2; colours 0 4 8 C, contrast 0 F F F;
// shown at once, hidden 50 × 1024 ticks later.
std::vector<std::uint8_t> SmallUnit() {
  std::vector<std::uint8_t> u = {0, 0, 0, 7,  // size, control offset (filled below)
                                 0x9b,        // top field: run 2 of 1, run 2 of 3
                                 0x00, 0x02,  // bottom field: to the end of the line with 2
                                 // control sequence 1 at 7: delay 0, next at 31
                                 0x00, 0x00, 0x00, 31, 0x01, 0x03, 0xc8, 0x40, 0x04, 0xff, 0xf0,
                                 0x05, 0x00, 0xa0, 0x0d, 0x01, 0x40, 0x15, 0x06, 0x00, 0x04, 0x00, 0x05, 0xff,
                                 // control sequence 2 at 31: delay 50, last (points at itself)
                                 0x00, 50, 0x00, 31, 0x02, 0xff};
  u[1] = static_cast<std::uint8_t>(u.size());
  return u;
}

TEST(DvdSubpicture, DecodesFieldsColoursAndTimes) {
  const auto unit = SmallUnit();
  const auto d = DecodeSubpicture(unit);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->x, 10);
  EXPECT_EQ(d->y, 20);
  EXPECT_EQ(d->width, 4);
  EXPECT_EQ(d->height, 2);
  EXPECT_EQ(d->pixels, (std::vector<std::uint8_t>{1, 1, 3, 3, 2, 2, 2, 2}));
  EXPECT_EQ(d->colour, (std::array<std::uint8_t, 4>{0x0, 0x4, 0x8, 0xc}));
  EXPECT_EQ(d->alpha, (std::array<std::uint8_t, 4>{0x0, 0xf, 0xf, 0xf}));
  EXPECT_FALSE(d->forced);
  EXPECT_EQ(d->startDelay, 0);
  EXPECT_EQ(d->stopDelay, 50 * 1024);
}

TEST(DvdSubpicture, MalformedUnitsAreRefused) {
  auto unit = SmallUnit();
  unit[3] = 200;  // control sequences outside the unit
  EXPECT_FALSE(DecodeSubpicture(unit));
  unit = SmallUnit();
  unit[11] = 0x07;  // an unknown command
  EXPECT_FALSE(DecodeSubpicture(unit));
  EXPECT_FALSE(DecodeSubpicture(std::vector<std::uint8_t>{0, 2}));
}

TEST(DvdSubpicture, AssemblerWaitsForTheWholeUnit) {
  const auto unit = SmallUnit();
  SubpictureAssembler assembler;
  const std::span<const std::uint8_t> all(unit);
  EXPECT_FALSE(assembler.Push(all.subspan(5), false)) << "no unit begins without a time stamp";
  EXPECT_FALSE(assembler.Push(all.first(5), true));
  const auto whole = assembler.Push(all.subspan(5), false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, unit);
}

TEST(DvdSubpicture, HighlightRecoloursItsButton) {
  const auto d = DecodeSubpicture(SmallUnit());
  ASSERT_TRUE(d);
  platform::dvd::DvdPalette palette{};
  palette[4] = 0xeb8080;  // white
  palette[8] = 0x51f05a;  // red (0x00YYCrCb)
  palette[0xc] = 0x296ef0;  // blue
  platform::dvd::DvdHighlight none;
  QImage plain = ComposeSubpicture(&*d, palette, none, QSize(64, 32));
  EXPECT_EQ(qAlpha(plain.pixel(5, 5)), 0);
  EXPECT_GT(qRed(plain.pixel(10, 20)), 240);
  EXPECT_GT(qGreen(plain.pixel(10, 20)), 240);
  EXPECT_GT(qBlue(plain.pixel(12, 20)), 200);
  EXPECT_LT(qRed(plain.pixel(12, 20)), 60);
  EXPECT_GT(qRed(plain.pixel(11, 21)), 200);
  EXPECT_LT(qGreen(plain.pixel(11, 21)), 60);

  platform::dvd::DvdHighlight lit;
  lit.shown = true;
  lit.x0 = 12;
  lit.y0 = 20;
  lit.x1 = 13;
  lit.y1 = 21;
  lit.colour = {0, 0, 0, 4};
  lit.alpha = {0, 0, 0, 15};
  QImage image = ComposeSubpicture(&*d, palette, lit, QSize(64, 32));
  EXPECT_GT(qRed(image.pixel(12, 20)), 240) << "value 3 takes the highlight's white";
  EXPECT_GT(qBlue(image.pixel(12, 20)), 240);
  EXPECT_EQ(qAlpha(image.pixel(12, 21)), 0) << "value 2 is transparent in the highlight";
  EXPECT_GT(qRed(image.pixel(11, 21)), 200) << "outside the button nothing changes";
  EXPECT_EQ(qAlpha(ComposeSubpicture(nullptr, palette, lit, QSize(64, 32)).pixel(12, 20)), 0);
}

}  // namespace
