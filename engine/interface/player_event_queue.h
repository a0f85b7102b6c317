// A thread-safe FIFO of engine events that posts the client's message for each one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/base/mutex.h"
#include "platform/base/sync.h"
#include "platform/base/win_types.h"

// An owned event parameter is a text made by DuplicateEventText; the queue frees it.
char* DuplicateEventText(std::string_view text);
void FreeEventText(std::intptr_t param);

class CPlayerEventQueue {
 public:
  static constexpr int kLimit = 1024;

  CPlayerEventQueue() = default;
  ~CPlayerEventQueue();
  CPlayerEventQueue(const CPlayerEventQueue&) = delete;
  CPlayerEventQueue& operator=(const CPlayerEventQueue&) = delete;

  // 0 accepted (and the target's message posted), 1 refused. A refused owned parameter
  // stays the caller's to free.
  int Post(int category, int code, std::intptr_t param, bool ownsParam);
  // 0 with the event written, E_ABORT when none came within timeoutMs (0: test only).
  // The returned parameter stays valid until the next Get that finds an event signalled.
  HRESULT Get(int* category, int* code, std::intptr_t* param, DWORD timeoutMs);
  // 0; a null window is refused with 1 and the old target stays.
  int SetNotifyTarget(HWND hwnd, UINT message, LPARAM lParam);
  // Drops every queued event and frees their owned parameters.
  void Clear();

  int Count() const;

 private:
  struct Record {
    int category;
    int code;
    std::intptr_t param;
    bool ownsParam;
    Record* next;
  };

  static void FreeRecord(Record* record);

  mutable platform::Mutex listMutex_;
  Record* head_ GUARDED_BY(listMutex_) = nullptr;
  Record* tail_ GUARDED_BY(listMutex_) = nullptr;
  int count_ GUARDED_BY(listMutex_) = 0;
  CEvent notEmpty_{true, false};

  // Touched only by Get (the client's thread) and the destructor.
  std::intptr_t pendingParam_ = 0;
  bool pendingOwned_ = false;

  platform::Mutex targetMutex_;
  HWND targetWindow_ GUARDED_BY(targetMutex_) = nullptr;
  UINT targetMessage_ GUARDED_BY(targetMutex_) = 0;
  LPARAM targetLParam_ GUARDED_BY(targetMutex_) = 0;
};
