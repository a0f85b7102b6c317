// The filters that graphs of this process build from automatically.
#pragma once

#include "platform/media/graph/filter_graph.h"

// MPEG-1 system stream filters that graphs create by class identifier only (merit "do not
// use"): restricted to MPEG program streams, MPEG-1 video and MPEG audio layers I and II.
inline constexpr CLSID CLSID_Mpeg1StreamSplitter = MakeGuid("{336475D0-942A-11CE-A870-00AA002FEAB5}");
inline constexpr CLSID CLSID_Mpeg1VideoDecoder = MakeGuid("{FEB50740-7BEF-11CE-9BD9-0000E202599C}");
inline constexpr CLSID CLSID_Mpeg1AudioDecoder = MakeGuid("{4A2286E0-7BEF-11CE-9BD9-0000E202599C}");

namespace platform::media {
// Registers the file sources, demultiplexer, decoders, colour converter and renderers once.
void RegisterStandardFilters();
// A new graph over the registered filters (registering them first when needed).
ComPtr<IGraphBuilder> CreateFilterGraph();
}  // namespace platform::media
