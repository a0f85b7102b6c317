// How far a writer has got: the start time of the last sample it received and the duration
// of the stream upstream, both in 100 ns units, 0 when unknown.
#pragma once

#include "platform/base/com.h"

inline constexpr IID IID_IWriterProgress = MakeGuid("{546E18A5-5F4C-44EC-A6F1-FF1A66457C0B}");

struct IWriterProgress : IUnknown {
  virtual HRESULT GetProgress(LONGLONG* current, LONGLONG* total) = 0;

 protected:
  ~IWriterProgress() = default;
};
