/*
 * Keeps dialog templates in a process-wide map keyed by id behind one mutex, and passes a
 * ProgramResources bundle on to the dialog, menu, accelerator and string registries in turn.
 * Lookups return copies, so callers never hold references into the map.
 */
#include "platform/ui/program_resources.h"

#include <mutex>

#include "platform/ui/string_table.h"

namespace platform::ui {
namespace {
std::mutex g_resourcesMutex;
// The function-local static is built on first use, so registration works even from other files'
// static initialisers.
std::map<int, DialogTemplate>& Dialogs() {
  static std::map<int, DialogTemplate> dialogs;
  return dialogs;
}
}  // namespace

void RegisterDialogResource(DialogTemplate dialogTemplate) {
  std::lock_guard lock(g_resourcesMutex);
  const int id = dialogTemplate.id;
  Dialogs()[id] = std::move(dialogTemplate);
}

std::optional<DialogTemplate> FindDialogResource(int id) {
  std::lock_guard lock(g_resourcesMutex);
  auto it = Dialogs().find(id);
  if (it == Dialogs().end()) return std::nullopt;
  // The copy is made while the lock is still held.
  return it->second;
}

DialogTemplate LoadDialogTemplate(int id) {
  if (auto found = FindDialogResource(id)) return *found;
  DialogTemplate empty;
  empty.id = id;
  return empty;
}

void RegisterProgramResources(const ProgramResources& resources) {
  for (const DialogTemplate& dialog : resources.dialogs) RegisterDialogResource(dialog);
  for (const MenuResource& menu : resources.menus) RegisterMenuResource(menu.id, menu.items);
  for (const AcceleratorResource& table : resources.accelerators) RegisterAcceleratorResource(table.id, table.entries);
  RegisterStrings(resources.strings);
}

}  // namespace platform::ui
