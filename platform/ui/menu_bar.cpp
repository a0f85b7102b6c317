#include "platform/ui/menu_bar.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/ui/window.h"

namespace platform::ui {
namespace {
// Rebuilds a pop-up's items from the model each time it opens.
void RefillOnShow(QMenu* popup, HMENU model) {
  QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, model] {
    popup->clear();
    for (QMenu* old : popup->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    FillPopup(popup, model);
  });
}
}  // namespace

MenuBar::MenuBar(CWnd& window, int menuId) {
  QWidget* widget = window.Widget();
  if (!widget || !menu_.LoadMenu(menuId)) return;
  loaded_ = true;
  bar_ = new QMenuBar(widget);
  const HMENU model = menu_.GetSafeHmenu();
  for (const MenuItem& item : model->items) {
    if (!item.sub) continue;
    QMenu* popup = bar_->addMenu(QString::fromStdString(item.text));
    popup->setFont(widget->font());
    RefillOnShow(popup, item.sub);
    FillPopup(popup, item.sub);
  }
  const HWND hwnd = window.GetSafeHwnd();
  QObject::connect(bar_, &QMenuBar::triggered, bar_, [hwnd](QAction* action) {
    const UINT id = action->data().toUInt();
    if (id != 0) ::PostMessage(hwnd, WM_COMMAND, id, 0);
  });
  const int height = bar_->sizeHint().height();
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != bar_) child->move(child->pos() + QPoint(0, height));
  bar_->setGeometry(0, 0, widget->width(), height);
  widget->resize(widget->width(), widget->height() + height);
  bar_->show();
}

MenuBar::~MenuBar() = default;

}  // namespace platform::ui
