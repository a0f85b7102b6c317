// Calls libVPlayer.so the way a client built apart from the engine does: dlopen, the one
// export, and a slot table declared here rather than the engine's own header.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/facade/tests/no_source_expectations.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
// Laid out field for field like a COM GUID so the engine can read it through QueryInterface.
struct Guid {
  std::uint32_t d1;
  std::uint16_t d2, d3;
  std::uint8_t d4[8];
};
// Three interface IDs: the player's and IUnknown's must be answered, and the frame's must be
// refused.
constexpr Guid kIidPlayer = {0xBBE368E9, 0xA9DA, 0x4E68, {0xA7, 0x20, 0xB6, 0x93, 0xA1, 0x65, 0x8D, 0xF9}};
constexpr Guid kIidUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kIidFrame = {0xA08C4E49, 0x989C, 0x48CC, {0xBB, 0x62, 0xFE, 0xFC, 0xFD, 0xF8, 0xFE, 0x96}};

using P = void*;
using Hwnd = void*;
// The engine's vtable order as a separately built client sees it: IUnknown's three slots, then one
// slot per IVMPlayer method, so the field order must match the engine's declaration order exactly.
struct Slots {
  std::int32_t (*QueryInterface)(P, const Guid*, void**);
  std::uint32_t (*AddRef)(P);
  std::uint32_t (*Release)(P);
  int (*Open)(P, const char*);
  int (*Play)(P, int);
  int (*Pause)(P, int);
  int (*Close)(P, int);
  int (*StepFrame)(P, int);
  int (*Previous)(P, int);
  int (*Next)(P, int);
  int (*SeekBackward)(P, int, int);
  int (*SeekForward)(P, int, int);
  int (*GetDuration)(P, int*);
  int (*GetPosition)(P, int*);
  int (*SetPosition)(P, int, int);
  int (*SetVideoOwner)(P, Hwnd);
  int (*SetVideoRect)(P, int, int, int, int);
  int (*ShowVideo)(P, int);
  int (*GetVideoSize)(P, int*, int*);
  int (*HideCursor)(P, int);
  int (*GetState)(P, int*);
  int (*SetRate)(P, int, int);
  int (*GetRate)(P, int*);
  int (*Reserved23)(P, int, int);
  int (*Reserved24)(P, int);
  int (*SetVolume)(P, int, int);
  int (*GetVolume)(P, int*);
  int (*HasVideo)(P, int*);
  int (*HasAudio)(P, int*);
  int (*GetFileTypeCounts)(P, int*, int*);
  int (*GetFileTypeInfo)(P, int, int*, char*, int, int*, char*, int, int*);
  int (*EnumCdDrives)(P, int*, char*, int, int*);
  int (*IsFullScreen)(P, int*);
  int (*SetFullScreen)(P, int);
  int (*GetTitleInfo)(P, int*, int*);
  int (*GetChapterInfo)(P, int, int*, int*);
  int (*PlayChapter)(P, int, int, int);
  int (*GetDiscType)(P, const char*, int*);
  int (*SetChannelMode)(P, int, int);
  int (*GetChannelMode)(P, int*);
  int (*SetSpectrumCallback)(P, int, int, int, int, int, int, void*, void*);
  int (*SetEqualizer)(P, int, int, const int*, int);
  int (*GetMediaInfo)(P, const char*, void*);
  int (*GetEvent)(P, int*, int*, std::intptr_t*, int);
  int (*SetNotifyWindow)(P, Hwnd, unsigned, std::intptr_t);
  int (*Reserved45)(P, int);
  int (*GrabFrame)(P, int, int, void**);
  int (*SetPlayMode)(P, int);
  int (*SelectAtPosition)(P, int, int);
  int (*ActivateAtPosition)(P, int, int);
  int (*SelectRelativeButton)(P, int, int);
  int (*ActivateButton)(P, int);
  int (*GetSubpictureInfo)(P, int*, int*, int*);
  int (*SelectSubpicture)(P, int, int, int);
  int (*GetSubpictureLanguage)(P, int, int*, char*, int);
  int (*GetAudioStreamInfo)(P, int*, int*);
  int (*SelectAudioStream)(P, int, int);
  int (*GetAudioStreamLanguage)(P, int, int*, char*, int);
  int (*GetAngleInfo)(P, int*, int*);
  int (*SelectAngle)(P, int, int);
  int (*Reserved60)(P, int, int);
  int (*Reserved61)(P, int);
  int (*Reserved62)(P, int, int, int, int);
  int (*SetClosedCaptions)(P, int, int);
  int (*GetClosedCaptions)(P, int*);
  int (*MenuCommand)(P, int, int);
  void (*Destructor[2])(P);  // slot 66: complete-object and deleting destructor
};
// 3 IUnknown slots plus 63 player methods give 66, and the two destructor entries make 68
// pointers.
static_assert(sizeof(Slots) == 68 * sizeof(void*));

