// IVMSpectrumRows answered for an object of `Owner`, which keeps the references and does the
// work (its PaceSpectrumRows and TakeSpectrumRows).
#pragma once

#include "engine/interface/ivm_spectrum_rows.h"

template <class Owner>
class CSpectrumRowsTearOff final : public IVMSpectrumRows {
 public:
  explicit CSpectrumRowsTearOff(Owner& owner) : owner_(owner) {}
  CSpectrumRowsTearOff(const CSpectrumRowsTearOff&) = delete;
  CSpectrumRowsTearOff& operator=(const CSpectrumRowsTearOff&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override { return owner_.QueryInterface(iid, out); }
  ULONG AddRef() override { return owner_.AddRef(); }
  ULONG Release() override { return owner_.Release(); }
  int PaceSpectrumRows(SpectrumRowsWaiting waiting, void* user) override {
    return owner_.PaceSpectrumRows(waiting, user);
  }
  int TakeSpectrumRows(int* nextMs) override { return owner_.TakeSpectrumRows(nextMs); }

 private:
  Owner& owner_;
};

// QueryInterface for an owner that adds IVMSpectrumRows to IVMPlayer.
template <class Owner>
HRESULT QueryPlayerOrSpectrumRows(Owner& owner, CSpectrumRowsTearOff<Owner>& rows, REFIID iid, void** out) {
  if (out != nullptr && iid == IID_IVMSpectrumRows) {
    *out = static_cast<IVMSpectrumRows*>(&rows);
    owner.AddRef();
    return S_OK;
  }
  return owner.CMediaPlayerBase::QueryInterface(iid, out);
}
