/*
 * Creates synthesisers through an entry function looked up in a separately loaded module, so that
 * module and its dependencies load only when the first synthesiser is wanted.
 */
#include "platform/media/ffmpeg/midi_synthesiser.h"

#include <dlfcn.h>

#include "platform/base/library_beside.h"
#include "platform/base/log.h"

namespace {

using Entry = MidiSynthesiser* (*)(int rate, const char* soundFont);

// Loaded once, never unloaded (the synthesisers' code lives there).
Entry LoadEntry() {
  // As a function-local static, the module is opened once even from several threads, and a failure
  // is kept as well, so it is logged once and not retried.
  static const Entry entry = []() -> Entry {
    void* module = platform::OpenLibraryBeside(reinterpret_cast<const void*>(&NewMidiSynthesiser),
                                               kMidiSynthModuleFile, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
      MORVANE_LOG(media, Error, "MIDI source: cannot load the synthesiser: %s", dlerror());
      return nullptr;
    }
    const auto found = reinterpret_cast<Entry>(dlsym(module, kMidiSynthEntrySymbol));
    if (found == nullptr) MORVANE_LOG(media, Error, "MIDI source: %s has no %s", kMidiSynthModuleFile, kMidiSynthEntrySymbol);
    return found;
  }();
  return entry;
}

}  // namespace

std::unique_ptr<MidiSynthesiser> NewMidiSynthesiser(int rate, const char* soundFont) {
  const Entry entry = LoadEntry();
  return std::unique_ptr<MidiSynthesiser>(entry ? entry(rate, soundFont) : nullptr);
}