// The first word of the engine object is its vtable pointer; each slot takes the object itself as
// its first argument.
struct Object {
  const Slots* slots;
};
using CreateFunction = std::int32_t (*)(Object**);

class VPlayerAbi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is loaded from the test program's own folder, not found through the loader's
    // search path.
    const std::string path = (disc_test::ProgramDir() / "libVPlayer.so").string();
    // Kept mapped after dlclose: the leak checker would count what the library's static
    // objects still hold as lost once its memory is gone.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW makes an unresolved symbol fail here instead of during a later call.
    ASSERT_NE(library_, nullptr) << dlerror();
    // The one export the client knows about.
    create_ = reinterpret_cast<CreateFunction>(dlsym(library_, "CreateVMPlayer"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    // The library stays mapped because it was opened with RTLD_NODELETE; this only drops the
    // handle.
    if (library_) dlclose(library_);
  }
  // Gives each test fresh drive settings and the folder the RealMedia test uses.
  disc_test::ScopedDriveSettings settings_;
  void* library_ = nullptr;
  CreateFunction create_ = nullptr;
};

TEST_F(VPlayerAbi, ExportsNoEngineInternals) {
  // Besides the factory only the window registry is exported (see VPlayer.map).
  EXPECT_NE(dlsym(library_, "_Z11PostMessageP6HWND__jml"), nullptr);
  // The engine's own factory and the source selector must not be reachable by name.
  EXPECT_EQ(dlsym(library_, "_ZN13CPlayerEngine11CreateOrGetEPP9IVMPlayer"), nullptr);
  EXPECT_EQ(dlsym(library_, "_Z18SelectSourcePlayerPKc"), nullptr);
}

