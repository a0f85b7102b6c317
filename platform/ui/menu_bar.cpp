/*
 * Builds a Qt menu bar over a window's widget from a loaded menu model. Each top-level entry with
 * a sub-menu becomes a pop-up that is filled once here and refilled every time it opens, after the
 * opening hook runs. A triggered action's data is posted to the window as a WM_COMMAND. The bar
 * makes room for itself by moving the widget's other direct children down and growing the widget,
 * and an event filter then keeps the bar's width matched to the widget.
 */
#include "platform/ui/menu_bar.h"

#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/window.h"

namespace platform::ui {
namespace {
// Keeps the bar as wide as its window.
class BarWidthFollower : public QObject {
 public:
  // The filter is parented to the bar, so it is deleted along with the bar.
  explicit BarWidthFollower(QMenuBar* bar) : QObject(bar), bar_(bar) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && bar_ != nullptr)
      bar_->resize(static_cast<QWidget*>(watched)->width(), bar_->height());
    // Returning false lets the widget still handle its own resize and every other event.
    return false;
  }

 private:
  QMenuBar* bar_;
};

// Rebuilds a pop-up's items from the model each time it opens, after the opening hook.
void RefillOnShow(QMenu* popup, HMENU model, int position, const std::function<void(const HMENU&, int)>& hook) {
  // The hook is captured by reference to the member, so a hook given to SetOpeningHook after
  // construction is the one that runs. The popup is the context object, so the connection ends
  // when the popup is destroyed.
  QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, model, position, &hook] {
    if (hook) hook(model, position);
    popup->clear();
    // Sub-menus left from the previous fill are deleted once control returns to the event loop, so
    // repeated openings do not pile them up as children.
    for (QMenu* old : popup->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    FillPopup(popup, model);
  });
}
}  // namespace

MenuBar::MenuBar(CWnd& window, int menuId) {
  QWidget* widget = window.Widget();
  // On failure bar_ stays null and loaded_ stays false, so Height returns 0 and Show does nothing.
  if (!widget || !menu_.LoadMenu(menuId)) return;
  loaded_ = true;
  bar_ = new QMenuBar(widget);
  const HMENU model = menu_.GetSafeHmenu();
  for (std::size_t i = 0; i < model->items.size(); ++i) {
    const MenuItem& item = model->items[i];
    // Items without a sub-menu get no pop-up, but i still counts them. For items [File(sub),
    // X(none), Help(sub)], Help's hook position is 2.
    if (!item.sub) continue;
    QMenu* popup = bar_->addMenu(QString::fromStdString(item.text));
    popup->setFont(widget->font());
    RefillOnShow(popup, item.sub, static_cast<int>(i), openingHook_);
    FillPopup(popup, item.sub);
  }
  const HWND hwnd = window.GetSafeHwnd();
  QObject::connect(bar_, &QMenuBar::triggered, bar_, [hwnd](QAction* action) {
    // An action whose data holds no number gives 0 and posts nothing.
    const UINT id = action->data().toUInt();
    if (id != 0) ::PostMessage(hwnd, WM_COMMAND, id, 0);
  });
  // For a 22-pixel bar, a child at (10,5) moves to (10,27) and a 300x200 widget becomes 300x222.
  const int height = bar_->sizeHint().height();
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != bar_) child->move(child->pos() + QPoint(0, height));
  bar_->setGeometry(0, 0, widget->width(), height);
  widget->resize(widget->width(), widget->height() + height);
  bar_->show();
  widget->installEventFilter(new BarWidthFollower(bar_));
}

// The QPointer is null if the widget already destroyed the bar, which makes the delete a no-op.
MenuBar::~MenuBar() { delete bar_.data(); }

int MenuBar::Height() const { return bar_ != nullptr && !bar_->isHidden() ? bar_->sizeHint().height() : 0; }

void MenuBar::Show(bool visible) {
  if (bar_ != nullptr) bar_->setVisible(visible);
}

}  // namespace platform::ui
