/*
 * Checks the filter helpers without a running graph: MixChannels per channel mode, the audio tap's
 * accepted formats, CGrabbedFrame's file layout and return codes, its drawing into a QImage
 * through a QPainter passed as the HDC, and an unconnected capture filter. The codes seen are 0
 * for done, 1 for failed and 2 for not now.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/filters/audio_tap_filter.h"
#include "engine/filters/frame_capture_filter.h"
#include "engine/filters/grabbed_frame.h"

namespace {

// One stereo 16-bit sample: the channel mode, the left and right input, and the pair expected
// after mixing.
struct MixCase {
  int mode;
  std::int16_t left, right;
  std::int16_t wantLeft, wantRight;
};

class Mix16 : public ::testing::TestWithParam<MixCase> {};

// Reads a field at any byte offset; memcpy avoids an unaligned access into the byte vector.
template <typename T>
T Read(const std::vector<BYTE>& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

}  // namespace

TEST_P(Mix16, AppliesTheChannelMode) {
  const MixCase c = GetParam();
  std::int16_t frame[2] = {c.left, c.right};
  MixChannels(reinterpret_cast<BYTE*>(frame), sizeof frame, 16, c.mode);
  EXPECT_EQ(frame[0], c.wantLeft);
  EXPECT_EQ(frame[1], c.wantRight);
}

// From these cases, mode 1 leaves the pair alone, 2 copies left into both, 3 copies right into
// both and 4 averages. 32767 + 32767 averaging to 32767 shows the sum does not wrap at 16 bits.
INSTANTIATE_TEST_SUITE_P(Modes, Mix16,
                         ::testing::Values(MixCase{1, 100, -300, 100, -300}, MixCase{2, 100, -300, 100, 100},
                                           MixCase{3, 100, -300, -300, -300},
                                           // (100 + -301) / 2 truncates toward zero: -100
                                           MixCase{4, 100, -301, -100, -100},
                                           MixCase{4, 32767, 32767, 32767, 32767}));

TEST(Mix8, UnsignedBytesShiftTheSum) {
  BYTE frames[4] = {200, 11, 0, 255};
  MixChannels(frames, sizeof frames, 8, kChannelMixToBoth);
  // For the second pair, 0 + 255 = 255, and one right shift gives 127.
  EXPECT_EQ(frames[0], 105);  // (200 + 11) >> 1
  EXPECT_EQ(frames[1], 105);
  EXPECT_EQ(frames[2], 127);
  EXPECT_EQ(frames[3], 127);
  BYTE copy[2] = {7, 9};
  MixChannels(copy, sizeof copy, 8, kChannelRightToBoth);
  EXPECT_EQ(copy[0], 9);
}

// 24-bit PCM and video types are refused. Before any connection, the channel mode can be neither
// set nor read.
TEST(AudioTap, AcceptsOnlyEightAndSixteenBitPcm) {
  ComPtr<CAudioTapFilter> tap(new CAudioTapFilter());
  EXPECT_EQ(tap->CheckInputType(MakePcmType(2, 44100, 16)), S_OK);
  EXPECT_EQ(tap->CheckInputType(MakePcmType(1, 22050, 8)), S_OK);
  EXPECT_EQ(tap->CheckInputType(MakePcmType(2, 44100, 24)), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(tap->CheckInputType(MakeRgbType(MEDIASUBTYPE_RGB24, 2, 2, 0)), VFW_E_TYPE_NOT_ACCEPTED);
  int mode = 0;
  EXPECT_FALSE(tap->IsConnected());
  EXPECT_EQ(tap->SetChannelMode(2), E_ABORT);
  EXPECT_EQ(tap->GetChannelMode(&mode), E_ABORT);
}

TEST(GrabbedFrame, BitmapFileHasTheFixedLayout) {
  const int w = 320, h = 240, stride = w * 3;
  std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * h);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7);
  ComPtr<IVMFrame> frame(new CGrabbedFrame(w, h, pixels.data(), static_cast<DWORD>(pixels.size())));
  int bytes = 0;
  EXPECT_EQ(frame->Reserved3(0), 0);
  ASSERT_EQ(frame->GetImageSize(0, &bytes), 0);
  // 230400 is 320 x 240 x 3, the pixel rows alone; the saved file adds the 54 header bytes.
  EXPECT_EQ(bytes, 230400);

  const std::string path = ::testing::TempDir() + "grabbed.bmp";
  ASSERT_EQ(frame->SaveAsBmp(path.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 230454u);
  EXPECT_EQ(Read<WORD>(file, 0), 0x4D42);
  EXPECT_EQ(Read<DWORD>(file, 2), 230454u);
  EXPECT_EQ(Read<DWORD>(file, 6), 0u);
  EXPECT_EQ(Read<DWORD>(file, 10), 54u);
  EXPECT_EQ(Read<DWORD>(file, 14), 40u);
  EXPECT_EQ(Read<LONG>(file, 18), 320);
  EXPECT_EQ(Read<LONG>(file, 22), 240);
  EXPECT_EQ(Read<WORD>(file, 26), 1);
  EXPECT_EQ(Read<WORD>(file, 28), 24);
  EXPECT_EQ(Read<DWORD>(file, 30), 0u);
  EXPECT_EQ(Read<DWORD>(file, 34), 230400u);
  // Bytes 38 to 53 are the info header's remaining fields, which the constructor leaves at zero.
  for (std::size_t i = 38; i < 54; ++i) EXPECT_EQ(file[i], 0) << "byte " << i;
  EXPECT_EQ(std::memcmp(file.data() + 54, pixels.data(), pixels.size()), 0);
  std::remove(path.c_str());
  // fopen fails in a folder that does not exist, which gives kPlayerFailed.
  EXPECT_EQ(frame->SaveAsBmp("/nonexistent-folder/x.bmp"), 1);
}

TEST(GrabbedFrame, EmptyFrameAnswersNotNow) {
  ComPtr<IVMFrame> frame(new CGrabbedFrame());
  int bytes = 0;
  EXPECT_EQ(frame->Reserved3(0), 2);
  EXPECT_EQ(frame->Reserved4(0), 2);
  EXPECT_EQ(frame->GetImageSize(0, &bytes), 2);
  EXPECT_EQ(frame->SaveAsBmp("/tmp/never.bmp"), 2);
  EXPECT_EQ(frame->CopyToClipboard(), 2);
  // holds_ is checked before the HDC, so even a null one gives 2, not 1.
  EXPECT_EQ(frame->Draw(nullptr, 0, 0, 1, 1), 2);
  EXPECT_EQ(frame->DrawUnscaled(nullptr, 0, 0), 2);
}

TEST(GrabbedFrame, DrawsBottomUpRowsTheRightWayUp) {
  // 2 x 2, bottom-up: the first row in memory is the bottom one (blue), then red on top.
  const BYTE pixels[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  // The stride is 8 (6 bytes rounded up), so bytes 6-7 and 14-15 are padding; each pixel is in B,
  // G, R order.
  ComPtr<IVMFrame> frame(new CGrabbedFrame(2, 2, pixels, sizeof pixels));
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    EXPECT_EQ(frame->DrawUnscaled(reinterpret_cast<HDC>(&painter), 1, 1), 0);
  }
  // Drawn at (1, 1), the red top row lands at (1, 1) and the blue bottom row at (2, 2); (0, 0)
  // stays black.
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
  // Once the frame holds a picture, a null painter fails with 1.
  EXPECT_EQ(frame->Draw(nullptr, 0, 0, 2, 2), 1);
}

TEST(GrabbedFrame, StretchedDrawCopiesPixelsWithoutBlending) {
  // 2 x 1: blue then red; stretched to 8 x 2 every target pixel is one of the two.
  const BYTE pixels[8] = {255, 0, 0, 0, 0, 255, 0, 0};
  ComPtr<IVMFrame> frame(new CGrabbedFrame(2, 1, pixels, sizeof pixels));
  QImage target(8, 2, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Two columns stretched to eight: target columns 0-3 come from blue and 4-7 from red.
    ASSERT_EQ(frame->Draw(reinterpret_cast<HDC>(&painter), 0, 0, 8, 2), 0);
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform)) << "colour-on-colour stays set";
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(target.pixel(x, y), x < 4 ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) << x << "," << y;
}

TEST(FrameCapture, RefusesWhenNotConnected) {
  ComPtr<CFrameCaptureFilter> capture(new CFrameCaptureFilter());
  // A non-null start value shows that Capture clears the out pointer when it refuses.
  IVMFrame* frame = reinterpret_cast<IVMFrame*>(0x1);
  EXPECT_FALSE(capture->IsConnected());
  EXPECT_EQ(capture->Capture(&frame), E_ABORT);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(capture->CheckMediaType(MakeRgbType(MEDIASUBTYPE_RGB32, 4, 4, 0)), VFW_E_TYPE_NOT_ACCEPTED);
  // Of the two RGB subtypes, only 24-bit is accepted.
  EXPECT_EQ(capture->CheckMediaType(MakeRgbType(MEDIASUBTYPE_RGB24, 4, 4, 0)), S_OK);
}
