// CRealPlayerSource against the fake engine module: what it asks of the module, in which
// order, what the module's calls back do, and that every failing step lets go of all.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sources/realmedia/real_player_source.h"
#include "engine/sources/realmedia/tests/fake_real_module.h"
#include "platform/base/messages.h"
#include "tests/support/temp_folder.h"

namespace {
using Calls = std::vector<std::string>;

// One event as taken from the source's queue. The defaulted == lets whole vectors of events be
// compared in a single EXPECT_EQ.
struct Event {
  int category, code;
  std::intptr_t param;
  bool operator==(const Event&) const = default;
};

// Properties given with a request for sites.
class TestBuffer final : public IRealBuffer {
 public:
  explicit TestBuffer(std::string text) : text_(std::move(text)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealBuffer>(this, iid, out, IID_IRealBuffer);
  }
  ULONG AddRef() override { return ++refs_; }
  // The buffer deletes itself at zero references. GetPropertyCString hands it out with one
  // reference, so the caller's single Release frees it.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  const BYTE* GetBuffer() override { return reinterpret_cast<const BYTE*>(text_.c_str()); }
  // The size counts the terminating null, so "left" has a size of 5.
  ULONG GetSize() override { return static_cast<ULONG>(text_.size() + 1); }

 private:
  std::string text_;
  ULONG refs_ = 0;
};

// A property bag answering GetPropertyCString from a fixed map. A name that is not in the map
// answers E_FAIL.
class TestValues final : public IRealValues {
 public:
  explicit TestValues(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealValues>(this, iid, out, IID_IRealValues);
  }
  // The counts are fixed at 1 because the object lives on the test's stack and must never be
  // deleted through Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetPropertyCString(const char*, IRealBuffer*) override { return E_NOTIMPL; }
  HRESULT GetPropertyCString(const char* name, IRealBuffer** value) override {
    const auto it = values_.find(name);
    if (it == values_.end()) return E_FAIL;
    *value = new TestBuffer(it->second);
    (*value)->AddRef();
    return S_OK;
  }

 private:
  std::map<std::string, std::string> values_;
};

// Records how the source answers an authentication request.
class TestResponse final : public IRealAuthenticationResponse {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealAuthenticationResponse>(this, iid, out, IID_IRealAuthenticationResponse);
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AuthenticationDone(HRESULT result, const char* user, const char* password) override {
    this->result = result;
    // gotUser starts true, so it ends false only if AuthenticationDone ran with both credentials
    // null.
    gotUser = user != nullptr || password != nullptr;
    return S_OK;
  }
  HRESULT result = S_OK;
  bool gotUser = true;
};

class RealPlayerSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test keeps the fake loaded, so its state outlives the source's own load.
    handle_ = dlopen((std::string(FAKE_REALENGINE_DIR) + "/libvprealengine.so").c_str(), RTLD_NOW);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // The fake's state is reset to defaults, so each test starts with every result S_OK and no
    // recorded calls.
    module_ = reinterpret_cast<FakeRealModuleStateFunction>(dlsym(handle_, "FakeRealModuleState"))();
    *module_ = FakeRealModule{};
    // Attach adopts the reference the factory returns without adding one.
    source_ = ComPtr<IVMPlayer>::Attach(CreateRealPlayerSource());
    // Events posted while the source is made are dropped, so tests see only their own.
    Drain();
  }
  void TearDown() override {
    // The source is released before the checks so its teardown has run. dlclose comes last because
    // module_ points into the fake library.
    source_.Reset();
    EXPECT_EQ(module_->liveObjects, 0);
    EXPECT_FALSE(module_->context);
    if (handle_) dlclose(handle_);
  }
  std::vector<Event> Drain() {
    std::vector<Event> events;
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (source_->GetEvent(&category, &code, &param, 0) == 0) events.push_back({category, code, param});
    return events;
  }
  // exchange returns the recorded calls and leaves the list empty, so each check sees only the
  // calls since the last take.
  Calls TakeCalls() { return std::exchange(module_->calls, {}); }
  // Opens and starts playback, then drops the calls and events that caused, so a test starts from
  // playing with a clean record.
  void OpenPlaying() {
    ASSERT_EQ(source_->Open("file:/media/clip.rm"), 0);
    ASSERT_EQ(source_->Play(0), 0);
    TakeCalls();
    Drain();
  }
  template <typename T>
  ComPtr<T> ContextAs(REFIID iid) {
    ComPtr<T> out;
    // Uses the context the fake keeps from SetClientContext, so this is valid only while media is
    // open.
    EXPECT_EQ(module_->context->QueryInterface(iid, out.PutVoid()), S_OK);
    return out;
  }

  // Points the engine folder variable at the fake for as long as the fixture lives; tests that
  // need other folders override it.
  test_support::ScopedEnv folder_{"MORVANE_REALMEDIA_ENGINE_DIR", std::string(FAKE_REALENGINE_DIR)};
  void* handle_ = nullptr;
  FakeRealModule* module_ = nullptr;
  ComPtr<IVMPlayer> source_;
};

