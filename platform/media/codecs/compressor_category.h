// The audio and video compressor categories: each entry has the friendly name a graph adds
// the filter under and makes a fresh filter when bound.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/media/codecs/encoder_lookup.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/core/writer_interfaces.h"

struct CategoryMoniker {
  std::string friendlyName;
  std::function<ComPtr<IBaseFilter>()> bind;
};

// CLSID_AudioCompressorCategory or CLSID_VideoCompressorCategory; empty for anything else.
std::vector<CategoryMoniker> EnumerateCategory(const CLSID& category, const EncoderLookup& has = LibavcodecHasEncoder);

// The multiplexer (CLSID_AviDest) and the file writer (CLSID_FileWriter), which automatic
// connection never adds; null for another identifier.
ComPtr<IBaseFilter> CreateWriterFilter(const CLSID& clsid);
