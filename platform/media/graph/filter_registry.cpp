/*
 * Holds registrations in one mutex-guarded list kept sorted by descending merit, equal merits
 * staying in registration order, so the Transforms and Sources copies come out already ranked;
 * Create runs a stored factory.
 */
#include "platform/media/graph/filter_registry.h"

#include <algorithm>

CFilterRegistry& CFilterRegistry::Default() {
  static CFilterRegistry registry;
  return registry;
}

void CFilterRegistry::Register(FilterRegistration registration) {
  platform::MutexLock lock(mutex_);
  // Removing any entry with the same identifier first makes re-registration a replacement, placing
  // it last among its equal merits.
  std::erase_if(entries_, [&](const FilterRegistration& r) { return r.clsid == registration.clsid; });
  entries_.push_back(std::move(registration));
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const FilterRegistration& a, const FilterRegistration& b) { return a.merit > b.merit; });
}

bool CFilterRegistry::Contains(const CLSID& clsid) const {
  platform::MutexLock lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& r) { return r.clsid == clsid; });
}

ComPtr<IBaseFilter> CFilterRegistry::Create(const CLSID& clsid) const {
  // The factory is copied out so the filter is built outside the lock; an unregistered identifier
  // yields null.
  std::function<ComPtr<IBaseFilter>()> create;
  {
    platform::MutexLock lock(mutex_);
    for (const FilterRegistration& r : entries_)
      if (r.clsid == clsid) create = r.create;
  }
  return create ? create() : ComPtr<IBaseFilter>();
}

std::vector<FilterRegistration> CFilterRegistry::Transforms() const {
  platform::MutexLock lock(mutex_);
  std::vector<FilterRegistration> out;
  for (const auto& r : entries_)
    if (!r.opensFile && r.merit > MERIT_DO_NOT_USE) out.push_back(r);
  return out;
}

std::vector<FilterRegistration> CFilterRegistry::Sources() const {
  platform::MutexLock lock(mutex_);
  std::vector<FilterRegistration> out;
  for (const auto& r : entries_)
    if (r.opensFile) out.push_back(r);
  return out;
}
