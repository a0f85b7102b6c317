/*
 * Keeps the open presentation's five descriptive texts in step with the outside engine's property
 * registry. Start finds the player's registry name, looks up one entry id per key under it,
 * watches each id it finds and then reads the texts. Read copies the registry and ids under the
 * lock and queries the registry without holding it. End and DeletedProp zero ids so that later
 * reads skip them, and an id of 0 always means "nothing to read or watch".
 */
#include "engine/sources/realmedia/real_clip_info.h"

#include <cstring>
#include <new>
#include <vector>

namespace {
// Indexed by Key, so this order must match the enum: kKeyNames[kTitle] is "Title".
constexpr const char* kKeyNames[CRealClipInfo::kKeyCount] = {"Title", "Author", "Copyright", "Abstract",
                                                            "Keywords"};

// The text in a buffer: up to its terminator or its end.
std::string BufferText(IRealBuffer* buffer) {
  if (!buffer || !buffer->GetBuffer()) return {};
  const auto* bytes = reinterpret_cast<const char*>(buffer->GetBuffer());
  // strnlen stops at the buffer's size, so a buffer without a terminator still ends inside its
  // bytes: a 5-byte buffer "Hi\0xx" gives "Hi".
  return std::string(bytes, strnlen(bytes, buffer->GetSize()));
}
}  // namespace

ComPtr<CRealClipInfo> CRealClipInfo::Create() {
  return ComPtr<CRealClipInfo>(new (std::nothrow) CRealClipInfo());
}

HRESULT CRealClipInfo::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealPropWatchResponse>(this, iid, out, IID_IRealPropWatchResponse);
}

ULONG CRealClipInfo::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

void CRealClipInfo::Start(IRealPlayer* player) {
  ComPtr<IRealRegistryId> playerId = ComPtr<IRealPlayer>(player).As<IRealRegistryId>(IID_IRealRegistryId);
  ComPtr<IRealRegistry> registry = ComPtr<IRealPlayer>(player).As<IRealRegistry>(IID_IRealRegistry);
  ULONG id = 0;
  // Each early return comes before any field is set, so Read finds no registry and every text
  // stays empty.
  if (!playerId || !registry || FAILED(playerId->GetId(&id))) return;
  ComPtr<IRealBuffer> nameBuffer;
  if (FAILED(registry->GetPropName(id, nameBuffer.Put()))) return;
  const std::string playerName = BufferText(nameBuffer.Get());
  ComPtr<IRealPropWatch> watch;
  if (FAILED(registry->CreatePropWatch(watch.Put())) || !watch) return;
  watch->Init(this);
  std::array<ULONG, kKeyCount> ids{};
  for (int key = 0; key < kKeyCount; ++key) {
    // For a player named "Player0" the title entry is "Player0.Title". An id of 0 means there is
    // no such entry and the key is skipped.
    ids[key] = registry->GetId((playerName + "." + kKeyNames[key]).c_str());
    if (ids[key] == 0) continue;
    watch->ClearWatchById(ids[key]);
    watch->SetWatchById(ids[key]);
  }
  {
    // The registry, watch and ids are published together and only after every watch is set.
    platform::MutexLock lock(mutex_);
    registry_ = registry;
    watch_ = watch;
    ids_ = ids;
  }
  Read();
}

void CRealClipInfo::Read() {
  ComPtr<IRealRegistry> registry;
  std::array<ULONG, kKeyCount> ids{};
  {
    platform::MutexLock lock(mutex_);
    // The lock is released before the registry calls, so a DeletedProp callback that arrives
    // during the reads can still take it.
    registry = registry_;
    ids = ids_;
  }
  if (!registry) return;
  std::array<std::string, kKeyCount> texts;
  for (int key = 0; key < kKeyCount; ++key) {
    ComPtr<IRealBuffer> value;
    if (ids[key] != 0 && SUCCEEDED(registry->GetStrById(ids[key], value.Put()))) texts[key] = BufferText(value.Get());
  }
  platform::MutexLock lock(mutex_);
  texts_ = std::move(texts);
}

void CRealClipInfo::End() {
  ComPtr<IRealPropWatch> watch;
  ComPtr<IRealRegistry> registry;
  std::array<ULONG, kKeyCount> ids{};
  {
    platform::MutexLock lock(mutex_);
    // After this, Read returns early and DeletedProp finds no known id. The watches are cleared
    // outside the lock.
    watch = std::move(watch_);
    registry = std::move(registry_);
    ids = ids_;
    ids_ = {};
  }
  if (watch)
    for (ULONG id : ids)
      if (id != 0) watch->ClearWatchById(id);
}

std::string CRealClipInfo::Text(Key key) const {
  platform::MutexLock lock(mutex_);
  return texts_[key];
}

HRESULT CRealClipInfo::AddedProp(ULONG, ULONG, ULONG) { return E_NOTIMPL; }
HRESULT CRealClipInfo::ModifiedProp(ULONG, ULONG, ULONG) { return E_NOTIMPL; }

// A matching id is zeroed so that Read and End skip it, and its watch is cleared outside the lock.
// An id of 0, or one that is not watched, changes nothing.
HRESULT CRealClipInfo::DeletedProp(ULONG id, ULONG) {
  ComPtr<IRealPropWatch> watch;
  {
    platform::MutexLock lock(mutex_);
    bool known = false;
    for (ULONG& watched : ids_)
      if (id != 0 && watched == id) {
        watched = 0;
        known = true;
      }
    if (!known) return S_OK;
    watch = watch_;
  }
  if (watch) watch->ClearWatchById(id);
  return S_OK;
}
