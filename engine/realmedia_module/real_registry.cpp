/*
 * Keeps numbered string entries under a lock and lets watch objects register a response that hears
 * DeletedProp when a watched entry is removed. CreatePropWatch makes a watch, and the watch takes
 * its response once in Init. Through AddWatch and ClearWatch the watch adds or drops that response
 * on an entry's watcher set. Remove calls each member of the set after the entry is gone.
 */
#include "engine/realmedia_module/real_registry.h"

#include <new>
#include <vector>

#include "engine/realmedia_module/real_values.h"

namespace {
// A watch: the response it reports to and the entries it watches.
class CRealPropWatch final : public IRealPropWatch {
 public:
  explicit CRealPropWatch(ComPtr<CRealRegistry> registry) : registry_(std::move(registry)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IRealPropWatch>(this, iid, out, IID_IRealPropWatch);
  }
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override {
    const ULONG count = refCount_.Decrement();
    if (count == 0) delete this;
    return count;
  }
  // Init takes the response once; a second Init fails with E_UNEXPECTED, and every watch call made
  // before Init fails the same way.
  HRESULT Init(IRealPropWatchResponse* response) override {
    if (!response) return E_INVALIDARG;
    if (response_) return E_UNEXPECTED;
    response_ = response;
    return S_OK;
  }
  HRESULT SetWatchById(ULONG id) override {
    if (!response_) return E_UNEXPECTED;
    registry_->AddWatch(id, this->response_);
    // Ids are kept so the destructor can clear whichever ones are still watched.
    watched_.insert(id);
    return S_OK;
  }
  HRESULT ClearWatchById(ULONG id) override {
    if (!response_) return E_UNEXPECTED;
    registry_->ClearWatch(id, response_);
    watched_.erase(id);
    return S_OK;
  }

 private:
  ~CRealPropWatch() {
    for (ULONG id : watched_) registry_->ClearWatch(id, response_);
  }
  RefCount refCount_{0};
  ComPtr<CRealRegistry> registry_;
  IRealPropWatchResponse* response_ = nullptr;  // the watch's owner outlives its watches
  std::set<ULONG> watched_;
};
}  // namespace

ComPtr<CRealRegistry> CRealRegistry::Create() { return ComPtr<CRealRegistry>(new (std::nothrow) CRealRegistry()); }

HRESULT CRealRegistry::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealRegistry>(this, iid, out, IID_IRealRegistry);
}

ULONG CRealRegistry::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

// Names are matched by a linear search, so an existing name keeps its number and only its value
// changes: AddString("a","x") gives 1, AddString("a","y") gives 1 again with value "y", and
// AddString("b","z") gives 2.
ULONG CRealRegistry::AddString(const std::string& name, const std::string& value) {
  platform::MutexLock lock(mutex_);
  for (auto& [id, entry] : entries_)
    if (entry.name == name) {
      entry.value = value;
      return id;
    }
  // Numbers start at 1 and are not reused after Remove; 0 is what GetId returns for an unknown
  // name.
  const ULONG id = nextId_++;
  entries_[id] = Entry{name, value, {}};
  return id;
}

void CRealRegistry::SetString(ULONG id, const std::string& value) {
  platform::MutexLock lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) it->second.value = value;
}

void CRealRegistry::Remove(ULONG id) {
  std::set<IRealPropWatchResponse*> watchers;
  {
    platform::MutexLock lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    // The watcher set is taken out under the lock and the callbacks run after the lock is
    // released, so a watcher that calls back into the registry does not find the lock held.
    watchers = std::move(it->second.watchers);
    entries_.erase(it);
  }
  for (IRealPropWatchResponse* watcher : watchers) watcher->DeletedProp(id, 0);
}

HRESULT CRealRegistry::CreatePropWatch(IRealPropWatch** watch) {
  if (!watch) return E_POINTER;
  *watch = new (std::nothrow) CRealPropWatch(ComPtr<CRealRegistry>(this));
  if (!*watch) return E_OUTOFMEMORY;
  (*watch)->AddRef();
  return S_OK;
}

HRESULT CRealRegistry::GetStrById(ULONG id, IRealBuffer** value) {
  if (!value) return E_POINTER;
  // The value is copied under the lock and the buffer is built outside it; a failed allocation
  // leaves a null buffer and returns E_OUTOFMEMORY.
  std::string text;
  {
    platform::MutexLock lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return E_FAIL;
    text = it->second.value;
  }
  *value = CRealBuffer::FromText(text).Detach();
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRealRegistry::GetPropName(ULONG id, IRealBuffer** name) {
  if (!name) return E_POINTER;
  std::string text;
  {
    platform::MutexLock lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return E_FAIL;
    text = it->second.name;
  }
  *name = CRealBuffer::FromText(text).Detach();
  return *name ? S_OK : E_OUTOFMEMORY;
}

ULONG CRealRegistry::GetId(const char* name) {
  if (!name) return 0;
  platform::MutexLock lock(mutex_);
  for (const auto& [id, entry] : entries_)
    if (entry.name == name) return id;
  return 0;
}

void CRealRegistry::AddWatch(ULONG id, IRealPropWatchResponse* response) {
  platform::MutexLock lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) it->second.watchers.insert(response);
}

void CRealRegistry::ClearWatch(ULONG id, IRealPropWatchResponse* response) {
  platform::MutexLock lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) it->second.watchers.erase(response);
}
