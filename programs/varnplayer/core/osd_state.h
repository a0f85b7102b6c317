// The on-screen display without its window: which corner, how long a text stays, and when
// texts are taken at all.
#pragma once

#include <string>

namespace varnplayer {

enum OsdCorner : int { kOsdTopLeft = 0, kOsdTopRight = 1, kOsdBottomLeft = 2, kOsdBottomRight = 3 };

// Corner for a control id 100..103 (top-left, bottom-left, top-right, bottom-right);
// another id keeps `current`.
int OsdCornerForId(int id, int current);
// The id the host passes for the settings file's OSDShowPos 0..3; 0 for another value.
int OsdIdForShowPos(int showPos);

struct OsdPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const OsdPlacement&) const = default;
};
// The window for a text of textWidth x textHeight in an area of areaWidth x areaHeight.
OsdPlacement PlaceOsd(int corner, int areaWidth, int areaHeight, int textWidth, int textHeight);

class COsdState {
 public:
  // False (and nothing changes) while disabled or suspended; otherwise the text is taken and
  // its time starts again.
  bool ShowText(const std::string& text);
  // One tick of the display's one-second timer; true when the text is to be hidden now.
  bool Tick();
  void Enable(bool on) { enabled_ = on; }
  // Hides at once and refuses texts until Resume.
  void Suspend();
  void Resume() { suspended_ = false; }
  void SetDelay(int ticks) { delay_ = ticks; }

  const std::string& Text() const { return text_; }
  bool IsShowing() const { return showing_; }
  bool IsEnabled() const { return enabled_; }
  int Delay() const { return delay_; }

 private:
  std::string text_;
  bool enabled_ = true;
  bool suspended_ = false;
  bool showing_ = false;
  int delay_ = 10;
  int ticks_ = 0;
};

}  // namespace varnplayer