// Open's calls run in this order: engine, player, hook, advise sink, client context, error sink,
// then the URL. Close(1) reaches nothing in the module. Close(0) undoes the setup in reverse and
// stops the player first. A third Close answers 2, as every call does when nothing is open.
TEST_F(RealPlayerSourceTest, OpenAndCloseSpeakToTheModuleInOrder) {
  ASSERT_EQ(source_->Open("file:/media/clip.rm"), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"CreateEngine", "engine.CreatePlayer", "hooks.AddHook", "player.AddAdviseSink",
                                "player.SetClientContext", "errors.AddErrorSink 0-6",
                                "player.OpenURL file:/media/clip.rm"}));
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventStateChanged, kStateStopped}}));
  EXPECT_EQ(source_->Close(1), 0);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(source_->Close(0), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"player.Stop", "errors.RemoveErrorSink", "hooks.RemoveHook",
                                "player.RemoveAdviseSink", "engine.ClosePlayer", "CloseEngine"}));
  EXPECT_EQ(module_->liveObjects, 0);
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventStateChanged, kStateNoMedia}}));
  EXPECT_EQ(source_->Close(0), 2);
}

TEST_F(RealPlayerSourceTest, AFailingOpenStepLetsGoOfEverythingItMade) {
  struct Case {
    const char* name;
    // A pointer to member picks which of the fake's result fields the case turns into E_FAIL.
    HRESULT FakeRealModule::*result;
    Calls calls;
  };
  // Only what was made is undone. A failed engine leaves nothing to close. A failed player closes
  // the engine. A failed OpenURL removes the sinks and hook in reverse and then closes the player
  // and the engine.
  const Case cases[] = {
      {"engine", &FakeRealModule::createEngineResult, {"CreateEngine"}},
      {"player", &FakeRealModule::createPlayerResult, {"CreateEngine", "engine.CreatePlayer", "CloseEngine"}},
      {"open",
       &FakeRealModule::openResult,
       {"CreateEngine", "engine.CreatePlayer", "hooks.AddHook", "player.AddAdviseSink", "player.SetClientContext",
        "errors.AddErrorSink 0-6", "player.OpenURL file:/media/clip.rm", "errors.RemoveErrorSink",
        "hooks.RemoveHook", "player.RemoveAdviseSink", "engine.ClosePlayer", "CloseEngine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *module_ = FakeRealModule{};
    module_->*c.result = E_FAIL;
    // Each failing step makes Open answer 1 and leaves the state at no media.
    EXPECT_EQ(source_->Open("file:/media/clip.rm"), 1);
    EXPECT_EQ(TakeCalls(), c.calls);
    EXPECT_EQ(module_->liveObjects, 0);
    EXPECT_FALSE(module_->context);
    int state = 0;
    EXPECT_EQ(source_->GetState(&state), 0);
    EXPECT_EQ(state, kStateNoMedia);
    EXPECT_EQ(source_->Close(0), 2);
    EXPECT_TRUE(TakeCalls().empty());
  }
}

TEST_F(RealPlayerSourceTest, AModuleWithoutOptionalInterfacesStillOpens) {
  // With both optional interfaces withheld, their add and remove calls drop out of the open and
  // close sequences, and Open still answers 0.
  module_->offerErrorSinkControl = false;
  module_->offerHookManager = false;
  ASSERT_EQ(source_->Open("file:/media/clip.rm"), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"CreateEngine", "engine.CreatePlayer", "player.AddAdviseSink",
                                "player.SetClientContext", "player.OpenURL file:/media/clip.rm"}));
  EXPECT_EQ(source_->Close(0), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"player.Stop", "player.RemoveAdviseSink", "engine.ClosePlayer", "CloseEngine"}));
}

