/*
 * Switches tooltips off per window tree through one application-wide event filter that reads a
 * widget property. It keeps owned tool windows hidden while their owner is minimised, using a
 * filter object parented to the owner. It maps classic Chinese face names onto installed CJK
 * families, fits fonts to a cell height, and answers modifier-key queries from Qt's keyboard
 * state. SetToolTipsEnabled installs the tooltip filter on first use, and MakeOwnedToolWindow
 * attaches at most one follower to each owner's top-level window.
 */
#include "platform/ui/window_extras.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QList>
#include <QPointer>
#include <QSet>

#include "platform/base/happens_before.h"
#include "platform/ui/win_defs.h"

namespace platform::ui {
namespace {

constexpr const char* kNoToolTips = "morvaneNoToolTips";

// Swallows tooltip events of windows whose top-level window has them switched off.
class ToolTipGate : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    platform::TakenOver(event);  // an application filter sees posted events before their receiver
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Walks from the widget up through its parents, so the property set on a top-level window
    // covers every child. Returning true drops the tooltip event.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
      if (w->property(kNoToolTips).toBool()) return true;
    }
    return false;
  }
};

void InstallToolTipGate() {
  // The QPointer empties when qApp deletes the gate as its child, so a later application gets a
  // new gate. A second call while the gate lives does nothing.
  static QPointer<ToolTipGate> gate;
  if (gate != nullptr || qApp == nullptr) return;
  gate = new ToolTipGate;
  gate->setParent(qApp);
  qApp->installEventFilter(gate);
}

// The match is exact and case-sensitive, so a name such as "simsun" is not recognised and is asked
// for as given.
bool IsClassicChineseFace(std::string_view face) {
  for (const std::string_view known : {"宋体", "新宋体", "黑体", "楷体", "仿宋", "SimSun", "NSimSun", "SimHei", "MS Song"}) {
    if (face == known) return true;
  }
  return false;
}

// Owned tool windows go with their owner when it is minimised and come back with it (window
// managers leave transient tool windows on screen).
class OwnedWindowsFollower : public QObject {
 public:
  explicit OwnedWindowsFollower(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName(kName);
    owner->installEventFilter(this);
  }

  static void Watch(QWidget* owner) {
    // The object name marks the follower, so a second Watch on the same owner finds it and adds no
    // second filter.
    if (owner->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) == nullptr)
      new OwnedWindowsFollower(owner);  // owned by the owner window
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != owner_ || event->type() != QEvent::WindowStateChange) return false;
    const bool minimized = owner_->isMinimized();
    // Acts only on the edge into or out of minimised, so further state changes while minimised
    // keep the first list.
    if (minimized && !wasMinimized_) {
      hidden_.clear();
      for (QWidget* owned : OwnedToolWindows()) {
        if (!owned->isVisible()) continue;
        // Only windows visible at the moment of minimising are remembered, so a tool window that
        // was already hidden stays hidden on restore. QPointer skips windows deleted in the
        // meantime.
        hidden_.append(owned);
        owned->hide();
      }
    } else if (!minimized && wasMinimized_) {
      for (const QPointer<QWidget>& owned : hidden_) {
        if (owned != nullptr) owned->show();
      }
      hidden_.clear();
    }
    wasMinimized_ = minimized;
    return false;
  }

 private:
  QList<QWidget*> OwnedToolWindows() const {
    QList<QWidget*> owned;
    for (QObject* child : owner_->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // Masking with WindowType_Mask compares the window type alone, so Tool with extra hint flags
      // counts. Popup, which shares bits with Tool, does not equal it.
      if (widget != nullptr && widget->isWindow() && (widget->windowFlags() & Qt::WindowType_Mask) == Qt::Tool)
        owned.append(widget);
    }
    return owned;
  }

  static constexpr const char* kName = "morvaneOwnedWindowsFollower";
  QWidget* owner_;
  QList<QPointer<QWidget>> hidden_;
  bool wasMinimized_ = false;
};

}  // namespace

void MakeOwnedToolWindow(CWnd& window, CWnd& owner) {
  QWidget* widget = window.Widget();
  if (widget == nullptr || owner.Widget() == nullptr) return;
  const bool visible = widget->isVisible();
  // Visibility and position are read before setParent, which hides the widget and can move it.
  // Both are put back afterwards.
  const QPoint corner = widget->pos();
  OwnedWindowsFollower::Watch(owner.Widget()->window());
  widget->setParent(owner.Widget()->window(), widget->windowFlags() | Qt::Tool);
  widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
  widget->move(corner);
  if (visible) widget->show();
}

void SetToolTipsEnabled(CWnd& window, bool on) {
  if (window.Widget() == nullptr) return;
  InstallToolTipGate();
  // The property stores the inverse flag, so a widget that never had it set reads false and keeps
  // tooltips on.
  window.Widget()->setProperty(kNoToolTips, !on);
}

bool ToolTipsEnabled(const CWnd& window) {
  return window.Widget() == nullptr || !window.Widget()->property(kNoToolTips).toBool();
}

QFont FontForFace(std::string_view face, int pixelHeight) {
  QStringList families;
  // Classic names are left out so that the CJK families stand in for them. Any other face leads
  // the list, with the CJK families after it as fallbacks.
  if (!face.empty() && !IsClassicChineseFace(face)) families << QString::fromUtf8(face.data(), static_cast<int>(face.size()));
  families << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Noto Sans CJK SC")
           << QStringLiteral("Droid Sans Fallback");
  QFont font(families);
  // A zero or negative height falls back to 12 pixels.
  font.setPixelSize(pixelHeight > 0 ? pixelHeight : 12);
  return font;
}

QFont FontForCellHeight(std::string_view face, int cellHeight) {
  QFont font = FontForFace(face, cellHeight);
  // Shrinks the font one pixel at a time while its metric line height exceeds the cell, stopping
  // at 1. For example, if a 12-pixel font reports a 14-pixel line for a 12-pixel cell, it steps
  // down to 11, 10 and so on until the line fits.
  for (int size = font.pixelSize(); size > 1 && QFontMetrics(font).height() > cellHeight;) font.setPixelSize(--size);
  return font;
}

}  // namespace platform::ui

// Qt keeps a stack of override cursors, so nested objects each push one and pop one.
CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }

// Only the modifier state is consulted: any key other than the three listed returns 0 even while
// pressed.
short GetKeyState(int virtualKey) {
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  bool down = false;
  switch (static_cast<UINT>(virtualKey)) {
    case VK_SHIFT: down = modifiers.testFlag(Qt::ShiftModifier); break;
    case VK_CONTROL: down = modifiers.testFlag(Qt::ControlModifier); break;
    case 0x12: down = modifiers.testFlag(Qt::AltModifier); break;  // VK_MENU
    default: break;
  }
  // 0x8000 as a short sets only the sign bit, so both a "< 0" test and an "& 0x8000" test see the
  // key as down.
  return down ? static_cast<short>(0x8000) : 0;
}
