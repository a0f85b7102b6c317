// The skin.ini grammar of both players, parsed into plain data (no files, no windows).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace platform {
class ProfileDocument;
}

namespace skin {

// Frame counts above this are cut to it (an indicator with IMAGES:100000 stays small).
inline constexpr int kMaxIndicatorFrames = 256;
// Values are read into a buffer of this many bytes (the terminator included).
inline constexpr std::size_t kValueBufferBytes = 260;

// MASK option: the region of the element is the rectangle of the mask file whose pixels
// differ from the colour.
struct SkinMask {
  std::string file;
  RECT rect{};
  COLORREF color = 0;
};

// The fields every element line carries: its function or indicator name, and `line`, the
// position of the key in the PREFIX1..n walk (0 for PREFIX1).
struct SkinElementLine {
  int line = 0;
  std::string name;
  RECT rect{};
};

struct SkinButtonLine : SkinElementLine {
  std::string tooltip;
  bool toggleFlag = false;  // 'T' flag
  std::string cursor;
  std::optional<SkinMask> mask;
  std::optional<std::array<std::string, 4>> stateFiles;  // normal, over, down, disabled
};

struct SkinTrackbarLine : SkinElementLine {
  bool horizontal = false;
  int position = 0;
  std::string thumbFile;
};

struct SkinProgressLine : SkinElementLine {
  std::string tooltip;
  std::string orientation;  // the token as written; 'H' first makes a horizontal bar
  bool horizontal = false;
  int value = 0;
  int zeroMode = 0;  // ZEROMODE (audio skins)
  std::string cursor;
  std::string thumbFile1, thumbFile2;
  std::optional<SkinMask> mask;
};

struct SkinKnobLine : SkinElementLine {
  std::string tooltip;
  std::string stripFile;
  std::string cursor;
  std::optional<SkinMask> mask;
};

struct SkinTimerLine : SkinElementLine {
  std::string digitFile;
  int number1 = 0;
  int cellWidth = 0;  // number2
  std::optional<std::string> renderStyle;
};

struct SkinIndicatorLine : SkinElementLine {
  enum class Form { None, List, Strip };
  Form form = Form::None;
  std::vector<std::string> files;  // List: one file per frame ("" where the list ran out)
  std::string stripFile;           // Strip
  int frameWidth = 0;              // Strip
};

struct SkinScrollInfoLine : SkinElementLine {
  std::string tooltip;
  std::string text;
  std::optional<COLORREF> textColor;
};

struct SkinFrequencyLine : SkinElementLine {};

struct SkinPanel {
  std::string file;
  int x = 0, y = 0, percent = 0;
};

struct SkinIni {
  std::string mainBmp, activeBmp, maskBmp, overBmp, downBmp, disabledBmp;
  std::optional<SkinPanel> panel;
  std::vector<SkinButtonLine> buttons;
  std::vector<SkinTrackbarLine> trackbars;
  std::vector<SkinProgressLine> progressBars;
  std::vector<SkinKnobLine> knobs;
  std::vector<SkinTimerLine> timers;
  std::vector<SkinIndicatorLine> indicators;
  std::vector<SkinScrollInfoLine> scrollInfos;   // audio skins
  std::vector<SkinFrequencyLine> frequencies;    // audio skins
  std::string title;                             // FUNCTION_INFO SkinTitle
};

// Parses a skin.ini held in memory (UTF-8, or GB18030 as the legacy form).
SkinIni ParseSkinIni(std::string_view bytes);
SkinIni ParseSkinIni(const platform::ProfileDocument& document);

// Single lines, for the tables of tests and for callers that read one section.
SkinButtonLine ParseButtonLine(std::string value);
SkinTrackbarLine ParseTrackbarLine(std::string value);
SkinProgressLine ParseProgressLine(std::string value);
SkinKnobLine ParseKnobLine(std::string value);
SkinTimerLine ParseTimerLine(std::string value);
SkinIndicatorLine ParseIndicatorLine(std::string value);
SkinScrollInfoLine ParseScrollInfoLine(std::string value);
SkinFrequencyLine ParseFrequencyLine(std::string value);
std::optional<SkinPanel> ParsePanel(std::string value);

// "R,G,B" components each taken modulo 256.
COLORREF ColorFromTokens(int r, int g, int b);

// A thumb picture wider (vertical bar) or higher (other bars) than the rectangle widens it:
// the near edge moves back by half the growth (toward zero), the far edge takes the rest.
RECT WidenForThumb(RECT rect, std::string_view orientation, int thumbWidth, int thumbHeight);

// The part of `rect` inside a window of the given size; nullopt when nothing is left.
std::optional<RECT> ClipToWindow(const RECT& rect, int windowWidth, int windowHeight);

}  // namespace skin
