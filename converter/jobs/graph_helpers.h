// Graph helpers of the conversion jobs: finding compressors in the system's categories and
// setting start and stop points.
#pragma once

#include "platform/media/core/interfaces.h"

// Adds the first audio compressor whose first capability has `tag` (left in the graph,
// disconnected). S_OK or E_ABORT.
HRESULT FindAudioCompressor(IGraphBuilder* graph, IPin* upstream, WORD tag, IBaseFilter** out);
// Adds the video compressor with the FourCC (letter case ignored). S_OK or E_ABORT.
HRESULT FindVideoCompressor(IGraphBuilder* graph, DWORD fourcc, IBaseFilter** out);
// Start and stop in milliseconds (0: not set). True when a filter or pin took them.
bool SetGraphPositions(IGraphBuilder* graph, DWORD startMs, DWORD endMs);
