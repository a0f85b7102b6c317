/*
 * Rewrites a top-level window's ICCCM WM_HINTS property on the X11 connection Qt uses, so that the
 * hints ask for a normal initial state. It reads the current hints, keeps their other fields, sets
 * the state flag and the state field, and writes all nine fields back. It returns early when Qt is
 * not on X11, when the widget has no native window yet, or when the hints already ask for normal.
 */
#include "platform/ui/x11_initial_state.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

namespace platform::ui {
namespace {
// ICCCM WM_HINTS: nine 32-bit fields; the initial state is the third, valid with StateHint.
constexpr std::size_t kHintFields = 9;
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::size_t kInitialStateField = 2;
constexpr std::uint32_t kNormalState = 1;

xcb_connection_t* X11Connection() {
  auto* app = qGuiApp;
  if (app == nullptr) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}
}  // namespace

void AskNormalInitialState(QWidget& window) {
  if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created)) return;
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  std::array<std::uint32_t, kHintFields> hints{};
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintFields);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (reply && reply->format == 32) {
    // The value length is in bytes, so dividing by 4 gives whole fields. The cap of nine keeps a
    // longer property from overrunning the array.
    const auto fields = std::min<std::size_t>(xcb_get_property_value_length(reply.get()) / 4, kHintFields);
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), fields * 4);
  }
  // Nothing is written when the hints already ask for normal.
  if ((hints[0] & kStateHint) != 0 && hints[kInitialStateField] == kNormalState) return;
  hints[0] |= kStateHint;
  hints[kInitialStateField] = kNormalState;
  // Qt's map request follows on the same connection, so the manager reads these first.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintFields,
                      hints.data());
}

}  // namespace platform::ui
