// Buffers and named string properties of the RealMedia engine module.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/interface/real_engine_interface.h"
#include "platform/base/mutex.h"

// A text with its terminator.
class CRealBuffer final : public IRealBuffer {
 public:
  static ComPtr<IRealBuffer> FromText(std::string_view text);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;
  const BYTE* GetBuffer() override { return bytes_.data(); }
  ULONG GetSize() override { return static_cast<ULONG>(bytes_.size()); }

 private:
  explicit CRealBuffer(std::string_view text);
  ~CRealBuffer() = default;
  RefCount refCount_{0};
  std::vector<BYTE> bytes_;
};

// The property map behind every IRealValues of the module.
class CRealValueMap {
 public:
  HRESULT Set(const char* name, IRealBuffer* value);
  HRESULT Get(const char* name, IRealBuffer** value) const;

 private:
  mutable platform::Mutex mutex_;
  std::map<std::string, ComPtr<IRealBuffer>> values_ GUARDED_BY(mutex_);
};

// A stand-alone property set (the properties given with a request for sites).
class CRealValues final : public IRealValues {
 public:
  static ComPtr<CRealValues> Create();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;
  HRESULT SetPropertyCString(const char* name, IRealBuffer* value) override { return map_.Set(name, value); }
  HRESULT GetPropertyCString(const char* name, IRealBuffer** value) override { return map_.Get(name, value); }

 private:
  CRealValues() = default;
  ~CRealValues() = default;
  RefCount refCount_{0};
  CRealValueMap map_;
};
