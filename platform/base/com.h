// COM-style objects: IUnknown, atomic reference counting, and a smart pointer.
#pragma once

#include <atomic>
#include <tuple>
#include <utility>

#include "platform/base/guid.h"
#include "platform/base/win_types.h"

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Atomic reference count for an object that deletes itself at zero.
class RefCount {
 public:
  explicit RefCount(ULONG initial = 1) : count_(initial) {}
  ULONG Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Returns the new count; the caller deletes the object when it is 0.
  ULONG Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  ULONG Value() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<ULONG> count_;
};

// Answers QueryInterface for the listed interfaces (and IUnknown through the first).
// Use: return QueryInterfaceFor<IFoo, IBar>(this, iid, out, IID_IFoo, IID_IBar);
template <typename... Interfaces, typename Self, typename... Iids>
HRESULT QueryInterfaceFor(Self* self, REFIID iid, void** out, const Iids&... iids) {
  static_assert(sizeof...(Interfaces) == sizeof...(Iids));
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  bool found = false;
  auto tryOne = [&](auto* asInterface, const GUID& candidate) {
    if (!found && candidate == iid) {
      *out = asInterface;
      found = true;
    }
  };
  (tryOne(static_cast<Interfaces*>(self), iids), ...);
  if (!found && iid == IID_IUnknown) {
    *out = static_cast<IUnknown*>(static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(self));
    found = true;
  }
  if (!found) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

// Owning pointer to a reference-counted interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Adopts a reference the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases the held object first.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  template <typename U>
  ComPtr<U> As(REFIID iid) const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.PutVoid());
    return out;
  }

 private:
  T* p_ = nullptr;
};
