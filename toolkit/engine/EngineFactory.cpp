/*
 * Creates engines through a replaceable process-wide factory whose default calls the library's
 * CreateVMPlayer.
 */
#include "toolkit/engine/EngineFactory.h"

#include <utility>

namespace toolkit {
namespace {

IVMPlayer* CreateLibraryEngine() {
  IVMPlayer* engine = nullptr;
  // Any result other than S_OK yields null.
  return CreateVMPlayer(&engine) == S_OK ? engine : nullptr;
}

EngineFactory& Factory() {
  static EngineFactory factory = CreateLibraryEngine;
  return factory;
}

}  // namespace

IVMPlayer* CreateEngine() { return Factory()(); }

// An empty factory restores the library default, so the factory that CreateEngine calls is never
// empty.
void SetEngineFactory(EngineFactory factory) { Factory() = factory ? std::move(factory) : EngineFactory(CreateLibraryEngine); }

}  // namespace toolkit
