// Small filters for graph tests: a source with typed output pins that streams numbered
// samples, a type-changing transform, and a counting renderer.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/media/base/base_renderer.h"
#include "platform/media/base/transform_filter.h"
#include "platform/media/graph/filter_registry.h"

namespace mock {

// Subtypes used as stream kinds in the tests.
inline constexpr GUID kTypeA = MakeGuid("{00000000-0000-0000-0000-0000000000A1}");
inline constexpr GUID kTypeB = MakeGuid("{00000000-0000-0000-0000-0000000000B1}");
inline constexpr GUID kTypeC = MakeGuid("{00000000-0000-0000-0000-0000000000C1}");
inline constexpr GUID kTypeW = MakeGuid("{00000000-0000-0000-0000-0000000000D1}");
// Video media type with the given subtype and no format.
CMediaType TypeOf(const GUID& subtype);

class MockSource;

// Output pin that streams `count` samples of `spacing` each from the current position.
class MockSourcePin : public CBaseOutputPin, public IMediaSeeking {
 public:
  // index is the pin's position in the source; index 0 is the pin whose SetPositions moves the
  // whole source.
  MockSourcePin(MockSource* source, const GUID& subtype, int index);
  // Adds IMediaSeeking on top of the base pin's interfaces.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  // AddRef and Release both forward to CBasePin, so the pin and its IMediaSeeking side share one
  // reference count.
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  HRESULT GetCapabilities(DWORD* c) override;
  HRESULT GetDuration(LONGLONG* d) override;
  HRESULT GetCurrentPosition(LONGLONG* p) override;
  HRESULT GetStopPosition(LONGLONG* s) override;
  HRESULT SetPositions(LONGLONG* current, DWORD cf, LONGLONG* stop, DWORD sf) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

  // Public so that pin 0's SetPositions can stop and restart the threads of every pin of the same
  // source.
  void StartThread();
  void StopThread();

 private:
  // Back pointer to the owning source, which holds this pin in pins_.
  MockSource* source_;
  GUID subtype_;
  int index_;
  std::thread thread_;
  // Set by StopThread and read by the streaming thread between samples.
  std::atomic<bool> quit_{false};
};

class MockSource : public CBaseFilter {
 public:
  // Defaults give ten samples 400000 apart, a duration of 4000000.
  explicit MockSource(std::vector<GUID> subtypes, int samples = 10, REFERENCE_TIME spacing = 400000);
  int GetPinCount() override { return static_cast<int>(pins_.size()); }
  CBasePin* GetPin(int index) override;

  // Read by every pin's thread and by GetDuration, where duration is samples times spacing, e.g.
  // 10 × 10000 = 100000.
  int samples;
  REFERENCE_TIME spacing;
  // Start point in reference time, written by pin 0's SetPositions and read once by each thread
  // when it starts.
  std::atomic<REFERENCE_TIME> position{0};
  // Counts accepted absolute SetPositions calls; seekTargets lists their targets in order.
  std::atomic<int> seekCalls{0};
  std::vector<REFERENCE_TIME> seekTargets;  // guarded by seekMutex
  std::mutex seekMutex;
  // Public so a pin can reach its sibling pins when it restarts the source.
  std::vector<std::unique_ptr<MockSourcePin>> pins_;
};

class MockTransform : public CTransformFilter {
 public:
  MockTransform(const GUID& in, const GUID& out, const CLSID& clsid = GUID{});
  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

 private:
  GUID in_, out_;
};

class MockRenderer : public CBaseRenderer, public IVideoFrameStep {
 public:
  explicit MockRenderer(const GUID& accepts, const CLSID& clsid = GUID{}, bool steppable = false);
  // These three forwarders pick CBaseRenderer's implementations so that the two bases share one
  // identity and reference count.
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseRenderer::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseRenderer::AddRef(); }
  ULONG Release() override { return CBaseRenderer::Release(); }
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnReceiveFirstSample(IMediaSample* sample) override;
  // Counts each flush the renderer sees.
  void OnFlush() override { ++flushes; }

  // The step calls forward to the base renderer; CanStep maps its boolean to S_OK or S_FALSE.
  HRESULT Step(DWORD frames, IUnknown*) override { return CBaseRenderer::Step(frames); }
  HRESULT CanStep(LONG, IUnknown*) override { return CBaseRenderer::CanStep() ? S_OK : S_FALSE; }
  HRESULT CancelStep() override { return CBaseRenderer::CancelStep(); }

  std::atomic<int> rendered{0};
  std::atomic<int> flushes{0};
  // Both stay -1 until a sample with a time has been seen.
  std::atomic<REFERENCE_TIME> lastStart{-1};
  std::atomic<REFERENCE_TIME> cuedStart{-1};

 protected:
  // Adds IVideoFrameStep when the renderer was built steppable.
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  GUID accepts_;
  bool steppable_;
};

// Registrations for automatic connection tests.
FilterRegistration TransformRegistration(const CLSID& clsid, const GUID& in, const GUID& out, DWORD merit,
                                         std::atomic<int>* created = nullptr);
// When created is not null, each filter the factory builds increments it.
FilterRegistration RendererRegistration(const CLSID& clsid, const GUID& accepts, DWORD merit,
                                        std::atomic<int>* created = nullptr);

// Builds T from the forwarded arguments and wraps the new object in a ComPtr.
template <typename T, typename... Args>
ComPtr<T> Make(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace mock
