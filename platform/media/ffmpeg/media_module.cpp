/*
 * Exports one default-visibility C function that hands a loader the module's three entry points:
 * filter registration, filter graph creation and a new DVD navigator source.
 */
#include "platform/media/ffmpeg/media_module.h"

#include "platform/media/dvd/dvd_source.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {
IBaseFilter* NewDvdNavigatorSource() { return new CDvdNavigatorSource(); }
}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::media::MediaModuleEntries*
MorvaneMediaModuleEntries() {
  static const platform::media::MediaModuleEntries entries{
      &platform::media::RegisterStandardFilters, &platform::media::CreateFilterGraph, &NewDvdNavigatorSource};
  return &entries;
}
