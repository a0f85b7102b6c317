// The filter graph's FFmpeg, MIDI and DVD filters, loaded with their library the first time a
// source player needs them: a process that only plays MP3s or CDs never loads them.
#pragma once

#include "platform/media/core/interfaces.h"

namespace engine::graph {

void RegisterStandardFilters();
ComPtr<IGraphBuilder> CreateFilterGraph();
// A new DVD navigator source nobody holds yet, or nullptr.
IBaseFilter* NewDvdNavigatorSource();

}  // namespace engine::graph