TEST_F(RealPlayerSourceTest, DestroyingAnOpenSourceReleasesTheModule) {
  ASSERT_EQ(source_->Open("file:/media/clip.rm"), 0);
  TakeCalls();
  // Releasing an open source makes the same calls as Close(0).
  source_.Reset();
  EXPECT_EQ(TakeCalls(), (Calls{"player.Stop", "errors.RemoveErrorSink", "hooks.RemoveHook",
                                "player.RemoveAdviseSink", "engine.ClosePlayer", "CloseEngine"}));
}

// Three cases fail to open: the variable is set but empty, the folder has no library, or the
// library has no entry points. Each answers 1 without any module call.
TEST_F(RealPlayerSourceTest, WithoutSettingOrUsableLibraryOpenAnswers1AndUnloads) {
  test_support::TempFolder empty;
  const std::string emptyLibrary = std::string(EMPTY_REALENGINE_DIR) + "/libvprealengine.so";
  const struct {
    const char* name;
    std::optional<std::string> folder;
  } cases[] = {{"setting empty", std::string()},
               {"no library in the folder", empty.Path().string()},
               {"no entry points", std::string(EMPTY_REALENGINE_DIR)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScopedEnv env("MORVANE_REALMEDIA_ENGINE_DIR", c.folder);
    EXPECT_EQ(source_->Open("file:/media/clip.rm"), 1);
    // With RTLD_NOLOAD, dlopen returns null only when the library is not loaded, so this shows the
    // source unloaded the library after rejecting it.
    EXPECT_EQ(dlopen(emptyLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_TRUE(TakeCalls().empty());
  }
  // Without the variable, the settings file decides; a sandbox without it has no module.
  test_support::XdgSandbox sandbox;
  test_support::ScopedEnv unset("MORVANE_REALMEDIA_ENGINE_DIR", std::nullopt);
  EXPECT_EQ(source_->Open("file:/media/clip.rm"), 1);
  // A null URL answers 4, checked apart from whether a module is found.
  EXPECT_EQ(source_->Open(nullptr), 4);
}

TEST_F(RealPlayerSourceTest, TheSettingsFileNamesTheModuleFolder) {
  test_support::XdgSandbox sandbox;
  test_support::ScopedEnv unset("MORVANE_REALMEDIA_ENGINE_DIR", std::nullopt);
  std::filesystem::create_directories(sandbox.SettingsFolder());
  // The settings file in the sandbox names the fake's folder under section RealMedia, key Folder,
  // and the source loads from there.
  std::ofstream(sandbox.SettingsFolder() / "engines.ini") << "[RealMedia]\nFolder=" << FAKE_REALENGINE_DIR << "\n";
  EXPECT_EQ(source_->Open("file:/media/clip.rm"), 0);
  EXPECT_EQ(source_->Close(0), 0);
}

// Without a setting of the user's, the registration beside the programs names the folder.
TEST_F(RealPlayerSourceTest, TheProgramFolderRegistersTheInstalledModule) {
  test_support::XdgSandbox sandbox;
  test_support::TempFolder programs;
  test_support::ScopedEnv unset("MORVANE_REALMEDIA_ENGINE_DIR", std::nullopt);
  // The program folder is set to a temporary folder that holds the same kind of registration, with
  // the user settings folder left empty.
  test_support::ScopedEnv programFolder("MORVANE_PROGRAM_DIR", programs.Path().string());
  std::ofstream(programs.Path() / "engines.ini") << "[RealMedia]\nFolder=" << FAKE_REALENGINE_DIR << "\n";
  EXPECT_EQ(source_->Open("file:/media/clip.rm"), 0);
  EXPECT_EQ(source_->Close(0), 0);
}

// Without media, the playback controls answer 2. GetMediaInfo with a null output answers 4 even
// here. SetVideoOwner and GetState still answer 0. None of these calls reach the module.
TEST_F(RealPlayerSourceTest, OperationsWithoutMediaAnswer2) {
  int value = 0;
  MediaInfo info{};
  EXPECT_EQ(source_->Play(0), 2);
  EXPECT_EQ(source_->Pause(0), 2);
  EXPECT_EQ(source_->SeekForward(0, 5), 2);
  EXPECT_EQ(source_->GetPosition(&value), 2);
  EXPECT_EQ(source_->SetRate(0, kRateNormal), 2);
  EXPECT_EQ(source_->GetMediaInfo(nullptr, &info), 2);
  EXPECT_EQ(source_->GetMediaInfo(nullptr, nullptr), 4);
  EXPECT_EQ(source_->SetVideoOwner(nullptr), 0);
  EXPECT_EQ(source_->GetState(&value), 0);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(RealPlayerSourceTest, PlayPauseAndRateFollowTheModulesAnswers) {
  ASSERT_EQ(source_->Open("file:/media/clip.rm"), 0);
  TakeCalls();
  Drain();
  // A first argument of 1 answers 0 and reaches nothing in the module, as Close(1), SetRate(1,
  // ...) and SetPosition(1, ...) also do below.
  EXPECT_EQ(source_->Play(1), 0);
  EXPECT_TRUE(TakeCalls().empty());
  module_->beginResult = E_FAIL;
  // A refused Begin answers 1 and posts nothing. The next Play starts the player, and a Play while
  // already playing answers 2, so only one state event and one rate event come out.
  EXPECT_EQ(source_->Play(0), 1);
  module_->beginResult = S_OK;
  EXPECT_EQ(source_->Play(0), 0);
  EXPECT_EQ(source_->Play(0), 2);
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventStateChanged, kStatePlaying},
                                          {kEventCategoryNotify, kEventRateChanged, kRateNormal}}));
  // A pause the module refuses is reported and changes nothing.
  module_->pauseResult = E_FAIL;
  EXPECT_EQ(source_->Pause(0), 1);
  EXPECT_TRUE(Drain().empty());
  module_->pauseResult = S_OK;
  // A paused rate is carried out as player.Pause, and Pause while paused resumes with
  // player.Begin. kRateFast2 and the unknown rate 10 answer 2 without a call.
  EXPECT_EQ(source_->SetRate(0, kRatePaused), 0);
  int rate = 0;
  EXPECT_EQ(source_->GetRate(&rate), 0);
  EXPECT_EQ(rate, kRatePaused);
  EXPECT_EQ(source_->Pause(0), 0);  // resumes
  EXPECT_EQ(source_->SetRate(0, kRateFast2), 2);
  EXPECT_EQ(source_->SetRate(0, 10), 2);
  EXPECT_EQ(source_->SetRate(1, kRatePaused), 0);
  // The first Begin and the first Pause are the refused ones; they are still recorded.
  EXPECT_EQ(TakeCalls(), (Calls{"player.Begin", "player.Begin", "player.Pause", "player.Pause", "player.Begin"}));
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventStateChanged, kStatePaused},
                                          {kEventCategoryNotify, kEventRateChanged, kRatePaused},
                                          {kEventCategoryNotify, kEventStateChanged, kStatePlaying},
                                          {kEventCategoryNotify, kEventRateChanged, kRateNormal}}));
  // GrabFrame answers 2 for this source even while media plays.
  EXPECT_EQ(source_->GrabFrame(0, -1, nullptr), 2);
}

