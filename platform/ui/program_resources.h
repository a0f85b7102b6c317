// A program's resources declared as data in one place: dialog templates, menus,
// accelerator tables and the string table, registered together by number. Bitmaps and
// icons drawn at build time come in through the program's embedded art (art_catalog.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"

namespace platform::ui {

struct MenuResource {
  int id = 0;
  std::vector<MenuTableItem> items;
};

struct AcceleratorResource {
  int id = 0;
  std::vector<ACCEL> entries;
};

struct ProgramResources {
  std::vector<DialogTemplate> dialogs;  // by their own id
  std::vector<MenuResource> menus;
  std::vector<AcceleratorResource> accelerators;
  std::map<int, std::string> strings;
};

// Registers every table (a later registration of the same number replaces the earlier one).
void RegisterProgramResources(const ProgramResources& resources);

void RegisterDialogResource(DialogTemplate dialogTemplate);
std::optional<DialogTemplate> FindDialogResource(int id);
// Dialog template `id`; an empty template with that id when the program has none.
DialogTemplate LoadDialogTemplate(int id);

}  // namespace platform::ui
