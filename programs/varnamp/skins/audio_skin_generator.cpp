/*
 * Writes a complete named skin into a folder: the main window's pictures and skin.ini, the
 * equalizer panel with equalizer.ini, the playlist panel with filelist.ini, and a preview picture
 * named after the skin. All drawing works in fixed layout units: the 320 x 128 main layout and the
 * panel sizes below. Skin::Scaled and matching size arithmetic turn these into pixels, so each
 * picture, its mask and the ini rectangles agree. WriteAudioSkin does the main window itself, then
 * calls WriteEqualizerPanel, WritePlaylistPanel and PreviewPicture. Every step folds its success
 * into one flag instead of stopping early.
 */
#include "programs/varnamp/skins/audio_skin_generator.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include <QBuffer>
#include <QPainter>

#include "toolkit/skin/art/skin_painter.h"

namespace audioskin {
namespace {
namespace fs = std::filesystem;
using skingen::Glyph;
using skingen::Look;
using skingen::Palette;

// Decides both how the main window paints an entry and which skin.ini section lists it.
enum class Kind { Button, Toggle, Progress, ZeroBar, Timer, Indicator, ScrollText, Spectrum };

// A control in unscaled layout units, with its ini name, key glyph and tip text.
struct Item {
  Kind kind;
  const char* name;
  QRect rect;  // in the 320 x 128 layout
  Glyph glyph = Glyph::None;
  const char* tip = "";
};

constexpr int kWidth = 320;
constexpr int kHeight = 128;
constexpr int kTitleHeight = 14;

// The main window's one layout.
const std::vector<Item>& Layout() {
  // Static, so the reference stays valid after return; the order of entries sets the button and
  // slider numbers in skin.ini.
  static const std::vector<Item> items = {
      {Kind::Button, "MAINMENU_FUNCTION", QRect(6, 2, 12, 10), Glyph::List, "主菜单"},
      {Kind::Button, "MINIMIZE_FUNCTION", QRect(284, 2, 14, 10), Glyph::Minimize, "最小化"},
      {Kind::Button, "EXIT_FUNCTION", QRect(300, 2, 14, 10), Glyph::Close, "退出"},
      {Kind::Timer, "TR_PLAYTIME", QRect(14, 20, 96, 22)},
      {Kind::Indicator, "PLAYSTATUE_INFO", QRect(14, 46, 12, 10)},
      {Kind::Spectrum, "DRAWGRAPH_INFO", QRect(128, 18, 95, 40)},
      {Kind::Toggle, "EQUALIZER_FUNCTION", QRect(232, 18, 38, 18), Glyph::Panel, "均衡器"},
      {Kind::Toggle, "FILELIST_FUNCTION", QRect(274, 18, 38, 18), Glyph::List, "播放列表"},
      {Kind::Toggle, "LOOPMODE_FUNCTION", QRect(232, 40, 38, 18), Glyph::Loop, "循环播放"},
      {Kind::Toggle, "SHUFFLE_FUNCTION", QRect(274, 40, 38, 18), Glyph::Multi, "随机播放"},
      {Kind::ScrollText, "SONGTITLE_INFO", QRect(10, 64, 300, 14), Glyph::None, "歌曲标题"},
      {Kind::Progress, "PROGRESS_POS", QRect(10, 82, 300, 10), Glyph::None, "播放进度"},
      {Kind::Button, "PLAST_FUNCTION", QRect(10, 98, 26, 22), Glyph::Previous, "上一首"},
      {Kind::Button, "PLAY_FUNCTION", QRect(38, 98, 26, 22), Glyph::Play, "播放"},
      {Kind::Button, "PAUSE_FUNCTION", QRect(66, 98, 26, 22), Glyph::Pause, "暂停"},
      {Kind::Button, "STOP_FUNCTION", QRect(94, 98, 26, 22), Glyph::Stop, "停止"},
      {Kind::Button, "PNEXT_FUNCTION", QRect(122, 98, 26, 22), Glyph::Next, "下一首"},
      {Kind::Button, "OPENFILE_FUNCTION", QRect(154, 98, 26, 22), Glyph::Open, "打开文件"},
      {Kind::Progress, "SOUND_POS", QRect(190, 104, 64, 10), Glyph::None, "音量"},
      {Kind::ZeroBar, "LEFTRIGHT_POS", QRect(262, 104, 48, 10), Glyph::None, "平衡"},
  };
  return items;
}

// One named skin's scale and colours; all layout sizes pass through it.
struct Skin {
  double scale;
  Palette pal;
  QColor field;  // the spectrum's dark field
  QColor titleActive;
  QColor titleInactive;
  int Width() const { return static_cast<int>(std::lround(kWidth * scale)); }
  int Height() const { return static_cast<int>(std::lround(kHeight * scale)); }
  // Rounds each part separately: (6, 2, 12, 10) at 1.25 gives (8, 3, 15, 13), so a right edge can
  // differ by a pixel from rounding the edge itself.
  QRect Scaled(const QRect& r) const {
    return QRect(static_cast<int>(std::lround(r.x() * scale)), static_cast<int>(std::lround(r.y() * scale)),
                 static_cast<int>(std::lround(r.width() * scale)), static_cast<int>(std::lround(r.height() * scale)));
  }
};

// Unknown names give nullopt, and WriteAudioSkin then returns false before creating anything.
std::optional<Skin> MakeSkin(const std::string& which) {
  if (which == "default")
    return Skin{1.0,
                Palette{QColor(6, 8, 12), QColor(44, 50, 62), QColor(22, 25, 32), QColor(12, 22, 20),
                        QColor(120, 240, 170), QColor(24, 44, 36), QColor(56, 64, 80), QColor(10, 12, 16),
                        QColor(214, 226, 244), QColor(90, 170, 255), QColor(14, 16, 22), QColor(80, 160, 250)},
                QColor(6, 14, 22), QColor(70, 120, 200), QColor(34, 40, 52)};
  if (which == "aurora")
    return Skin{1.25,
                Palette{QColor(30, 10, 34), QColor(128, 72, 140), QColor(66, 30, 78), QColor(24, 10, 30),
                        QColor(255, 200, 120), QColor(60, 40, 40), QColor(110, 60, 124), QColor(28, 8, 32),
                        QColor(250, 236, 255), QColor(255, 150, 90), QColor(36, 14, 42), QColor(255, 150, 90)},
                QColor(16, 4, 22), QColor(230, 120, 200), QColor(80, 40, 90)};
  return std::nullopt;
}

bool Save(const QImage& image, const fs::path& path) {
  // Always writes 32-bit RGB BMP and returns whether QImage::save succeeded.
  return image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(path.string()), "BMP");
}

// Shared by the window, panel and preview bodies and masks: 12 at scale 1, 15 at 1.25.
int Radius(const Skin& skin) { return static_cast<int>(std::lround(12 * skin.scale)); }

// The window: rounded panel, title strip, the LCD and the spectrum field, bars and keys.
QImage WholeWindow(const Skin& skin, Look look, bool active) {
  QImage image(skin.Width(), skin.Height(), QImage::Format_RGB32);
  // The corners outside the rounded body stay white, matching the white of the mask.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(0, 0, skin.Width(), skin.Height());
  QLinearGradient body(0, 0, 0, skin.Height());
  body.setColorAt(0, skin.pal.panelTop);
  body.setColorAt(1, skin.pal.panelBottom);
  p.setPen(QPen(skin.pal.frame, 2));
  p.setBrush(body);
  // The one-pixel inset keeps the 2-pixel frame pen inside the image.
  p.drawRoundedRect(all.adjusted(1, 1, -1, -1), Radius(skin), Radius(skin));
  // At scale 1 the strip runs from x 20 to 278, short of the minimize key at 284.
  const QRect title = skin.Scaled(QRect(20, 2, 258, kTitleHeight - 4));
  QLinearGradient strip(0, title.top(), 0, title.bottom());
  const QColor titleColour = active ? skin.titleActive : skin.titleInactive;
  strip.setColorAt(0, titleColour.lighter(130));
  strip.setColorAt(1, titleColour);
  p.setPen(Qt::NoPen);
  p.setBrush(strip);
  p.drawRoundedRect(title, 3, 3);
  p.setPen(QPen(skin.pal.frame, 1.5));
  p.setBrush(skin.pal.lcd);
  p.drawRoundedRect(skin.Scaled(QRect(8, 16, 114, 44)), 4, 4);
  p.setBrush(skin.field);
  p.drawRoundedRect(skin.Scaled(QRect(126, 16, 99, 44)), 3, 3);
  p.fillRect(skin.Scaled(QRect(8, 62, 304, 18)), skin.pal.lcd);
  // Timer, indicator and scroll-text entries draw nothing here and show the LCD background.
  for (const Item& item : Layout()) {
    const QRect r = skin.Scaled(item.rect);
    switch (item.kind) {
      case Kind::Button:
      case Kind::Toggle: skingen::DrawKey(p, r, item.glyph, look, skin.pal); break;
      case Kind::Progress:
      // Only the middle half of the height is kept: 10 high becomes 6. The track is filled only in
      // the Down look.
      case Kind::ZeroBar: skingen::DrawTrack(p, r.adjusted(0, r.height() / 4, 0, -r.height() / 4), look == Look::Down, skin.pal); break;
      case Kind::Spectrum: p.fillRect(r, skin.field); break;
      default: break;
    }
    // A one-pixel centre mark; for the balance bar at scale 1 it lands at x 285.
    if (item.kind == Kind::ZeroBar) p.fillRect(QRect(r.center().x(), r.top(), 1, r.height()), skin.pal.glyph);
  }
  return image;
}

// Black inside the rounded body shape, white outside, at the window's scaled size.
QImage WindowMask(const Skin& skin) {
  QImage mask(skin.Width(), skin.Height(), QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRect(0, 0, skin.Width(), skin.Height()), Radius(skin), Radius(skin));
  return mask;
}

QImage ToggleLit(const Skin& skin, const Item& item, Look look) {
  const QRect r = skin.Scaled(item.rect);
  QImage image(r.size(), QImage::Format_RGB32);
  QPainter p(&image);
  // Differs from the WholeWindow keys only by the two arguments after the palette.
  skingen::DrawKey(p, QRect(QPoint(0, 0), r.size()), item.glyph, look, skin.pal, false, true);
  return image;
}

QImage StateFrame(const Skin& skin, QSize size, Glyph glyph) {
  QImage frame(size, QImage::Format_RGB32);
  // Matches the LCD panel the indicator sits in, (8, 16, 114, 44) in layout units.
  frame.fill(skin.pal.lcd);
  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing);
  skingen::DrawGlyph(p, glyph, QRectF(0, 0, size.width(), size.height()), skin.pal.lcdText);
  return frame;
}

