#include "engine/graph/remove_unconnected_filters.h"

namespace {

enum class Mark { None, Unconnected, Connected };

// True when the filter has input (or output) pins and none of that direction is connected.
bool IsDangling(IBaseFilter* filter) {
  Mark input = Mark::None, output = Mark::None;
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Put()))) return false;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    ComPtr<IPin> held = ComPtr<IPin>::Attach(pin);
    PIN_DIRECTION dir;
    if (FAILED(held->QueryDirection(&dir))) continue;
    Mark& mark = dir == PINDIR_INPUT ? input : output;
    if (mark == Mark::Connected) continue;
    mark = Mark::Unconnected;
    ComPtr<IPin> peer;
    if (SUCCEEDED(held->ConnectedTo(peer.Put())) && peer) mark = Mark::Connected;
  }
  return input == Mark::Unconnected || output == Mark::Unconnected;
}

}  // namespace

void RemoveUnconnectedFilters(IGraphBuilder* graph) {
  if (!graph) return;
  ComPtr<IEnumFilters> filters;
  if (FAILED(graph->EnumFilters(filters.Put()))) return;
  IBaseFilter* filter = nullptr;
  while (filters->Next(1, &filter, nullptr) == S_OK) {
    ComPtr<IBaseFilter> held = ComPtr<IBaseFilter>::Attach(filter);
    if (!IsDangling(held.Get())) continue;
    // A filter the graph will not let go is passed over; starting again would find it again.
    if (FAILED(graph->RemoveFilter(held.Get()))) continue;
    // The graph changed: walk it again from the first filter.
    filters.Reset();
    if (FAILED(graph->EnumFilters(filters.Put()))) return;
  }
}
