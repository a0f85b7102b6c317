/*
 * Builds a Qt tool bar inside the CWnd wrapper and keeps all button state in it. Each button
 * becomes a QAction whose data holds its command id, so the enable, check and query methods find
 * it again through ButtonAction, which scans the bar's actions. A click does not call the owner
 * directly: it posts WM_COMMAND with the command id to the owner's handle.
 */
#include "platform/ui/toolbar.h"

#include <QAction>
#include <QPixmap>
#include <QToolBar>

bool CToolBar::Create(CWnd* owner, const RECT& rect, UINT id, const CImageList& images,
                      const std::vector<ToolButton>& buttons) {
  platform::ui::EnsureApplication();
  auto* bar = new QToolBar(owner ? owner->Widget() : nullptr);
  bar->setGeometry(platform::ui::ToQRect(rect));
  bar->setFont(DefaultGuiFont());
  Attach(bar, id);
  const HWND target = owner ? owner->GetSafeHwnd() : nullptr;
  for (const ToolButton& button : buttons) {
    // Command 0 makes a separator; it gets no data, and ButtonAction passes over separators.
    if (button.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = bar->addAction(QString::fromStdString(button.tip));
    // An index outside the image list, such as the default -1, leaves the button with its tip text
    // and no icon.
    if (button.image >= 0 && button.image < images.GetImageCount())
      action->setIcon(QIcon(QPixmap::fromImage(images.Image(button.image))));
    action->setToolTip(QString::fromStdString(button.tip));
    action->setCheckable(button.checkable);
    action->setData(button.command);
    const UINT command = button.command;
    // The owner's handle is read once, at creation. The bar is the connection's context, so the
    // link ends when the bar is deleted.
    QObject::connect(action, &QAction::triggered, bar, [target, command] { ::PostMessage(target, WM_COMMAND, command, 0); });
  }
  bar->show();
  return true;
}

QAction* CToolBar::ButtonAction(UINT command) const {
  auto* bar = qobject_cast<QToolBar*>(Widget());
  if (!bar) return nullptr;
  for (QAction* action : bar->actions())
    if (!action->isSeparator() && action->data().toUInt() == command) return action;
  return nullptr;
}

bool CToolBar::EnableButton(UINT command, bool enable) {
  QAction* action = ButtonAction(command);
  if (!action) return false;
  action->setEnabled(enable);
  return true;
}

bool CToolBar::CheckButton(UINT command, bool check) {
  QAction* action = ButtonAction(command);
  // A button not made checkable reports false and keeps its state.
  if (!action || !action->isCheckable()) return false;
  action->setChecked(check);
  return true;
}

bool CToolBar::IsButtonChecked(UINT command) const {
  QAction* action = ButtonAction(command);
  return action && action->isChecked();
}

bool CToolBar::IsButtonEnabled(UINT command) const {
  QAction* action = ButtonAction(command);
  return action && action->isEnabled();
}

int CToolBar::GetButtonCount() const {
  auto* bar = qobject_cast<QToolBar*>(Widget());
  // Separators are actions too, so they are counted as buttons.
  return bar ? static_cast<int>(bar->actions().size()) : 0;
}
