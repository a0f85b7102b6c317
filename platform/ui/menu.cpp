/*
 * Keeps menus as shared MenuData trees and turns them into Qt pop-ups when they are tracked.
 * LoadMenu copies a registered table into a fresh tree, and CMenu edits items by position or finds
 * them by command id through the sub-menus. Fill tags each QAction with a raw pointer to its
 * MenuData and the item's index. The shared proxy style reads that tag back so that the attached
 * CMenu can measure and draw MF_OWNERDRAW items. TrackPopupMenu builds the pop-up, runs it or the
 * test hook, and returns or posts the chosen command id.
 */
#include "platform/ui/menu.h"

#include <map>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "platform/ui/window.h"

namespace {
// Tables by resource id, created on first use; registering an id again replaces its table.
std::map<int, std::vector<MenuTableItem>>& MenuResources() {
  static std::map<int, std::vector<MenuTableItem>> resources;
  return resources;
}
// When set, TrackPopupMenu calls this instead of showing the pop-up.
std::function<UINT(QMenu&)>& TrackHook() {
  static std::function<UINT(QMenu&)> hook;
  return hook;
}

// Each call builds a new tree, so two menus loaded from one table never share items. A pop-up line
// gets its sub-menu built recursively and the id 0xFFFFFFFF, the value GetMenuItemID reports for
// pop-ups.
HMENU FromTable(const std::vector<MenuTableItem>& lines) {
  auto menu = std::make_shared<MenuData>();
  for (const MenuTableItem& line : lines) {
    MenuItem item{line.id, line.text, line.flags, 0, nullptr};
    if (line.flags & MF_POPUP) {
      item.sub = FromTable(line.children);
      item.id = 0xFFFFFFFF;
    }
    menu->items.push_back(std::move(item));
  }
  return menu;
}

struct OwnerDrawTag {
  MenuData* menu = nullptr;
  int position = 0;
};

// The pop-up hands each item's action to the style through the option's style object.
class OwnerDrawPopup : public QMenu {
 protected:
  // Without the action in styleObject, the style could not tell which item it is measuring or
  // drawing.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    option->styleObject = const_cast<QAction*>(action);
  }
};

// Gives the item only when the action carries Fill's tag, the index is still in range, the item is
// MF_OWNERDRAW and a CMenu is attached; otherwise null, and the style falls back to its normal
// drawing. owner is written only on success.
const MenuItem* OwnerDrawnItem(const QStyleOption* option, MenuData** owner) {
  auto* action = qobject_cast<QAction*>(option ? option->styleObject : nullptr);
  if (!action) return nullptr;
  const QVariant tag = action->property("morvaneMenu");
  if (!tag.isValid()) return nullptr;
  auto* menu = reinterpret_cast<MenuData*>(tag.value<quintptr>());
  const int position = action->property("morvanePosition").toInt();
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
  if (!(item.flags & MF_OWNERDRAW) || !menu->object) return nullptr;
  *owner = menu;
  return &item;
}

