/*
 * Fills the platform's string, menu, bitmap and icon registries with the player's texts, its video
 * window menu, its idle picture and its main icon, all written or drawn in code.
 * RegisterVarnPlayerResources does the registering once per process, and LoadText reads a
 * registered string back by its number.
 */
#include "programs/varnplayer/ui/Resources.h"

#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window.h"

namespace varnplayer {
namespace {

// The multi-line detail text separates its points with \r\n line breaks.
void RegisterStrings() {
  platform::ui::RegisterStrings({
      {kStringCaption, "MorvaneLumora III"},
      {kStringOpenFailed, "请选择要播放的媒体文件！"},
      {kStringOpenFailedDetail,
       "1) 所选择的文件不是有效媒体文件。\r\n2) 没有选择媒体文件，请通过文件列表选择或者打开需要播放的媒体文件。"
       "\r\n3) 光驱中没有影碟文件。"},
      {kStringVideoCaption, "MorvaneLumora III - 视频窗口"},
      {kStringAcceleratorFailed, "注册程序快捷键失败！"},
      {kStringOsdFont, "宋体"},
      {149, "播放光盘中的媒体文件"},
      {150, "播放文件列表中的媒体文件"},
      {151, "播放用户打开的媒体文件"},
      {152, "请选择需要播放的媒体文件"},
      {kStringMuted, "静音"},
      {kStringUnmuted, "取消静音"},
      {kStringInternalError, "系统发生内部错误，请重新运行该程序或启动计算机后运行。"},
      {kStringPlayInsertedDisc, "MorvaneLumora侦测到有媒体光盘插入，是否播放该媒体光盘？"},
  });
}

// A plain string item with no submenu. Separator uses id 0 and empty text.
MenuTableItem Item(UINT id, const char* text) { return MenuTableItem{MF_STRING, id, text, {}}; }
MenuTableItem Separator() { return MenuTableItem{MF_SEPARATOR, 0, "", {}}; }

// There are three popups, each an MF_POPUP entry with id 0 and its items. In an item, the text
// after "\t" is the shortcut shown at the right of the menu, and the numbers are the command ids
// that the choices send.
void RegisterMenus() {
  RegisterMenuResource(
      kMenuVideoWindow,
      {
          {MF_POPUP, 0, "文件(&F)",
           {Item(3068, "打开文件...\tAlt+O"), Item(3069, "文件列表..."), Separator(), Item(3066, "打开光驱门"),
            Item(3067, "关闭光驱门"), Separator(), Item(3070, "关闭媒体"), Item(3065, "退出")}},
          {MF_POPUP, 0, "控制(&C)",
           {Item(3078, "播放\tCtrl+P"), Item(3079, "暂停"), Item(3080, "停止\tCtrl+S"), Separator(),
            Item(3073, "满屏显示\tCtrl+Home"), Item(3074, "恢复视窗\tCtrl+End"), Item(3090, "原始尺寸\tShift+End"),
            Item(3087, "保持比例"), Separator(), Item(3082, "立体声"), Item(3083, "左声道"), Item(3084, "右声道"),
            Item(3085, "混合声道"), Separator(), Item(3081, "静音\tCtrl+Delete"),
            Item(3077, "显示当前时间进度\tCtrl+Insert"), Item(3075, "保存当前画面\tF12"), Item(3076, "多画面预览"),
            Separator(), Item(3086, "总在最前")}},
          {MF_POPUP, 0, "帮助(&H)", {Item(3088, "配置..."), Item(3072, "帮助..."), Item(3071, "关于MorvaneLumora III...")}},
      });
}

// The picture shown while no video plays: a dark stage with the suite's mark.
QImage DrawDefaultPicture() {
  // The ring's centre is at (160, 102), 18 px above the middle, and the caption below it starts at
  // y 158.
  QImage image(320, 240, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient stage(0, 0, 0, image.height());
  stage.setColorAt(0, QColor(24, 34, 52));
  stage.setColorAt(1, QColor(6, 8, 14));
  painter.fillRect(image.rect(), stage);
  const QPointF centre(image.width() / 2.0, image.height() / 2.0 - 18);
  painter.setPen(QPen(QColor(120, 170, 230), 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, 46, 46);
  QPainterPath play;
  play.moveTo(centre + QPointF(-16, -26));
  play.lineTo(centre + QPointF(28, 0));
  play.lineTo(centre + QPointF(-16, 26));
  play.closeSubpath();
  painter.fillPath(play, QColor(156, 211, 247));
  painter.setPen(QColor(200, 215, 235));
  // The caption keeps the painter's default family at 14 points, so its pixel size depends on the
  // device's resolution.
  QFont font = painter.font();
  font.setPointSize(14);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, centre.y() + 56, image.width(), 30), Qt::AlignCenter, "MorvaneLumora III");
  return image;
}

// A fixed 32 x 32 icon: a disc inset 2 px with a 2 px pen, and a white play triangle from (12, 9)
// to (23, 16) to (12, 23).
QIcon DrawIcon() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(40, 90, 160));
  painter.setPen(QPen(QColor(156, 211, 247), 2));
  painter.drawEllipse(QRectF(2, 2, 28, 28));
  QPainterPath play;
  play.moveTo(12, 9);
  play.lineTo(23, 16);
  play.lineTo(12, 23);
  play.closeSubpath();
  painter.fillPath(play, Qt::white);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

void RegisterVarnPlayerResources() {
  platform::ui::EnsureApplication();  // drawing text needs the application's fonts
  // The static is initialised once, on the first call, even when calls run at the same time. Later
  // calls only make sure the application exists. Strings and menus are registered before the drawn
  // picture and icon.
  static const bool registered = [] {
    RegisterStrings();
    RegisterMenus();
    platform::ui::RegisterBitmapResource(kBitmapDefaultPicture, DrawDefaultPicture());
    platform::ui::RegisterIconResource(kIconMain, DrawIcon());
    return true;
  }();
  (void)registered;
}

// A number that was never registered yields an empty string rather than failing.
std::string LoadText(int id) { return platform::ui::LoadStringText(id).value_or(""); }

}  // namespace varnplayer
