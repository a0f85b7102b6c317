// The fake engine module (libvprealengine.so in its own folder).
#include <map>
#include <new>
#include <string>

#include "engine/sources/realmedia/tests/fake_real_module.h"

namespace {
// A single function-local static holds every recorded call, counter and configured result. It is
// shared by all the fake objects and handed to tests through FakeRealModuleState.
FakeRealModule& State() {
  static FakeRealModule state;
  return state;
}
// Calls are appended in order, so a test can check the exact sequence the client made.
void Record(std::string call) { State().calls.push_back(std::move(call)); }

// Counts live fake objects and gives each object a reference count that starts at 0. The creator
// must AddRef once after new, and the Release that reaches 0 deletes the derived object through
// self.
template <typename Self>
class Counted {
 public:
  Counted() { ++State().liveObjects; }
  ~Counted() { --State().liveObjects; }
  ULONG AddRefImpl() { return ++refs_; }
  ULONG ReleaseImpl(Self* self) {
    const ULONG left = --refs_;
    if (left == 0) delete self;
    return left;
  }

 private:
  ULONG refs_ = 0;
};

// Records Create, Destroy and the watcher calls, keeps the last position and size, and stores the
// channel and LayoutGroup string properties. Reading any property always fails.
class FakeSite final : public IRealWindowedSite, public IRealSite, public IRealValues, Counted<FakeSite> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealWindowedSite, IRealSite, IRealValues>(this, iid, out, IID_IRealWindowedSite,
                                                                        IID_IRealSite, IID_IRealValues);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(this); }
  HRESULT Create(HWND parent, ULONG style) override {
    Record("site.Create");
    State().siteParent = parent;
    State().siteStyle = style;
    return S_OK;
  }
  HRESULT Destroy() override {
    Record("site.Destroy");
    return S_OK;
  }
  HWND GetWindow() override { return nullptr; }
  HRESULT AttachWatcher(IRealSiteWatcher* watcher) override {
    Record("site.AttachWatcher");
    // The site holds a reference to its watcher until DetachWatcher resets it.
    watcher_ = ComPtr<IRealSiteWatcher>(watcher);
    return S_OK;
  }
  HRESULT DetachWatcher() override {
    Record("site.DetachWatcher");
    watcher_.Reset();
    return S_OK;
  }
  HRESULT SetPosition(RealPoint position) override {
    State().lastSitePosition = position;
    return S_OK;
  }
  HRESULT SetSize(RealSize size) override {
    State().lastSiteSize = size;
    return S_OK;
  }
  HRESULT SetPropertyCString(const char* name, IRealBuffer* value) override {
    const std::string text(reinterpret_cast<const char*>(value->GetBuffer()));
    if (std::string(name) == "channel") State().siteChannel = text;
    if (std::string(name) == "LayoutGroup") State().siteLayoutGroup = text;
    return S_OK;
  }
  HRESULT GetPropertyCString(const char*, IRealBuffer**) override { return E_FAIL; }

 private:
  ComPtr<IRealSiteWatcher> watcher_;
};

