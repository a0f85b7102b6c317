// CRealClipInfo: the open presentation's descriptive texts, read from the outside engine's
// property registry ("<player>.Title", ".Author", ".Copyright", ".Abstract", ".Keywords")
// and watched there. Callable from any thread.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "engine/interface/real_engine_interface.h"
#include "platform/base/mutex.h"

class CRealClipInfo final : public IRealPropWatchResponse {
 public:
  enum Key { kTitle, kAuthor, kCopyright, kAbstract, kKeywords, kKeyCount };

  static ComPtr<CRealClipInfo> Create();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;

  // Finds the player's entries, watches them and reads their texts. A player without a
  // registry leaves every text empty.
  void Start(IRealPlayer* player);
  // Reads the watched entries' texts again.
  void Read();
  // Clears every watch and lets go of the registry.
  void End();
  std::string Text(Key key) const;

  HRESULT AddedProp(ULONG id, ULONG type, ULONG parentId) override;
  HRESULT ModifiedProp(ULONG id, ULONG type, ULONG parentId) override;
  HRESULT DeletedProp(ULONG id, ULONG parentId) override;

 private:
  CRealClipInfo() = default;
  ~CRealClipInfo() = default;

  RefCount refCount_{0};
  mutable platform::Mutex mutex_;
  ComPtr<IRealRegistry> registry_ GUARDED_BY(mutex_);
  ComPtr<IRealPropWatch> watch_ GUARDED_BY(mutex_);
  std::array<ULONG, kKeyCount> ids_ GUARDED_BY(mutex_){};
  std::array<std::string, kKeyCount> texts_ GUARDED_BY(mutex_);
};
