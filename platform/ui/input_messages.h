// Mouse and key input as classic messages: Qt events to message numbers and back, so a
// posted WM_LBUTTONDOWN or WM_KEYDOWN reaches a window as real input.
#pragma once

#include <optional>

#include "platform/ui/win_defs.h"

class QEvent;
class QWidget;

namespace platform::ui {

// The virtual key code of a Qt key (0 for keys without one).
UINT VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(UINT vk);

struct InputMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
// The client mouse message of a Qt mouse event (button, press/release/double click, move),
// with key flags and client coordinates; nullopt for other events.
std::optional<InputMessage> MouseMessageOf(const QEvent& event);
// The key message of a Qt key event (WM_SYSKEY* while Alt is held).
std::optional<InputMessage> KeyMessageOf(const QEvent& event);
bool IsMouseMessage(UINT message);
bool IsKeyMessage(UINT message);
// Sends a client mouse or key message to the widget as the matching Qt event. False when the
// message is not one of those.
bool DeliverInputMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::ui