// Comma-separated x,y,width,height, for example "10,82,300,10".
std::string RectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height());
}

// The panels: the equalizer (the main window's width, 116 high) and the playlist (240 x 244),
// each in the 320-wide layout's units and scaled like the main window.
constexpr int kEqualizerHeight = 116;
constexpr int kPlaylistWidth = 240;
constexpr int kPlaylistHeight = 244;
// Sizes both name tables and drives every groove and slider loop; each table must hold exactly
// this many entries.
constexpr int kBandCount = 10;
// Slider names written into equalizer.ini, left to right in band order.
const char* const kBandNames[kBandCount] = {"60BAND_POS", "170BAND_POS", "310BAND_POS", "600BAND_POS", "1KBAND_POS",
                                            "3KBAND_POS", "6KBAND_POS", "12KBAND_POS", "14BAND_POS", "16BAND_POS"};
const char* const kBandTips[kBandCount] = {"60Hz", "170Hz", "310Hz", "600Hz", "1KHz",
                                           "3KHz", "6KHz", "12KHz", "14KHz", "16KHz"};

// The preamp groove in layout units: 10 wide and 84 high, left of the bands.
QRect PreampRect() { return QRect(66, 22, 10, 84); }
// Bands step 21 units from x 104: band 0 spans 104 to 113 and band 9 spans 293 to 302, inside the
// band field that ends at 311.
QRect BandRect(int band) { return QRect(104 + band * 21, 22, 10, 84); }

