/*
 * Renders player skin packages, bitmaps plus a skin.ini, from one layout table of controls drawn
 * at scale 1, with each skin scaling every rectangle by its own factor. WritePlayerSkin paints the
 * whole window in four looks through WholeWindow. It then walks Layout() again, cutting key and
 * indicator pictures from the normal window and appending one ini line per item to its section,
 * numbered in table order. Writer carries a single success flag across every saved picture, and a
 * final pass rejects any ini value of 260 characters or more. WriteFixtureSkins writes three
 * hand-built test skins; in the full one, picture colours tell which file and position a pixel
 * came from.
 */
#include "programs/varnplayer/skins/skin_generator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include <QBuffer>
#include <QPainterPath>

#include "toolkit/skin/art/skin_painter.h"
#include "platform/base/gcc_false_reports.h"

namespace skingen {
namespace {
namespace fs = std::filesystem;

// Decides how WholeWindow draws an item, where only Button and Progress are painted, and which ini
// section it joins: BUTTON_OBJECTS, SLIDERPROGRESS_OBJS, ROUNDSLIDER_OBJECTS, TIMESHOWER_OBJECTS,
// or INFOMATION_OBJS for both indicator kinds. A StripIndicator's frames go side by side into one
// picture, and a ListIndicator's into one file each.
enum class Kind { Button, Progress, Knob, Timer, ListIndicator, StripIndicator };

// One control of the main window. It is aggregate-initialised in Layout, so the fields after rect
// keep their defaults unless the brace list reaches them in declaration order.
struct Item {
  Kind kind;
  // Written as the first ini value. Its part before the first underscore, lowercased, also names
  // generated files; MUTESND_FUNCTION gives mutesnd_on_n.bmp.
  const char* name;
  QRect rect;  // at scale 1
  Glyph glyph = Glyph::None;
  // Written into the ini lines of buttons, sliders and knobs; timers and indicators carry none.
  const char* tip = "";
  bool round = false;     // round key shaped by a MASK picture
  bool twoState = false;  // STATE pictures (lit)
};

// The one layout of the main window at scale 1 (520 x 112).
const std::vector<Item>& Layout() {
  // Built once, on the first call, by an immediately invoked lambda. The static keeps the table,
  // and the returned reference, alive for the whole run, and WholeWindow and WritePlayerSkin both
  // walk it in this order.
  static const std::vector<Item> items = [] {
    std::vector<Item> v;
    const std::pair<const char*, Glyph> icons[] = {
        {"OPENFILE_FUNCTION", Glyph::Open},   {"FILELIST_FUNCTION", Glyph::List}, {"EJECT_FUNCTION", Glyph::Eject},
        {"CAPTURE_FUNCTION", Glyph::Capture}, {"MULTIPLAY_FUN", Glyph::Multi},    {"FULLSCREEN_FUNCTION", Glyph::FullScreen},
        {"NOTEVIEW_FUNCTION", Glyph::Note},   {"EXTPANLE_FUNCTION", Glyph::Panel}, {"KINESCOPE_FUN", Glyph::Record},
        {"TOOLS_FUNCTION", Glyph::Tools},     {"HELP_FUNCTION", Glyph::Help}};
    // Index-matched with icons: the loop reads iconTips[k] for each k of icons, so both arrays
    // need the same length and order.
    const char* iconTips[] = {"打开文件", "播放列表", "弹出光盘", "截图", "多画面预览", "全屏", "书签", "节目菜单", "转换", "属性设置", "帮助"};
    // Eleven 20-wide keys stepping 22 from x = 222. The last starts at 222 + 10 × 22 = 442 and
    // ends at 462, clear of MINIMIZE at 474.
    int x = 222;
    for (std::size_t k = 0; k < std::size(icons); ++k, x += 22)
      v.push_back({Kind::Button, icons[k].first, QRect(x, 8, 20, 18), icons[k].second, iconTips[k]});
    v.push_back({Kind::Button, "MINIMIZE_FUNCTION", QRect(474, 8, 16, 14), Glyph::Minimize, "最小化"});
    v.push_back({Kind::Button, "EXIT_FUNCTION", QRect(494, 8, 16, 14), Glyph::Close, "退出"});
    v.push_back({Kind::Button, "SUBSND_FUNCTION", QRect(222, 32, 18, 18), Glyph::Minus, "减小音量"});
    v.push_back({Kind::Progress, "PROGRESS_VOLUME", QRect(244, 37, 76, 8), Glyph::None, "音量"});
    v.push_back({Kind::Button, "ADDSND_FUNCTION", QRect(324, 32, 18, 18), Glyph::Plus, "增加音量"});
    // The trailing false, true set round = false and twoState = true, so mute and the two channel
    // keys also get four lit STATE pictures.
    v.push_back({Kind::Button, "MUTESND_FUNCTION", QRect(348, 32, 22, 18), Glyph::Mute, "静音", false, true});
    v.push_back({Kind::Button, "LEFTSND_FUNCTION", QRect(376, 32, 20, 18), Glyph::Left, "左声道", false, true});
    v.push_back({Kind::Button, "RIGHTSND_FUNCTION", QRect(398, 32, 20, 18), Glyph::Right, "右声道", false, true});
    v.push_back({Kind::Button, "LOOP_FUNCTION", QRect(424, 32, 22, 18), Glyph::Loop, "循环"});
    v.push_back({Kind::Knob, "RS_SPEED", QRect(472, 24, 34, 34), Glyph::None, "播放速度"});
    v.push_back({Kind::Progress, "PROGRESS_POS", QRect(12, 64, 496, 8), Glyph::None, "播放进度"});
    // The only round key. Its ellipse mask is saved under the fixed name play_mask.bmp, so a
    // second round item would share that file.
    v.push_back({Kind::Button, "PLAY_FUNCTION", QRect(14, 78, 30, 30), Glyph::Play, "播放", true});
    const std::pair<const char*, Glyph> transport[] = {
        {"PAUSE_FUNCTION", Glyph::Pause}, {"STOP_FUNCTION", Glyph::Stop},   {"STEPPLAY_FUNCTION", Glyph::Step},
        {"LAST_FUNCTION", Glyph::Back},   {"NEXT_FUNCTION", Glyph::Forward}, {"PLAST_FUNCTION", Glyph::Previous},
        {"PNEXT_FUNCTION", Glyph::Next}};
    const char* transportTips[] = {"暂停", "停止", "单帧", "快退", "快进", "上一个", "下一个"};
    // Seven 30-wide keys stepping 34 from x = 52, beside the 30 × 30 play key at 14. The last ends
    // at 52 + 6 × 34 + 30 = 286.
    x = 52;
    for (std::size_t k = 0; k < std::size(transport); ++k, x += 34)
      v.push_back({Kind::Button, transport[k].first, QRect(x, 82, 30, 22), transport[k].second, transportTips[k]});
    // Timers and indicators leave glyph and tip at their defaults. All of them lie inside the LCD
    // rectangle (12, 8, 200, 44); for example, TR_PLAYTIME spans x 20 to 124 and y 13 to 35.
    v.push_back({Kind::Timer, "TR_PLAYTIME", QRect(20, 13, 104, 22)});
    v.push_back({Kind::Timer, "TR_CURCHAPTER", QRect(134, 13, 26, 22)});
    v.push_back({Kind::Timer, "TR_CURTITLE", QRect(170, 13, 26, 22)});
    v.push_back({Kind::ListIndicator, "PLAYSTATUE_INFO", QRect(20, 38, 12, 10)});
    v.push_back({Kind::StripIndicator, "PLAYSPEED_INFO", QRect(38, 38, 48, 10)});
    v.push_back({Kind::ListIndicator, "PLAYLOOP_INFO", QRect(94, 38, 14, 10)});
    v.push_back({Kind::ListIndicator, "RESSTATUE_INFO", QRect(114, 38, 14, 10)});
    v.push_back({Kind::ListIndicator, "MUTESTATE_INFO", QRect(134, 38, 14, 10)});
    v.push_back({Kind::StripIndicator, "LRSND_INFO", QRect(154, 38, 24, 10)});
    return v;
  }();
  return items;
}

// Rounds x, y, width and height each on its own with lround, which rounds halves away from zero.
// At 0.8, QRect(222, 8, 20, 18) becomes (178, 6, 16, 14), from 177.6, 6.4, 16 and 14.4.
QRect Scaled(const QRect& r, double s) {
  return QRect(static_cast<int>(std::lround(r.x() * s)), static_cast<int>(std::lround(r.y() * s)),
               static_cast<int>(std::lround(r.width() * s)), static_cast<int>(std::lround(r.height() * s)));
}

// Holds everything that differs between skins. All geometry is the scale-1 design multiplied by
// scale, so at 0.8 the window is 416 × 90 (89.6 rounded) with a corner radius of 11.
struct Skin {
  std::string title;
  double scale;
  Palette pal;
  int Width() const { return static_cast<int>(std::lround(520 * scale)); }
  int Height() const { return static_cast<int>(std::lround(112 * scale)); }
  int Radius() const { return static_cast<int>(std::lround(14 * scale)); }
  // The same scale-1 rectangle the timers and indicators sit in, so DrawPanel's recess lines up
  // with them.
  QRect Lcd() const { return Scaled(QRect(12, 8, 200, 44), scale); }
  // Square thumb for the seek bar: 14 pixels at scale 1, and 11 at 0.8 (11.2 rounded).
  QRect Thumb() const { return QRect(0, 0, static_cast<int>(std::lround(14 * scale)), static_cast<int>(std::lround(14 * scale))); }
};

// Only the exact string "compact" picks the teal skin at 0.8; "default", an empty string or any
// misspelling gives the steel skin at 1.0.
Skin MakeSkin(const std::string& which) {
  if (which == "compact")
    return Skin{"Compact Teal", 0.8,
                Palette{QColor(12, 40, 44), QColor(46, 112, 118), QColor(22, 62, 68), QColor(10, 26, 24),
                        QColor(250, 196, 92), QColor(48, 44, 30), QColor(40, 96, 102), QColor(8, 30, 32),
                        QColor(226, 244, 240), QColor(250, 176, 64), QColor(12, 36, 38), QColor(250, 176, 64)}};
  return Skin{"Midnight Steel", 1.0,
              Palette{QColor(8, 10, 14), QColor(58, 64, 78), QColor(28, 31, 40), QColor(14, 26, 22),
                      QColor(120, 240, 170), QColor(24, 48, 38), QColor(62, 70, 88), QColor(10, 12, 18),
                      QColor(214, 226, 244), QColor(90, 170, 255), QColor(14, 16, 22), QColor(80, 160, 250)}};
}

// Converts to RGB32, which has no alpha, and forces the BMP writer whatever the extension. Returns
// false when QImage::save fails.
bool Save(const QImage& image, const fs::path& path) {
  return image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(path.string()), "BMP");
}

// Fills white first, so the antialiased pixels outside the rounded panel stay white, the colour
// WindowMask gives the outside of the window.
void DrawPanel(QPainter& p, const Skin& skin) {
  const QRect all(0, 0, skin.Width(), skin.Height());
  p.fillRect(all, Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, skin.Height());
  g.setColorAt(0, skin.pal.panelTop);
  g.setColorAt(0.55, skin.pal.panelBottom);
  g.setColorAt(1, skin.pal.panelBottom.darker(120));
  p.setPen(QPen(skin.pal.frame, 2));
  p.setBrush(g);
  // Inset by 1 because the 2-pixel pen is centred on the outline; without the inset, the outer
  // half of the frame would fall off the image.
  p.drawRoundedRect(QRectF(all).adjusted(1, 1, -1, -1), skin.Radius(), skin.Radius());
  // the LCD window, recessed
  const QRect lcd = skin.Lcd();
  p.setPen(QPen(skin.pal.frame, 1.5));
  p.setBrush(skin.pal.lcd);
  // The corner radius here is a fixed 5 pixels and is not scaled.
  p.drawRoundedRect(QRectF(lcd), 5, 5);
  // a flat strip behind the seek bar, so the thumb's corners match
  const QRect seek = Scaled(QRect(8, 60, 504, 16), skin.scale);
  p.setPen(Qt::NoPen);
  p.setBrush(skin.pal.panelBottom);
  p.drawRoundedRect(QRectF(seek), 4, 4);
  // maker's mark: three bars and a dot, bottom right
  const double s = skin.scale;
  p.setBrush(skin.pal.accent.darker(130));
  // Bar k sits at x = 436 + 10k and y = 98 − 6k with height 6 + 6k, so all three end at y = 104:
  // 98 + 6, 92 + 12 and 86 + 18.
  for (int k = 0; k < 3; ++k) p.drawRoundedRect(QRectF((436 + k * 10) * s, (98 - k * 6) * s, 6 * s, (6 + k * 6) * s), 2, 2);
  p.setBrush(skin.pal.glyph.darker(160));
  // The dot and the pill after it share this brush; the pill spans x 486 to 506 and y 91 to 99 at
  // scale 1.
  p.drawEllipse(QPointF(476 * s, 95 * s), 4 * s, 4 * s);
  p.drawRoundedRect(QRectF(486 * s, 91 * s, 20 * s, 8 * s), 4 * s, 4 * s);
}

// One full-window picture per look. Only buttons and progress tracks are painted, so knobs, timers
// and indicators show the panel and LCD beneath. Tracks are drawn pressed only for Look::Down.
QImage WholeWindow(const Skin& skin, Look look) {
  QImage image(skin.Width(), skin.Height(), QImage::Format_RGB32);
  QPainter p(&image);
  DrawPanel(p, skin);
  for (const Item& item : Layout()) {
    const QRect r = Scaled(item.rect, skin.scale);
    if (item.kind == Kind::Button) DrawKey(p, r, item.glyph, look, skin.pal, item.round);
    if (item.kind == Kind::Progress) {
      // Shrinks the track by inset/2 at top and bottom. Height 8 at scale 1 gives inset 2 and a
      // 6-pixel track; at 0.8 the height is 6, inset is 1 and inset/2 is 0, so the track keeps its
      // full height.
      const int inset = std::max(1, r.height() / 4);
      DrawTrack(p, r.adjusted(0, inset / 2, 0, -inset / 2), look == Look::Down, skin.pal);
    }
  }
  return image;
}

// Black inside the rounded window and white outside, with the same radius as DrawPanel.
// Antialiasing is off so every pixel is pure black or white.
QImage WindowMask(const Skin& skin) {
  QImage mask(skin.Width(), skin.Height(), QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRect(0, 0, skin.Width(), skin.Height()), skin.Radius(), skin.Radius());
  return mask;
}

// Small LCD pictures of the indicators.
QImage IndicatorFrame(const Skin& skin, QSize size, Glyph glyph, bool lit, int marks = 0) {
  // Frames are filled with the LCD colour. The glyph fills a square of the frame's height centred
  // across it and is dimmed when not lit; `marks` adds 1.5 × 2 ticks along the bottom, leftward
  // from the right edge, 2.5 pixels apart. A 14 × 10 frame gets its glyph at x 2 to 12.
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(skin.pal.lcd);
  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing);
  DrawGlyph(p, glyph, QRectF(0, 0, size.height(), size.height()).translated((size.width() - size.height()) / 2.0, 0),
            lit ? skin.pal.lcdText : skin.pal.lcdDim);
  for (int k = 0; k < marks; ++k) p.fillRect(QRectF(size.width() - 2.0 - 2.5 * k, size.height() - 3.0, 1.5, 2), skin.pal.lcdText);
  return frame;
}

