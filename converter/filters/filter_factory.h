// The factory every filter of the converter has: a new filter with one reference in `out`.
#pragma once

#include <new>

#include "platform/media/core/interfaces.h"

template <typename Filter>
HRESULT CreateConverterFilter(IBaseFilter** out) {
  if (!out) return E_POINTER;
  auto* filter = new (std::nothrow) Filter();
  if (!filter) return E_OUTOFMEMORY;
  *out = filter;
  filter->AddRef();
  return S_OK;
}