// Equalizer keys; the two toggles get lit state pictures through PanelButtons, and the close key
// takes the exit key's place in the 320-wide layout.
const std::vector<Item>& EqualizerLayout() {
  static const std::vector<Item> items = {
      {Kind::Button, "CLOSEBTN_FUNCTION", QRect(300, 2, 14, 10), Glyph::Close, "关闭"},
      {Kind::Toggle, "KEYBTN_FUNCTION", QRect(10, 22, 40, 18), Glyph::Panel, "开启/关闭均衡器"},
      {Kind::Toggle, "AUTOBTN_FUNCTION", QRect(10, 44, 40, 18), Glyph::Loop, "自动"},
      {Kind::Button, "SETUPBTN_FUNCTION", QRect(10, 66, 40, 18), Glyph::Tools, "预设"},
  };
  return items;
}

// Playlist keys, with the close key placed for the 240-wide layout.
const std::vector<Item>& PlaylistLayout() {
  static const std::vector<Item> items = {
      {Kind::Button, "CLOSE_FUNCTION", QRect(220, 2, 14, 10), Glyph::Close, "关闭"},
      {Kind::Button, "ADDBTN_FUNCTION", QRect(8, 220, 34, 18), Glyph::Plus, "添加"},
      {Kind::Button, "DELBTN_FUNCTION", QRect(46, 220, 34, 18), Glyph::Minus, "删除"},
      {Kind::Button, "SELBTN_FUNCTION", QRect(84, 220, 34, 18), Glyph::Multi, "选择"},
      {Kind::Button, "LISTBTN_FUNCTION", QRect(198, 220, 34, 18), Glyph::List, "列表"},
  };
  return items;
}