TEST_F(RealPlayerSourceTest, SeeksComeFromTheReportedPositionAndStopAtTheStart) {
  OpenPlaying();
  auto sink = module_->adviseSink;
  ASSERT_TRUE(sink);
  // Seek amounts are whole seconds taken from the last reported position, 3000 ms here.
  sink->OnPosLength(3000, 60000);
  EXPECT_EQ(source_->SeekForward(0, 10), 0);
  EXPECT_EQ(source_->SeekBackward(0, 2), 0);
  EXPECT_EQ(source_->SeekBackward(0, 5), 0);  // before the start: the start
  EXPECT_EQ(source_->SetPosition(0, -20), 0);
  EXPECT_EQ(source_->SetPosition(1, 500), 0);
  EXPECT_EQ(source_->SetPosition(0, 45000), 0);
  // Worked through: 3000 + 10 s gives 13000. 3000 - 2 s gives 1000. 3000 - 5 s falls below zero
  // and gives 0, as does SetPosition -20. SetPosition(1, 500) makes no call, and 45000 is passed
  // as given. That is five seeks from six calls.
  EXPECT_EQ(TakeCalls(),
            (Calls{"player.Seek 13000", "player.Seek 1000", "player.Seek 0", "player.Seek 0", "player.Seek 45000"}));
  module_->seekResult = E_FAIL;
  // A refused Seek makes both SetPosition and SeekForward answer 1.
  EXPECT_EQ(source_->SetPosition(0, 100), 1);
  EXPECT_EQ(source_->SeekForward(0, 1), 1);
}

