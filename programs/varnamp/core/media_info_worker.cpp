/*
 * Answers media-information questions on a background thread. Request queues jobs under the mutex.
 * Run takes them one at a time and calls DescribeItem with the lock released, then stores each
 * answer in results_ for TakeResults. Stop and Allow only gate when the next job is taken. The
 * destructor sets quit_, drops the queue and joins the thread before it releases the engine.
 */
#include "programs/varnamp/core/media_info_worker.h"

#include <algorithm>
#include <cstring>

#include "platform/base/thread_priority.h"
#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/core/play_list_files.h"

namespace varnamp {
namespace {

constexpr int kBelowNormalNice = 5;

// strnlen stops at the 128-byte bound, so a field the engine fills with no terminating zero still
// yields at most 128 characters.
std::string FieldText(const char (&field)[128]) { return std::string(field, strnlen(field, sizeof field)); }

}  // namespace

MediaInfoResult DescribeItem(IVMPlayer& engine, const MediaInfoJob& job) {
  MediaInfoResult result;
  result.id = job.id;
  result.indexHint = job.indexHint;
  result.path = job.path;
  const std::optional<std::string> local = LocalPathOf(job.path);
  if (!local || IsCdTrackUrl(*local)) return result;
  MediaInfo info{};
  const std::string address = "file:" + *local;
  if (engine.GetMediaInfo(address.c_str(), &info) != kPlayerOk) return result;
  result.described = true;
  const std::string author = FieldText(info.author);
  const std::string title = FieldText(info.title);
  if (!title.empty()) result.title = author.empty() ? title : author + "-" + title;
  // Rounded down to whole seconds: 185400 ms gives 185. A negative duration stays unknown (-1).
  result.seconds = info.durationMs < 0 ? -1 : info.durationMs / 1000;
  return result;
}

CMediaInfoWorker::CMediaInfoWorker(IVMPlayer* engine, std::function<void()> wake)
    : engine_(engine), wake_(std::move(wake)) {
  if (engine_ != nullptr) engine_->AddRef();
  // The reference is taken before the thread starts, so Run never uses an engine it does not hold.
  thread_ = std::thread([this] { Run(); });
}

CMediaInfoWorker::~CMediaInfoWorker() {
  {
    platform::MutexLock lock(mutex_);
    quit_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  // join waits for a question that is under way. The engine is released only afterwards, because
  // the thread may still be calling it.
  thread_.join();
  if (engine_ != nullptr) engine_->Release();
}

void CMediaInfoWorker::Request(std::vector<MediaInfoJob> jobs) {
  {
    platform::MutexLock lock(mutex_);
    for (MediaInfoJob& job : jobs) jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void CMediaInfoWorker::Cancel(PlaylistItemId id) {
  platform::MutexLock lock(mutex_);
  // A job already taken by Run is no longer in jobs_, so its answer still arrives.
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [id](const MediaInfoJob& job) { return job.id == id; }),
              jobs_.end());
}

void CMediaInfoWorker::CancelAll() {
  platform::MutexLock lock(mutex_);
  jobs_.clear();
}

void CMediaInfoWorker::Stop() {
  platform::MutexLock lock(mutex_);
  // No notify is needed here, because this only narrows the wait condition in Run.
  stopped_ = true;
}

void CMediaInfoWorker::Allow() {
  {
    platform::MutexLock lock(mutex_);
    stopped_ = false;
  }
  changed_.notify_all();
}

std::vector<MediaInfoResult> CMediaInfoWorker::TakeResults() {
  platform::MutexLock lock(mutex_);
  return std::exchange(results_, {});
}

size_t CMediaInfoWorker::Pending() const {
  platform::MutexLock lock(mutex_);
  return jobs_.size() + (busy_ ? 1 : 0);
}

void CMediaInfoWorker::Run() {
  platform::SetThreadNice(platform::CurrentThreadId(), kBelowNormalNice);
  platform::MutexLock lock(mutex_);
  for (;;) {
    // quit_ ends the loop even while stopped or with jobs still queued.
    lock.Wait(changed_, [this]() REQUIRES(mutex_) { return quit_ || (!stopped_ && !jobs_.empty()); });
    if (quit_) return;
    MediaInfoJob job = std::move(jobs_.front());
    jobs_.pop_front();
    // busy_ keeps the job counted by Pending between leaving the queue and its answer being
    // stored.
    busy_ = true;
    // The engine call runs unlocked, so Request, Cancel and TakeResults on other threads are not
    // held up by it.
    lock.Unlock();
    MediaInfoResult result;
    if (engine_ != nullptr) {
      result = DescribeItem(*engine_, job);
    } else {
      result.id = job.id;
      result.indexHint = job.indexHint;
      result.path = job.path;
    }
    lock.Lock();
    busy_ = false;
    const bool first = results_.empty();
    results_.push_back(std::move(result));
    // Only the answer that lands in an empty result list wakes the owner. With three answers
    // stored before one TakeResults, wake_ runs once.
    if (first && wake_) {
      lock.Unlock();
      wake_();
      lock.Lock();
    }
  }
}

}  // namespace varnamp