// The list's place inside the playlist panel.
QRect PlaylistListRect() { return QRect(8, 18, 224, 196); }

// Same shape as WindowMask but for any size: black inside the rounded rectangle, white outside.
// Both panels and the preview use it.
QImage RoundedMask(QSize size, int radius) {
  QImage mask(size, QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
  return mask;
}

// A panel's body: rounded, with the title strip, its keys, and the fields `fields` in the
// LCD colour; `grooves` are vertical bar tracks drawn full (Down) or empty.
QImage PanelPicture(const Skin& skin, QSize layoutSize, const std::vector<Item>& keys, const std::vector<QRect>& fields,
                    const std::vector<QRect>& grooves, Look look, bool active) {
  // Pixel size, rounded the same way in SavePanelPictures and PreviewPicture, so pictures and
  // masks always match.
  const QSize size(static_cast<int>(std::lround(layoutSize.width() * skin.scale)),
                   static_cast<int>(std::lround(layoutSize.height() * skin.scale)));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient body(0, 0, 0, size.height());
  body.setColorAt(0, skin.pal.panelTop);
  body.setColorAt(1, skin.pal.panelBottom);
  p.setPen(QPen(skin.pal.frame, 2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()).adjusted(1, 1, -1, -1), Radius(skin), Radius(skin));
  // The title is the layout width less 42: 278 for the equalizer and 198 for the playlist, ending
  // before the close keys at x 300 and x 220.
  const QRect title = skin.Scaled(QRect(20, 2, layoutSize.width() - 42, kTitleHeight - 4));
  QLinearGradient strip(0, title.top(), 0, title.bottom());
  const QColor titleColour = active ? skin.titleActive : skin.titleInactive;
  strip.setColorAt(0, titleColour.lighter(130));
  strip.setColorAt(1, titleColour);
  p.setPen(Qt::NoPen);
  p.setBrush(strip);
  p.drawRoundedRect(title, 3, 3);
  p.setPen(QPen(skin.pal.frame, 1.5));
  // Fields are filled with the skin's spectrum field colour.
  p.setBrush(skin.field);
  for (const QRect& field : fields) p.drawRoundedRect(skin.Scaled(field), 3, 3);
  // Empty grooves in the key colour, so they show on the dark field.
  Palette groovePalette = skin.pal;
  // A copy, so only these grooves use the key colour and the skin's palette is left as it is.
  groovePalette.track = skin.pal.button;
  for (const QRect& groove : grooves) {
    const QRect r = skin.Scaled(groove);
    // Keeps the middle half of the width: 10 units becomes 6 at scale 1. At 1.25 the 13-pixel
    // rectangle loses 3 each side, leaving 7.
    skingen::DrawTrack(p, r.adjusted(r.width() / 4, 0, -r.width() / 4, 0), look == Look::Down, groovePalette);
    // The centre line of a band: what a zero boost looks like.
    p.fillRect(QRect(r.left() - 2, r.center().y(), r.width() + 4, 1), skin.pal.lcdDim);
  }
  // Keys are painted last, so they sit over any field.
  for (const Item& key : keys) skingen::DrawKey(p, skin.Scaled(key.rect), key.glyph, look, skin.pal);
  return image;
}

// Writes the four pictures of a panel (main, active, over, down, disabled share one drawing
// with their looks) and its mask; the file names start with `stem`.
bool SavePanelPictures(const Skin& skin, const fs::path& folder, const std::string& stem, QSize layoutSize,
                       const std::vector<Item>& keys, const std::vector<QRect>& fields, const std::vector<QRect>& grooves) {
  // Only stem_active uses the active title colour. Each save runs even if an earlier one failed.
  bool ok = Save(PanelPicture(skin, layoutSize, keys, fields, grooves, Look::Normal, false), folder / (stem + "_main.bmp"));
  ok = Save(PanelPicture(skin, layoutSize, keys, fields, grooves, Look::Normal, true), folder / (stem + "_active.bmp")) && ok;
  ok = Save(PanelPicture(skin, layoutSize, keys, fields, grooves, Look::Over, false), folder / (stem + "_over.bmp")) && ok;
  ok = Save(PanelPicture(skin, layoutSize, keys, fields, grooves, Look::Down, false), folder / (stem + "_down.bmp")) && ok;
  ok = Save(PanelPicture(skin, layoutSize, keys, fields, grooves, Look::Disabled, false), folder / (stem + "_disabled.bmp")) && ok;
  const QSize size(static_cast<int>(std::lround(layoutSize.width() * skin.scale)),
                   static_cast<int>(std::lround(layoutSize.height() * skin.scale)));
  // The mask uses the same rounded size as the pictures and the body's radius.
  return Save(RoundedMask(size, Radius(skin)), folder / (stem + "_mask.bmp")) && ok;
}

// These names must stay in step with those SavePanelPictures writes for the same stem.
std::string PanelMainSection(const std::string& stem) {
  return "[MAINSKIN_SETUP]\r\nMainBMP=" + stem + "_main.bmp\r\nActiveBMP=" + stem + "_active.bmp\r\nMaskBMP=" + stem +
         "_mask.bmp\r\nOverBMP=" + stem + "_over.bmp\r\nDownBMP=" + stem + "_down.bmp\r\nDisabledBMP=" + stem +
         "_disabled.bmp\r\n";
}

// The button lines of a panel; toggles get lit STATE pictures named after the function.
std::string PanelButtons(const Skin& skin, const fs::path& folder, const std::vector<Item>& keys, bool* ok) {
  std::string lines;
  int count = 0;
  // Numbering restarts at BUTTON1 for each panel and follows the layout's order.
  for (const Item& key : keys) {
    std::string line = "BUTTON" + std::to_string(++count) + "=" + key.name + "," + RectText(skin.Scaled(key.rect)) +
                       "," + key.tip + ",";
    if (key.kind == Kind::Toggle) {
      // The stem is the name before its first underscore, lowered: KEYBTN_FUNCTION gives
      // keybtn_on0.bmp to keybtn_on3.bmp.
      std::string stem = std::string(key.name).substr(0, std::string(key.name).find('_'));
      for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      line += ",STATE";
      int look = 0;
      for (const Look l : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
        const std::string file = stem + "_on" + std::to_string(look++) + ".bmp";
        *ok = Save(ToggleLit(skin, key, l), folder / file) && *ok;
        line += "," + file;
      }
    }
    lines += line + "\r\n";
  }
  return lines;
}

// Hexadecimal colour reference (0x00BBGGRR) as the panel files write it.
std::string ColourRef(const QColor& c) {
  char text[16];
  // Blue first, then green, then red: QColor(120, 240, 170) becomes "AAF078". Each part fits in
  // two hex digits, so the buffer holds the six characters and the terminator.
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.blue(), c.green(), c.red());
  return text;
}