class FakePlayer final : public IRealPlayer,
                         public IRealErrorSinkControl,
                         public IRealErrorMessages,
                         public IRealSiteManager,
                         public IRealCommonClassFactory,
                         public IRealEventHookManager,
                         Counted<FakePlayer> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // A test clears offerErrorSinkControl or offerHookManager to present a player without that
    // interface, and *out is nulled with E_NOINTERFACE.
    if (iid == IID_IRealErrorSinkControl && !State().offerErrorSinkControl) return *out = nullptr, E_NOINTERFACE;
    if (iid == IID_IRealEventHookManager && !State().offerHookManager) return *out = nullptr, E_NOINTERFACE;
    return QueryInterfaceFor<IRealPlayer, IRealErrorSinkControl, IRealErrorMessages, IRealSiteManager,
                             IRealCommonClassFactory, IRealEventHookManager>(
        this, iid, out, IID_IRealPlayer, IID_IRealErrorSinkControl, IID_IRealErrorMessages, IID_IRealSiteManager,
        IID_IRealCommonClassFactory, IID_IRealEventHookManager);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(this); }

  HRESULT OpenURL(const char* url) override {
    Record(std::string("player.OpenURL ") + url);
    // OpenURL, Begin, Pause and Seek return whatever result the test configured, which lets it
    // drive the client's failure paths.
    return State().openResult;
  }
  HRESULT Begin() override {
    Record("player.Begin");
    return State().beginResult;
  }
  HRESULT Stop() override {
    Record("player.Stop");
    return S_OK;
  }
  HRESULT Pause() override {
    Record("player.Pause");
    return State().pauseResult;
  }
  HRESULT Seek(ULONG ms) override {
    Record("player.Seek " + std::to_string(ms));
    State().lastSeekMs = ms;
    return State().seekResult;
  }
  HRESULT SetClientContext(IUnknown* context) override {
    Record("player.SetClientContext");
    // The context, the advise sink, the error sink and the hook are each held in the shared state,
    // so a test can call into the client the way the engine would. They stay until they are
    // removed or until ClosePlayer resets them.
    State().context = ComPtr<IUnknown>(context);
    return S_OK;
  }
  HRESULT AddAdviseSink(IRealAdviseSink* sink) override {
    Record("player.AddAdviseSink");
    State().adviseSink = ComPtr<IRealAdviseSink>(sink);
    return S_OK;
  }
  HRESULT RemoveAdviseSink(IRealAdviseSink* sink) override {
    Record("player.RemoveAdviseSink");
    // The stored sink is reset only when the same pointer is removed.
    if (State().adviseSink.Get() == sink) State().adviseSink.Reset();
    return S_OK;
  }
  HRESULT AddErrorSink(IRealErrorSink* sink, BYTE low, BYTE high) override {
    Record("errors.AddErrorSink " + std::to_string(low) + "-" + std::to_string(high));
    State().errorSink = ComPtr<IRealErrorSink>(sink);
    return S_OK;
  }
  HRESULT RemoveErrorSink(IRealErrorSink* sink) override {
    Record("errors.RemoveErrorSink");
    if (State().errorSink.Get() == sink) State().errorSink.Reset();
    return S_OK;
  }
  HRESULT GetErrorText(ULONG code, IRealBuffer** text) override {
    Record("messages.GetErrorText " + std::to_string(code));
    *text = nullptr;
    return S_OK;
  }
  HRESULT AddSite(IRealSite*) override {
    Record("sites.AddSite");
    return State().addSiteResult;
  }
  HRESULT RemoveSite(IRealSite*) override {
    Record("sites.RemoveSite");
    return S_OK;
  }
  HRESULT CreateInstance(REFCLSID clsid, void** object) override {
    Record("factory.CreateInstance");
    // Only the windowed-site class is made. lastSite keeps a plain pointer without a reference,
    // and the IUnknown query gives the caller its reference.
    if (clsid != CLSID_IRealWindowedSite) return *object = nullptr, E_NOINTERFACE;
    auto* site = new FakeSite();
    State().lastSite = site;
    return site->QueryInterface(IID_IUnknown, object);
  }
  HRESULT AddHook(IRealEventHook* hook, const char*, WORD) override {
    Record("hooks.AddHook");
    State().hook = ComPtr<IRealEventHook>(hook);
    return S_OK;
  }
  HRESULT RemoveHook(IRealEventHook* hook, const char*, WORD) override {
    Record("hooks.RemoveHook");
    if (State().hook.Get() == hook) State().hook.Reset();
    return S_OK;
  }
};

class FakeEngine final : public IRealEngine, Counted<FakeEngine> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealEngine>(this, iid, out, IID_IRealEngine);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(this); }
  HRESULT CreatePlayer(IRealPlayer** player) override {
    Record("engine.CreatePlayer");
    *player = nullptr;
    // A configured failure returns with *player already null.
    if (State().createPlayerResult != S_OK) return State().createPlayerResult;
    *player = new FakePlayer();
    (*player)->AddRef();
    return S_OK;
  }
  HRESULT ClosePlayer(IRealPlayer*) override {
    Record("engine.ClosePlayer");
    // The player lets go of everything the client gave it.
    State().context.Reset();
    State().adviseSink.Reset();
    State().errorSink.Reset();
    State().hook.Reset();
    return S_OK;
  }
};
}  // namespace

// C linkage and default visibility let a test find the shared state by name in the loaded module.
extern "C" __attribute__((visibility("default"))) FakeRealModule* FakeRealModuleState() { return &State(); }

extern "C" __attribute__((visibility("default"))) HRESULT CreateEngine(IRealEngine** engine) {
  Record("CreateEngine");
  *engine = nullptr;
  // A test sets createEngineResult to make engine creation fail, and *engine stays null.
  if (State().createEngineResult != S_OK) return State().createEngineResult;
  *engine = new FakeEngine();
  (*engine)->AddRef();
  return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT CloseEngine(IRealEngine* engine) {
  Record("CloseEngine");
  // Drops the reference CreateEngine handed out, which deletes the engine unless something else
  // still holds it.
  engine->Release();
  return S_OK;
}
