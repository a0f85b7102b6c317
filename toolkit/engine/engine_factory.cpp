/*
 * Hands out engines through a process-wide factory that tests can replace; the default creator
 * asks the library and logs when it fails.
 */
#include "toolkit/engine/engine_factory.h"

#include <utility>

#include "platform/base/log.h"

namespace toolkit {
namespace {

IVMPlayer* CreateLibraryEngine() {
  IVMPlayer* engine = nullptr;
  const HRESULT created = CreateVMPlayer(&engine);
  if (created == S_OK) return engine;
  // The failing HRESULT is logged as eight hex digits, and null is returned.
  MORVANE_LOG(engine, Error, "the engine cannot be made (0x%08X)", static_cast<unsigned>(created));
  return nullptr;
}

EngineFactory& Factory() {
  // A function-local static, built on the first call to CreateEngine or SetEngineFactory.
  static EngineFactory factory = CreateLibraryEngine;
  return factory;
}

}  // namespace

IVMPlayer* CreateEngine() { return Factory()(); }

// An empty function puts the library creator back instead of leaving an empty callable for
// CreateEngine.
void SetEngineFactory(EngineFactory factory) { Factory() = factory ? std::move(factory) : EngineFactory(CreateLibraryEngine); }

}  // namespace toolkit