bool WriteEqualizerPanel(const Skin& skin, const fs::path& folder) {
  std::vector<QRect> grooves{PreampRect()};
  for (int band = 0; band < kBandCount; ++band) grooves.push_back(BandRect(band));
  // The dark field behind the preamp and the bands; 58 + 254 puts its last column at x 311.
  const QRect bandField(58, 18, 254, 92);
  bool ok = SavePanelPictures(skin, folder, "eq", QSize(kWidth, kEqualizerHeight), EqualizerLayout(), {bandField}, grooves);
  // The equalizer thumb is 14 x 8 layout units: 14 x 8 pixels at scale 1, 18 x 10 at 1.25.
  const int thumbW = static_cast<int>(std::lround(14 * skin.scale));
  const int thumbH = static_cast<int>(std::lround(8 * skin.scale));
  ok = Save(skingen::DrawThumb(thumbW, thumbH, skin.pal, false), folder / "eq_thumb.bmp") && ok;
  ok = Save(skingen::DrawThumb(thumbW, thumbH, skin.pal, true), folder / "eq_thumb_down.bmp") && ok;
  // Also saves the lit pictures of the two equalizer toggles.
  const std::string buttons = PanelButtons(skin, folder, EqualizerLayout(), &ok);
  std::string bars;
  // Captures bars and skin by reference. Each slider line is vertical, carries ZEROMODE,1, the
  // hand cursor and the equalizer thumbs.
  auto bar = [&](int number, const char* name, const char* tip, const QRect& r) {
    bars += "SLIDERPROGRESS" + std::to_string(number) + "=" + name + "," + tip + "," + RectText(skin.Scaled(r)) +
            ",V,0,ZEROMODE,1,CURSOR,hand.cur,THUMB,eq_thumb.bmp,eq_thumb_down.bmp\r\n";
  };
  bar(1, "EQUALIZER_POS", "前置放大", PreampRect());
  // The preamp is SLIDERPROGRESS1, and band k is SLIDERPROGRESS k + 2, so the ten bands run from 2
  // to 11.
  for (int band = 0; band < kBandCount; ++band) bar(band + 2, kBandNames[band], kBandTips[band], BandRect(band));
  std::ofstream ini(folder / "equalizer.ini", std::ios::binary);
  ini << PanelMainSection("eq") << "[BUTTON_OBJECTS]\r\n" << buttons << "[SLIDERPROGRESS_OBJS]\r\n" << bars;
  return ok && static_cast<bool>(ini);
}

