// The built plug-ins loaded by path, as a host loads them: the table of operations seen
// through a host's own declaration, golden frames, and every size and signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "visualizations/host/host_session.h"
#include "visualizations/host/plugin_library.h"
#include "visualizations/tests/host_test_paths.h"

namespace vishost {
namespace {
namespace fs = std::filesystem;

// The plug-in libraries sit in the "visualizations" subfolder of the program folder, beside
// vishost.
fs::path PluginFolder() { return testing::ProgramFolder() / "visualizations"; }

// Each parameterised test below runs once per file, and each instance is named after the file's
// stem.
const char* const kPluginFiles[] = {"Zirkalon.so", "QuendrixPlugin.so"};

// A host's own view of the object: a pointer to a table of plain functions taking the
// object first, in slot order.
struct HostGuid {
  // These fields follow the usual GUID layout: one 32-bit value, two 16-bit values, then eight
  // bytes.
  std::uint32_t a;
  std::uint16_t b, c;
  std::uint8_t d[8];
};
// The field order must match the plug-in's slot order exactly, because each call jumps through
// whatever pointer sits at that offset. Moving one entry would send every later call to the wrong
// function.
struct HostVisTable {
  std::int32_t (*QueryInterface)(void* self, const HostGuid* iid, void** out);
  std::uint32_t (*AddRef)(void* self);
  std::uint32_t (*Release)(void* self);
  std::int32_t (*Init)(void* self, std::int32_t);
  std::int32_t (*GetInfo)(void* self, char* name, char* author, char* description);
  std::int32_t (*GetOptions)(void* self, std::int32_t* a, std::uint8_t* b, std::int32_t);
  std::int32_t (*Render)(void* self, std::uint32_t* pixels, std::int32_t w, std::int32_t h, std::int32_t pitch,
                         std::int32_t bits, const void* data);
  std::int32_t (*OnClick)(void* self, std::int32_t, std::int32_t, std::int32_t);
  std::int32_t (*SetConfigFile)(void* self, const char* path);
  std::int32_t (*Reserved)(void* self, std::int32_t);
};
// The object's first word is read as the pointer to its table, so casting the created interface to
// this type reaches the same functions a host written in plain C would call.
struct HostVisObject {
  const HostVisTable* table;
};

class LoadedPlugin : public ::testing::TestWithParam<const char*> {
 protected:
  // A fixed seed and a fixed frame time are set through the environment before each test, so that
  // frames can repeat from one run to the next.
  void SetUp() override {
    setenv("MORVANE_VIS_SEED", "7", 1);
    setenv("MORVANE_VIS_FRAME_MS", "16", 1);
    ASSERT_TRUE(library_.Load(PluginFolder() / GetParam())) << library_.Error();
  }
  CPluginLibrary library_;
};

TEST_P(LoadedPlugin, TableSlotsWorkThroughAHostsOwnDeclaration) {
  ComPtr<IVisualization> created = library_.Create();
  ASSERT_TRUE(created);
  auto* object = reinterpret_cast<HostVisObject*>(created.Get());
  const HostVisTable& t = *object->table;
  // The created ComPtr holds one reference, so AddRef gives 2 and the matching Release gives 1
  // again.
  EXPECT_EQ(t.AddRef(object), 2u);
  EXPECT_EQ(t.Release(object), 1u);
  const HostGuid visIid{0x68771FAB, 0x618A, 0x4BFB, {0x9D, 0x66, 0x01, 0x20, 0xDE, 0x32, 0x3D, 0x51}};
  void* out = nullptr;
  // QueryInterface for the visualization id returns the object itself and adds a reference, which
  // the next Release takes back to 1.
  ASSERT_EQ(t.QueryInterface(object, &visIid, &out), 0);
  EXPECT_EQ(out, object);
  EXPECT_EQ(t.Release(object), 1u);
  char name[100] = {}, author[100] = {}, description[100] = {};
  EXPECT_EQ(t.GetInfo(object, name, author, description), 0);
  EXPECT_TRUE(std::string(name) == "Zirkalon" || std::string(name) == "Nebula") << name;
  std::int32_t a = -1;
  std::uint8_t b = 0;
  // GetOptions must write 0 and 1 whatever a and b held before the call.
  EXPECT_EQ(t.GetOptions(object, &a, &b, 0), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(t.SetConfigFile(object, ""), 0);
  EXPECT_EQ(t.Init(object, 0), 0);
  EXPECT_EQ(t.OnClick(object, 1, 2, 3), 0);
  EXPECT_EQ(t.Reserved(object, 0), 0);
  std::vector<std::uint32_t> pixels(64 * 48, 0x00777777);
  VisData data{};
  // The pitch of 256 bytes is 64 pixels times 4 bytes. A 24-bit request is refused with E_FAIL,
  // and the grey fill must stay where it was.
  EXPECT_EQ(t.Render(object, pixels.data(), 64, 48, 256, 24, &data), static_cast<std::int32_t>(E_FAIL));
  EXPECT_EQ(pixels[100], 0x00777777u);
  EXPECT_EQ(t.Render(object, pixels.data(), 64, 48, 256, 32, &data), 0);
}

TEST_P(LoadedPlugin, RendersEverySignalAtEverySize) {
  // Only the 1280-wide frames use a bottom-up buffer. The 320 x 240 frames run for 60 frames; the
  // larger sizes run for 4.
  const std::pair<int, int> sizes[] = {{320, 240}, {1280, 720}, {1920, 1080}};
  for (SignalKind signal : {SignalKind::Silence, SignalKind::Sine, SignalKind::Music}) {
    for (auto [w, h] : sizes) {
      SessionOptions options;
      options.width = w;
      options.height = h;
      options.bottomUp = w == 1280;
      CHostSession session(library_.Create(), MakeSignal(signal), options);
      ASSERT_EQ(session.InitResult(), S_OK);
      ASSERT_EQ(session.RenderThrough(w == 320 ? 60 : 4), S_OK) << w << "x" << h;
      const auto pixels = session.TopDownPixels();
      std::size_t lit = 0;
      // Only the low 24 bits of a pixel count as lit; the top byte is ignored.
      for (std::uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
      EXPECT_GT(lit, 0u) << "every effect shows something, even for silence";
    }
  }
}

// The name generator turns each file name into its stem, for example Zirkalon or QuendrixPlugin.
INSTANTIATE_TEST_SUITE_P(BothPlugins, LoadedPlugin, ::testing::ValuesIn(kPluginFiles),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

// Golden frames at 160 x 120 from the music-like signal with a fixed seed and clock.
// MORVANE_UPDATE_GOLDENS=1 writes them anew into the source tree.
TEST(GoldenFrames, MatchTheStoredPictures) {
  const fs::path goldens = testing::GoldensFolder();
  // Only the presence of MORVANE_UPDATE_GOLDENS is checked, so even an empty value switches the
  // test to writing.
  const bool update = std::getenv("MORVANE_UPDATE_GOLDENS") != nullptr;
  setenv("MORVANE_VIS_SEED", "7", 1);
  setenv("MORVANE_VIS_FRAME_MS", "16", 1);
  for (const char* file : kPluginFiles) {
    CPluginLibrary library;
    ASSERT_TRUE(library.Load(PluginFolder() / file)) << library.Error();
    SessionOptions options;
    options.width = 160;
    options.height = 120;
    CHostSession session(library.Create(), MakeSignal(SignalKind::Music), options);
    // One session serves frames 1, 50 and 220 in rising order.
    for (int frame : {1, 50, 220}) {
      ASSERT_EQ(session.RenderThrough(frame), S_OK);
      // Each golden file is named after the plug-in file's stem and the frame number, for example
      // QuendrixPlugin-50.png.
      const auto golden = goldens / (fs::path(file).stem().string() + "-" + std::to_string(frame) + ".png");
      const auto pixels = session.TopDownPixels();
      if (update) {
        // In update mode the picture is only written; nothing is compared.
        ASSERT_TRUE(WritePng(golden, pixels, 160, 120)) << golden;
        continue;
      }
      std::vector<std::uint32_t> expected;
      int w = 0, h = 0;
      ASSERT_TRUE(ReadPng(golden, expected, w, h)) << golden << " is missing; run with MORVANE_UPDATE_GOLDENS=1";
      ASSERT_EQ(w, 160);
      ASSERT_EQ(h, 120);
      std::size_t differing = 0;
      // All 160 x 120 = 19200 pixels must match exactly; there is no tolerance.
      for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != expected[i];
      EXPECT_EQ(differing, 0u) << golden;
    }
  }
}
}  // namespace
}  // namespace vishost
