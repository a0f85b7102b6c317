// The entry points of libplatform_media.so for clients that load it on first use (dlopen)
// instead of linking it: the library and its FFmpeg and MIDI dependencies then cost nothing
// to a process that never builds a filter graph.
#pragma once

#include "platform/media/core/interfaces.h"

namespace platform::media {

struct MediaModuleEntries {
  void (*registerStandardFilters)();
  ComPtr<IGraphBuilder> (*createFilterGraph)();
  // A new DVD navigator source that nobody holds yet (reference count 0).
  IBaseFilter* (*newDvdNavigatorSource)();
};

inline constexpr char kMediaModuleFile[] = "libplatform_media.so";
// extern "C" const MediaModuleEntries* MorvaneMediaModuleEntries();
inline constexpr char kMediaModuleEntriesSymbol[] = "MorvaneMediaModuleEntries";

}  // namespace platform::media