TEST_F(RealPlayerSourceTest, PresentationProgressBecomesEvents) {
  OpenPlaying();
  auto sink = module_->adviseSink;
  // The five progress calls post three media-changed events, and the close posts the end of media.
  // The position and length come from the last OnPosLength.
  sink->OnPresentationOpened();
  sink->OnPosLength(100, 2000);
  sink->OnPosLength(200, 2000);
  sink->OnBuffering(0, 50);
  sink->OnPreSeek(0, 100);
  int position = 0, length = 0;
  EXPECT_EQ(source_->GetPosition(&position), 0);
  EXPECT_EQ(source_->GetDuration(&length), 0);
  EXPECT_EQ(position, 200);
  EXPECT_EQ(length, 2000);
  sink->OnPresentationClosed();
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryNotify, kEventMediaChanged, 0},
                                          {kEventCategoryNotify, kEventMediaChanged, 0},
                                          {kEventCategoryNotify, kEventMediaChanged, 0},
                                          {kEventCategoryNotify, kEventEndOfMedia, 0}}));
  int state = 0;
  source_->GetState(&state);
  EXPECT_EQ(state, kStatePlaying);  // the end does not change the state
}

TEST_F(RealPlayerSourceTest, AuthenticationIsRefusedAndOutsideErrorsStayInside) {
  OpenPlaying();
  // The client context also answers as an authentication request. The source refuses with
  // REAL_E_NOT_AUTHORIZED and passes null for both user and password.
  auto request = ContextAs<IRealAuthenticationRequest>(IID_IRealAuthenticationRequest);
  TestResponse response;
  EXPECT_EQ(request->GetAuthentication(&response), S_OK);
  EXPECT_EQ(response.result, REAL_E_NOT_AUTHORIZED);
  EXPECT_FALSE(response.gotUser);
  // The module's error makes the source ask for the text of code 77. The error then comes out as
  // one error-category event with param 0, not with the module's code.
  module_->errorSink->ErrorOccurred(1, 77, 0, "bad", nullptr);
  EXPECT_EQ(TakeCalls(), (Calls{"messages.GetErrorText 77"}));
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryError, kEventAuthenticationRequest, 0}}));
  ComPtr<IUnknown> other;
  // The context does not hand out the player's own interface.
  EXPECT_EQ(module_->context->QueryInterface(IID_IRealPlayer, other.PutVoid()), E_NOINTERFACE);
}

