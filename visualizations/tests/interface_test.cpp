// The plug-in contract, checked for both plug-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/com.h"
#include "platform/base/crt_rand.h"
#include "visualizations/quendrix/nebula_vis.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"
#include "visualizations/zirkalon/zirkalon_vis.h"

namespace {
using vis::testing::FrameBuffer;

// label names the test instance, and create is the plug-in's factory. The last three strings are
// the exact texts that GetInfo must return.
struct PluginCase {
  const char* label;
  HRESULT (*create)(IVisualization**);
  const char* name;
  const char* author;
  const char* description;
};

const PluginCase kPlugins[] = {
    {"Zirkalon", zirkalon::CreateZirkalon, "Zirkalon", "Vondrel",
     "Leftclick the vis to stop/release the camera position"},
    {"Quendrix", quendrix::CreateNebula, "Nebula", "Tavimond Software",
     "An oscilloscope flies through space, creating nebula-like dust clouds in its wake"},
};

class PluginContract : public ::testing::TestWithParam<PluginCase> {
 protected:
  // Every contract test starts from an object that was created and then given Init(0), with a
  // fixed seed and a 16 ms frame time set in the environment.
  void SetUp() override {
    setenv("MORVANE_VIS_SEED", "7", 1);
    setenv("MORVANE_VIS_FRAME_MS", "16", 1);
    ASSERT_EQ(GetParam().create(&object_), S_OK);
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(object_->Init(0), S_OK);
  }
  // Release must return 0 here, which means the object had exactly one reference left. Any test
  // that adds references must therefore give them back first.
  void TearDown() override {
    if (object_) {
      EXPECT_EQ(object_->Release(), 0u);
    }
  }
  IVisualization* object_ = nullptr;
};

TEST_P(PluginContract, CreationTakesOneReferenceAndReleaseDestroysAtZero) {
  EXPECT_EQ(object_->AddRef(), 2u);
  EXPECT_EQ(object_->Release(), 1u);
}

TEST_P(PluginContract, QueryInterfaceAnswersUnknownAndVisualizationOnly) {
  void* out = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(object_));
  EXPECT_EQ(object_->Release(), 1u) << "QueryInterface raised the count to 2";
  ASSERT_EQ(object_->QueryInterface(IID_IVisualization, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(object_));
  object_->Release();
  // out starts as a non-null value, so the check below shows that a refused request writes null
  // into it.
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(object_->QueryInterface(MakeGuid("{00000001-0000-0000-C000-000000000046}"), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // AddRef returning 2 proves that the refused request left the count at 1.
  EXPECT_EQ(object_->AddRef(), 2u) << "a refused request takes no reference";
  object_->Release();
}

TEST_P(PluginContract, InfoTextsAndOptions) {
  char name[kVisInfoTextCapacity], author[kVisInfoTextCapacity], description[kVisInfoTextCapacity];
  ASSERT_EQ(object_->GetInfo(name, author, description), S_OK);
  EXPECT_STREQ(name, GetParam().name);
  EXPECT_STREQ(author, GetParam().author);
  EXPECT_STREQ(description, GetParam().description);
  // a starts at 55, so the test can see GetOptions overwrite it with 0.
  std::int32_t a = 55;
  BYTE b = 0;
  EXPECT_EQ(object_->GetOptions(&a, &b, 0), S_OK);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(object_->Reserved(3), S_OK);
  // SetConfigFile must accept a null path.
  EXPECT_EQ(object_->SetConfigFile(nullptr), S_OK);
}

TEST_P(PluginContract, OtherPixelFormatsAreRefusedAndTheBufferStaysUntouched) {
  FrameBuffer f(40, 30, false, 0x00336699);
  const auto before = f.TopDown();
  // Each of the depths 24, 16, 8 and 0 is refused twice: once with no audio and once with a loud
  // block. No pixel and no guard word may change.
  for (int bits : {24, 16, 8, 0}) {
    EXPECT_EQ(object_->Render(f.Pointer(), 40, 30, f.Pitch(), bits, nullptr), E_FAIL) << bits;
    const VisData loud = vis::testing::LoudBlock(255);
    EXPECT_EQ(object_->Render(f.Pointer(), 40, 30, f.Pitch(), bits, &loud), E_FAIL) << bits;
  }
  EXPECT_EQ(f.TopDown(), before);
  EXPECT_TRUE(f.GuardsIntact());
}

TEST_P(PluginContract, BottomUpBufferShowsTheSamePictureAsTopDown) {
  // A second object gets the same seed from the environment. It renders the same 30 blocks into a
  // bottom-up buffer, so both pictures, read top row first, must be identical.
  IVisualization* twin = nullptr;
  ASSERT_EQ(GetParam().create(&twin), S_OK);
  ASSERT_EQ(twin->Init(0), S_OK);
  FrameBuffer top(96, 64), bottom(96, 64, true);
  for (int i = 0; i < 30; ++i) {
    // Blocks 0-2, 7-9, 14-16 and so on are loud; the others are a sine of 3 cycles at amplitude
    // 110.
    const VisData d = i % 7 < 3 ? vis::testing::LoudBlock(220) : vis::testing::SineBlock(3, 110);
    ASSERT_EQ(object_->Render(top.Pointer(), 96, 64, top.Pitch(), 32, &d), S_OK);
    ASSERT_EQ(twin->Render(bottom.Pointer(), 96, 64, bottom.Pitch(), 32, &d), S_OK);
  }
  EXPECT_EQ(top.TopDown(), bottom.TopDown());
  // At least 101 lit pixels rule out a match between two black frames.
  EXPECT_GT(top.LitPixels(), 100u);
  EXPECT_TRUE(bottom.GuardsIntact());
  EXPECT_EQ(twin->Release(), 0u);
}

TEST_P(PluginContract, TinyAndEmptyFramesSucceedAndStayInside) {
  const VisData loud = vis::testing::LoudBlock(255);
  // Each tiny frame gets 20 loud blocks and must leave the guard words intact. The 1 x 1 frame
  // must also stay black.
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {3, 3}, {5, 2}}) {
    FrameBuffer f(w, h);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(object_->Render(f.Pointer(), w, h, f.Pitch(), 32, &loud), S_OK);
    EXPECT_TRUE(f.GuardsIntact()) << w << "x" << h;
    if (w == 1) {
      EXPECT_EQ(f.At(0, 0), 0u) << "a 1 x 1 buffer draws nothing";
    }
  }
  std::uint32_t pixel = 0x123456;
  // A zero width, a zero height and a null pointer must each return S_OK. The first two must not
  // touch the one pixel they are given.
  EXPECT_EQ(object_->Render(&pixel, 0, 1, 0, 32, &loud), S_OK);
  EXPECT_EQ(object_->Render(&pixel, 1, 0, 4, 32, &loud), S_OK);
  EXPECT_EQ(object_->Render(nullptr, 10, 10, 40, 32, &loud), S_OK);
  EXPECT_EQ(pixel, 0x123456u);
}

TEST_P(PluginContract, PaddedRowsAndOddSizesWithRandomAudioStayInsideTheirPixels) {
  // The fixed seed 2024 makes the sizes and the audio repeat on every run. Widths run from 1 to
  // 140, heights from 1 to 100, and the padding is 0, 4, 8 or 12 bytes per row.
  platform::CrtRand rand(2024);
  for (int round = 0; round < 12; ++round) {
    const int w = 1 + rand.Next() % 140, h = 1 + rand.Next() % 100;
    const int padding = 4 * (rand.Next() % 4);
    const int stride = w * 4 + padding;
    // Odd rounds pass a negative stride, so the bottom-up layout is also checked with padded rows.
    const bool bottomUp = round % 2 == 1;
    constexpr std::uint8_t kUntouched = 0xC7;
    // The memory gets 32 marker bytes before the frame and 32 after it, which accounts for the
    // extra 64 bytes.
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(stride) * h + 64, kUntouched);
    std::uint8_t* base = memory.data() + 32;
    VisData data;
    for (int frame = 0; frame < 15; ++frame) {
      auto* raw = reinterpret_cast<std::uint8_t*>(&data);
      // Every byte of the VisData is random on every frame, so the spectrum and waveform values
      // can take any byte value.
      for (std::size_t i = 0; i < sizeof data; ++i) raw[i] = static_cast<std::uint8_t>(rand.Next());
      ASSERT_EQ(object_->Render(reinterpret_cast<std::uint32_t*>(base), w, h, bottomUp ? -stride : stride, 32, &data),
                S_OK);
    }
    for (int i = 0; i < 32; ++i) {
      ASSERT_EQ(memory[i], kUntouched);
      ASSERT_EQ(memory[memory.size() - 1 - i], kUntouched);
    }
    // The padding bytes at the end of each row, from offset w * 4 up to the stride, must never be
    // written.
    for (int y = 0; y < h; ++y)
      for (int p = w * 4; p < stride; ++p)
        ASSERT_EQ(base[static_cast<std::size_t>(y) * stride + p], kUntouched) << w << "x" << h << " row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, PluginContract, ::testing::ValuesIn(kPlugins),
                         [](const auto& info) { return std::string(info.param.label); });

// Before Init, Render returns S_OK but leaves the frame untouched, and OnClick still succeeds.
TEST(QuendrixObject, RendersNothingUntilInit) {
  IVisualization* object = nullptr;
  ASSERT_EQ(quendrix::CreateNebula(&object), S_OK);
  FrameBuffer f(20, 20, false, 0x00ABCDEF);
  const VisData loud = vis::testing::LoudBlock(255);
  EXPECT_EQ(object->Render(f.Pointer(), 20, 20, f.Pitch(), 32, &loud), S_OK);
  EXPECT_EQ(f.At(5, 5), 0xABCDEFu);
  EXPECT_EQ(object->OnClick(1, 2, 3), S_OK);
  EXPECT_EQ(object->Release(), 0u);
}

// Two objects, each made after the one before was released, get 12 identical loud blocks. Their
// pictures must be identical.
TEST(ZirkalonObject, ANewObjectAfterTheFirstWasReleasedStartsAfresh) {
  const VisData loud = vis::testing::LoudBlock(200);
  std::vector<std::uint32_t> first, second;
  for (auto* out : {&first, &second}) {
    IVisualization* object = nullptr;
    ASSERT_EQ(zirkalon::CreateZirkalon(&object), S_OK);
    FrameBuffer f(64, 48);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(object->Render(f.Pointer(), 64, 48, f.Pitch(), 32, &loud), S_OK);
    *out = f.TopDown();
    EXPECT_EQ(object->Release(), 0u);
  }
  EXPECT_EQ(first, second) << "the second object rebuilt its glow table and counters";
}

TEST(ZirkalonObject, ClickStopsTheCamera) {
  IVisualization* object = nullptr;
  ASSERT_EQ(zirkalon::CreateZirkalon(&object), S_OK);
  // The cast to the concrete class gives access to the effect's counters, which the interface does
  // not expose.
  auto* vis = static_cast<zirkalon::CZirkalonVis*>(object);
  FrameBuffer f(16, 16);
  const VisData quiet = vis::testing::SilentBlock();
  object->Render(f.Pointer(), 16, 16, f.Pitch(), 32, &quiet);
  EXPECT_EQ(object->OnClick(0, 0, 0), S_OK);
  object->Render(f.Pointer(), 16, 16, f.Pitch(), 32, &quiet);
  object->Render(f.Pointer(), 16, 16, f.Pitch(), 32, &quiet);
  // The render, the click and the two more renders leave the camera counter at 1 and the frame
  // counter at 3. So after the click, the camera counter no longer moves while the frame counter
  // does.
  EXPECT_EQ(vis->Effect().CameraCounter(), 1);
  EXPECT_EQ(vis->Effect().FrameCounter(), 3);
  object->Release();
}
}  // namespace
