// The playlist's media-information worker: a thread of its own asks the engine for the
// title and length of items and hands the answers back by item id. It never touches the
// list's records; the list applies the answers on its own thread. It holds a reference to
// the engine for its whole life, and its destructor stops and joins the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/interface/ivm_player.h"
#include "platform/base/mutex.h"
#include "programs/varnamp/core/list_model.h"

namespace varnamp {

struct MediaInfoJob {
  PlaylistItemId id = 0;
  std::string path;    // stored media URL
  int indexHint = -1;  // where the item stood when asked (the list looks there first)
};

struct MediaInfoResult {
  PlaylistItemId id = 0;
  int indexHint = -1;
  std::string path;        // the URL that was asked about
  bool described = false;  // the engine answered
  std::string title;       // "author-title" or "title"; empty: keep the item's title
  int seconds = -1;        // -1: unknown
};

// The answer for one item (the engine call itself; no thread).
MediaInfoResult DescribeItem(IVMPlayer& engine, const MediaInfoJob& job);

class CMediaInfoWorker {
 public:
  // wake runs on the worker thread whenever results start waiting (post a message there).
  CMediaInfoWorker(IVMPlayer* engine, std::function<void()> wake);
  ~CMediaInfoWorker();
  CMediaInfoWorker(const CMediaInfoWorker&) = delete;
  CMediaInfoWorker& operator=(const CMediaInfoWorker&) = delete;

  // Queues questions; each is answered once, in order.
  void Request(std::vector<MediaInfoJob> jobs);
  // Drops questions not yet asked.
  void Cancel(PlaylistItemId id);
  void CancelAll();
  // Stop: no further item is asked until Allow (the one under way finishes).
  void Stop();
  void Allow();
  // The answers waiting, oldest first.
  std::vector<MediaInfoResult> TakeResults();
  // Questions waiting or under way (for tests and the list's bookkeeping).
  size_t Pending() const;

 private:
  void Run();

  IVMPlayer* engine_;
  std::function<void()> wake_;
  mutable platform::Mutex mutex_;
  std::condition_variable changed_;
  std::deque<MediaInfoJob> jobs_ GUARDED_BY(mutex_);
  std::vector<MediaInfoResult> results_ GUARDED_BY(mutex_);
  bool busy_ GUARDED_BY(mutex_) = false;
  bool stopped_ GUARDED_BY(mutex_) = false;
  bool quit_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace varnamp
