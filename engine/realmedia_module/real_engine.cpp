// The module's engine object and its two entry points.
#include <new>
#include <vector>

#include "engine/interface/real_engine_interface.h"
#include "engine/realmedia_module/real_player.h"
#include "engine/realmedia_module/real_registry.h"

namespace {
class CRealEngine final : public IRealEngine {
 public:
  // One registry is created here and shared by every player. If it is null, IsValid is false and
  // CreateEngine fails.
  CRealEngine() : registry_(CRealRegistry::Create()) {}
  ~CRealEngine() {
    // Players still open when the last reference goes are shut down here, which joins their
    // reporting threads.
    for (auto& player : players_) player->Shutdown();
  }
  bool IsValid() const { return static_cast<bool>(registry_); }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealEngine>(this, iid, out, IID_IRealEngine);
  }
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override {
    const ULONG count = refCount_.Decrement();
    // The count is kept in a local, so nothing in the object is read after the delete.
    if (count == 0) delete this;
    return count;
  }

  HRESULT CreatePlayer(IRealPlayer** player) override {
    if (!player) return E_POINTER;
    *player = nullptr;
    // Player numbers start at 1 and are never reused, so the second player made is named "Player2"
    // even if the first was closed.
    ComPtr<CRealPlayer> made = CRealPlayer::Create(registry_, ++playerCount_);
    if (!made) return E_OUTOFMEMORY;
    // The engine keeps its own reference, and the caller receives a second one through Detach.
    players_.push_back(made);
    *player = ComPtr<IRealPlayer>(made.Get()).Detach();
    return S_OK;
  }

  HRESULT ClosePlayer(IRealPlayer* player) override {
    // Players are matched by pointer after upcasting. Any other pointer, including one from
    // another engine, gives E_INVALIDARG.
    for (auto it = players_.begin(); it != players_.end(); ++it)
      if (static_cast<IRealPlayer*>(it->Get()) == player) {
        (*it)->Shutdown();
        players_.erase(it);
        return S_OK;
      }
    return E_INVALIDARG;
  }

 private:
  // The count starts at 1, for the reference CreateEngine hands back.
  RefCount refCount_{1};
  ComPtr<CRealRegistry> registry_;
  std::vector<ComPtr<CRealPlayer>> players_;
  int playerCount_ = 0;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateEngine(IRealEngine** engine) {
  if (!engine) return E_POINTER;
  auto* made = new (std::nothrow) CRealEngine();
  if (!made || !made->IsValid()) {
    // Release drops the initial count to zero, which deletes the half-made engine.
    if (made) made->Release();
    *engine = nullptr;
    return E_OUTOFMEMORY;
  }
  *engine = made;
  return S_OK;
}

// Closes every player left open; their reporting threads have ended when this returns.
extern "C" __attribute__((visibility("default"))) HRESULT CloseEngine(IRealEngine* engine) {
  if (!engine) return E_POINTER;
  // Only one reference is released. The destructor, which shuts players down, runs only if this
  // was the last one.
  engine->Release();
  return S_OK;
}
