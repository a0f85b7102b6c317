/*
 * Translates between Qt input events and classic window messages in both directions.
 * MouseMessageOf and KeyMessageOf turn a Qt event into a message, wParam and lParam, using the key
 * table and the button and modifier flag helpers. DeliverInputMessage reverses that packing,
 * builds a Qt event and sends it to the widget synchronously. The mouse events it builds carry
 * their own pointing device, so posted messages leave the desktop mouse's click history alone.
 */
#include "platform/ui/input_messages.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QWidget>

namespace platform::ui {
namespace {
// Both Return and Enter give VK_RETURN. The reverse lookup takes the first match, so it yields
// Key_Return.
constexpr std::array<std::pair<int, UINT>, 19> kKeys{{
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
}};

// Alt has no MK_ flag and is dropped here.
UINT FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

Qt::MouseButtons ButtonsOf(WPARAM flags) {
  Qt::MouseButtons buttons;
  if (flags & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (flags & MK_RBUTTON) buttons |= Qt::RightButton;
  if (flags & MK_MBUTTON) buttons |= Qt::MiddleButton;
  return buttons;
}

Qt::KeyboardModifiers ModifiersOf(WPARAM flags) {
  Qt::KeyboardModifiers modifiers;
  if (flags & MK_SHIFT) modifiers |= Qt::ShiftModifier;
  if (flags & MK_CONTROL) modifiers |= Qt::ControlModifier;
  return modifiers;
}

// Each coordinate is cut to 16 bits: x = -3 packs as 0xFFFD, which DeliverInputMessage reads back
// through qint16 as -3.
LPARAM PackPoint(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }
// Mouse messages posted to a window come from a pointing device of their own: made on the
// desktop's mouse, they changed its press record, and the desktop's next real click could
// then never make a double click (the engine's picture posts every press to its owner).
const QPointingDevice* PostedInputDevice() {
  // QPointer turns null when the application object deletes the device, so a later call makes a
  // new one.
  static QPointer<QPointingDevice> device;  // goes with the application object
  if (!device)
    device = new QPointingDevice(QStringLiteral("posted window messages"), 0x4d6f72, QInputDevice::DeviceType::Mouse,
                                 QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3,
                                 QString(), QPointingDeviceUniqueId(), qApp);
  return device;
}

}  // namespace

UINT VirtualKeyFromQt(int qtKey) {
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return static_cast<UINT>(qtKey);  // same numbers
  // F keys are consecutive in both sets, so Key_F5 gives VK_F1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
  for (const auto& [qt, vk] : kKeys)
    if (qt == qtKey) return vk;
  // Keys without a classic code give 0.
  return 0;
}

int QtKeyFromVirtualKey(UINT vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  for (const auto& [qt, key] : kKeys)
    if (key == vk) return qt;
  return Qt::Key_unknown;
}

// Every message numbered from WM_MOUSEMOVE up to WM_MBUTTONDBLCLK counts as mouse input.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

std::optional<InputMessage> MouseMessageOf(const QEvent& event) {
  const auto type = event.type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return std::nullopt;
  const auto& e = static_cast<const QMouseEvent&>(event);
  UINT message = WM_MOUSEMOVE;
  if (type != QEvent::MouseMove) {
    UINT base = 0;
    switch (e.button()) {
      case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
      case Qt::RightButton: base = WM_RBUTTONDOWN; break;
      case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
      // Buttons other than left, right and middle have no message and are dropped.
      default: return std::nullopt;
    }
    // Down, up and double-click follow each button's down message at offsets 0, 1 and 2, so a
    // right release gives WM_RBUTTONDOWN + 1.
    message = base + (type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2);
  }
  const QPoint p = e.position().toPoint();
  return InputMessage{message, FlagsOf(e.buttons(), e.modifiers()), PackPoint(p.x(), p.y())};
}

std::optional<InputMessage> KeyMessageOf(const QEvent& event) {
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return std::nullopt;
  const auto& e = static_cast<const QKeyEvent&>(event);
  const bool down = event.type() == QEvent::KeyPress;
  // Alt alone, or any key with Alt held, makes a system key message, which also gets bit 29 of
  // lParam.
  const bool system = (e.modifiers() & Qt::AltModifier) || e.key() == Qt::Key_Alt;
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1; a release also has the previous-state and transition bits.
  LPARAM lParam = 1;
  if (system) lParam |= LPARAM{1} << 29;
  if (!down) lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
  return InputMessage{message, VirtualKeyFromQt(e.key()), lParam};
}

bool DeliverInputMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!widget) return false;
  if (IsMouseMessage(message)) {
    // The coordinates are read back as signed 16-bit values, undoing PackPoint.
    const QPointF local(static_cast<qint16>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                        static_cast<qint16>(HIWORD(static_cast<std::uintptr_t>(lParam))));
    const QPointF global = widget->mapToGlobal(local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (message != WM_MOUSEMOVE) {
      // Messages come in threes per button, starting at WM_LBUTTONDOWN. WM_RBUTTONUP is four past
      // it, so offset 1 makes a release and which 1 picks the right button.
      const UINT offset = (message - WM_LBUTTONDOWN) % 3;
      const UINT which = (message - WM_LBUTTONDOWN) / 3;
      button = which == 0 ? Qt::LeftButton : which == 1 ? Qt::RightButton : Qt::MiddleButton;
      type = offset == 0 ? QEvent::MouseButtonPress : offset == 1 ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
    }
    Qt::MouseButtons held = ButtonsOf(wParam);
    // The held buttons are made to describe the state after the event: a press or double click
    // adds its button, and a release removes it.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, button, held, ModifiersOf(wParam), PostedInputDevice());
    QApplication::sendEvent(widget, &event);
    return true;
  }
  if (IsKeyMessage(message)) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    const int key = QtKeyFromVirtualKey(static_cast<UINT>(wParam));
    // Only Alt is restored as a modifier, and only for system messages; lParam is not read for
    // keys.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, system ? Qt::AltModifier : Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return true;
  }
  // Any other message is not delivered.
  return false;
}

}  // namespace platform::ui
