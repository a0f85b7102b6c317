/*
 * Finds the media filter library by file name and takes its entry table once. Registration, graph
 * creation and DVD source creation are passed on to that table. When loading fails, each call does
 * nothing or returns nullptr.
 */
#include "engine/graph/MediaModule.h"

#include <dlfcn.h>

#include "platform/base/log.h"
#include "platform/media/ffmpeg/media_module.h"

namespace engine::graph {
namespace {

using platform::media::MediaModuleEntries;

// Loaded once, never unloaded; the search path is the engine's own (the program folder).
const MediaModuleEntries* Entries() {
  // Set once under the language's thread-safe static initialisation; a failure stays cached as
  // nullptr and is not retried.
  static const MediaModuleEntries* const entries = []() -> const MediaModuleEntries* {
    // RTLD_NOW resolves every symbol now, so a missing one fails here; RTLD_GLOBAL exposes the
    // library's symbols to libraries loaded later.
    void* library = dlopen(platform::media::kMediaModuleFile, RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
      MORVANE_LOG(engine, Error, "cannot load the media filters: %s", dlerror());
      return nullptr;
    }
    using EntryPoint = const MediaModuleEntries* (*)();
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, platform::media::kMediaModuleEntriesSymbol));
    if (entry == nullptr) {
      MORVANE_LOG(engine, Error, "%s has no %s", platform::media::kMediaModuleFile,
                  platform::media::kMediaModuleEntriesSymbol);
      return nullptr;
    }
    return entry();
  }();
  return entries;
}

}  // namespace

bool MediaModuleLoaded() { return Entries() != nullptr; }

void RegisterStandardFilters() {
  if (const MediaModuleEntries* entries = Entries()) entries->registerStandardFilters();
}

ComPtr<IGraphBuilder> CreateFilterGraph() {
  const MediaModuleEntries* entries = Entries();
  return entries ? entries->createFilterGraph() : nullptr;
}

IBaseFilter* NewDvdNavigatorSource() {
  const MediaModuleEntries* entries = Entries();
  return entries ? entries->newDvdNavigatorSource() : nullptr;
}

}  // namespace engine::graph