TEST_F(RealPlayerSourceTest, SitesAreMadeAsChildrenOfTheVideoOwnerAndUndone) {
  // The owner value is only compared with the parent the fake records for each site.
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  source_->SetVideoOwner(owner);
  OpenPlaying();
  auto supplier = ContextAs<IRealSiteSupplier>(IID_IRealSiteSupplier);
  // A null property bag is refused with E_INVALIDARG and makes no site.
  EXPECT_EQ(supplier->SitesNeeded(1, nullptr), E_INVALIDARG);
  // When playto is given, it becomes the site's channel and the name is not used as a layout
  // group.
  TestValues playTo(std::map<std::string, std::string>{{"playto", "left"}, {"name", "ignored"}});
  ASSERT_EQ(supplier->SitesNeeded(1, &playTo), S_OK);
  EXPECT_EQ(module_->siteParent, owner);
  // Every site is made with this fixed combination of three style flags.
  EXPECT_EQ(module_->siteStyle, 0x40000000u | 0x10000000u | 0x02000000u);
  EXPECT_EQ(module_->siteChannel, "left");
  EXPECT_EQ(module_->siteLayoutGroup, "");
  TestValues named(std::map<std::string, std::string>{{"name", "main"}});
  ASSERT_EQ(supplier->SitesNeeded(2, &named), S_OK);
  EXPECT_EQ(module_->siteLayoutGroup, "main");
  // Each site is made through the factory, created under the owner, watched by the source, and
  // then added to the site manager.
  EXPECT_EQ(TakeCalls(), (Calls{"factory.CreateInstance", "site.Create", "site.AttachWatcher", "sites.AddSite",
                                "factory.CreateInstance", "site.Create", "site.AttachWatcher", "sites.AddSite"}));
  // An id never handed out (7) is refused. Site 2 is removed from the manager before it is
  // unwatched and destroyed.
  EXPECT_EQ(supplier->SitesNotNeeded(7), E_INVALIDARG);
  EXPECT_EQ(supplier->SitesNotNeeded(2), S_OK);
  EXPECT_EQ(TakeCalls(), (Calls{"sites.RemoveSite", "site.DetachWatcher", "site.Destroy"}));
  // A site the manager refuses is undone at once.
  module_->addSiteResult = E_FAIL;
  // When AddSite fails, its result comes back to the caller and the new site is unwatched and
  // destroyed rather than kept.
  EXPECT_EQ(supplier->SitesNeeded(3, &named), E_FAIL);
  EXPECT_EQ(TakeCalls(), (Calls{"factory.CreateInstance", "site.Create", "site.AttachWatcher", "sites.AddSite",
                                "site.DetachWatcher", "site.Destroy"}));
  // Site 1 is still there: closing undoes it.
  EXPECT_EQ(source_->Close(0), 0);
  const Calls calls = TakeCalls();
  // Only the presence of the destroy call is checked, since the close sequence also holds the
  // usual teardown calls.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "site.Destroy"), calls.end());
}