// The list's text is the display's coloured text: the playing item (white) stands out.
bool WritePlaylistPanel(const Skin& skin, const fs::path& folder) {
  // There are no grooves; the list rectangle is the only field.
  bool ok = SavePanelPictures(skin, folder, "list", QSize(kPlaylistWidth, kPlaylistHeight), PlaylistLayout(),
                              {PlaylistListRect()}, {});
  const std::string buttons = PanelButtons(skin, folder, PlaylistLayout(), &ok);
  std::ofstream ini(folder / "filelist.ini", std::ios::binary);
  // The empty slider section is still written. Colours use ColourRef's order, and wndrect is the
  // list field inset by 2: (10, 20, 220, 192) at scale 1 and (13, 25, 275, 240) at 1.25.
  ini << PanelMainSection("list") << "[BUTTON_OBJECTS]\r\n" << buttons << "[SLIDERPROGRESS_OBJS]\r\n"
      << "[FILELIST_INFO]\r\nTEXTCOLOR=" << ColourRef(skin.pal.lcdText) << "\r\nBKGNDCOLOR=" << ColourRef(skin.field)
      << "\r\nSCROLLCLR=" << ColourRef(skin.pal.button) << "\r\nwndrect=" << RectText(skin.Scaled(PlaylistListRect().adjusted(2, 2, -2, -2)))
      << "\r\n";
  return ok && static_cast<bool>(ini);
}

