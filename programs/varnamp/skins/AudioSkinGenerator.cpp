/*
 * Writes one named skin for the main window into a folder: BMP pictures plus a skin.ini that
 * places each control. WriteAudioSkin takes the scale and colours from MakeSkin and paints the
 * whole window in five looks with WholeWindow, plus its outline with WindowMask. It then saves the
 * shared art: digit strip, thumbs and cursor. A single walk over Layout() saves the per-control
 * pictures and builds one text block per ini section. The blocks are written last, in a fixed
 * section order. Every control rectangle passes through Skin::Scaled, so pictures and ini
 * coordinates agree.
 */
#include "programs/varnamp/skins/AudioSkinGenerator.h"

#include <cmath>
#include <fstream>

#include <QBuffer>
#include <QPainter>

#include "toolkit/skin/art/SkinPainter.h"

namespace audioskin {
namespace {
namespace fs = std::filesystem;
using skingen::Glyph;
using skingen::Look;
using skingen::Palette;

// Selects both how WholeWindow paints a layout entry and which ini section WriteAudioSkin lists it
// in.
enum class Kind { Button, Toggle, Progress, ZeroBar, Timer, Indicator, ScrollText, Spectrum };

// One control: its ini name, its unscaled rectangle, the glyph its key shows and the tip text
// copied into its ini line.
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
  // Built on first use and kept for the program's life, so the returned reference stays valid.
  // Entry order fixes the BUTTONn and SLIDERPROGRESSn numbers.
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

// Scale and colours of one named skin; every size in the 320 x 128 layout goes through it before
// drawing or writing.
struct Skin {
  double scale;
  Palette pal;
  QColor field;  // the spectrum's dark field
  QColor titleActive;
  QColor titleInactive;
  int Width() const { return static_cast<int>(std::lround(kWidth * scale)); }
  int Height() const { return static_cast<int>(std::lround(kHeight * scale)); }
  // Each of x, y, width and height is rounded on its own, so at scale 1.25 the menu key (6, 2, 12,
  // 10) becomes (8, 3, 15, 13).
  QRect Scaled(const QRect& r) const {
    return QRect(static_cast<int>(std::lround(r.x() * scale)), static_cast<int>(std::lround(r.y() * scale)),
                 static_cast<int>(std::lround(r.width() * scale)), static_cast<int>(std::lround(r.height() * scale)));
  }
};

// Only "default" and "aurora" are known. Any other name gives nullopt, which WriteAudioSkin
// reports as false before the folder is touched.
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
  // Converts to 32-bit RGB before writing, so each file is a plain BMP; the result is
  // QImage::save's success flag.
  return image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(path.string()), "BMP");
}

// Corner radius of the body and of the mask: 12 at scale 1, 15 at scale 1.25.
int Radius(const Skin& skin) { return static_cast<int>(std::lround(12 * skin.scale)); }

// The window: rounded panel, title strip, the LCD and the spectrum field, bars and keys.
QImage WholeWindow(const Skin& skin, Look look, bool active) {
  QImage image(skin.Width(), skin.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(0, 0, skin.Width(), skin.Height());
  QLinearGradient body(0, 0, 0, skin.Height());
  body.setColorAt(0, skin.pal.panelTop);
  body.setColorAt(1, skin.pal.panelBottom);
  p.setPen(QPen(skin.pal.frame, 2));
  p.setBrush(body);
  // Inset by one so the 2-pixel frame pen stays inside the image instead of being clipped at the
  // edges.
  p.drawRoundedRect(all.adjusted(1, 1, -1, -1), Radius(skin), Radius(skin));
  // Title strip in layout units, 258 wide from x 20, so it ends at 278, before the minimize key at
  // x 284.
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
  // Timer, indicator and scroll-text entries fall to the default branch and keep the LCD
  // background already painted under them.
  for (const Item& item : Layout()) {
    const QRect r = skin.Scaled(item.rect);
    switch (item.kind) {
      case Kind::Button:
      case Kind::Toggle: skingen::DrawKey(p, r, item.glyph, look, skin.pal); break;
      case Kind::Progress:
      // The track keeps the middle half of the bar's height: a 10-high bar loses 2 at top and
      // bottom. It is drawn filled only in the Down look.
      case Kind::ZeroBar: skingen::DrawTrack(p, r.adjusted(0, r.height() / 4, 0, -r.height() / 4), look == Look::Down, skin.pal); break;
      case Kind::Spectrum: p.fillRect(r, skin.field); break;
      default: break;
    }
    // One-pixel mark at the bar's centre; for the balance bar at scale 1, QRect::center gives x
    // 285.
    if (item.kind == Kind::ZeroBar) p.fillRect(QRect(r.center().x(), r.top(), 1, r.height()), skin.pal.glyph);
  }
  return image;
}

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
  // The two extra arguments after the palette are what set these pictures apart from the keys
  // drawn in WholeWindow.
  skingen::DrawKey(p, QRect(QPoint(0, 0), r.size()), item.glyph, look, skin.pal, false, true);
  return image;
}

QImage StateFrame(const Skin& skin, QSize size, Glyph glyph) {
  QImage frame(size, QImage::Format_RGB32);
  // Filled with the LCD colour because the indicator's rectangle lies inside the LCD panel that
  // WholeWindow draws at (8, 16, 114, 44).
  frame.fill(skin.pal.lcd);
  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing);
  skingen::DrawGlyph(p, glyph, QRectF(0, 0, size.width(), size.height()), skin.pal.lcdText);
  return frame;
}

// The ini's x,y,width,height form, for example "10,82,300,10" for the progress bar at scale 1.
std::string RectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height());
}

}  // namespace

