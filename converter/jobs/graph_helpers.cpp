/*
 * Finds system audio and video compressors for a conversion graph and sets its start and stop
 * points. The audio search adds each candidate to the graph, connects it to the upstream pin on
 * trial, and reads its first output capability. The pin is always disconnected again, and only a
 * match stays in the graph. The video search asks each compressor's driver for its FourCC and adds
 * only the match. SetGraphPositions gives the two points to the first filter or pin that accepts
 * seeking.
 */
#include "converter/jobs/graph_helpers.h"

#include "platform/media/base/base_filter.h"
#include "platform/media/codecs/compressor_category.h"
#include "platform/media/codecs/video_codecs.h"

HRESULT FindAudioCompressor(IGraphBuilder* graph, IPin* upstream, WORD tag, IBaseFilter** out) {
  // A null out is the only E_POINTER case; after it *out is cleared, so every later failure leaves
  // it null.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!graph || !upstream) return E_ABORT;
  for (const CategoryMoniker& moniker : EnumerateCategory(CLSID_AudioCompressorCategory)) {
    ComPtr<IBaseFilter> filter = moniker.bind();
    // A candidate must be in the graph before its pins can connect. One that fails to bind or join
    // the graph is skipped.
    if (!filter || FAILED(graph->AddFilter(filter.Get(), moniker.friendlyName.c_str()))) continue;
    bool keep = false;
    for (auto& pin : PinsOf(filter.Get()))
      if (DirectionOf(pin.Get()) == PINDIR_INPUT) upstream->Connect(pin.Get(), nullptr);
    for (auto& pin : PinsOf(filter.Get())) {
      if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
      ComPtr<IAMStreamConfig> config = pin.As<IAMStreamConfig>(IID_IAMStreamConfig);
      int count = 0, size = 0;
      CMediaType caps;
      // Only capability 0 is read, and only an S_OK answer counts; any one output pin that passes
      // keeps the filter.
      if (config && SUCCEEDED(config->GetNumberOfCapabilities(&count, &size)) && count > 0 &&
          config->GetStreamCaps(0, &caps, nullptr) == S_OK) {
        const WAVEFORMATEX* wf = caps.Wave();
        if (wf && wf->wFormatTag == tag) keep = true;
      }
    }
    ComPtr<IPin> peer;
    // The trial connection is undone on both sides for every candidate, kept or not, so the caller
    // gets the upstream pin back unconnected.
    if (SUCCEEDED(upstream->ConnectedTo(peer.Put()))) {
      graph->Disconnect(upstream);
      graph->Disconnect(peer.Get());
    }
    if (keep) {
      *out = filter.Detach();
      return S_OK;
    }
    // A candidate that does not match is removed, so on E_ABORT the graph holds no added
    // compressor.
    graph->RemoveFilter(filter.Get());
  }
  return E_ABORT;
}

HRESULT FindVideoCompressor(IGraphBuilder* graph, DWORD fourcc, IBaseFilter** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!graph) return E_ABORT;
  for (const CategoryMoniker& moniker : EnumerateCategory(CLSID_VideoCompressorCategory)) {
    ComPtr<IBaseFilter> filter = moniker.bind();
    if (!filter) continue;
    ComPtr<IAMVfwCompressDialogs> driver = filter.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs);
    if (!driver) continue;
    ICINFO info;
    // A driver answer of zero or less skips the filter. Filters join the graph only after
    // matching, so nothing needs removing.
    if (driver->SendDriverMessage(ICM_GETINFO, reinterpret_cast<std::intptr_t>(&info), sizeof info) <= 0) continue;
    if (!SameFourCC(info.fccHandler, fourcc)) continue;
    if (FAILED(graph->AddFilter(filter.Get(), moniker.friendlyName.c_str()))) continue;
    *out = filter.Detach();
    return S_OK;
  }
  return E_ABORT;
}

bool SetGraphPositions(IGraphBuilder* graph, DWORD startMs, DWORD endMs) {
  if (!graph) return false;
  // Milliseconds become 100-nanosecond units: 1500 ms gives 15,000,000.
  LONGLONG start = static_cast<LONGLONG>(startMs) * 10000, stop = static_cast<LONGLONG>(endMs) * 10000;
  // A zero point uses no-positioning, so that side keeps whatever the graph has.
  const DWORD startFlags = startMs ? AM_SEEKING_AbsolutePositioning : AM_SEEKING_NoPositioning;
  const DWORD stopFlags = endMs ? AM_SEEKING_AbsolutePositioning : AM_SEEKING_NoPositioning;
  auto tryOne = [&](IUnknown* object) {
    ComPtr<IMediaSeeking> seeking;
    if (FAILED(object->QueryInterface(IID_IMediaSeeking, seeking.PutVoid())) || !seeking) return false;
    // Copies are passed because SetPositions takes non-const pointers; start and stop stay intact
    // for later candidates.
    LONGLONG s = start, e = stop;
    return SUCCEEDED(seeking->SetPositions(&s, startFlags, &e, stopFlags));
  };
  // Each filter is tried before its own pins, in the graph's order, and the first object that
  // accepts ends the search.
  for (auto& filter : FiltersOf(graph)) {
    if (tryOne(filter.Get())) return true;
    for (auto& pin : PinsOf(filter.Get()))
      if (tryOne(pin.Get())) return true;
  }
  return false;
}
