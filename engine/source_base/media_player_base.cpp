/*
 * Implements the shared COM identity, which answers IVMPlayer, and the reference count, where the
 * last Release deletes the object.
 */
#include "engine/source_base/media_player_base.h"

HRESULT CMediaPlayerBase::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IVMPlayer>(this, iid, out, IID_IVMPlayer);
}

ULONG CMediaPlayerBase::AddRef() { return refCount_.Increment(); }

ULONG CMediaPlayerBase::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0 || static_cast<LONG>(count) < 0) {
    delete this;
    return 0;
  }
  return count;
}
