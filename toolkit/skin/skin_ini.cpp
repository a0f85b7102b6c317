/*
 * Turns skin.ini text into a SkinIni record. Top-level values are read directly, and each object
 * section is read as numbered keys. Every line is a comma-separated token list, consumed left to
 * right through NextToken, so the order of Take calls fixes the meaning of each field. Numbers
 * saturate to int, rectangles given as x, y, width and height become edges using saturating
 * addition, and every value is first cut by CutValue. WidenForThumb and ClipToWindow are separate
 * geometry steps for those rectangles.
 */
#include "toolkit/skin/skin_ini.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "platform/base/profile_document.h"
#include "platform/base/text_encoding.h"
#include "toolkit/core/skin_tokens.h"

namespace skin {
namespace {

int ToInt(const std::string& text) {
  // Text that is not a number gives 0. Values beyond int range are clamped, so "99999999999"
  // becomes INT_MAX.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

LONG Add(LONG a, int b) {
  // The sum is computed in 64 bits and clamped. For example, 2147483600 + 100 gives INT_MAX
  // instead of wrapping.
  return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// Reads the tokens x, y, w, h.
RECT TakeRect(std::string& rest) {
  const LONG x = ToInt(NextToken(rest, ','));
  const LONG y = ToInt(NextToken(rest, ','));
  const int w = ToInt(NextToken(rest, ','));
  const int h = ToInt(NextToken(rest, ','));
  // Width and height become right and bottom edges. A negative size gives an inverted rectangle,
  // which ClipToWindow later discards.
  return RECT{x, y, Add(x, w), Add(y, h)};
}

int TakeInt(std::string& rest) { return ToInt(NextToken(rest, ',')); }

// KEY:value split at the first ':'; the key is empty when there is no ':'.
struct SubValue {
  std::string key, value;
};
SubValue SplitSubValue(const std::string& token) {
  const auto at = token.find(':');
  // A token with no ':' returns an empty key and value. So "WIDTH:12" gives WIDTH and 12, while
  // "12" matches no expected key.
  if (at == std::string::npos) return {};
  return {token.substr(0, at), token.substr(at + 1)};
}

SkinMask TakeMask(std::string& rest) {
  SkinMask mask;
  // A mask uses eight tokens: a file, four rectangle numbers and three colour components.
  mask.file = NextToken(rest, ',');
  mask.rect = TakeRect(rest);
  const int r = TakeInt(rest), g = TakeInt(rest), b = TakeInt(rest);
  mask.color = ColorFromTokens(r, g, b);
  return mask;
}

// Walks the options of a line: each keyword may appear once, in the given order; a token
// that is not one of the keywords still allowed ends the walk (it and the rest are ignored).
// `take` consumes the option's own tokens.
template <typename Take>
void WalkOptions(std::string& rest, std::initializer_list<std::string_view> order, Take take) {
  std::size_t next = 0;
  while (!rest.empty()) {
    const std::string keyword = NextToken(rest, ',');
    std::size_t found = next;
    while (found < order.size() && order.begin()[found] != keyword) ++found;
    if (found == order.size()) return;
    take(order.begin()[found], rest);
    next = found + 1;
  }
}

bool StartsWith(std::string_view text, char c) { return !text.empty() && text.front() == c; }

std::vector<std::string> SplitFrameList(std::string list, int count) {
  // Braces are optional: "{a#b#c}" and "a#b#c" give the same names. Exactly `count` entries are
  // taken from the front.
  if (StartsWith(list, '{')) list.erase(0, list.find('{') + 1);
  if (!list.empty() && list.back() == '}') list.resize(list.find('}'));
  std::vector<std::string> files;
  // The callers clamp `count` first, so the reservation is bounded.
  files.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) files.push_back(NextToken(list, '#'));
  return files;
}

std::string CutValue(std::string value) {
  // The limit is one below kValueBufferBytes, so every stored value is shorter than that buffer
  // size.
  return std::string(platform::CutUtf8(value, kValueBufferBytes - 1));
}

// PREFIX1..n with n the number of keys of the section; empty values are skipped.
template <typename Line, typename Parse>
std::vector<Line> ReadSection(const platform::ProfileDocument& doc, const char* section,
                              const char* prefix, Parse parse) {
  std::vector<Line> lines;
  // Keys are probed as PREFIX1 to PREFIXcount, where count is the number of keys in the section.
  // With only BUTTON1 and BUTTON5 present, BUTTON1 and BUTTON2 are probed, so BUTTON5 is never
  // read.
  const std::size_t count = doc.Keys(section).size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string key = prefix + std::to_string(i + 1);
    std::string value = CutValue(doc.Get(section, key).value_or(""));
    if (value.empty()) continue;
    Line line = parse(std::move(value));
    // The zero-based key index is stored even when earlier keys were skipped as empty.
    line.line = static_cast<int>(i);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

COLORREF ColorFromTokens(int r, int g, int b) {
  // Only the low 8 bits of each component are kept, so 256 becomes 0 and -1 becomes 255.
  return RGB(static_cast<BYTE>(r & 0xFF), static_cast<BYTE>(g & 0xFF), static_cast<BYTE>(b & 0xFF));
}

SkinButtonLine ParseButtonLine(std::string rest) {
  SkinButtonLine b;
  b.name = NextToken(rest, ',');
  b.rect = TakeRect(rest);
  b.tooltip = NextToken(rest, ',');
  // Any fourth token starting with 'T' marks a toggle key.
  b.toggleFlag = StartsWith(NextToken(rest, ','), 'T');
  WalkOptions(rest, {"CURSOR", "MASK", "STATE"}, [&](std::string_view option, std::string& r) {
    if (option == "CURSOR") {
      b.cursor = NextToken(r, ',');
    } else if (option == "MASK") {
      b.mask = TakeMask(r);
    } else {
      std::array<std::string, 4> files;
      for (auto& file : files) file = NextToken(r, ',');
      b.stateFiles = std::move(files);
    }
  });
  return b;
}

SkinTrackbarLine ParseTrackbarLine(std::string rest) {
  SkinTrackbarLine t;
  t.name = NextToken(rest, ',');
  // The second token is consumed and not used.
  NextToken(rest, ',');
  t.rect = TakeRect(rest);
  t.horizontal = StartsWith(NextToken(rest, ','), 'H');
  t.position = TakeInt(rest);
  t.thumbFile = NextToken(rest, ',');
  return t;
}

SkinProgressLine ParseProgressLine(std::string rest) {
  SkinProgressLine p;
  p.name = NextToken(rest, ',');
  p.tooltip = NextToken(rest, ',');
  p.rect = TakeRect(rest);
  // The raw orientation text is kept for WidenForThumb, which checks for a leading 'V', while
  // `horizontal` checks for 'H'.
  p.orientation = NextToken(rest, ',');
  p.horizontal = StartsWith(p.orientation, 'H');
  p.value = TakeInt(rest);
  WalkOptions(rest, {"ZEROMODE", "CURSOR", "THUMB", "MASK"}, [&](std::string_view option, std::string& r) {
    if (option == "ZEROMODE") {
      p.zeroMode = TakeInt(r);
    } else if (option == "CURSOR") {
      p.cursor = NextToken(r, ',');
    } else if (option == "THUMB") {
      p.thumbFile1 = NextToken(r, ',');
      p.thumbFile2 = NextToken(r, ',');
    } else {
      p.mask = TakeMask(r);
    }
  });
  return p;
}

SkinKnobLine ParseKnobLine(std::string rest) {
  SkinKnobLine k;
  k.name = NextToken(rest, ',');
  k.tooltip = NextToken(rest, ',');
  k.stripFile = NextToken(rest, ',');
  // The fourth token is consumed and not used.
  NextToken(rest, ',');
  k.rect = TakeRect(rest);
  WalkOptions(rest, {"CURSOR", "MASK"}, [&](std::string_view option, std::string& r) {
    if (option == "CURSOR")
      k.cursor = NextToken(r, ',');
    else
      k.mask = TakeMask(r);
  });
  return k;
}

SkinTimerLine ParseTimerLine(std::string rest) {
  SkinTimerLine t;
  t.name = NextToken(rest, ',');
  t.digitFile = NextToken(rest, ',');
  t.rect = TakeRect(rest);
  t.number1 = TakeInt(rest);
  t.cellWidth = TakeInt(rest);
  const SubValue render = SplitSubValue(NextToken(rest, ','));
  // The render style is set only when the token reads RENDER:<style>; otherwise it keeps its
  // default.
  if (render.key == "RENDER") t.renderStyle = render.value;
  return t;
}

SkinIndicatorLine ParseIndicatorLine(std::string rest) {
  SkinIndicatorLine ind;
  ind.name = NextToken(rest, ',');
  ind.rect = TakeRect(rest);
  const std::string form = NextToken(rest, ',');
  if (form == "SPLITE") {
    const SubValue file = SplitSubValue(NextToken(rest, ','));
    // A SPLITE line without IMAGESFILE returns with the form left at its default.
    if (file.key != "IMAGESFILE") return ind;
    ind.form = SkinIndicatorLine::Form::Strip;
    ind.stripFile = file.value;
    const SubValue width = SplitSubValue(NextToken(rest, ','));
    // A negative WIDTH is raised to 0.
    if (width.key == "WIDTH") ind.frameWidth = std::max(0, ToInt(width.value));
    return ind;
  }
  const SubValue images = SplitSubValue(form);
  const SubValue list = SplitSubValue(NextToken(rest, ','));
  if (images.key != "IMAGES" || list.key != "IMAGESLIST") return ind;
  ind.form = SkinIndicatorLine::Form::List;
  // The frame count from IMAGES is clamped to between 0 and kMaxIndicatorFrames before the list is
  // split.
  ind.files = SplitFrameList(list.value, std::clamp(ToInt(images.value), 0, kMaxIndicatorFrames));
  return ind;
}

SkinScrollInfoLine ParseScrollInfoLine(std::string rest) {
  SkinScrollInfoLine s;
  s.name = NextToken(rest, ',');
  s.rect = TakeRect(rest);
  s.tooltip = NextToken(rest, ',');
  s.text = NextToken(rest, ',');
  // The three colour numbers are read only after a TEXTCOLO token.
  if (NextToken(rest, ',') == "TEXTCOLO") {
    const int r = TakeInt(rest), g = TakeInt(rest), b = TakeInt(rest);
    s.textColor = ColorFromTokens(r, g, b);
  }
  return s;
}

SkinFrequencyLine ParseFrequencyLine(std::string rest) {
  SkinFrequencyLine f;
  f.name = NextToken(rest, ',');
  f.rect = TakeRect(rest);
  return f;
}

std::optional<SkinPanel> ParsePanel(std::string rest) {
  // A missing EXTPANEL value is stored as no panel, not as a zero-filled one.
  if (rest.empty()) return std::nullopt;
  SkinPanel panel;
  panel.file = NextToken(rest, ',');
  panel.x = TakeInt(rest);
  panel.y = TakeInt(rest);
  panel.percent = TakeInt(rest);
  return panel;
}

SkinIni ParseSkinIni(std::string_view bytes) { return ParseSkinIni(platform::ProfileDocument::Parse(bytes)); }

SkinIni ParseSkinIni(const platform::ProfileDocument& doc) {
  SkinIni ini;
  auto value = [&](const char* section, const char* key, const std::string& fallback) {
    return CutValue(doc.Get(section, key).value_or(fallback));
  };
  // MainBMP is read first because the other five state images fall back to it.
  ini.mainBmp = value("MAINSKIN_SETUP", "MainBMP", "");
  ini.activeBmp = value("MAINSKIN_SETUP", "ActiveBMP", ini.mainBmp);
  ini.maskBmp = value("MAINSKIN_SETUP", "MaskBMP", ini.mainBmp);
  ini.overBmp = value("MAINSKIN_SETUP", "OverBMP", ini.mainBmp);
  ini.downBmp = value("MAINSKIN_SETUP", "DownBMP", ini.mainBmp);
  ini.disabledBmp = value("MAINSKIN_SETUP", "DisabledBMP", ini.mainBmp);
  ini.panel = ParsePanel(value("EXTEND_INFO", "EXTPANEL", ""));
  ini.buttons = ReadSection<SkinButtonLine>(doc, "BUTTON_OBJECTS", "BUTTON", ParseButtonLine);
  ini.trackbars = ReadSection<SkinTrackbarLine>(doc, "TRACKBAR_OBJS", "TRACKBAR", ParseTrackbarLine);
  ini.progressBars =
      ReadSection<SkinProgressLine>(doc, "SLIDERPROGRESS_OBJS", "SLIDERPROGRESS", ParseProgressLine);
  ini.knobs = ReadSection<SkinKnobLine>(doc, "ROUNDSLIDER_OBJECTS", "ROUNDSLIDER", ParseKnobLine);
  ini.timers = ReadSection<SkinTimerLine>(doc, "TIMESHOWER_OBJECTS", "TIMER", ParseTimerLine);
  ini.indicators = ReadSection<SkinIndicatorLine>(doc, "INFOMATION_OBJS", "IMAGEINFO", ParseIndicatorLine);
  ini.scrollInfos = ReadSection<SkinScrollInfoLine>(doc, "SCROLLINFO_OBJS", "SCROLLINFO", ParseScrollInfoLine);
  ini.frequencies = ReadSection<SkinFrequencyLine>(doc, "FREQUENCE_OBJS", "FREQUENCE", ParseFrequencyLine);
  ini.title = value("FUNCTION_INFO", "SkinTitle", "");
  return ini;
}

// For a leading 'V' the rectangle grows across its width; any other orientation grows across its
// height. For example, left 10 and right 14 with thumbWidth 7 gives growth 3: one pixel goes
// before and two after, giving 9 to 16. A thumb no larger than the rectangle leaves it unchanged,
// and both new edges saturate to int.
RECT WidenForThumb(RECT rect, std::string_view orientation, int thumbWidth, int thumbHeight) {
  const bool vertical = StartsWith(orientation, 'V');
  LONG& nearEdge = vertical ? rect.left : rect.top;
  LONG& farEdge = vertical ? rect.right : rect.bottom;
  const long long size = static_cast<long long>(farEdge) - nearEdge;
  const long long thumb = vertical ? thumbWidth : thumbHeight;
  if (thumb <= size) return rect;
  const long long growth = thumb - size;
  const long long back = growth / 2;
  nearEdge = static_cast<LONG>(std::clamp<long long>(nearEdge - back, INT_MIN, INT_MAX));
  farEdge = static_cast<LONG>(std::clamp<long long>(farEdge + (growth - back), INT_MIN, INT_MAX));
  return rect;
}

std::optional<RECT> ClipToWindow(const RECT& rect, int windowWidth, int windowHeight) {
  // Each edge is clamped to the window. For example, {-5, 10, 700, 20} in 640 x 480 becomes {0,
  // 10, 640, 20}. A rectangle left with no area, including an inverted one, gives nullopt.
  const RECT clipped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                     std::min<LONG>(rect.right, windowWidth), std::min<LONG>(rect.bottom, windowHeight)};
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return std::nullopt;
  return clipped;
}

}  // namespace skin
