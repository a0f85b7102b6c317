/*
 * Builds VarnAmp's resources in code: a menu of seven popups, an accelerator table, a string
 * table, a dialog template without caption, eight menu pictures, and a program icon painted with
 * QPainter. RegisterAudioPlayerResources hands all of this to the platform's resource registry
 * once per process. Pictures and icons are added only when none are already found under their ids.
 * AudioPlayerText then reads texts back by id.
 */
#include "programs/varnamp/ui/AudioPlayerResources.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window.h"
#include "toolkit/ui/menu_art.h"

namespace varnamp {
namespace {

// Menu-table helpers. Item is a plain text command, Separator has id 0 and no text, and Popup
// carries its child items with no command id of its own.
MenuTableItem Item(UINT id, const char* text) { return MenuTableItem{MF_STRING, id, text, {}}; }
MenuTableItem Separator() { return MenuTableItem{MF_SEPARATOR, 0, "", {}}; }
MenuTableItem Popup(const char* text, std::vector<MenuTableItem> items) {
  return MenuTableItem{MF_POPUP, 0, text, std::move(items)};
}

// 0: the list's item menu; 1 to 4: the playlist window's buttons; 5: the main menu;
// 6: the equalizer presets.
platform::ui::MenuResource AudioMenu() {
  // A tab inside a label separates the item text from the key name shown at the menu's right edge.
  return {kMenuAudioPlayer,
          {
              Popup("_FILELISTWND_", {Item(32771, "播放选中文件"), Separator(), Item(32772, "删除选中的文件"),
                                      Item(32773, "只保留选中的文件"), Separator(), Item(32775, "编辑选中的文件...")}),
              Popup("_LISTADD_", {Item(32777, "添加文件"), Item(32778, "添加目录"), Item(32776, "添加网址")}),
              Popup("_LISTREM_", {Item(32779, "删除所选文件"), Item(32780, "删除全部文件")}),
              Popup("_LISTSEL_", {Item(32781, "反向选择"), Item(32782, "取消选择"), Item(32783, "选择全部")}),
              Popup("_LISTOPTS_", {Item(32785, "载入列表"), Item(32786, "保存列表"), Item(32784, "新建列表")}),
              Popup("_MAINMENU_",
                    {Item(32789, "主窗口"), Item(32790, "均衡器窗口\tAlt+G"), Item(32791, "曲目列表窗口\tAlt+E"),
                     Separator(), Item(32788, "设置..."), Separator(), Item(32824, "文件..."), Item(32825, "目录..."),
                     Separator(), Item(32816, "前一章节\tZ"), Item(32817, "停止\tX"), Item(32818, "播放\tC"),
                     Item(32819, "暂停\tV"), Item(32820, "下一章节\tB"), Separator(), Item(32821, "循环播放\tR"),
                     Item(32822, "顺序播放\tS"), Separator(), Item(32806, "关于音频播放器..."),
                     Item(57670, "帮助...\tF1"), Separator(), Item(32787, "退出")}),
              Popup("_EQPRESETS_", {Item(32807, "所有频段复零"), Separator(), Item(32810, "柔和"),
                                    Item(32815, "流行音乐"), Item(32808, "古典型"), Item(32811, "激情"),
                                    Item(32809, "舞蹈艺术型"), Item(32812, "摇滚型"), Item(32813, "男低音"),
                                    Item(32814, "小型电脑耳麦")}),
          }};
}

// Every entry gets FVIRTKEY, so the letters are read as virtual-key codes ('B' is the B key), and
// modifiers such as FALT are added on top.
ACCEL Key(BYTE modifiers, WORD key, WORD command) { return ACCEL{static_cast<BYTE>(FVIRTKEY | modifiers), key, command}; }

platform::ui::AcceleratorResource Accelerators() {
  return {kAcceleratorsAudioPlayer,
          {Key(0, 'B', 32802), Key(0, 'C', 32797), Key(FALT, 'E', 32793), Key(FALT, 'G', 32794), Key(0, 'R', 32798),
           Key(0, 'S', 32799), Key(0, 'V', 32801), Key(0, VK_LEFT, 32804), Key(0, VK_RIGHT, 32805),
           Key(FALT, 'W', 32792), Key(0, 'X', 32800), Key(0, 'Z', 32803)}};
}

// Maps each id to its UTF-8 text; given to RegisterProgramResources as the program's string table.
std::map<int, std::string> Strings() {
  return {
      {kStringAboutItem, "关于MorvaneLumora III - 音频播放器(&A)..."},
      {kStringAudioCaption, "Morvane音频播放器"},
      {kStringOleFailed, "初始化OLE2.0出错！\nVarnAmp的部分功能可能会受影响！"},
      {kStringAcceleratorsFailed, "注册程序快捷键失败！"},
      {kStringBadMediaPath, "媒体文件的路径不正确或不存在该文件"},
      {57344, "Morvane音频播放器"},
  };
}

}  // namespace

// The program's icon: a round blue disc with a white note.
QImage DrawAudioPlayerIcon(int size) {
  // All coordinates scale with size, so one drawing serves both the 32-pixel and the 16-pixel
  // icon.
  const QColor ground(30, 110, 200);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The radial gradient is centred up and left of the middle and runs from a lighter ground colour
  // to the ground colour at 0.7 of the size, so the disc's top-left is brightest.
  QRadialGradient gradient(size * 0.35, size * 0.3, size * 0.7);
  gradient.setColorAt(0, ground.lighter(160));
  gradient.setColorAt(1, ground);
  painter.setBrush(gradient);
  painter.setPen(QPen(ground.darker(160), size / 16.0));
  // The disc is inset by 4% on each side; at size 32 it spans 1.28 to 30.72, which leaves room for
  // the outline pen of width 2.
  painter.drawEllipse(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // The note is laid out on a 32-unit grid: s is 1 at size 32 and 0.5 at size 16.
  const double s = size / 32.0;
  painter.drawEllipse(QRectF(8 * s, 19 * s, 7 * s, 5.5 * s));
  painter.drawEllipse(QRectF(17 * s, 17 * s, 7 * s, 5.5 * s));
  // Two stems joined at their tops by a slanted bar, filled as one white path.
  QPainterPath beam;
  beam.addRect(QRectF(13 * s, 8 * s, 2 * s, 13 * s));
  beam.addRect(QRectF(22 * s, 6 * s, 2 * s, 13 * s));
  beam.moveTo(13 * s, 8 * s);
  beam.lineTo(24 * s, 5 * s);
  beam.lineTo(24 * s, 8.5 * s);
  beam.lineTo(13 * s, 11.5 * s);
  painter.drawPath(beam);
  return image;
}

// Eight pairs of bitmap id and glyph picture drawn by the toolkit.
std::vector<std::pair<int, QImage>> DrawAudioPlayerPictures() {
  using toolkit::DrawMenuGlyph;
  using toolkit::MenuGlyph;
  return {
      {kBitmapMenuCd, DrawMenuGlyph(MenuGlyph::Disc)},       {kBitmapMenuFiles, DrawMenuGlyph(MenuGlyph::OpenFile)},
      {kBitmapMenuPause, DrawMenuGlyph(MenuGlyph::Pause)},   {kBitmapMenuPlay, DrawMenuGlyph(MenuGlyph::Play)},
      {kBitmapMenuStop, DrawMenuGlyph(MenuGlyph::Stop)},     {kBitmapMenuOptions, DrawMenuGlyph(MenuGlyph::Options)},
      {kBitmapMenuExit, DrawMenuGlyph(MenuGlyph::Exit)},     {kBitmapMenuFolder, DrawMenuGlyph(MenuGlyph::FileList)},
  };
}

void RegisterAudioPlayerResources() {
  // Runs on every call, ahead of the one-time block below that creates QPixmaps.
  platform::ui::EnsureApplication();
  // A function-local static is initialised only once, even when several threads call, so later
  // calls do nothing more here.
  static const bool registered = [] {
    platform::ui::RegisterProgramResources(platform::ui::ProgramResources{
        .dialogs = {DialogTemplate{kDialogAudioPlayer, "Morvane音频播放器", 200, 80, {}, DS_NOCAPTION, 0}},
        .menus = {AudioMenu()},
        .accelerators = {Accelerators()},
        .strings = Strings(),
    });
    // Only kBitmapMenuCd is checked: if it already loads, none of the eight pictures is drawn or
    // registered.
    if (platform::ui::LoadBitmapResource(kBitmapMenuCd).isNull())
      for (const auto& [id, picture] : DrawAudioPlayerPictures()) platform::ui::RegisterBitmapResource(id, picture);
    // The icons are drawn only when no program icon is found: 32 pixels for the program, 16 for
    // the tray.
    if (platform::ui::LoadIconResource(kIconAudioPlayer).isNull()) {
      platform::ui::RegisterIconResource(kIconAudioPlayer, QIcon(QPixmap::fromImage(DrawAudioPlayerIcon(32))));
      platform::ui::RegisterIconResource(kIconTray, QIcon(QPixmap::fromImage(DrawAudioPlayerIcon(16))));
    }
    return true;
  }();
  (void)registered;
}

// An id with no text gives an empty string.
std::string AudioPlayerText(int id) { return platform::ui::LoadStringText(id).value_or(""); }

}  // namespace varnamp
