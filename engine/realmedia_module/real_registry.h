// The module's property registry: dotted names with numbers and string values, and
// watches that hear when a watched entry is deleted. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/interface/real_engine_interface.h"
#include "platform/base/mutex.h"

class CRealRegistry final : public IRealRegistry {
 public:
  static ComPtr<CRealRegistry> Create();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;

  // Adds (or finds) an entry and returns its number.
  ULONG AddString(const std::string& name, const std::string& value);
  void SetString(ULONG id, const std::string& value);
  // Removes the entry; watches on it hear DeletedProp.
  void Remove(ULONG id);

  HRESULT CreatePropWatch(IRealPropWatch** watch) override;
  HRESULT GetStrById(ULONG id, IRealBuffer** value) override;
  HRESULT GetPropName(ULONG id, IRealBuffer** name) override;
  ULONG GetId(const char* name) override;

  // For the watches.
  void AddWatch(ULONG id, IRealPropWatchResponse* response);
  void ClearWatch(ULONG id, IRealPropWatchResponse* response);

 private:
  CRealRegistry() = default;
  ~CRealRegistry() = default;
  struct Entry {
    std::string name;
    std::string value;
    std::set<IRealPropWatchResponse*> watchers;
  };
  RefCount refCount_{0};
  platform::Mutex mutex_;
  ULONG nextId_ GUARDED_BY(mutex_) = 1;
  std::map<ULONG, Entry> entries_ GUARDED_BY(mutex_);
};
