/*
 * Carries samples from an input pin, which forwards type negotiation, samples, end of stream and
 * flushes to its renderer, through one mutex and condition variable shared with the graph's state
 * calls. Receive blocks the streaming thread. While paused it keeps the first sample as the cued
 * picture and waits. While running it waits on the clock until the sample's start minus its render
 * lead, then renders it. A generation counter, bumped by every state change and flush, cuts those
 * waits short. A segment counter, bumped under reportMutex_ by flush and stop, keeps a stale end
 * from becoming EC_COMPLETE.
 */
#include "platform/media/base/base_renderer.h"

#include <algorithm>
#include <chrono>
#include <utility>

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, std::string name)
    : CBaseInputPin(renderer, std::move(name)), renderer_(renderer) {}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType& mt) { return renderer_->CheckMediaType(mt); }
HRESULT CRendererInputPin::GetMediaType(int position, CMediaType* mt) { return renderer_->GetMediaType(position, mt); }
HRESULT CRendererInputPin::SetMediaType(const CMediaType& mt) {
  // The pin records the type on itself before the renderer is told of it.
  CBasePin::SetMediaType(mt);
  return renderer_->SetMediaType(mt);
}
HRESULT CRendererInputPin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CRendererInputPin::BreakConnect() { return S_OK; }

HRESULT CRendererInputPin::Receive(IMediaSample* sample) {
  // Any answer from the base pin other than S_OK, S_FALSE included, ends the call before the
  // renderer sees the sample.
  if (HRESULT hr = CBaseInputPin::Receive(sample); hr != S_OK) return hr;
  return renderer_->Receive(sample);
}

HRESULT CRendererInputPin::EndOfStream() {
  if (HRESULT hr = CheckStreaming(); hr != S_OK) return hr;
  return renderer_->EndOfStream();
}

HRESULT CRendererInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  // The renderer's BeginFlush releases a Receive or EndOfStream blocked on its condition variable,
  // so the streaming thread returns.
  renderer_->BeginFlush();
  return S_OK;
}

HRESULT CRendererInputPin::EndFlush() {
  renderer_->EndFlush();
  return CBaseInputPin::EndFlush();
}

HRESULT CRendererInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return CBasePin::NewSegment(start, stop, rate);
}

CBaseRenderer::CBaseRenderer(std::string name, const CLSID& clsid)
    : CBaseFilter(std::move(name), clsid),
      input_(std::make_unique<CRendererInputPin>(this, "In")),
      seeking_(static_cast<IBaseFilter*>(this), input_.get()) {}

CBaseRenderer::~CBaseRenderer() = default;

CBasePin* CBaseRenderer::GetPin(int index) { return index == 0 ? input_.get() : nullptr; }

