/*
 * Pins down the skin.ini grammar through ParseSkinIni and the single-line parsers: picture
 * fallbacks, the numbered-key walk, the fixed order of trailing options on element lines,
 * indicator list and strip forms, colour components modulo 256, thumb widening, window clipping,
 * legacy GB18030 input and the value length cap. Table-driven tests loop over their cases under
 * SCOPED_TRACE, so a failure names its input line.
 */
#include "toolkit/skin/skin_ini.h"

#include <gtest/gtest.h>

#include "platform/base/text_encoding.h"

namespace {
using skin::ParseSkinIni;
using Form = skin::SkinIndicatorLine::Form;

// Turns x, y, width, height into RECT edges: Rect(1, 2, 30, 40) is {1, 2, 31, 42}.
RECT Rect(LONG x, LONG y, LONG w, LONG h) { return RECT{x, y, x + w, y + h}; }
// Edge-by-edge comparison used by every rectangle expectation below.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// With only MainBMP given, the mask, over, down, disabled and active names all fall back to it,
// and no panel or elements appear without their sections.
TEST(SkinIni, OnlyMainBmpServesAsEveryWholeWindowPicture) {
  const auto ini = ParseSkinIni("[MAINSKIN_SETUP]\nMainBMP=main.bmp\n");
  EXPECT_EQ(ini.mainBmp, "main.bmp");
  for (const auto* picture : {&ini.maskBmp, &ini.overBmp, &ini.downBmp, &ini.disabledBmp, &ini.activeBmp})
    EXPECT_EQ(*picture, "main.bmp");
  EXPECT_FALSE(ini.panel);
  EXPECT_TRUE(ini.buttons.empty());
}

// The fallback is to MainBMP alone: a MaskBMP does not fill the other names, and mainBmp stays
// empty when it is absent.
TEST(SkinIni, MissingMainBmpIsEmpty) {
  const auto ini = ParseSkinIni("[MAINSKIN_SETUP]\nMaskBMP=mask.bmp\n");
  EXPECT_TRUE(ini.mainBmp.empty());
  EXPECT_EQ(ini.maskBmp, "mask.bmp");
  EXPECT_TRUE(ini.overBmp.empty());
}

TEST(SkinIni, SectionKeyCountGivesTheNumberedKeysWhateverTheKeysAreCalled) {
  const auto ini = ParseSkinIni(
      "[BUTTON_OBJECTS]\nA=PLAY_FUNCTION,1,2,3,4,tip,\nB=x\nC=y\n"
      "BUTTON1=STOP_FUNCTION,0,0,5,5,,\nBUTTON3=EXIT_FUNCTION,0,0,5,5,,\n");
  // five keys: BUTTON1..5 are read; BUTTON2, 4, 5 are missing and skipped, their numbers still count
  ASSERT_EQ(ini.buttons.size(), 2u);
  EXPECT_EQ(ini.buttons[0].name, "STOP_FUNCTION");
  // line is the position in the key walk, so BUTTON3 gives 2 rather than 1, its index among the
  // buttons actually found.
  EXPECT_EQ(ini.buttons[0].line, 0);
  EXPECT_EQ(ini.buttons[1].name, "EXIT_FUNCTION");
  EXPECT_EQ(ini.buttons[1].line, 2);
}

// Three keys mean only BUTTON1..BUTTON3 are looked up, and none of them exists.
TEST(SkinIni, ThreeKeysNamedABCReadNothingUnlessNumbered) {
  const auto ini = ParseSkinIni("[BUTTON_OBJECTS]\nA=PLAY_FUNCTION,1,2,3,4,tip,\nB=x\nC=y\n");
  EXPECT_TRUE(ini.buttons.empty());
}

// Only 'T' or 'TRUE' set the toggle flag; lower-case 't' does not. Options after the flag are read
// only in the order CURSOR, MASK, STATE, and an unknown tag such as BOGUS ends option reading, so
// the CURSOR after it is lost.
TEST(SkinIni, ButtonFieldsAndOptions) {
  struct Case {
    const char* line;
    bool toggle;
    const char* cursor;
    bool mask;
    bool state;
  };
  const Case cases[] = {
      {"PLAY,1,2,30,40,Play,T", true, "", false, false},
      {"PLAY,1,2,30,40,Play,TRUE", true, "", false, false},
      {"PLAY,1,2,30,40,Play,FALSE", false, "", false, false},
      {"PLAY,1,2,30,40,Play,t", false, "", false, false},
      {"PLAY,1,2,30,40,Play,", false, "", false, false},
      {"PLAY,1,2,30,40,Play,,CURSOR,hand.cur", false, "hand.cur", false, false},
      {"PLAY,1,2,30,40,Play,,CURSOR,hand.cur,MASK,m.bmp,0,0,30,40,255,0,255", false, "hand.cur", true, false},
      // MASK before CURSOR: the mask stays, the cursor is out of order and ignored
      {"PLAY,1,2,30,40,Play,,MASK,m.bmp,0,0,30,40,255,0,255,CURSOR,hand.cur", false, "", true, false},
      {"PLAY,1,2,30,40,Play,,STATE,a.bmp,b.bmp,c.bmp,d.bmp", false, "", false, true},
      // STATE before MASK: the mask and all after it are ignored
      {"PLAY,1,2,30,40,Play,,STATE,a,b,c,d,MASK,m.bmp,0,0,1,1,0,0,0", false, "", false, true},
      {"PLAY,1,2,30,40,Play,,BOGUS,CURSOR,hand.cur", false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto b = skin::ParseButtonLine(c.line);
    EXPECT_EQ(b.name, "PLAY");
    EXPECT_TRUE(Same(b.rect, Rect(1, 2, 30, 40)));
    EXPECT_EQ(b.tooltip, "Play");
    EXPECT_EQ(b.toggleFlag, c.toggle);
    EXPECT_EQ(b.cursor, c.cursor);
    EXPECT_EQ(b.mask.has_value(), c.mask);
    EXPECT_EQ(b.stateFiles.has_value(), c.state);
  }
}

TEST(SkinIni, MaskAndStateValues) {
  // The colour 256,257,-1 becomes RGB(0, 1, 255): -1 wraps to 255, so the remainder is
  // non-negative. The leading space of the mask file token is dropped.
  const auto b = skin::ParseButtonLine(
      "PLAY,1,2,30,40,tip,T,MASK, m.bmp ,5,6,7,8,256,257,-1,STATE,n.bmp,o.bmp,d.bmp,x.bmp");
  ASSERT_TRUE(b.mask);
  EXPECT_EQ(b.mask->file, "m.bmp ");  // a token is not trimmed at its end
  EXPECT_TRUE(Same(b.mask->rect, Rect(5, 6, 7, 8)));
  EXPECT_EQ(b.mask->color, RGB(0, 1, 255));  // components modulo 256
  ASSERT_TRUE(b.stateFiles);
  EXPECT_EQ((*b.stateFiles)[0], "n.bmp");
  EXPECT_EQ((*b.stateFiles)[3], "x.bmp");
}

TEST(SkinIni, ColourComponentsModulo256) {
  // The value is laid out as RGB lays it out, red in the low byte: 1,2,3 gives 3*65536 + 2*256 +
  // 1.
  EXPECT_EQ(skin::ColorFromTokens(1, 2, 3), 3u * 65536 + 2 * 256 + 1);
  // 511 becomes 255, 256 becomes 0, and 1000 becomes 1000 - 3*256 = 232.
  EXPECT_EQ(skin::ColorFromTokens(511, 256, 1000), RGB(255, 0, 232));
}

TEST(SkinIni, TrackbarLine) {
  // The second field is skipped, so the rectangle comes from fields three to six; the orientation
  // 'Horz' is horizontal.
  const auto t = skin::ParseTrackbarLine("SEEK,ignored,10,20,200,12,Horz,35,thumb.bmp");
  EXPECT_EQ(t.name, "SEEK");
  EXPECT_TRUE(Same(t.rect, Rect(10, 20, 200, 12)));
  EXPECT_TRUE(t.horizontal);
  EXPECT_EQ(t.position, 35);
  EXPECT_EQ(t.thumbFile, "thumb.bmp");
  // Neither 'vert' nor a lower-case 'h' makes the trackbar horizontal.
  EXPECT_FALSE(skin::ParseTrackbarLine("S,,0,0,1,1,vert,0,t.bmp").horizontal);
  EXPECT_FALSE(skin::ParseTrackbarLine("S,,0,0,1,1,h,0,t.bmp").horizontal);
}

TEST(SkinIni, ProgressLineWithOptionsInOrder) {
  // Here the options run ZEROMODE, CURSOR, THUMB, MASK, and all four are read because they are in
  // that order.
  const auto p = skin::ParseProgressLine(
      "PROGRESS_POS,Seek,4,5,300,9,H,25,ZEROMODE,1,CURSOR,c.cur,THUMB,t1.bmp,t2.bmp,MASK,m.bmp,0,0,300,9,0,0,0");
  EXPECT_EQ(p.tooltip, "Seek");
  EXPECT_TRUE(p.horizontal);
  EXPECT_EQ(p.value, 25);
  EXPECT_EQ(p.zeroMode, 1);
  EXPECT_EQ(p.cursor, "c.cur");
  EXPECT_EQ(p.thumbFile1, "t1.bmp");
  EXPECT_EQ(p.thumbFile2, "t2.bmp");
  EXPECT_TRUE(p.mask);

  // CURSOR after THUMB is out of order: the thumbs are kept and the cursor is dropped.
  const auto outOfOrder = skin::ParseProgressLine("V,tip,0,0,9,80,V,0,THUMB,t1.bmp,t2.bmp,CURSOR,c.cur");
  EXPECT_EQ(outOfOrder.thumbFile1, "t1.bmp");
  EXPECT_TRUE(outOfOrder.cursor.empty());
}

// A vertical token compares the thumb width with the rectangle width; any other token, the empty
// one included, compares the height. That is why the last case's 300-pixel-wide thumb changes
// nothing.
TEST(SkinIni, ThumbWidening) {
  struct Case {
    RECT rect;
    const char* orientation;
    int thumbW, thumbH;
    RECT expected;
  };
  const Case cases[] = {
      {Rect(100, 20, 9, 80), "V", 16, 4, Rect(97, 20, 16, 80)},      // growth 7: left 3, right 4
      {Rect(100, 20, 9, 80), "Vertical", 9, 4, Rect(100, 20, 9, 80)},  // not wider
      {Rect(10, 50, 200, 6), "H", 12, 15, Rect(10, 46, 200, 15)},      // growth 9: top 4, bottom 5
      {Rect(10, 50, 200, 6), "x", 12, 16, Rect(10, 45, 200, 16)},      // any other token: the height
      {Rect(10, 50, 200, 6), "", 300, 6, Rect(10, 50, 200, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    EXPECT_TRUE(Same(skin::WidenForThumb(c.rect, c.orientation, c.thumbW, c.thumbH), c.expected));
  }
}

TEST(SkinIni, KnobAndTimerLines) {
  // The knob's fourth field takes no part in the rectangle, which comes from fields five to eight;
  // CURSOR after MASK is out of order and stays empty.
  const auto k = skin::ParseKnobLine("RS_SPEED,Speed,knob.bmp,x,400,10,40,40,MASK,k.bmp,0,0,40,40,255,255,255,CURSOR,a");
  EXPECT_EQ(k.stripFile, "knob.bmp");
  EXPECT_TRUE(Same(k.rect, Rect(400, 10, 40, 40)));
  EXPECT_TRUE(k.mask);
  EXPECT_TRUE(k.cursor.empty());

  // The two numbers after the rectangle are number1 (3) and cellWidth (11), and RENDER: introduces
  // the style.
  const auto t = skin::ParseTimerLine("TR_PLAYTIME,digits.bmp,20,10,90,16,3,11,RENDER:x-ray");
  EXPECT_EQ(t.digitFile, "digits.bmp");
  EXPECT_EQ(t.number1, 3);
  EXPECT_EQ(t.cellWidth, 11);
  EXPECT_EQ(t.renderStyle, "x-ray");
  // The RENDER: tag must match in upper case and with its colon; otherwise renderStyle stays
  // nullopt.
  EXPECT_FALSE(skin::ParseTimerLine("T,d.bmp,0,0,1,1,0,9,render:2").renderStyle);
  EXPECT_FALSE(skin::ParseTimerLine("T,d.bmp,0,0,1,1,0,9,RENDER2").renderStyle);
  EXPECT_FALSE(skin::ParseTimerLine("T,d.bmp,0,0,1,1,0,9").renderStyle);
}

// IMAGES:n fixes the list length: surplus names are dropped, missing ones become empty strings,
// braces are optional, and a negative count leaves an empty List. SPLITE with IMAGESFILE gives a
// Strip whose WIDTH defaults to 0, while another tag spelling leaves the form None.
TEST(SkinIni, IndicatorForms) {
  struct Case {
    const char* line;
    Form form;
    std::vector<std::string> files;
    const char* strip;
    int width;
  };
  const Case cases[] = {
      {"L,0,0,9,9,IMAGES:3,IMAGESLIST:{a.bmp#b.bmp#c.bmp}", Form::List, {"a.bmp", "b.bmp", "c.bmp"}, "", 0},
      {"L,0,0,9,9,IMAGES:2,IMAGESLIST:{a.bmp#b.bmp#c.bmp}", Form::List, {"a.bmp", "b.bmp"}, "", 0},
      {"L,0,0,9,9,IMAGES:3,IMAGESLIST:a.bmp#b.bmp", Form::List, {"a.bmp", "b.bmp", ""}, "", 0},
      {"L,0,0,9,9,IMAGES:-4,IMAGESLIST:a.bmp", Form::List, {}, "", 0},
      {"L,0,0,9,9,SPLITE,IMAGESFILE:strip.bmp,WIDTH:12", Form::Strip, {}, "strip.bmp", 12},
      {"L,0,0,9,9,SPLITE,IMAGESFILE:strip.bmp", Form::Strip, {}, "strip.bmp", 0},
      {"L,0,0,9,9,SPLITE,FILE:strip.bmp,WIDTH:12", Form::None, {}, "", 0},
      {"L,0,0,9,9,PICTURES:3,IMAGESLIST:a.bmp", Form::None, {}, "", 0},
      {"L,0,0,9,9", Form::None, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto ind = skin::ParseIndicatorLine(c.line);
    EXPECT_EQ(ind.form, c.form);
    EXPECT_EQ(ind.files, c.files);
    EXPECT_EQ(ind.stripFile, c.strip);
    EXPECT_EQ(ind.frameWidth, c.width);
  }
}

TEST(SkinIni, HugeFrameCountIsCapped) {
  // A count of 100000 is cut to kMaxIndicatorFrames: one named frame followed by empty names.
  const auto ind = skin::ParseIndicatorLine("L,0,0,9,9,IMAGES:100000,IMAGESLIST:{a.bmp}");
  ASSERT_EQ(ind.files.size(), static_cast<std::size_t>(skin::kMaxIndicatorFrames));
  EXPECT_EQ(ind.files[0], "a.bmp");
  EXPECT_EQ(ind.files[1], "");
}

TEST(SkinIni, AudioAdditions) {
  const auto ini = ParseSkinIni(
      "[MAINSKIN_SETUP]\nMainBMP=m.bmp\nActiveBMP=a.bmp\n"
      "[SCROLLINFO_OBJS]\nSCROLLINFO1=TITLE,5,6,100,12,Title,Hello,TEXTCOLO,0,255,300\n"
      "SCROLLINFO2=INFO,5,20,100,12,,Text,TEXTCOLOR,1,2,3\n"
      "[FREQUENCE_OBJS]\nFREQUENCE1=SPECTRUM,1,2,3,4\n");
  EXPECT_EQ(ini.activeBmp, "a.bmp");
  ASSERT_EQ(ini.scrollInfos.size(), 2u);
  EXPECT_EQ(ini.scrollInfos[0].text, "Hello");
  EXPECT_EQ(ini.scrollInfos[0].textColor, RGB(0, 255, 44));
  EXPECT_FALSE(ini.scrollInfos[1].textColor);
  ASSERT_EQ(ini.frequencies.size(), 1u);
  EXPECT_TRUE(Same(ini.frequencies[0].rect, Rect(1, 2, 3, 4)));
}

TEST(SkinIni, PanelAndTitle) {
  const auto ini = ParseSkinIni("[EXTEND_INFO]\nEXTPANEL=panel.bmp,10,112,40\n[FUNCTION_INFO]\nSkinTitle=Dark Steel\n");
  ASSERT_TRUE(ini.panel);
  EXPECT_EQ(ini.panel->file, "panel.bmp");
  EXPECT_EQ(ini.panel->x, 10);
  EXPECT_EQ(ini.panel->y, 112);
  EXPECT_EQ(ini.panel->percent, 40);
  EXPECT_EQ(ini.title, "Dark Steel");
  EXPECT_FALSE(ParseSkinIni("[EXTEND_INFO]\nEXTPANEL=\n").panel);
}

// The same text parsed as UTF-8 and as its GB18030 encoding must give identical UTF-8 fields. The
// ASSERT_NE makes sure the legacy bytes really differ, so the conversion is exercised.
TEST(SkinIni, LegacyGb18030TextIsReadAsUtf8) {
  const std::string utf8 = "[BUTTON_OBJECTS]\nBUTTON1=PLAY_FUNCTION,0,0,9,9,播放,\n[FUNCTION_INFO]\nSkinTitle=默认界面\n";
  const auto legacy = platform::Utf8ToGb18030(utf8);
  ASSERT_TRUE(legacy);
  ASSERT_NE(*legacy, utf8);
  for (const std::string& bytes : {utf8, *legacy}) {
    const auto ini = ParseSkinIni(bytes);
    ASSERT_EQ(ini.buttons.size(), 1u);
    EXPECT_EQ(ini.buttons[0].tooltip, "播放");
    EXPECT_EQ(ini.title, "默认界面");
  }
}

TEST(SkinIni, ValuesAreCutAtTheBuffer) {
  const std::string longName(400, 'x');
  const auto ini = ParseSkinIni("[MAINSKIN_SETUP]\nMainBMP=" + longName + "\n");
  // A 400-byte value keeps 259 bytes: the 260-byte buffer minus its terminator.
  EXPECT_EQ(ini.mainBmp.size(), skin::kValueBufferBytes - 1);
}

TEST(SkinIni, ClipToWindow) {
  // A 60000-square rectangle at 10,10 is cut at the window's 520 by 112 edges.
  EXPECT_TRUE(Same(*skin::ClipToWindow(Rect(10, 10, 60000, 60000), 520, 112), RECT{10, 10, 520, 112}));
  // Rect(-5, -5, 20, 20) is {-5, -5, 15, 15}; clipping at zero leaves {0, 0, 15, 15}.
  EXPECT_TRUE(Same(*skin::ClipToWindow(Rect(-5, -5, 20, 20), 100, 100), RECT{0, 0, 15, 15}));
  // A rectangle wholly past the right edge, a zero or negative width, and a rectangle parsed from
  // the largest int coordinates all leave nothing.
  EXPECT_FALSE(skin::ClipToWindow(Rect(600, 0, 10, 10), 520, 112));
  EXPECT_FALSE(skin::ClipToWindow(Rect(10, 10, 0, 5), 520, 112));
  EXPECT_FALSE(skin::ClipToWindow(Rect(10, 10, -5, 5), 520, 112));
  EXPECT_FALSE(skin::ClipToWindow(skin::ParseButtonLine("B,2147483647,0,2147483647,5,,").rect, 520, 112));
}

}  // namespace
