// Top-level windows under a real window manager (the desktop pass's X server).
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include "platform/ui/window.h"

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window's WM_STATE as the window manager keeps it (1 normal, 3 iconic; 0 once the window
// is withdrawn), asked straight from the X server.
std::uint32_t WmState(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_atom_t wmState = Atom(connection, "WM_STATE");
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, wmState, wmState, 0, 2);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->type != wmState || xcb_get_property_value_length(reply.get()) < 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ShownAgain : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the desktop pass's X server";
    platform::ui::EnsureApplication();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the xcb platform";
  }
};

// Minimised and hidden (VarnAmp's hide to the tray), then shown normally: the window comes
// back on screen. A property change of the window manager that the program reads only after the
// window was withdrawn makes Qt take the hidden window for a normal one, while its X hints
// still ask for an iconic start from the minimising; the manager then mapped it iconic again,
// and nothing came back.
TEST_F(ShownAgain, AWindowMinimisedAndHiddenComesBackNormal) {
  constexpr std::uint32_t kNormal = 1, kIconic = 3;
  CWnd window;
  ASSERT_TRUE(window.CreateWnd(nullptr, RECT{200, 200, 520, 440}, 0, false));
  window.ShowWindow(SW_SHOWNORMAL);
  QWidget* widget = window.Widget();
  xcb_connection_t* connection = Connection();
  ASSERT_NE(connection, nullptr);
  const auto id = static_cast<xcb_window_t>(widget->winId());
  ASSERT_TRUE(PumpUntil([&] { return widget->windowHandle()->isExposed() && WmState(connection, id) == kNormal; }, 5000))
      << "not shown, or no window manager";

  window.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return WmState(connection, id) == kIconic; }, 5000)) << "not iconified";
  PumpUntil([] { return false; }, 200);
  window.ShowWindow(SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return WmState(connection, id) == 0; }, 5000)) << "not withdrawn";
  // The manager's late change, read now that the window is withdrawn.
  const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32, 0, nullptr);
  xcb_flush(connection);
  ASSERT_TRUE(PumpUntil([&] { return !window.IsIconic(); }, 3000)) << "Qt still takes the window for a minimised one";

  window.ShowWindow(SW_SHOWNORMAL);
  const auto onScreen = [&] { return widget->windowHandle()->isExposed() && !window.IsIconic(); };
  EXPECT_TRUE(PumpUntil(onScreen, 3000)) << "the window did not come back";
  PumpUntil([] { return false; }, 300);  // nor does it go again
  EXPECT_TRUE(onScreen());
  EXPECT_EQ(WmState(connection, id), kNormal);
}

}  // namespace
