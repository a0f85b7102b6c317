#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/ui/menu.h"
#include "platform/ui/window.h"

struct CMenuBar::Impl {
  QPointer<QMenuBar> bar;
  std::function<void(const HMENU&, int)> openingHook;
};

CMenuBar::CMenuBar() = default;
CMenuBar::~CMenuBar() { Destroy(); }

bool CMenuBar::Create(CWnd& window, HMENU menu) {
  QWidget* widget = window.Widget();
  if (widget == nullptr || !menu) return false;
  Destroy();
  if (!impl_) impl_ = std::make_unique<Impl>();
  window_ = &window;
  menu_ = std::move(menu);
  QLayout* layout = widget->layout();
  if (layout == nullptr) {
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  impl_->bar = new QMenuBar(widget);
  layout->setMenuBar(impl_->bar);
  QObject::connect(impl_->bar, &QMenuBar::triggered, impl_->bar, [this](QAction* action) {
    const UINT id = action->data().toUInt();
    if (id != 0 && window_ != nullptr) window_->SendMessage(WM_COMMAND, id, 0);
  });
  Refresh();
  return true;
}

void CMenuBar::Destroy() {
  if (!impl_ || !impl_->bar) return;
  QMenuBar* bar = impl_->bar;
  if (QWidget* parent = bar->parentWidget(); parent != nullptr && parent->layout() != nullptr)
    parent->layout()->setMenuBar(nullptr);
  delete bar;
  window_ = nullptr;
}

bool CMenuBar::IsCreated() const { return impl_ && impl_->bar; }

QMenuBar* CMenuBar::Bar() const { return impl_ ? impl_->bar.data() : nullptr; }

void CMenuBar::SetOpeningHook(std::function<void(const HMENU& popup, int position)> hook) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->openingHook = std::move(hook);
}

void CMenuBar::Refresh() {
  if (!IsCreated()) return;
  QMenuBar* bar = impl_->bar;
  for (QAction* action : bar->actions())
    if (QMenu* popup = action->menu()) popup->deleteLater();
  bar->clear();
  for (std::size_t i = 0; i < menu_->items.size(); ++i) {
    const MenuItem& item = menu_->items[i];
    if (!item.sub) continue;
    QMenu* popup = bar->addMenu(QString::fromStdString(item.text));
    popup->menuAction()->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    const HMENU sub = item.sub;
    const int position = static_cast<int>(i);
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, sub, position] {
      if (impl_->openingHook) impl_->openingHook(sub, position);
      popup->clear();
      platform::ui::FillMenu(popup, sub);
    });
    platform::ui::FillMenu(popup, sub);
  }
}