// The options' skin page shows "<folder>/<folder>.bmp" in a frame of 179 x 140 pixels: the
// window over its equalizer, on the dialog's grey, reduced to fit and centred.
QImage PreviewPicture(const Skin& skin) {
  constexpr int kPreviewWidth = 179, kPreviewHeight = 140;
  // The active main window goes over the inactive equalizer, each cut to its rounded outline.
  const QImage main = WholeWindow(skin, Look::Normal, true);
  const QImage mainMask = WindowMask(skin);
  // Rounded like PanelPicture's size, so the mask fits the equalizer picture pixel for pixel.
  const QSize equalizerSize(skin.Width(), static_cast<int>(std::lround(kEqualizerHeight * skin.scale)));
  std::vector<QRect> grooves{PreampRect()};
  for (int band = 0; band < kBandCount; ++band) grooves.push_back(BandRect(band));
  const QImage equalizer = PanelPicture(skin, QSize(kWidth, kEqualizerHeight), EqualizerLayout(),
                                        {QRect(58, 18, 254, 92)}, grooves, Look::Normal, false);
  const QImage equalizerMask = RoundedMask(equalizerSize, Radius(skin));
  const QColor grey(192, 192, 192);
  // The stacked image is 320 x 244 (128 + 116) at scale 1 and 400 x 305 at 1.25.
  QImage whole(skin.Width(), main.height() + equalizer.height(), QImage::Format_RGB32);
  whole.fill(grey);
  // Copies only where the mask is dark, so corners outside the rounded outlines keep the grey. The
  // mask must be at least as large as the picture.
  const auto put = [&whole](const QImage& picture, const QImage& mask, int top) {
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qGray(mask.pixel(x, y)) < 128) whole.setPixel(x, top + y, picture.pixel(x, y));
  };
  put(main, mainMask, 0);
  put(equalizer, equalizerMask, main.height());
  // Fits inside 179 x 140 and keeps the aspect ratio. Width is the tighter limit for both skins,
  // so each comes out 179 wide and about 136 high.
  const QImage reduced = whole.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage preview(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
  preview.fill(grey);
  QPainter p(&preview);
  // Centres the reduced image; with about 136 rows, the top offset is about (140 - 136) / 2 = 2.
  p.drawImage((kPreviewWidth - reduced.width()) / 2, (kPreviewHeight - reduced.height()) / 2, reduced);
  return preview;
}

}  // namespace

// Lists the names MakeSkin accepts; a skin added there needs adding here too.
std::vector<std::string> AudioSkinNames() { return {"default", "aurora"}; }

