/*
 * Packs an element's report into the two message parameters, posts it to the element's parent, and
 * unpacks it again on the window side by calling the matching ISkinHost method. PostSkinReport and
 * DispatchSkinElementMessage must agree on the layout: kind in wParam bits 0–7, code in bits 8–23,
 * index in the low 32 bits of lParam, position in the high 32.
 */
#include "toolkit/skin/ui/skin_host.h"

#include "platform/ui/window.h"

namespace skin {

// Null when the element has no parent or when the parent does not implement ISkinHost.
ISkinHost* SkinHostOf(const CWnd& element) { return dynamic_cast<ISkinHost*>(element.GetParent()); }

void PostSkinReport(const CWnd& element, SkinReport report, int index, int code, int position) {
  CWnd* parent = element.GetParent();
  if (parent == nullptr) return;
  // wParam: report kind in the low byte, trackbar code above it; lParam: index, position.
  const WPARAM wParam = static_cast<WPARAM>(report) | (static_cast<WPARAM>(code & 0xFFFF) << 8);
  const LPARAM lParam = static_cast<LPARAM>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) << 32) |
                                            static_cast<std::uint32_t>(index));
  parent->PostMessage(kSkinElementMessage, wParam, lParam);
}

bool DispatchSkinElementMessage(ISkinHost& host, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSkinElementMessage) return false;
  const auto report = static_cast<SkinReport>(wParam & 0xFF);
  const int code = static_cast<int>((wParam >> 8) & 0xFFFF);
  const int index = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) & 0xFFFFFFFFu));
  // Going back through uint32_t restores negative values: an index of -1 is packed as 0xFFFFFFFF
  // and reads back as -1.
  const int position = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32));
  switch (report) {
    case SkinReport::ButtonClicked: host.OnSkinButtonClicked(index); break;
    case SkinReport::TrackbarNotify: host.OnSkinTrackbarNotify(index, code, position); break;
    case SkinReport::ProgressNotify: host.OnSkinProgressNotify(index); break;
    case SkinReport::KnobNotify: host.OnSkinKnobNotify(index); break;
  }
  return true;
}

}  // namespace skin