TEST_F(VPlayerAbi, NoSourceAnswersThroughTheSlotTable) {
  Object* engine = nullptr;
  // A zero result with a non-null object, and the second create returns the same object.
  ASSERT_EQ(create_(&engine), 0);
  ASSERT_NE(engine, nullptr);
  const Slots& s = *engine->slots;
  Object* again = nullptr;
  ASSERT_EQ(create_(&again), 0);
  EXPECT_EQ(again, engine);

  void* out = nullptr;
  // Both successful QueryInterface calls add a reference: creation left the count at 1, so it is
  // now 3, and the two Releases below give 2, then 1.
  EXPECT_EQ(s.QueryInterface(engine, &kIidPlayer, &out), 0);
  EXPECT_EQ(out, engine);
  EXPECT_EQ(s.QueryInterface(engine, &kIidUnknown, &out), 0);
  // An unknown interface gets a failure result and a cleared out pointer.
  EXPECT_EQ(s.QueryInterface(engine, &kIidFrame, &out), static_cast<std::int32_t>(0x80004002u));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(s.Release(engine), 2u);
  EXPECT_EQ(s.Release(engine), 1u);

  // Outputs start at -7 so the test can tell whether a call without a source wrote them.
  int a = -7, b = -7, c = -7;
  std::intptr_t param = 0;
  char text[16] = {};
  char info[264] = {};
  void* frame = nullptr;
  std::array<int, kSlotCount> r;
  // Slots 0 to 2 are never filled below, so they keep kNotAResult for the comparison over every
  // slot.
  r.fill(kNotAResult);
  r[3] = s.Open(engine, "abc");
  r[4] = s.Play(engine, 0);
  r[5] = s.Pause(engine, 0);
  r[6] = s.Close(engine, 0);
  r[7] = s.StepFrame(engine, 0);
  r[8] = s.Previous(engine, 0);
  r[9] = s.Next(engine, 0);
  r[10] = s.SeekBackward(engine, 0, 5);
  r[11] = s.SeekForward(engine, 0, 5);
  r[12] = s.GetDuration(engine, &a);
  r[13] = s.GetPosition(engine, &a);
  r[14] = s.SetPosition(engine, 0, 100);
  r[15] = s.SetVideoOwner(engine, reinterpret_cast<Hwnd>(0x1234));
  r[16] = s.SetVideoRect(engine, 0, 0, 320, 240);
  r[17] = s.ShowVideo(engine, 1);
  r[18] = s.GetVideoSize(engine, &a, &b);
  r[19] = s.HideCursor(engine, 1);
  // Without a source, GetDuration, GetPosition and GetVideoSize left their outputs untouched.
  EXPECT_EQ(a, -7);
  r[20] = s.GetState(engine, &a);
  // GetState answers even without a source.
  EXPECT_EQ(a, 1);
  r[21] = s.SetRate(engine, 0, 9);
  r[22] = s.GetRate(engine, &a);
  r[23] = s.Reserved23(engine, 1, 2);
  r[24] = s.Reserved24(engine, 1);
  r[25] = s.SetVolume(engine, 0, 50);
  r[26] = s.GetVolume(engine, &a);
  r[27] = s.HasVideo(engine, &a);
  r[28] = s.HasAudio(engine, &a);
  r[29] = s.GetFileTypeCounts(engine, &a, &b);
  // The file-type counts and the first extension come from the engine itself, not from a source.
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 5);
  r[30] = s.GetFileTypeInfo(engine, 0, &a, text, 16, &b, nullptr, 0, nullptr);
  EXPECT_STREQ(text, "mpg");
  r[31] = s.EnumCdDrives(engine, &a, text, 16, &b);
  r[32] = s.IsFullScreen(engine, &a);
  r[33] = s.SetFullScreen(engine, 1);
  r[34] = s.GetTitleInfo(engine, &a, &b);
  r[35] = s.GetChapterInfo(engine, 0, &a, &b);
  r[36] = s.PlayChapter(engine, 0, 1, 1);
  r[37] = s.GetDiscType(engine, "Q:\\", &a);
  // Probing a drive letter works with no medium open.
  EXPECT_EQ(a, 1);
  r[38] = s.SetChannelMode(engine, 0, 3);
  r[39] = s.GetChannelMode(engine, &a);
  // The engine keeps the channel mode while no source is open, so reading it back gives the 3 just
  // set.
  EXPECT_EQ(a, 3);
  r[40] = s.SetSpectrumCallback(engine, 0, 100, 50, 1, 16, 32, nullptr, nullptr);
  r[41] = s.SetEqualizer(engine, 0, 0, nullptr, 0);
  r[42] = s.GetMediaInfo(engine, "abc", info);
  r[43] = s.GetEvent(engine, &a, &b, &param, 0);
  r[44] = s.SetNotifyWindow(engine, reinterpret_cast<Hwnd>(0x5678), 0x465, 0);
  r[45] = s.Reserved45(engine, 1);
  r[46] = s.GrabFrame(engine, 0, -1, &frame);
  r[47] = s.SetPlayMode(engine, 1);
  r[48] = s.SelectAtPosition(engine, 1, 1);
  r[49] = s.ActivateAtPosition(engine, 1, 1);
  r[50] = s.SelectRelativeButton(engine, 0, 1);
  r[51] = s.ActivateButton(engine, 0);
  r[52] = s.GetSubpictureInfo(engine, &a, &b, &c);
  r[53] = s.SelectSubpicture(engine, 0, 1, 1);
  r[54] = s.GetSubpictureLanguage(engine, 0, &a, text, 16);
  r[55] = s.GetAudioStreamInfo(engine, &a, &b);
  r[56] = s.SelectAudioStream(engine, 0, 1);
  r[57] = s.GetAudioStreamLanguage(engine, 0, &a, text, 16);
  r[58] = s.GetAngleInfo(engine, &a, &b);
  r[59] = s.SelectAngle(engine, 0, 1);
  r[60] = s.Reserved60(engine, 1, 2);
  r[61] = s.Reserved61(engine, 1);
  r[62] = s.Reserved62(engine, 1, 2, 3, 4);
  r[63] = s.SetClosedCaptions(engine, 0, 1);
  r[64] = s.GetClosedCaptions(engine, &a);
  r[65] = s.MenuCommand(engine, 0, 1);
  // Every slot is checked against its expected no-source result, and the slot number is named when
  // one differs.
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(r[slot], kNoSourceResults[slot]) << "slot " << slot;
  EXPECT_EQ(frame, nullptr);

  // The last Release runs the destructor through slot 66; a later call makes a new engine.
  EXPECT_EQ(s.Release(engine), 0u);
  Object* fresh = nullptr;
  // The engine was destroyed at count 0, so this makes a new one with count 1: AddRef gives 2, and
  // two Releases bring it to 0.
  ASSERT_EQ(create_(&fresh), 0);
  EXPECT_EQ(fresh->slots->AddRef(fresh), 2u);
  fresh->slots->Release(fresh);
  EXPECT_EQ(fresh->slots->Release(fresh), 0u);
}
// Sets an environment variable (or removes it, given null) for one scope.
class EnvFor {
 public:
  // The old value is copied into a string because a later setenv may make getenv's pointer
  // invalid.
  EnvFor(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Restores the old value, or removes the variable when it had none.
  ~EnvFor() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  EnvFor(const EnvFor&) = delete;
  EnvFor& operator=(const EnvFor&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool MediaFiltersLoaded() {
  // RTLD_NOLOAD returns a handle only when the library is already mapped, and it adds a reference
  // that the dlclose gives back.
  void* media = dlopen("libplatform_media.so", RTLD_NOW | RTLD_NOLOAD);
  if (media != nullptr) dlclose(media);
  return media != nullptr;
}

// The media filters (FFmpeg, MIDI) are loaded with the first file a filter graph plays, not
// with the library: an MP3 plays without them.
TEST_F(VPlayerAbi, MediaFiltersLoadWithTheFirstFileThatNeedsAGraph) {
  const char* fixtures = std::getenv("MORVANE_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  const std::filesystem::path folder(fixtures);
  Object* engine = nullptr;
  ASSERT_EQ(create_(&engine), 0);
  const Slots& s = *engine->slots;
  // This must hold before any file plays through a graph, so the check comes first.
  EXPECT_FALSE(MediaFiltersLoaded());
  // ".mp3" goes to the MP3 source, so this open does not need the filter graph.
  EXPECT_EQ(s.Open(engine, ("file:" + (folder / "mp3player" / "short.mp3").string()).c_str()), 0);
  EXPECT_EQ(s.Close(engine, 0), 0);
  EXPECT_FALSE(MediaFiltersLoaded());
  // ".wav" has no suffix of its own, so it goes to the filter graph, and the graph's duration
  // shows that it really opened.
  EXPECT_EQ(s.Open(engine, ("file:" + (folder / "media" / "stereo16.wav").string()).c_str()), 0);
  int duration = 0;
  EXPECT_EQ(s.GetDuration(engine, &duration), 0);
  EXPECT_GT(duration, 0);
  EXPECT_EQ(s.Close(engine, 0), 0);
  // The filters stay loaded after Close.
  EXPECT_TRUE(MediaFiltersLoaded());
  s.Release(engine);
}

// A client outside the program folder, with fresh settings (no engines.ini anywhere), still
// finds the RealMedia module installed beside libVPlayer.so.
TEST_F(VPlayerAbi, RealMediaModuleBesideTheLibraryWithoutAnySetting) {
  // A folder under the test's fresh settings, apart from the folder that holds the library.
  const std::filesystem::path elsewhere = settings_.folder() / "client";
  std::filesystem::create_directories(elsewhere);
  const char* fixtures = std::getenv("MORVANE_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  const std::string clip = "file:" + (std::filesystem::path(fixtures) / "realmedia" / "rv10.rm").string();
  // The program folder now points away from the library, and the RealMedia module folder variable
  // is removed, so neither setting leads to the module.
  EnvFor programs("MORVANE_PROGRAM_DIR", elsewhere.c_str());
  EnvFor moduleFolder("MORVANE_REALMEDIA_ENGINE_DIR", nullptr);
  Object* engine = nullptr;
  // The engine is made after both variables are set; they go back to their old values when the
  // test ends.
  ASSERT_EQ(create_(&engine), 0);
  const Slots& s = *engine->slots;
  EXPECT_EQ(s.Open(engine, clip.c_str()), 0);
  EXPECT_EQ(s.Close(engine, 0), 0);
  s.Release(engine);
}

}  // namespace