bool WriteAudioSkin(const std::string& which, const fs::path& folder) {
  const std::optional<Skin> made = MakeSkin(which);
  if (!made) return false;
  const Skin& skin = *made;
  // This overload throws if the folder cannot be created.
  fs::create_directories(folder);
  // Each later step is written as step && ok, so every file is attempted and ok collects all
  // results.
  bool ok = Save(WholeWindow(skin, Look::Normal, false), folder / "main.bmp");
  ok = Save(WholeWindow(skin, Look::Normal, true), folder / "active.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Over, false), folder / "over.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Down, false), folder / "down.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Disabled, false), folder / "disabled.bmp") && ok;
  ok = Save(WindowMask(skin), folder / "mask.bmp") && ok;
  // One digit cell's width, written into the timer line to match digits.bmp: 12 at scale 1, 15 at
  // 1.25.
  const int cell = static_cast<int>(std::lround(12 * skin.scale));
  const int digitHeight = static_cast<int>(std::lround(22 * skin.scale));
  ok = Save(skingen::DrawDigitStrip(cell, digitHeight, skin.pal), folder / "digits.bmp") && ok;
  ok = Save(skingen::DrawThumb(static_cast<int>(std::lround(10 * skin.scale)), static_cast<int>(std::lround(10 * skin.scale)), skin.pal, false), folder / "thumb.bmp") && ok;
  ok = Save(skingen::DrawThumb(static_cast<int>(std::lround(10 * skin.scale)), static_cast<int>(std::lround(10 * skin.scale)), skin.pal, true), folder / "thumb_down.bmp") && ok;
  ok = skingen::WriteCursorFile(folder / "hand.cur", skingen::DrawHandPointer(), 6, 0) && ok;

  std::string buttons, bars, timers, indicators, scrolls, spectra;
  // Buttons and toggles share one count, so the play key is BUTTON9.
  int buttonCount = 0, barCount = 0;
  for (const Item& item : Layout()) {
    const QRect r = skin.Scaled(item.rect);
    const std::string name = item.name;
    switch (item.kind) {
      case Kind::Button:
      case Kind::Toggle: {
        std::string line = "BUTTON" + std::to_string(++buttonCount) + "=" + name + "," + RectText(r) + "," + item.tip + ",";
        if (name == "PLAY_FUNCTION") {
          // The play key is round: its outline comes from a mask picture.
          QImage mask(r.size(), QImage::Format_RGB32);
          mask.fill(Qt::white);
          QPainter p(&mask);
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(255, 0, 255));
          // A radius of half the height rounds the ends fully. The fill is the 255,0,255 the ini
          // line names, with white outside.
          p.drawRoundedRect(QRect(QPoint(0, 0), r.size()), r.height() / 2, r.height() / 2);
          // Painting must end before the image is saved.
          p.end();
          ok = Save(mask, folder / "play_mask.bmp") && ok;
          line += ",CURSOR,hand.cur,MASK,play_mask.bmp,0,0," + std::to_string(r.width()) + "," +
                  std::to_string(r.height()) + ",255,0,255";
        }
        if (item.kind == Kind::Toggle) {
          std::string files;
          int look = 0;
          for (const Look l : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
            // The text before the first underscore plus _on and the look index, lowered:
            // equalizer_on0.bmp to equalizer_on3.bmp.
            const std::string file = std::string(item.name).substr(0, name.find('_')) + "_on" + std::to_string(look++) + ".bmp";
            std::string lower = file;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ok = Save(ToggleLit(skin, item, l), folder / lower) && ok;
            files += "," + lower;
          }
          line += ",STATE" + files;
        }
        buttons += line + "\r\n";
        break;
      }
      case Kind::Progress:
      case Kind::ZeroBar: {
        // The balance bar gets 0,ZEROMODE,1, volume 80, and the rest 0. Only the progress bar has
        // thumb pictures.
        bars += "SLIDERPROGRESS" + std::to_string(++barCount) + "=" + name + "," + item.tip + "," + RectText(r) + ",H," +
                (item.kind == Kind::ZeroBar ? "0,ZEROMODE,1" : name == "SOUND_POS" ? "80" : "0");
        if (name == "PROGRESS_POS") bars += ",THUMB,thumb.bmp,thumb_down.bmp";
        bars += "\r\n";
        break;
      }
      case Kind::Timer:
        // The number is fixed at 1, as in the IMAGEINFO1, SCROLLINFO1 and FREQUENCE1 lines, so a
        // second such item would repeat it.
        timers += "TIMER1=" + name + ",digits.bmp," + RectText(r) + ",0," + std::to_string(cell) + "\r\n";
        break;
      case Kind::Indicator: {
        // Saved as state0 to state2 and joined with '#', in stop, play, pause order.
        const Glyph frames[] = {Glyph::Stop, Glyph::Play, Glyph::Pause};
        std::string list;
        for (int k = 0; k < 3; ++k) {
          const std::string file = "state" + std::to_string(k) + ".bmp";
          ok = Save(StateFrame(skin, r.size(), frames[k]), folder / file) && ok;
          list += (k != 0 ? "#" : "") + file;
        }
        indicators += "IMAGEINFO1=" + name + "," + RectText(r) + ",IMAGES:3,IMAGESLIST:{" + list + "}\r\n";
        break;
      }
      case Kind::ScrollText:
        // The scroll text uses the LCD text colour, written as decimal red, green, blue.
        scrolls += "SCROLLINFO1=" + name + "," + RectText(r) + "," + item.tip + ",VarnAmp,TEXTCOLO," +
                   std::to_string(skin.pal.lcdText.red()) + "," + std::to_string(skin.pal.lcdText.green()) + "," +
                   std::to_string(skin.pal.lcdText.blue()) + "\r\n";
        break;
      case Kind::Spectrum: spectra += "FREQUENCE1=" + name + "," + RectText(r) + "\r\n"; break;
    }
  }
  // Binary mode writes the \r\n line ends unchanged.
  std::ofstream ini(folder / "skin.ini", std::ios::binary);
  ini << "[MAINSKIN_SETUP]\r\nMainBMP=main.bmp\r\nActiveBMP=active.bmp\r\nMaskBMP=mask.bmp\r\nOverBMP=over.bmp\r\n"
      << "DownBMP=down.bmp\r\nDisabledBMP=disabled.bmp\r\n"
      << "[BUTTON_OBJECTS]\r\n" << buttons << "[SLIDERPROGRESS_OBJS]\r\n" << bars << "[SCROLLINFO_OBJS]\r\n" << scrolls
      << "[TIMESHOWER_OBJECTS]\r\n" << timers << "[INFOMATION_OBJS]\r\n" << indicators << "[FREQUENCE_OBJS]\r\n" << spectra;
  // The panels run after skin.ini is written, and their failures only clear ok.
  ok = WriteEqualizerPanel(skin, folder) && ok;
  ok = WritePlaylistPanel(skin, folder) && ok;
  // The preview's file name is the skin name, for example aurora.bmp.
  ok = Save(PreviewPicture(skin), folder / (which + ".bmp")) && ok;
  // False if any picture, panel or the skin.ini stream failed.
  return ok && static_cast<bool>(ini);
}

}  // namespace audioskin