HRESULT CBaseRenderer::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(&seeking_);
    // Each interface handed out adds a reference to the filter itself, so its holder keeps the
    // whole renderer alive.
    AddRef();
    return S_OK;
  }
  if (iid == IID_IRendererTiming) {
    *out = static_cast<IRendererTiming*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

HRESULT CBaseRenderer::Stop() {
  // Read before the base Stop changes the state, so OnStopStreaming runs only when leaving Paused
  // or Running.
  const bool wasStreaming = CurrentState() != State_Stopped;
  HRESULT hr = CBaseFilter::Stop();
  {
    // Lock order is reportMutex_ then mutex_; the new segment makes an end report being decided on
    // the streaming thread stale.
    std::lock_guard report(reportMutex_);
    std::lock_guard lock(mutex_);
    NewSegmentLocked();
    // Wakes a Receive or EndOfStream waiting on the clock or on the cue, so it sees Stopped and
    // returns.
    ++generation_;
    haveCue_ = false;
    endOfStream_ = false;
    completeSent_ = false;
    stepping_ = false;
    stepsLeft_ = 0;
    afterFlush_ = false;
    // GetLastPresented answers S_FALSE until a sample is shown again.
    lastPresented_ = -1;
  }
  cv_.notify_all();
  if (wasStreaming) OnStopStreaming();
  return hr;
}

HRESULT CBaseRenderer::Pause() {
  const bool starting = CurrentState() == State_Stopped;
  if (starting) {
    // Runs before the base Pause changes the state, and the flags are cleared so an end from the
    // previous run is not reported in this one.
    OnStartStreaming();
    std::lock_guard lock(mutex_);
    haveCue_ = false;
    endOfStream_ = false;
    completeSent_ = false;
  }
  HRESULT hr = CBaseFilter::Pause();
  {
    std::lock_guard lock(mutex_);
    // Bumped after the state has changed, so a waiting Receive re-reads it on waking.
    ++generation_;
  }
  cv_.notify_all();
  return hr;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME start) {
  // Starting from Stopped goes through Pause first, so OnStartStreaming runs and the flags are
  // cleared.
  if (CurrentState() == State_Stopped) Pause();
  HRESULT hr = CBaseFilter::Run(start);
  {
    std::unique_lock lock(mutex_);
    ++generation_;
    stepping_ = false;
    stepsLeft_ = 0;
    // An end that arrived while paused with no picture held is reported here; if a cue is held,
    // Receive reports it once that sample has been rendered.
    if (endOfStream_ && !haveCue_) SendCompleteLocked(lock);
  }
  cv_.notify_all();
  return hr;
}

HRESULT CBaseRenderer::GetState(DWORD timeoutMs, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = CurrentState();
  // Only a connected renderer in Paused waits; cueShown_ is set only after OnReceiveFirstSample
  // returns, so the paused state counts as reached once the picture is really shown.
  if (*state != State_Paused || !input_->IsConnected()) return S_OK;
  std::unique_lock lock(mutex_);
  // A flush is no state of its own: the sources end it on their streaming threads (after a
  // seek, a jump), and the paused state is reached with the cue that follows it.
  auto ready = [this] { return (haveCue_ && cueShown_) || endOfStream_ || CurrentState() != State_Paused; };
  if (timeoutMs == INFINITE)
    cv_.wait(lock, ready);
  else
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  // On timeout the state is still reported, with VFW_S_STATE_INTERMEDIATE.
  return ready() ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

HRESULT CBaseRenderer::GetLastPresented(REFERENCE_TIME* streamTime) {
  if (!streamTime) return E_POINTER;
  std::lock_guard lock(mutex_);
  if (lastPresented_ < 0) return S_FALSE;
  *streamTime = lastPresented_;
  return S_OK;
}

bool CBaseRenderer::WaitForTime(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due) {
  // Captured on entry: any state change or flush while waiting makes this return false.
  const unsigned generation = generation_;
  for (;;) {
    if (flushing_ || generation != generation_ || CurrentState() != State_Running) return false;
    REFERENCE_TIME now = 0;
    if (!StreamTime(&now)) return true;  // no clock: as fast as possible
    if (now >= due) return true;
    // 100 ns units to milliseconds plus one, capped at 50: due 25 ms away (250000) waits 26 ms, 2
    // s away waits 50 ms, so the clock and flags are rechecked at least that often.
    const auto wait = std::min<REFERENCE_TIME>((due - now) / 10000 + 1, 50);
    cv_.wait_for(lock, std::chrono::milliseconds(wait));
  }
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample) {
  // Preroll samples are accepted and dropped, neither rendered nor held.
  if (sample->IsPreroll() == S_OK) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  // An untimed sample is not waited for and does not update lastPresented_ or lastStop_.
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  std::unique_lock lock(mutex_);
  for (;;) {
    if (flushing_) return S_FALSE;
    const FILTER_STATE state = CurrentState();
    if (state == State_Stopped) return VFW_E_WRONG_STATE;
    if (state == State_Paused) {
      // Step released this wait: the held sample's Receive returns so upstream delivers the next
      // one, which becomes the new cue.
      if (stepping_ && haveCue_) {
        // The held picture makes way for the next one.
        haveCue_ = false;
        return S_OK;
      }
      if (!haveCue_) {
        haveCue_ = true;
        // The first picture after a flush is that of the new position: a step goes past it.
        const bool newPosition = std::exchange(afterFlush_, false);
        if (timed) lastPresented_ = start;
        cueShown_ = false;
        // The derived hook runs without mutex_, so a slow hook does not hold up Stop, flushes or
        // GetState.
        lock.unlock();
        OnReceiveFirstSample(sample);
        lock.lock();
        cueShown_ = true;
        // Step(3) shows three pictures, each decrementing stepsLeft_; the third reaches zero, ends
        // stepping and sends EC_STEP_COMPLETE.
        if (stepping_ && !newPosition && stepsLeft_ > 0 && --stepsLeft_ == 0) {
          stepping_ = false;
          lock.unlock();
          NotifyEvent(EC_STEP_COMPLETE, 0, 0);
          lock.lock();
        }
        cv_.notify_all();
      }
      // Holds the cue until a flush, a state change or a step request.
      const unsigned generation = generation_;
      cv_.wait(lock, [&] {
        return flushing_ || generation != generation_ || CurrentState() != State_Paused || (stepping_ && haveCue_);
      });
      continue;
    }
    // Running.
    if (ScheduleOnClock() && timed && !WaitForTime(lock, start - RenderLead(start))) continue;
    if (flushing_ || CurrentState() != State_Running) continue;
    haveCue_ = false;
    afterFlush_ = false;
    if (timed) {
      // Kept so an end of stream waits until this sample's stop time has passed.
      lastStop_ = stop;
      lastPresented_ = start;
    }
    lock.unlock();
    const HRESULT hr = DoRenderSample(sample);
    lock.lock();
    // An end of stream that arrived while this sample was held is reported now.
    if (endOfStream_ && !completeSent_ && (!ScheduleOnClock() || WaitForTime(lock, lastStop_)))
      if (CurrentState() == State_Running && endOfStream_) SendCompleteLocked(lock);
    return hr;
  }
}

void CBaseRenderer::SendCompleteLocked(std::unique_lock<std::mutex>& lock) {
  // completeSent_ keeps Run, Receive and EndOfStream from reporting the same end twice.
  if (completeSent_) return;
  completeSent_ = true;
  endOfStream_ = false;
  // Captured before the lock is released, and compared under reportMutex_, which flush and stop
  // also hold when they start a new segment.
  const unsigned segment = segment_;
  lock.unlock();
  OnEndOfStream();
  {
    // A flush or stop since the end was decided began a new segment: this end is stale.
    std::lock_guard report(reportMutex_);
    if (segment == segment_) NotifyEvent(EC_COMPLETE, S_OK, 0);
  }
  lock.lock();
}

void CBaseRenderer::NewSegmentLocked() {
  // Callers hold reportMutex_ and mutex_, so an end report in progress finishes first.
  ++segment_;
}

HRESULT CBaseRenderer::EndOfStream() {
  std::unique_lock lock(mutex_);
  // An end that arrives during a flush is dropped.
  if (flushing_) return S_FALSE;
  endOfStream_ = true;
  // Wakes GetState, for which a received end counts as the paused state reached.
  cv_.notify_all();
  for (;;) {
    if (flushing_ || !endOfStream_) return S_OK;
    const FILTER_STATE state = CurrentState();
    if (state == State_Stopped) return S_OK;
    if (state == State_Paused) return S_OK;  // sent by Run
    // Waits until the clock passes the last sample's stop time; if cut short the flags are checked
    // again, so a pause leaves the end for Run.
    if (ScheduleOnClock() && !WaitForTime(lock, lastStop_)) continue;
    if (CurrentState() == State_Running && endOfStream_) SendCompleteLocked(lock);
    return S_OK;
  }
}

void CBaseRenderer::BeginFlush() {
  {
    std::lock_guard report(reportMutex_);
    std::lock_guard lock(mutex_);
    NewSegmentLocked();
    flushing_ = true;
    // The next cue is the new position's picture and is no step.
    afterFlush_ = true;
    ++generation_;
    haveCue_ = false;
    // An end received before the flush is never reported.
    endOfStream_ = false;
  }
  cv_.notify_all();
  // Called after mutex_ is let go.
  OnFlush();
}

void CBaseRenderer::EndFlush() {
  std::lock_guard lock(mutex_);
  flushing_ = false;
  // Cleared only here, so an end after the flush can be reported; with lastStop_ at 0 an end with
  // no sample after the flush waits only until the clock passes zero.
  completeSent_ = false;
  lastStop_ = 0;
  ++generation_;
}

HRESULT CBaseRenderer::Step(DWORD frames) {
  // Zero frames are rejected.
  if (frames == 0) return E_INVALIDARG;
  {
    std::lock_guard lock(mutex_);
    // Stepping is refused unless paused; the wake-up releases the held sample.
    if (CurrentState() != State_Paused) return VFW_E_WRONG_STATE;
    stepping_ = true;
    stepsLeft_ = frames;
  }
  cv_.notify_all();
  return S_OK;
}

HRESULT CBaseRenderer::CancelStep() {
  std::lock_guard lock(mutex_);
  stepping_ = false;
  stepsLeft_ = 0;
  return S_OK;
}

// Stepping is offered whenever the input pin is connected.
bool CBaseRenderer::CanStep() const { return input_->IsConnected(); }
