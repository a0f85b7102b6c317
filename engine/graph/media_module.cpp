/*
 * Loads the media filter library from the folder of the library that holds MakePcmType and takes
 * its entry table once. Registration, graph creation and DVD source creation are passed on to that
 * table. With no table, RegisterStandardFilters does nothing and the two factories return nullptr.
 */
#include "engine/graph/media_module.h"

#include <dlfcn.h>

#include "platform/base/library_beside.h"
#include "platform/base/log.h"
#include "platform/media/core/media_types.h"
#include "platform/media/ffmpeg/media_module.h"

namespace engine::graph {
namespace {

using platform::media::MediaModuleEntries;

// The module lies beside the graph's core library.
void* OpenMediaModule() {
  // MakePcmType's address identifies the core library whose folder is searched.
  return platform::OpenLibraryBeside(reinterpret_cast<const void*>(&MakePcmType), platform::media::kMediaModuleFile,
                                     RTLD_NOW | RTLD_GLOBAL);
}

// Loaded once, never unloaded.
const MediaModuleEntries* Entries() {
  // Set once under thread-safe static initialisation; a failed load stays nullptr for the rest of
  // the process.
  static const MediaModuleEntries* const entries = []() -> const MediaModuleEntries* {
    void* library = OpenMediaModule();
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
    // The returned table is used from then on. The library handle is never closed, so the table's
    // pointers stay valid.
    return entry();
  }();
  return entries;
}

}  // namespace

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
