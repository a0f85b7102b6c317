// The filters that graphs of this process build from automatically.
#pragma once

#include "platform/media/graph/filter_graph.h"

namespace platform::media {
// Registers the file sources, demultiplexer, decoders, colour converter and renderers once.
void RegisterStandardFilters();
// A new graph over the registered filters (registering them first when needed).
ComPtr<IGraphBuilder> CreateFilterGraph();
}  // namespace platform::media
