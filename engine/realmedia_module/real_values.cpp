/*
 * Makes text buffers that end in a zero byte, and a locked name-to-buffer map used by the module's
 * property sets.
 */
#include "engine/realmedia_module/real_values.h"

#include <new>

ComPtr<IRealBuffer> CRealBuffer::FromText(std::string_view text) {
  return ComPtr<IRealBuffer>(new (std::nothrow) CRealBuffer(text));
}

// The zero byte counts in the size: "abc" gives GetSize 4.
CRealBuffer::CRealBuffer(std::string_view text) : bytes_(text.begin(), text.end()) { bytes_.push_back(0); }

HRESULT CRealBuffer::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealBuffer>(this, iid, out, IID_IRealBuffer);
}

ULONG CRealBuffer::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

HRESULT CRealValueMap::Set(const char* name, IRealBuffer* value) {
  if (!name || !value) return E_INVALIDARG;
  platform::MutexLock lock(mutex_);
  // A name set again replaces its earlier buffer; the map keeps its own reference.
  values_[name] = ComPtr<IRealBuffer>(value);
  return S_OK;
}

HRESULT CRealValueMap::Get(const char* name, IRealBuffer** value) const {
  if (!name || !value) return E_POINTER;
  *value = nullptr;
  platform::MutexLock lock(mutex_);
  const auto it = values_.find(name);
  if (it == values_.end()) return E_FAIL;
  *value = ComPtr<IRealBuffer>(it->second).Detach();
  return S_OK;
}

ComPtr<CRealValues> CRealValues::Create() { return ComPtr<CRealValues>(new (std::nothrow) CRealValues()); }

HRESULT CRealValues::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealValues>(this, iid, out, IID_IRealValues);
}

ULONG CRealValues::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}
