// What a skinned window hears from its elements. Clicks and releases arrive as one posted
// message (kSkinElementMessage) that the window's WindowProc hands to DispatchSkinElementMessage,
// so an element's own handler has finished before the window acts (it may reload the skin
// and destroy the element). Mouse moves are direct calls.
#pragma once

#include <string>

#include "platform/base/window_messages.h"

class CWnd;

namespace skin {

inline constexpr UINT kSkinElementMessage = WM_USER + 0x5C0;

class ISkinHost {
 public:
  virtual ~ISkinHost() = default;
  virtual void OnSkinButtonClicked(int index) = 0;
  // code 4 while the thumb is dragged, 8 when the button is released; position 0..100.
  virtual void OnSkinTrackbarNotify(int index, int code, int position) = 0;
  virtual void OnSkinProgressNotify(int index) = 0;
  virtual void OnSkinKnobNotify(int index) = 0;
  // An empty name: the window's own background. Coordinates are client ones.
  virtual void OnSkinMouseMove(const std::string& name, int x, int y) = 0;
};

enum class SkinReport { ButtonClicked = 1, TrackbarNotify, ProgressNotify, KnobNotify };

// The host of an element: its parent window, when that is one.
ISkinHost* SkinHostOf(const CWnd& element);
// Posts a report to the element's parent.
void PostSkinReport(const CWnd& element, SkinReport report, int index, int code = 0, int position = 0);
// Calls the host for a kSkinElementMessage; false for any other message.
bool DispatchSkinElementMessage(ISkinHost& host, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skin
