/*
 * Keeps engine events in a mutex-guarded singly linked list, with an event object signalled while
 * the list holds records. Post appends a record and then messages the notify window under a second
 * mutex. Get waits for the signal and unlinks the head. It holds that record's owned text until
 * the next signalled Get, so the client can still read it.
 */
#include "engine/interface/player_event_queue.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/messages.h"

char* DuplicateEventText(std::string_view text) {
  // Copies into malloc memory with a terminator, because FreeEventText releases it with free.
  // Returns null when out of memory.
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void FreeEventText(std::intptr_t param) { std::free(reinterpret_cast<void*>(param)); }

void CPlayerEventQueue::FreeRecord(Record* record) {
  if (record->ownsParam) FreeEventText(record->param);
  delete record;
}

CPlayerEventQueue::~CPlayerEventQueue() {
  if (pendingOwned_) FreeEventText(pendingParam_);
  Record* record = head_;
  while (record != nullptr) {
    Record* next = record->next;
    FreeRecord(record);
    record = next;
  }
}

int CPlayerEventQueue::Post(int category, int code, std::intptr_t param, bool ownsParam) {
  {
    platform::MutexLock lock(listMutex_);
    // Refusal starts only once the count exceeds kLimit, so up to 1025 records can be queued.
    if (count_ > kLimit) return 1;
    auto* record = new (std::nothrow) Record{category, code, param, ownsParam, nullptr};
    if (record == nullptr) return 1;
    if (tail_ != nullptr)
      tail_->next = record;
    else
      head_ = record;
    tail_ = record;
    // Only the move from empty sets the signal; Get resets it when it takes the last record.
    if (count_++ == 0) notEmpty_.Set();
  }
  platform::MutexLock lock(targetMutex_);
  if (targetWindow_ != nullptr) PostMessage(targetWindow_, targetMessage_, 0, targetLParam_);
  return 0;
}

HRESULT CPlayerEventQueue::Get(int* category, int* code, std::intptr_t* param, DWORD timeoutMs) {
  if (notEmpty_.Wait(timeoutMs) != WAIT_OBJECT_0) return E_ABORT;
  // The previous event's text is freed only after a new event is signalled, which keeps a returned
  // parameter readable until then.
  if (pendingOwned_) FreeEventText(pendingParam_);
  pendingParam_ = 0;
  pendingOwned_ = false;

  Record* record;
  {
    platform::MutexLock lock(listMutex_);
    record = head_;
    // Clear may empty the list between the wait and this lock, so an empty head still gives
    // E_ABORT.
    if (record == nullptr) return E_ABORT;
    head_ = record->next;
    if (head_ == nullptr) tail_ = nullptr;
    if (--count_ == 0) notEmpty_.Reset();
  }
  if (category) *category = record->category;
  if (code) *code = record->code;
  if (param) *param = record->param;
  pendingParam_ = record->param;
  pendingOwned_ = record->ownsParam;
  delete record;
  return S_OK;
}

int CPlayerEventQueue::SetNotifyTarget(HWND hwnd, UINT message, LPARAM lParam) {
  if (hwnd == nullptr) return 1;
  platform::MutexLock lock(targetMutex_);
  targetWindow_ = hwnd;
  targetMessage_ = message;
  targetLParam_ = lParam;
  return 0;
}

void CPlayerEventQueue::Clear() {
  platform::MutexLock lock(listMutex_);
  Record* record = head_;
  while (record != nullptr) {
    Record* next = record->next;
    FreeRecord(record);
    record = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
  notEmpty_.Reset();
}

int CPlayerEventQueue::Count() const {
  platform::MutexLock lock(listMutex_);
  return count_;
}