class OwnerDrawStyle : public QProxyStyle {
 public:
  OwnerDrawStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    MenuData* owner = nullptr;
    if (type == CT_MenuItem) {
      if (const MenuItem* item = OwnerDrawnItem(option, &owner)) {
        MenuMeasureInfo info{item->id, item->itemData, 0, 0};
        owner->object->MeasureItem(info);
        // As the classic menu does, the width of a check mark less one is added to the
        // owner's width (owners lay out their text counting on it).
        constexpr int kCheckMarkWidth = 15;
        // Example: the owner reports 100 by 20, so the item gets 100 + 15 - 1 = 114 by 20.
        return QSize(static_cast<int>(info.itemWidth) + kCheckMarkWidth - 1, static_cast<int>(info.itemHeight));
      }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    MenuData* owner = nullptr;
    if (element == CE_MenuItem) {
      if (const MenuItem* item = OwnerDrawnItem(option, &owner)) {
        // save and restore keep the owner's changes to the painter from reaching the next item.
        painter->save();
        if (widget) painter->setClipRect(widget->rect());  // the whole menu: its clip box
        CDC dc(painter);
        MenuDrawInfo info;
        info.itemID = item->id;
        info.itemData = item->itemData;
        info.rcItem = platform::ui::FromQRect(option->rect);
        info.dc = &dc;
        // Qt option state is mapped to the ODS_* bits that owners test; checked comes from the
        // item's own flags.
        if (option->state & State_Selected) info.itemState |= ODS_SELECTED;
        if (!(option->state & State_Enabled)) info.itemState |= ODS_DISABLED | ODS_GRAYED;
        if (item->flags & MF_CHECKED) info.itemState |= ODS_CHECKED;
        owner->object->DrawItem(info);
        painter->restore();
        // The owner draws only the item itself; the sub-menu arrow is drawn by the style, 10 wide,
        // ending 2 pixels from the right edge.
        if (item->sub) {
          QStyleOption arrow(*option);
          arrow.rect = QRect(option->rect.right() - 12, option->rect.top(), 10, option->rect.height());
          drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
        }
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QStyle* TheOwnerDrawStyle() {
  static OwnerDrawStyle* style = new OwnerDrawStyle;  // shared by every pop-up, lives for the process
  return style;
}

// Recursively adds one action per item. Sub-menus are children of qmenu, so they are deleted with
// it, and they get the same style and font as their parent.
void Fill(QMenu* qmenu, const HMENU& menu) {
  QActionGroup* radios = nullptr;  // the run of radio items being filled
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    QAction* action = nullptr;
    if (item.sub) {
      auto* sub = new OwnerDrawPopup;
      // Passing the pop-up's own window flags keeps it a separate pop-up window instead of turning
      // it into an embedded child widget.
      sub->setParent(qmenu, sub->windowFlags());
      sub->setStyle(TheOwnerDrawStyle());
      sub->setFont(qmenu->font());
      sub->setTitle(QString::fromStdString(item.text));
      Fill(sub, item.sub);
      action = qmenu->addMenu(sub);
    } else if (item.flags & MF_SEPARATOR) {
      action = qmenu->addSeparator();
    } else {
      QString text = QString::fromStdString(item.text);
      action = qmenu->addAction(text);
      // TrackPopupMenu reads this id back with toUInt; separator and sub-menu actions carry no
      // data and read as 0, meaning nothing was chosen.
      action->setData(item.id);
    }
    action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    // Each run of neighbouring radio items shares one group, and any other item ends the run. For
    // example, radio, radio, separator, radio gives two groups. ExclusiveOptional allows every
    // item of a group to be unchecked.
    const bool radio = (item.flags & MFT_RADIOCHECK) && !item.sub && !(item.flags & MF_SEPARATOR);
    if (!radio) {
      radios = nullptr;
    } else if (!radios) {
      radios = new QActionGroup(qmenu);
      radios->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    // Only radio items and checked items become checkable, so an unchecked plain command shows no
    // check box.
    if (radio || (item.flags & MF_CHECKED)) {
      action->setCheckable(true);
      action->setChecked(item.flags & MF_CHECKED);
    }
    if (radio) radios->addAction(action);
    // This tag is what OwnerDrawnItem reads back while the pop-up is measured and drawn.
    action->setProperty("morvaneMenu", QVariant::fromValue(reinterpret_cast<quintptr>(menu.get())));
    action->setProperty("morvanePosition", static_cast<int>(i));
  }
}
}  // namespace

void RegisterMenuResource(int id, std::vector<MenuTableItem> items) { MenuResources()[id] = std::move(items); }

namespace platform::ui {
// A null menu leaves the pop-up unchanged.
void FillPopup(QMenu* popup, const HMENU& menu) {
  if (menu) Fill(popup, menu);
}

std::unique_ptr<QMenu> BuildPopup(const HMENU& menu) {
  // The application object must exist before any widget is created.
  EnsureApplication();
  auto popup = std::make_unique<OwnerDrawPopup>();
  popup->setStyle(TheOwnerDrawStyle());
  popup->setFont(DefaultGuiFont());
  if (menu) Fill(popup.get(), menu);
  return popup;
}
}  // namespace platform::ui

// The back-pointer is cleared only if it still names this object, since another CMenu may have
// attached the same MenuData since then.
CMenu::~CMenu() {
  if (menu_ && menu_->object == this) menu_->object = nullptr;
}

bool CMenu::CreatePopupMenu() { return Attach(std::make_shared<MenuData>()); }

bool CMenu::LoadMenu(int id) {
  auto it = MenuResources().find(id);
  if (it == MenuResources().end()) return false;
  return Attach(FromTable(it->second));
}

// A null menu is refused and the current one kept. Otherwise the old menu's link is dropped and
// the new one claimed, so the last Attach wins for a MenuData.
bool CMenu::Attach(HMENU menu) {
  if (!menu) return false;
  if (menu_ && menu_->object == this) menu_->object = nullptr;
  menu_ = std::move(menu);
  menu_->object = this;
  return true;
}

HMENU CMenu::Detach() {
  if (menu_ && menu_->object == this) menu_->object = nullptr;
  return std::exchange(menu_, nullptr);
}

// -1 tells "no menu attached" apart from an empty menu.
int CMenu::GetMenuItemCount() const { return menu_ ? static_cast<int>(menu_->items.size()) : -1; }

namespace {
const MenuItem* ItemAt(const HMENU& menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  return &menu->items[static_cast<std::size_t>(position)];
}
}  // namespace

UINT CMenu::GetMenuItemID(int position) const {
  const MenuItem* item = ItemAt(menu_, position);
  if (!item) return 0;
  return item->sub ? 0xFFFFFFFF : item->id;
}
std::string CMenu::GetMenuString(int position) const {
  const MenuItem* item = ItemAt(menu_, position);
  return item ? item->text : std::string();
}
UINT CMenu::GetMenuState(int position) const {
  const MenuItem* item = ItemAt(menu_, position);
  // Out of range or no menu gives 0xFFFFFFFF.
  return item ? item->flags : 0xFFFFFFFF;
}
HMENU CMenu::GetSubMenu(int position) const {
  const MenuItem* item = ItemAt(menu_, position);
  return item ? item->sub : nullptr;
}
std::uintptr_t CMenu::GetItemData(int position) const {
  const MenuItem* item = ItemAt(menu_, position);
  return item ? item->itemData : 0;
}

bool CMenu::AppendMenu(UINT flags, UINT id, const std::string& text) {
  if (!menu_) return false;
  menu_->items.push_back(MenuItem{id, text, flags, 0, nullptr});
  return true;
}

bool CMenu::AppendPopup(const std::string& text, HMENU sub, UINT flags) {
  if (!menu_ || !sub) return false;
  menu_->items.push_back(MenuItem{0xFFFFFFFF, text, flags | MF_POPUP, 0, std::move(sub)});
  return true;
}

bool CMenu::ModifyMenu(int position, UINT flags, UINT id, std::uintptr_t itemData) {
  if (!ItemAt(menu_, position)) return false;
  MenuItem& item = menu_->items[static_cast<std::size_t>(position)];
  // MF_BYPOSITION is dropped, and MF_POPUP is forced to follow whether a sub-menu exists, so flags
  // alone never turn a pop-up into a command or the reverse.
  item.flags = (flags & ~MF_BYPOSITION) | (item.sub ? MF_POPUP : 0);
  if (!item.sub) item.id = id;
  item.itemData = itemData;
  return true;
}

namespace {
// The menu and index of the item with command `id`, in `menu` or its sub-menus.
bool FindCommand(const HMENU& menu, UINT id, HMENU& owner, std::size_t& index) {
  // Depth-first in item order: a match inside an earlier sub-menu wins over a later top-level
  // item. Pop-ups and separators never match, and owner and index are written only on success.
  if (!menu) return false;
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (!item.sub && item.id == id && !(item.flags & MF_SEPARATOR)) {
      owner = menu;
      index = i;
      return true;
    }
    if (item.sub && FindCommand(item.sub, id, owner, index)) return true;
  }
  return false;
}

// The item with command `id` in the menu or, as by-command lookups do, in its pop-ups.
MenuItem* FindCommandItem(const HMENU& menu, UINT id) {
  HMENU owner = menu;
  std::size_t index = 0;
  return FindCommand(menu, id, owner, index) ? &owner->items[index] : nullptr;
}
}  // namespace

bool CMenu::InsertMenu(UINT position, UINT flags, UINT id, const std::string& text) {
  if (!menu_) return false;
  // owner is replaced by the sub-menu holding the found item; by position it stays the top level.
  HMENU owner = menu_;
  std::size_t index = 0;
  if (flags & MF_BYPOSITION) {
    // A position past the end is clamped, so the item is appended.
    index = std::min<std::size_t>(position, menu_->items.size());
  } else if (!FindCommand(menu_, position, owner, index)) {
    return false;
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                      MenuItem{id, text, flags & ~(MF_BYPOSITION | MF_POPUP), 0, nullptr});
  return true;
}

bool CMenu::DeleteMenu(UINT position, UINT flags) {
  if (!menu_) return false;
  HMENU owner = menu_;
  // index is used as given only in the by-position case; FindCommand overwrites it otherwise.
  std::size_t index = position;
  if (flags & MF_BYPOSITION) {
    // By position, only top-level items can be removed.
    if (position >= menu_->items.size()) return false;
  } else if (!FindCommand(menu_, position, owner, index)) {
    return false;
  }
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

UINT CMenu::CheckMenuItem(UINT id, bool checked) {
  MenuItem* item = menu_ ? FindCommandItem(menu_, id) : nullptr;
  if (!item) return 0xFFFFFFFF;
  // Returns MF_CHECKED or 0, e.g. 0 when checking an item that was unchecked.
  const UINT previous = item->flags & MF_CHECKED;
  item->flags = checked ? (item->flags | MF_CHECKED) : (item->flags & ~MF_CHECKED);
  return previous;
}

UINT CMenu::EnableMenuItem(UINT id, bool enabled) {
  MenuItem* item = menu_ ? FindCommandItem(menu_, id) : nullptr;
  if (!item) return 0xFFFFFFFF;
  const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
  // Disabling sets only MF_GRAYED, while enabling clears both bits; the old bits of either kind
  // are returned.
  item->flags = enabled ? (item->flags & ~(MF_GRAYED | MF_DISABLED)) : (item->flags | MF_GRAYED);
  return previous;
}

void CMenu::SetTrackHook(std::function<UINT(QMenu&)> hook) { TrackHook() = std::move(hook); }

int CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
  if (!menu_) return 0;
  std::unique_ptr<QMenu> popup = platform::ui::BuildPopup(menu_);
  UINT chosen = 0;
  if (TrackHook()) {
    // The hook gets the built pop-up, which is never shown.
    chosen = TrackHook()(*popup);
  } else if (QAction* action = popup->exec(QPoint(x, y))) {
    // exec blocks until the user picks or dismisses; a dismissal leaves chosen at 0.
    chosen = action->data().toUInt();
  }
  // With TPM_RETURNCMD the id, 0 for none, is returned and nothing is posted. Otherwise TRUE is
  // returned whether or not anything was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
  if (chosen != 0 && owner && !(flags & TPM_NONOTIFY)) owner->PostMessage(WM_COMMAND, chosen, 0);
  return TRUE;
}
