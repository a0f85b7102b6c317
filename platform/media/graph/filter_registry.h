// Registered filters that automatic connection may create, by merit.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"

struct FilterRegistration {
  CLSID clsid{};
  std::string name;
  DWORD merit = MERIT_NORMAL;
  // Major types the filter's input takes; empty: any (the filter checks).
  std::vector<GUID> inputMajorTypes;
  std::function<ComPtr<IBaseFilter>()> create;
  // Source filters only: true when the filter opens this file (its name and first bytes).
  std::function<bool(const std::string& path, const std::vector<BYTE>& head)> opensFile;
};

class CFilterRegistry {
 public:
  // The process's registered filters.
  static CFilterRegistry& Default();

  void Register(FilterRegistration registration);  // replaces one with the same class identifier
  bool Contains(const CLSID& clsid) const;
  // A new filter of a registered class (also one automatic connection never uses), or null.
  ComPtr<IBaseFilter> Create(const CLSID& clsid) const;
  // Highest merit first; equal merits in registration order.
  std::vector<FilterRegistration> Transforms() const;
  std::vector<FilterRegistration> Sources() const;

 private:
  mutable platform::Mutex mutex_;
  std::vector<FilterRegistration> entries_ GUARDED_BY(mutex_);
};