// Lists the names MakeSkin accepts; a skin added there needs adding here too.
std::vector<std::string> AudioSkinNames() { return {"default", "aurora"}; }

bool WriteAudioSkin(const std::string& which, const fs::path& folder) {
  const std::optional<Skin> made = MakeSkin(which);
  if (!made) return false;
  const Skin& skin = *made;
  // The std::filesystem overload without an error code throws if the folder cannot be made.
  fs::create_directories(folder);
  // Every later save is written as Save(...) && ok, so each file is still attempted after an
  // earlier failure, and ok ends as the AND of all of them.
  bool ok = Save(WholeWindow(skin, Look::Normal, false), folder / "main.bmp");
  ok = Save(WholeWindow(skin, Look::Normal, true), folder / "active.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Over, false), folder / "over.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Down, false), folder / "down.bmp") && ok;
  ok = Save(WholeWindow(skin, Look::Disabled, false), folder / "disabled.bmp") && ok;
  ok = Save(WindowMask(skin), folder / "mask.bmp") && ok;
  // Digit cell width, also written into the timer line so the ini matches digits.bmp: 12 at scale
  // 1, 15 at 1.25.
  const int cell = static_cast<int>(std::lround(12 * skin.scale));
  const int digitHeight = static_cast<int>(std::lround(22 * skin.scale));
  ok = Save(skingen::DrawDigitStrip(cell, digitHeight, skin.pal), folder / "digits.bmp") && ok;
  ok = Save(skingen::DrawThumb(static_cast<int>(std::lround(10 * skin.scale)), static_cast<int>(std::lround(10 * skin.scale)), skin.pal, false), folder / "thumb.bmp") && ok;
  ok = Save(skingen::DrawThumb(static_cast<int>(std::lround(10 * skin.scale)), static_cast<int>(std::lround(10 * skin.scale)), skin.pal, true), folder / "thumb_down.bmp") && ok;
  ok = skingen::WriteCursorFile(folder / "hand.cur", skingen::DrawHandPointer(), 6, 0) && ok;

  std::string buttons, bars, timers, indicators, scrolls, spectra;
  // Buttons and toggles share one count in layout order, so the menu key is BUTTON1 and the play
  // key BUTTON9.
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
          // A corner radius of half the height makes the ends fully round. The magenta fill is the
          // colour the ini line names as 255,0,255, and white lies outside the key.
          p.drawRoundedRect(QRect(QPoint(0, 0), r.size()), r.height() / 2, r.height() / 2);
          // Ends painting before Save, so the image is no longer held by an active painter.
          p.end();
          ok = Save(mask, folder / "play_mask.bmp") && ok;
          line += ",CURSOR,hand.cur,MASK,play_mask.bmp,0,0," + std::to_string(r.width()) + "," +
                  std::to_string(r.height()) + ",255,0,255";
        }
        if (item.kind == Kind::Toggle) {
          std::string files;
          int look = 0;
          for (const Look l : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
            // The stem is the text before the first underscore, lowered afterwards:
            // EQUALIZER_FUNCTION gives equalizer_on0.bmp through equalizer_on3.bmp, one per look.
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
        // Tail by kind: the balance bar gets 0,ZEROMODE,1, the volume bar 80, and every other bar
        // 0. Only the progress bar gets thumb pictures.
        bars += "SLIDERPROGRESS" + std::to_string(++barCount) + "=" + name + "," + item.tip + "," + RectText(r) + ",H," +
                (item.kind == Kind::ZeroBar ? "0,ZEROMODE,1" : name == "SOUND_POS" ? "80" : "0");
        if (name == "PROGRESS_POS") bars += ",THUMB,thumb.bmp,thumb_down.bmp";
        bars += "\r\n";
        break;
      }
      case Kind::Timer:
        // The section number is fixed at 1, so a second timer in the layout would repeat TIMER1;
        // the same holds for the indicator, scroll and spectrum lines.
        timers += "TIMER1=" + name + ",digits.bmp," + RectText(r) + ",0," + std::to_string(cell) + "\r\n";
        break;
      case Kind::Indicator: {
        // Frame k is saved as state<k>.bmp, and the names are joined with '#':
        // state0.bmp#state1.bmp#state2.bmp for stop, play, pause.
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
        // The text colour is the LCD text colour, written as decimal red, green, blue.
        scrolls += "SCROLLINFO1=" + name + "," + RectText(r) + "," + item.tip + ",VarnAmp,TEXTCOLO," +
                   std::to_string(skin.pal.lcdText.red()) + "," + std::to_string(skin.pal.lcdText.green()) + "," +
                   std::to_string(skin.pal.lcdText.blue()) + "\r\n";
        break;
      case Kind::Spectrum: spectra += "FREQUENCE1=" + name + "," + RectText(r) + "\r\n"; break;
    }
  }
  // Binary mode keeps the \r\n line ends unchanged on every platform.
  std::ofstream ini(folder / "skin.ini", std::ios::binary);
  ini << "[MAINSKIN_SETUP]\r\nMainBMP=main.bmp\r\nActiveBMP=active.bmp\r\nMaskBMP=mask.bmp\r\nOverBMP=over.bmp\r\n"
      << "DownBMP=down.bmp\r\nDisabledBMP=disabled.bmp\r\n"
      << "[BUTTON_OBJECTS]\r\n" << buttons << "[SLIDERPROGRESS_OBJS]\r\n" << bars << "[SCROLLINFO_OBJS]\r\n" << scrolls
      << "[TIMESHOWER_OBJECTS]\r\n" << timers << "[INFOMATION_OBJS]\r\n" << indicators << "[FREQUENCE_OBJS]\r\n" << spectra;
  // A stream that failed at any write turns the result false, just as any failed picture does.
  return ok && static_cast<bool>(ini);
}

}  // namespace audioskin
