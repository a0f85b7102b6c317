/*
 * Watches an X display for top-level windows being mapped and tells which process mapped each one
 * by its _NET_WM_PID property. The constructor connects and asks the root window for substructure
 * notifications. WaitForMap then drains the event queue, checks each map notification against the
 * wanted pid, and sleeps in poll between batches until the limit passes.
 */
#include "window_map_watch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace bench {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

WindowMapWatch::WindowMapWatch(const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return;
  }
  connection_ = c;
  const char name[] = "_NET_WM_PID";
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
  if (atom) pidAtom_ = atom->atom;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen that xcb_connect chose from the display name.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  // Substructure notifications on the root report MapNotify for its direct children, the top-level
  // windows.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screens.data->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
}

WindowMapWatch::~WindowMapWatch() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

pid_t WindowMapWatch::WindowPid(unsigned window) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection_,
                             xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr),
      &std::free);
  // A window without the property, or with less than one 32-bit value, gives 0.
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
  uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  return static_cast<pid_t>(pid);
}

bool WindowMapWatch::WaitForMap(pid_t pid, std::chrono::milliseconds limit,
                                std::chrono::steady_clock::time_point* mapped) {
  if (connection_ == nullptr) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      // The time is taken when the event is read, not when the server sent it.
      const auto seen = std::chrono::steady_clock::now();
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      // The mask drops the bit that marks events sent by other clients.
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (map->override_redirect == 0 && WindowPid(map->window) == pid) {
        *mapped = seen;
        return true;
      }
    }
    if (xcb_connection_has_error(connection_) != 0) return false;
    pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // Waiting at least 1 ms keeps a remaining time rounded down to zero from becoming a busy loop.
    poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count())));
  }
  return false;
}

}  // namespace bench
