// Top-level window behaviour of CWnd: activation, wheel, context menu, close box, state
// changes as system commands, show commands, opacity and the work area.
#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "platform/ui/window.h"
#include "platform/ui/x11_initial_state.h"

namespace {

POINT GlobalPoint(const QPointF& p) { return POINT{static_cast<LONG>(p.x()), static_cast<LONG>(p.y())}; }

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// The system command a state change stands for; 0 when it is none of them.
UINT CommandForStateChange(Qt::WindowStates before, Qt::WindowStates after) {
  if (!(before & Qt::WindowMaximized) && (after & Qt::WindowMaximized)) return SC_MAXIMIZE;
  if (!(before & Qt::WindowMinimized) && (after & Qt::WindowMinimized)) return SC_MINIMIZE;
  if ((before & (Qt::WindowMinimized | Qt::WindowMaximized)) && !(after & (Qt::WindowMinimized | Qt::WindowMaximized)))
    return SC_RESTORE;
  return 0;
}

// Whether a show command leaves the window on screen other than minimised.
bool ShowsUnminimised(int showCommand, const QWidget& widget) {
  switch (showCommand) {
    case SW_HIDE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: return false;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWMAXIMIZED: return true;
    default: return !widget.isMinimized();  // shown in the state it has
  }
}

}  // namespace

bool CWnd::DispatchTopLevel(QEvent* event, bool& handled) {
  switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      if (!widget_->isWindow()) return false;
      const bool active = event->type() == QEvent::WindowActivate;
      const UINT state = !active ? WA_INACTIVE : (QGuiApplication::mouseButtons() != Qt::NoButton ? WA_CLICKACTIVE : WA_ACTIVE);
      OnActivate(state, nullptr, widget_->isMinimized() ? TRUE : FALSE);
      handled = false;
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      wheelRemainder_ += e->angleDelta().y();
      const int notches = wheelRemainder_ / WHEEL_DELTA;
      handled = true;
      if (notches != 0) {
        wheelRemainder_ -= notches * WHEEL_DELTA;
        const int delta = std::clamp(notches * WHEEL_DELTA, -32760, 32760);
        OnMouseWheel(KeyFlags(e->buttons(), e->modifiers()), static_cast<short>(delta), GlobalPoint(e->globalPosition()));
        handled = !passToWidget_;
      }
      return true;
    }
    case QEvent::ContextMenu: {
      auto* e = static_cast<QContextMenuEvent*>(event);
      OnContextMenu(this, POINT{e->globalPos().x(), e->globalPos().y()});
      handled = !passToWidget_;
      return true;
    }
    case QEvent::Close: {
      if (!widget_->isWindow()) return false;
      OnClose();
      if (!passToWidget_) event->ignore();
      handled = !passToWidget_;
      return true;
    }
    case QEvent::WindowBlocked: {
      // A modal window opened over this one: the mouse capture of any of its windows ends, as
      // the cancel-mode message does on the original platform; kept, it would take every click
      // meant for the modal window.
      const CWnd* holder = GetCapture();
      if (widget_->isWindow() && holder != nullptr && holder->Widget() != nullptr &&
          holder->Widget()->window() == widget_.data())
        ReleaseCapture();
      return false;
    }
    case QEvent::WindowStateChange: {
      if (restoringState_ || !widget_->isWindow()) return false;
      const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      const UINT command = CommandForStateChange(before, widget_->windowState());
      if (command == 0) return false;
      OnSysCommand(command, 0);
      if (!passToWidget_) {
        restoringState_ = true;
        widget_->setWindowState(before);
        restoringState_ = false;
      }
      handled = false;
      return true;
    }
    default:
      return false;
  }
}

void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnMouseWheel(UINT, short, POINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, POINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

void CWnd::ShowWindow(int showCommand) {
  if (!widget_) return;
  // A window hidden while minimised must not come back iconic (X11).
  if (widget_->isWindow() && !widget_->isVisible() && ShowsUnminimised(showCommand, *widget_))
    platform::ui::AskNormalInitialState(*widget_);
  switch (showCommand) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      // Restoring ends minimised or maximised. Full screen stays: the classic platform has no
      // such state (a full-screen window merely covers the screen), so nothing restores it.
      if (widget_->isFullScreen()) {
        widget_->setWindowState(widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        widget_->show();
      } else {
        widget_->showNormal();
      }
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: widget_->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_SHOWNOACTIVATE: {
      const bool before = widget_->testAttribute(Qt::WA_ShowWithoutActivating);
      widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
      widget_->show();
      widget_->setAttribute(Qt::WA_ShowWithoutActivating, before);
      break;
    }
    default: widget_->show(); break;
  }
}

bool CWnd::IsIconic() const { return widget_ && widget_->window()->isMinimized(); }

void CWnd::BringWindowToTop() {
  if (!widget_) return;
  QWidget* window = widget_->window();
  window->raise();
  // A modal dialog that blocks the program's windows stays above them: a window raised
  // while it runs (a panel re-skinned from an options page) must not cover it.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != window && modal->isVisible() && modal->windowModality() == Qt::ApplicationModal)
    modal->raise();
}

bool CWnd::SetForegroundWindow() {
  if (!widget_) return false;
  QWidget* window = widget_->window();
  window->raise();
  window->activateWindow();
  return true;
}

void CWnd::SetWindowOpacity(double opacity) {
  if (widget_) widget_->window()->setWindowOpacity(std::clamp(opacity, 0.0, 1.0));
}

SIZE CWnd::WindowSizeForClient(int cx, int cy, const CWnd* client) const {
  if (!widget_) return SIZE{cx, cy};
  const QWidget* window = widget_->window();
  const QWidget* inner = client != nullptr && client->Widget() != nullptr ? client->Widget() : widget_.data();
  // What lies around the client inside the window now (a menu bar) stays as it is.
  const QSize around = inner == window ? QSize(0, 0) : window->size() - inner->size();
  return SIZE{cx + around.width(), cy + around.height()};
}

SIZE CWnd::OuterSizeForClient(int cx, int cy, const CWnd* client) const {
  const SIZE size = WindowSizeForClient(cx, cy, client);
  if (!widget_) return size;
  // The desktop's frame, where it has told us (nothing offscreen).
  const QWidget* window = widget_->window();
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  return SIZE{size.cx + frame.width(), size.cy + frame.height()};
}

RECT CWnd::GetWorkArea() {
  platform::ui::EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return RECT{};
  const QRect area = screen->availableGeometry();
  return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}