// Saves into folder. Writing `Save(...) && ok` keeps calling Save after a failure, and ok stays
// false from the first failed picture on.
struct Writer {
  fs::path folder;
  bool ok = true;
  void Image(const QImage& image, const std::string& name) { ok = Save(image, folder / name) && ok; }
};

// The x,y,width,height text that every ini line uses for a rectangle.
std::string Rect(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height());
}

}  // namespace

bool WritePlayerSkin(const std::string& which, const fs::path& folder) {
  const Skin skin = MakeSkin(which);
  // The throwing overload: a folder that cannot be made raises std::filesystem::filesystem_error
  // instead of returning false.
  fs::create_directories(folder);
  Writer out{folder};
  // Kept because the preview, the knob background and every STATE picture are cut from this
  // normal-look window.
  const QImage main = WholeWindow(skin, Look::Normal);
  out.Image(main, "main.bmp");
  out.Image(WholeWindow(skin, Look::Over), "over.bmp");
  out.Image(WholeWindow(skin, Look::Down), "down.bmp");
  out.Image(WholeWindow(skin, Look::Disabled), "disabled.bmp");
  out.Image(WindowMask(skin), "mask.bmp");
  // The skin page shows "<folder>/<folder>.bmp" unscaled inside a frame 195 pixels wide.
  const std::string name = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  // Half the window width, but at most 192, to fit the 195-pixel frame. 520 / 2 = 260 and 416 / 2
  // = 208, so both skins give 192.
  out.Image(main.scaledToWidth(std::min(main.width() / 2, 192), Qt::SmoothTransformation), name + ".bmp");

  // Digit cells are 13 × 22 at scale 1 and 10 × 18 at 0.8 (10.4 and 17.6 rounded). cell is also
  // written as the digit width in each TIMER line.
  const int digitHeight = static_cast<int>(std::lround(22 * skin.scale));
  const int cell = static_cast<int>(std::lround(13 * skin.scale));
  out.Image(DrawDigitStrip(cell, digitHeight, skin.pal), "digits.bmp");
  // Repeats RS_SPEED's scale-1 rectangle from Layout, so the knob strip gets the main picture's
  // pixels under the knob; the two must change together.
  const QRect knobRect = Scaled(QRect(472, 24, 34, 34), skin.scale);
  out.Image(DrawKnobStrip(main.copy(knobRect), skin.pal), "knob.bmp");
  const QRect thumb = skin.Thumb();
  out.Image(DrawThumb(thumb.width(), thumb.height(), skin.pal, false), "thumb.bmp");
  out.Image(DrawThumb(thumb.width(), thumb.height(), skin.pal, true), "thumb_down.bmp");

  // skin.ini uses \r\n line endings and is later written in binary mode, so they reach the file
  // unchanged.
  std::string ini = "; " + skin.title + " (generated)\r\n[MAINSKIN_SETUP]\r\nMainBMP=main.bmp\r\nMaskBMP=mask.bmp\r\n"
                    "OverBMP=over.bmp\r\nDownBMP=down.bmp\r\nDisabledBMP=disabled.bmp\r\n\r\n[FUNCTION_INFO]\r\nSkinTitle=" +
                    skin.title + "\r\n";
  bool ok = true;
  // Each section collects its own lines and numbers them from 1 in table order; the sections are
  // joined in a fixed order at the end.
  std::string buttons, bars, knobs, timers, indicators;
  int nb = 0, np = 0, nk = 0, nt = 0, ni = 0;
  for (const Item& item : Layout()) {
    const QRect r = Scaled(item.rect, skin.scale);
    const std::string name = item.name;
    switch (item.kind) {
      case Kind::Button: {
        // Name, rectangle, tip, then a trailing comma that leaves the next field empty. At scale 1
        // this gives BUTTON1=OPENFILE_FUNCTION,222,8,20,18,打开文件, and any options follow after that
        // empty field.
        buttons += "BUTTON" + std::to_string(++nb) + "=" + name + "," + Rect(r) + "," + item.tip + ",";
        if (item.round) {
          // A key-sized picture: a 255,0,255 ellipse on white. The MASK fields name the whole
          // picture as 0,0,w,h and give that same colour.
          QImage shape(r.size(), QImage::Format_RGB32);
          shape.fill(Qt::white);
          QPainter p(&shape);
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(255, 0, 255));
          p.drawEllipse(QRect(0, 0, r.width(), r.height()));
          p.end();
          out.Image(shape, "play_mask.bmp");
          buttons += ",MASK,play_mask.bmp,0,0," + std::to_string(r.width()) + "," + std::to_string(r.height()) + ",255,0,255";
        }
        if (item.twoState) {
          std::string files;
          const char* looks[] = {"n", "o", "d", "x"};
          const Look lookOf[] = {Look::Normal, Look::Over, Look::Down, Look::Disabled};
          for (int k = 0; k < 4; ++k) {
            // Cut from the normal window so the lit key sits on the real panel. The looks n, o, d
            // and x are written in the order normal, over, down, disabled, which the STATE list
            // keeps.
            QImage key = main.copy(r);
            QPainter p(&key);
            DrawKey(p, QRect(0, 0, r.width(), r.height()), item.glyph, lookOf[k], skin.pal, false, true);
            p.end();
            // The prefix before the first underscore, plus _on_ and the look letter, lowercased
            // below; MUTESND_FUNCTION gives mutesnd_on_n.bmp.
            std::string file = name.substr(0, name.find('_')) + "_on_" + looks[k] + ".bmp";
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.Image(key, file);
            files += "," + file;
          }
          buttons += ",STATE" + files;
        }
        buttons += "\r\n";
        break;
      }
      case Kind::Progress: {
        // A horizontal bar with name, tip, rectangle, H and 0. Only PROGRESS_POS gets the THUMB
        // pictures; the volume bar has none.
        bars += "SLIDERPROGRESS" + std::to_string(++np) + "=" + name + "," + item.tip + "," + Rect(r) + ",H,0";
        if (name == "PROGRESS_POS") bars += ",THUMB,thumb.bmp,thumb_down.bmp";
        bars += "\r\n";
        break;
      }
      case Kind::Knob:
        knobs += "ROUNDSLIDER" + std::to_string(++nk) + "=" + name + "," + item.tip + ",knob.bmp,0," + Rect(r) + "\r\n";
        break;
      case Kind::Timer:
        // Points at digits.bmp with cell as the digit width; at scale 1 this gives
        // TIMER1=TR_PLAYTIME,digits.bmp,20,13,104,22,0,13,RENDER:normal.
        timers += "TIMER" + std::to_string(++nt) + "=" + name + ",digits.bmp," + Rect(r) + ",0," + std::to_string(cell) +
                  ",RENDER:normal\r\n";
        break;
      case Kind::ListIndicator:
      case Kind::StripIndicator: {
        std::vector<QImage> frames;
        const bool strip = item.kind == Kind::StripIndicator;
        const QSize size = strip ? QSize(r.height() + 4, r.height()) : r.size();
        if (name == "PLAYSTATUE_INFO") {
          // Index-matched: frame k shows states[k], lit, with marks[k] ticks. Frame 0 is Back with
          // 4 ticks, and frame 12 is blank.
          const Glyph states[14] = {Glyph::Back, Glyph::Back, Glyph::Back, Glyph::Back, Glyph::Pause, Glyph::Play,
                                    Glyph::Play, Glyph::Play, Glyph::Play, Glyph::Forward, Glyph::Forward,
                                    Glyph::Forward, Glyph::None, Glyph::Stop};
          const int marks[14] = {4, 3, 2, 1, 0, 3, 2, 1, 0, 1, 2, 3, 0, 0};
          for (int k = 0; k < 14; ++k) frames.push_back(IndicatorFrame(skin, size, states[k], true, marks[k]));
        } else if (name == "PLAYLOOP_INFO") {
          // Three frames: unlit, then lit with 1 tick, then lit with 3 ticks.
          frames = {IndicatorFrame(skin, size, Glyph::Loop, false), IndicatorFrame(skin, size, Glyph::Loop, true, 1),
                    IndicatorFrame(skin, size, Glyph::Loop, true, 3)};
        } else if (name == "RESSTATUE_INFO") {
          // Four frames, the last one blank and unlit.
          frames = {IndicatorFrame(skin, size, Glyph::Record, true), IndicatorFrame(skin, size, Glyph::List, true),
                    IndicatorFrame(skin, size, Glyph::Open, true), IndicatorFrame(skin, size, Glyph::None, false)};
        } else if (name == "MUTESTATE_INFO") {
          frames = {IndicatorFrame(skin, size, Glyph::Mute, true), IndicatorFrame(skin, size, Glyph::Right, true)};
        } else if (name == "PLAYSPEED_INFO") {
          // twelve speeds: a meter of twelve ticks, the current one lit
          for (int k = 0; k < 12; ++k) {
            QImage f(r.size(), QImage::Format_RGB32);
            f.fill(skin.pal.lcd);
            QPainter p(&f);
            // Each frame lights tick k at full height, in accent when k is 8, and dims the other
            // eleven to half height. At scale 1 the width is 48, so ticks are 4 apart and 2.5
            // wide.
            const double step = r.width() / 12.0;
            for (int t = 0; t < 12; ++t)
              p.fillRect(QRectF(t * step + 0.5, t == k ? 0 : r.height() * 0.5, std::max(1.0, step - 1.5),
                                t == k ? r.height() : r.height() * 0.5),
                         t == k ? (t == 8 ? skin.pal.accent : skin.pal.lcdText) : skin.pal.lcdDim);
            p.end();
            frames.push_back(f);
          }
        } else if (name == "LRSND_INFO") {
          for (int k = 0; k < 3; ++k) {
            QImage f(r.size(), QImage::Format_RGB32);
            f.fill(skin.pal.lcd);
            QPainter p(&f);
            const double half = r.width() / 2.0;
            // Frame 0 lights both halves, frame 1 dims the right half, and frame 2 dims the left.
            p.fillRect(QRectF(1, 2, half - 3, r.height() - 4), k == 2 ? skin.pal.lcdDim : skin.pal.lcdText);
            p.fillRect(QRectF(half + 2, 2, half - 3, r.height() - 4), k == 1 ? skin.pal.lcdDim : skin.pal.lcdText);
            p.end();
            frames.push_back(f);
          }
        }
        // The lowercased prefix before the first underscore; PLAYSTATUE_INFO gives playstatue.
        std::string lower = name.substr(0, name.find('_'));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        indicators += "IMAGEINFO" + std::to_string(++ni) + "=" + name + "," + Rect(r) + ",";
        if (strip) {
          // Frames go side by side, so the strip is count × w wide. PLAYSPEED_INFO at scale 1 is
          // 12 × 48 = 576, written with WIDTH:48. Both strip items in Layout fill frames.
          const int w = frames.front().width();
          QImage stripImage(w * static_cast<int>(frames.size()), r.height(), QImage::Format_RGB32);
          QPainter p(&stripImage);
          for (std::size_t k = 0; k < frames.size(); ++k) p.drawImage(static_cast<int>(k) * w, 0, frames[k]);
          p.end();
          out.Image(stripImage, lower + "_strip.bmp");
          indicators += "SPLITE,IMAGESFILE:" + lower + "_strip.bmp,WIDTH:" + std::to_string(w) + "\r\n";
        } else {
          std::string list;
          // short names: a line must stay within the 259 characters a value may have
          const std::string stem = {lower[0], lower[4]};
          for (std::size_t k = 0; k < frames.size(); ++k) {
            const std::string file = stem + std::to_string(k) + ".bmp";
            out.Image(frames[k], file);
            // File names are joined with #, from ps0.bmp#ps1.bmp up to ps13.bmp for the 14 status
            // frames.
            list += (k ? "#" : "") + file;
          }
          indicators += "IMAGES:" + std::to_string(frames.size()) + ",IMAGESLIST:{" + list + "}\r\n";
        }
        break;
      }
    }
  }
  // Checks every line. The position of "\r\n" minus the position of '=' minus 1 is the value's
  // length, which must be under 260. Once ok is false, the && skips further checks, but the ini is
  // still written.
  for (const std::string* section : {&buttons, &bars, &knobs, &timers, &indicators}) {
    std::size_t start = 0;
    for (std::size_t end; (end = section->find("\r\n", start)) != std::string::npos; start = end + 2)
      ok = ok && end - section->find('=', start) - 1 < 260;
  }
  // Section headers are written even when a section is empty.
  ini += "\r\n[BUTTON_OBJECTS]\r\n" + buttons + "\r\n[SLIDERPROGRESS_OBJS]\r\n" + bars + "\r\n[ROUNDSLIDER_OBJECTS]\r\n" +
         knobs + "\r\n[TIMESHOWER_OBJECTS]\r\n" + timers + "\r\n[INFOMATION_OBJS]\r\n" + indicators;
  std::ofstream(folder / "skin.ini", std::ios::binary) << ini;
  // False if any picture failed to save or any value was too long.
  return out.ok && ok;
}