TEST_F(RealPlayerSourceTest, TheSiteWatcherKeepsOneSiteAndTheFirstSize) {
  OpenPlaying();
  auto supplier = ContextAs<IRealSiteSupplier>(IID_IRealSiteSupplier);
  auto watcher = ContextAs<IRealSiteWatcher>(IID_IRealSiteWatcher);
  TestValues named(std::map<std::string, std::string>{{"name", "main"}});
  ASSERT_EQ(supplier->SitesNeeded(1, &named), S_OK);
  // The site pointer is read from the fake; the test never releases it.
  IRealSite* site = module_->lastSite;
  int yes = 1, w = 0, h = 0;
  // yes starts at 1, so a 0 afterwards shows HasVideo wrote it.
  EXPECT_EQ(source_->HasVideo(&yes), 0);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(source_->SetVideoRect(1, 2, 3, 4), 1);  // no site attached yet
  EXPECT_EQ(watcher->DetachSite(), S_OK);           // without a site: an error
  EXPECT_EQ(watcher->AttachSite(site), S_OK);
  EXPECT_EQ(watcher->AttachSite(site), S_OK);  // a second one: an error
  // Both refused watcher calls post a playback error, though each still returns S_OK.
  EXPECT_EQ(Drain(), (std::vector<Event>{{kEventCategoryError, kEventPlaybackError, 0},
                                          {kEventCategoryError, kEventPlaybackError, 0}}));
  EXPECT_EQ(source_->HasVideo(&yes), 0);
  EXPECT_EQ(yes, 1);
  // GetVideoSize answers 1 until some size is known.
  EXPECT_EQ(source_->GetVideoSize(&w, &h), 1);
  // The first size with both sides nonzero is kept: {0, 144} is skipped, 176x144 is taken, and the
  // later 352x288 leaves it unchanged.
  watcher->ChangingSize({0, 0}, {0, 144});
  watcher->ChangingSize({0, 0}, {176, 144});
  watcher->ChangingSize({176, 144}, {352, 288});
  EXPECT_EQ(source_->GetVideoSize(&w, &h), 0);
  EXPECT_EQ(w, 176);
  EXPECT_EQ(h, 144);
  // The arguments are x, y, width and height, passed to the site as a position of (10, 20) and a
  // size of 300x200.
  EXPECT_EQ(source_->SetVideoRect(10, 20, 300, 200), 0);
  EXPECT_EQ(module_->lastSiteSize.cx, 300);
  EXPECT_EQ(module_->lastSiteSize.cy, 200);
  EXPECT_EQ(module_->lastSitePosition.x, 10);
  EXPECT_EQ(module_->lastSitePosition.y, 20);
  // Detaching the attached site ends HasVideo and, unlike the earlier detach with no site, posts
  // no error.
  EXPECT_EQ(watcher->DetachSite(), S_OK);
  EXPECT_EQ(source_->HasVideo(&yes), 0);
  EXPECT_EQ(yes, 0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(RealPlayerSourceTest, InputOnTheVideoReachesTheOwnerAndTheCursorFollowsTheFlag) {
  // A real message queue is registered as the owner's target, so posted input can be read back.
  auto ownerQueue = std::make_shared<platform::MessageQueueTarget>();
  const HWND owner = platform::RegisterWindowTarget(ownerQueue);
  source_->SetVideoOwner(owner);
  OpenPlaying();
  auto hook = module_->hook;
  ASSERT_TRUE(hook);
  // Each input message is posted to the owner with its message, wParam and lParam unchanged.
  for (UINT message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP}) {
    RealSiteEvent event{nullptr, message, 7, 0x00200010, FALSE, FALSE};
    EXPECT_EQ(hook->HandleEvent(nullptr, &event), S_OK);
    platform::Message posted;
    // A timeout of 0 works because HandleEvent posts before it returns.
    ASSERT_TRUE(ownerQueue->Take(&posted, 0)) << message;
    EXPECT_EQ(posted.message, message);
    EXPECT_EQ(posted.wParam, 7u);
    EXPECT_EQ(posted.lParam, 0x00200010);
  }
  // A message outside the input set is not posted.
  RealSiteEvent paint{nullptr, 0x000F, 0, 0, FALSE, FALSE};
  hook->HandleEvent(nullptr, &paint);
  EXPECT_EQ(ownerQueue->Pending(), 0u);
  // The cursor message is always marked handled. cursorHidden follows the HideCursor setting at
  // the time of each call.
  RealSiteEvent cursor{nullptr, kRealSetCursorMessage, 0, 0, FALSE, FALSE};
  hook->HandleEvent(nullptr, &cursor);
  EXPECT_TRUE(cursor.handled);
  EXPECT_FALSE(cursor.cursorHidden);
  EXPECT_EQ(source_->HideCursor(1), 0);
  hook->HandleEvent(nullptr, &cursor);
  EXPECT_TRUE(cursor.cursorHidden);
  // Without a window for the owner, nothing is posted.
  platform::UnregisterWindowTarget(owner);
  RealSiteEvent click{nullptr, WM_LBUTTONDOWN, 0, 0, FALSE, FALSE};
  hook->HandleEvent(nullptr, &click);
  EXPECT_EQ(ownerQueue->Pending(), 0u);
}

TEST_F(RealPlayerSourceTest, MediaInformationDescribesOnlyTheOpenPresentation) {
  OpenPlaying();
  MediaInfo info{};
  info.durationMs = 1234;
  // Information is given only for the open URL or a null URL; another URL answers 2.
  EXPECT_EQ(source_->GetMediaInfo("file:/media/other.rm", &info), 2);
  EXPECT_EQ(source_->GetMediaInfo(nullptr, &info), 0);
  // Fields the source does not fill keep what the caller put there, here 1234.
  EXPECT_EQ(info.durationMs, 1234);  // other fields are left alone
  EXPECT_STREQ(info.title, "");      // the fake has no registry
}

TEST_F(RealPlayerSourceTest, CallsFromTheModuleAfterCloseChangeNothing) {
  OpenPlaying();
  // The test keeps its own references so the fake's objects outlive Close.
  ComPtr<IUnknown> context = module_->context;
  ComPtr<IRealAdviseSink> sink = module_->adviseSink;
  ASSERT_EQ(source_->Close(0), 0);
  Drain();
  // A module that kept its references too long: the context is alive but detached.
  sink->OnPresentationClosed();
  sink->OnPosLength(5, 10);
  // Calls made after Close post no events.
  EXPECT_TRUE(Drain().empty());
  sink.Reset();
  // Dropping these last references lets TearDown's check on the released context pass.
  context.Reset();
}
}  // namespace