namespace {
// Pixels that tell where they were cut from: red = x, green = y, blue = the picture's tag.
QImage Positional(int w, int h, int tag) {
  // x & 255 and y & 255 wrap, so in a 300-wide picture column 260 has red 4, the same as column 4.
  // The tag in blue tells the pictures apart.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, tag));
  return image;
}

QImage Solid(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Binary mode writes the text as given, so the fixtures use \n line endings where WritePlayerSkin
// uses \r\n.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
bool WriteFixtureSkins(const fs::path& root) {
  bool ok = true;
  // minimal: only MainBMP, its white corner a hole in the window
  {
    const fs::path dir = root / "minimal";
    fs::create_directories(dir);
    // A 200 × 60 picture with a white 20 × 20 top-left corner; the ini names only MainBMP.
    QImage main = Solid(200, 60, QColor(40, 60, 90));
    // The temporary QPainter ends painting at the end of this statement, before the image is
    // saved.
    QPainter(&main).fillRect(0, 0, 20, 20, Qt::white);
    ok = Save(main, dir / "main.bmp") && ok;
    WriteText(dir / "skin.ini", "[MAINSKIN_SETUP]\nMainBMP=main.bmp\n");
  }
  // broken: no MainBMP
  {
    const fs::path dir = root / "broken";
    fs::create_directories(dir);
    // main.bmp exists, but the ini names it only as MaskBMP and still declares a button.
    ok = Save(Solid(120, 40, QColor(90, 20, 20)), dir / "main.bmp") && ok;
    WriteText(dir / "skin.ini", "[MAINSKIN_SETUP]\nMaskBMP=main.bmp\n[BUTTON_OBJECTS]\nBUTTON1=PLAY_FUNCTION,0,0,10,10,,\n");
  }
  // full: every part of the grammar, with pictures whose pixels tell their origin
  {
    const fs::path dir = root / "full";
    // The ini refers to parts\\HAND.cur and parts/bmask.bmp, which differ in case and separator
    // from the Parts/hand.cur and Parts/bmask.bmp written here. Likewise, Main.bmp below differs
    // from MainBMP=main.bmp.
    fs::create_directories(dir / "Parts");
    const int w = 300, h = 120;
    // Blue tags 40, 120, 200 and 250 tell main, over, down and disabled apart; red and green give
    // the pixel's position.
    ok = Save(Positional(w, h, 40), dir / "Main.bmp") && ok;
    ok = Save(Positional(w, h, 120), dir / "over.bmp") && ok;
    ok = Save(Positional(w, h, 200), dir / "down.bmp") && ok;
    ok = Save(Positional(w, h, 250), dir / "disabled.bmp") && ok;
    // Black, with a white 10 × 10 top-left corner.
    QImage mask = Solid(w, h, Qt::black);
    QPainter(&mask).fillRect(0, 0, 10, 10, Qt::white);
    ok = Save(mask, dir / "mask.bmp") && ok;
    // Matches BUTTON1's 40 × 20 size and its MASK colour 255,0,255; the left 10 columns are white.
    QImage buttonMask = Solid(40, 20, QColor(255, 0, 255));
    QPainter(&buttonMask).fillRect(0, 0, 10, 20, Qt::white);
    ok = Save(buttonMask, dir / "Parts" / "bmask.bmp") && ok;
    const char* states[] = {"s_n.bmp", "s_o.bmp", "s_d.bmp", "s_x.bmp"};
    const QColor stateColours[] = {QColor(10, 200, 10), QColor(20, 210, 20), QColor(30, 220, 30), QColor(40, 230, 40)};
    // Each is 30 × 20 to match BUTTON2, and each state is a different green.
    for (int k = 0; k < 4; ++k) ok = Save(Solid(30, 20, stateColours[k]), dir / states[k]) && ok;
    // Three 8-pixel bands, red, green and blue from top to bottom.
    QImage trackThumb(10, 24, QImage::Format_RGB32);
    QPainter tp(&trackThumb);
    tp.fillRect(0, 0, 10, 8, QColor(255, 0, 0));
    tp.fillRect(0, 8, 10, 8, QColor(0, 255, 0));
    tp.fillRect(0, 16, 10, 8, QColor(0, 0, 255));
    tp.end();
    ok = Save(trackThumb, dir / "tthumb.bmp") && ok;
    ok = Save(Solid(12, 14, QColor(250, 250, 0)), dir / "pthumb.bmp") && ok;
    ok = Save(Solid(12, 14, QColor(250, 120, 0)), dir / "pthumb2.bmp") && ok;
    ok = Save(Solid(16, 6, QColor(0, 250, 250)), dir / "vthumb.bmp") && ok;
    // Twelve 36 × 36 frames side by side, with frame k coloured red k × 20.
    QImage knob(36 * 12, 36, QImage::Format_RGB32);
    for (int k = 0; k < 12; ++k) QPainter(&knob).fillRect(36 * k, 0, 36, 36, QColor(k * 20, 0, 100));
    ok = Save(knob, dir / "knob.bmp") && ok;
    // Cell 10 and height 16, as TIMER1's 0,10 and 80,16 name them.
    ok = Save(DrawDigitStrip(10, 16, MakeSkin("default").pal), dir / "digits.bmp") && ok;
    // l0 to l2 for the PLAYLOOP_INFO list, in blue 60, 120 and 180.
    for (int k = 0; k < 3; ++k) ok = Save(Solid(10, 10, QColor(0, 0, 60 + 60 * k)), dir / ("l" + std::to_string(k) + ".bmp")) && ok;
    QImage lr(30, 10, QImage::Format_RGB32);
    // Three 10-wide frames for LRSND_INFO's WIDTH:10, in red 60, 120 and 180.
    for (int k = 0; k < 3; ++k) QPainter(&lr).fillRect(10 * k, 0, 10, 10, QColor(60 + 60 * k, 0, 0));
    ok = Save(lr, dir / "lr.bmp") && ok;
    ok = Save(Solid(40, 20, QColor(255, 128, 0)), dir / "panel.bmp") && ok;
    ok = skingen::WriteCursorFile(dir / "Parts" / "hand.cur", skingen::DrawArrowPointer(), 3, 2) && ok;
    // Besides well-formed lines, the ini holds PLAY_FUNCTION twice, a 60000 × 60000 button, and a
    // button at 400,400 beyond the 300 × 120 window. It also has an indicator claiming 100000
    // images with one listed, and one naming a picture in the minimal folder through ..\\.
    WriteText(dir / "skin.ini",
              "[MAINSKIN_SETUP]\nMainBMP=main.bmp\nMaskBMP=mask.bmp\nOverBMP=over.bmp\nDownBMP=down.bmp\n"
              "DisabledBMP=disabled.bmp\n"
              "[EXTEND_INFO]\nEXTPANEL=panel.bmp,150,100,50\n"
              "[FUNCTION_INFO]\nSkinTitle=Fixture\n"
              "[BUTTON_OBJECTS]\n"
              "BUTTON1=PLAY_FUNCTION,10,20,40,20,Play,,CURSOR,parts\\HAND.cur,MASK,parts/bmask.bmp,0,0,40,20,255,0,255\n"
              "BUTTON2=MUTESND_FUNCTION,60,20,30,20,Mute,,STATE,s_n.bmp,s_o.bmp,s_d.bmp,s_x.bmp\n"
              "BUTTON3=PLAY_FUNCTION,100,20,20,20,Again,\n"
              "BUTTON4=HUGE_FUNCTION,200,100,60000,60000,,\n"
              "BUTTON5=OUTSIDE_FUNCTION,400,400,10,10,,\n"
              "[TRACKBAR_OBJS]\nTRACKBAR1=SEEK,x,10,50,200,16,H,30,tthumb.bmp\n"
              "[SLIDERPROGRESS_OBJS]\n"
              "SLIDERPROGRESS1=PROGRESS_POS,Seek,10,80,200,8,H,0,THUMB,pthumb.bmp,pthumb2.bmp\n"
              "SLIDERPROGRESS2=PROGRESS_VOLUME,Volume,280,10,9,80,V,50,THUMB,vthumb.bmp,vthumb.bmp\n"
              "[ROUNDSLIDER_OBJECTS]\nROUNDSLIDER1=RS_SPEED,Speed,knob.bmp,0,230,40,36,36\n"
              "[TIMESHOWER_OBJECTS]\nTIMER1=TR_PLAYTIME,digits.bmp,10,95,80,16,0,10,RENDER:normal\n"
              "[INFOMATION_OBJS]\n"
              "IMAGEINFO1=PLAYLOOP_INFO,100,100,10,10,IMAGES:3,IMAGESLIST:{l0.bmp#l1.bmp#l2.bmp}\n"
              "IMAGEINFO2=LRSND_INFO,120,100,10,10,SPLITE,IMAGESFILE:lr.bmp,WIDTH:10\n"
              "IMAGEINFO3=MANY_INFO,140,100,10,10,IMAGES:100000,IMAGESLIST:{l0.bmp}\n"
              "IMAGEINFO4=OUTSIDE_INFO,100,10,10,10,IMAGES:1,IMAGESLIST:{..\\minimal\\main.bmp}\n");
  }
  return ok;
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

}  // namespace skingen
