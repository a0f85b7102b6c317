/*
 * Builds the player's resources in code: the string table, both menus, the accelerator table and
 * the main dialog template. RegisterVarnPlayerResources registers them once per process. It draws
 * fallback pictures and the icon only for ids not already present, so embedded art is kept.
 * Resources() builds the table on its first call and keeps it for the life of the process.
 * LoadText reads a string back and gives an empty string for an unknown id. RegisterSourceSheetArt
 * adds the source sheet's pictures on its own; every id is checked first, so repeated calls
 * register nothing twice.
 */
#include "programs/varnplayer/ui/resources.h"

#include <QIcon>
#include <QPixmap>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window.h"
#include "programs/varnplayer/ui/art.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "toolkit/ui/preview_art.h"

namespace varnplayer {
namespace {

std::map<int, std::string> Strings() {
  return {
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
      {57344, "MorvaneLumora III"},
  };
}

// A plain string entry with no submenu.
MenuTableItem Item(UINT id, const char* text) { return MenuTableItem{MF_STRING, id, text, {}}; }
// A separator carries id 0 and an empty text.
MenuTableItem Separator() { return MenuTableItem{MF_SEPARATOR, 0, "", {}}; }

platform::ui::MenuResource VideoWindowMenu() {
  // Popup entries carry id 0, and their items nest inside them as submenus.
  return {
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
      }};
}

// A submenu entry: id 0, with the given items as children.
MenuTableItem Popup(const char* text, std::vector<MenuTableItem> items) {
  return MenuTableItem{MF_POPUP, 0, text, std::move(items)};
}

// 0: the main dialog's pop-up; 1: the video window's; 2: the bookmarks; 3: the sibling programs.
platform::ui::MenuResource PopupMenu() {
  // The popups are listed in the order of the comment above, so a change in order moves the index
  // each user of this menu relies on.
  return {
      kMenuPopup,
      {
          Popup("_POPUP_", {Item(3033, "配置..."), Item(3034, "界面方案..."), Separator(), Item(3053, "打开文件\tAlt+O"),
                            Item(3054, "文件列表..."), Separator(), Item(16, "关于MorvaneLumora III..."),
                            Item(3006, "帮助...\tF1"), Separator(), Item(1, "退出")}),
          Popup("_VIDEO_",
                {Item(3000, "播放\tCtrl+P"), Item(3002, "暂停"), Item(3001, "停止\tCtrl+S"), Separator(),
                 Item(3003, "满屏显示\tCtrl+Home"), Item(3004, "恢复视窗\tCtrl+End"), Item(3091, "原始尺寸\tShift+End"),
                 Item(3005, "保持比例"), Separator(),
                 Popup("声道", {Item(3020, "立体声"), Item(3021, "左声道"), Item(3022, "右声道"), Item(3023, "混合声道")}),
                 Item(3007, "静音\tCtrl+Delete"), Item(3063, "显示当前时间进度\tCtrl+Insert"), Separator(),
                 Item(3029, "保存当前画面\tF12"), Item(3026, "多画面预览"), Separator(),
                 Popup("播放模式", {Item(3035, "打开文件...\tAlt+O"), Item(3037, "文件列表...")}), Item(3028, "配置..."),
                 Item(3064, "总在最前")}),
          Popup("_NOTEBOOK_", {Item(3031, "添加书签"), Item(3038, "跳转到"), Separator(), Item(3032, "删除全部")}),
          Popup("_QUICKLANCH_", {Item(3055, "运行Morvane音频播放器"), Item(3056, "运行Morvane音频转换器"),
                                 Item(3057, "运行Morvane视频转换器"), Item(3058, "运行Morvane光盘伺服器")}),
      }};
}

// FVIRTKEY is always added, so key is a virtual-key code. For example, Key(FCONTROL, 'P', 3012)
// sends command 3012 on Ctrl+P; letter keys work because their virtual-key codes equal the
// uppercase characters.
ACCEL Key(BYTE modifiers, WORD key, WORD command) {
  return ACCEL{static_cast<BYTE>(FVIRTKEY | modifiers), key, command};
}

platform::ui::AcceleratorResource Accelerators() {
  return {kAccelerators,
          {Key(FALT, 'O', 3019), Key(FCONTROL, 'P', 3012), Key(FCONTROL, 'S', 3013), Key(FCONTROL, 'T', 3014),
           Key(FCONTROL, VK_DELETE, 3024), Key(FCONTROL, VK_END, 3017), Key(FCONTROL, VK_HOME, 3018),
           Key(FALT, VK_RETURN, 3025), Key(FCONTROL, VK_INSERT, 3062), Key(FCONTROL, VK_NEXT, 3015),
           Key(FCONTROL, VK_PRIOR, 3016), Key(FSHIFT, VK_END, 3092), Key(0, VK_F1 + 11, 3030)}};
}

DialogTemplate MainDialog() {
  return DialogTemplate{kDialogMain, "MorvaneLumora III", 280, 90, {}, DS_NOCAPTION, 0};
}

}  // namespace

const platform::ui::ProgramResources& Resources() {
  // A function-local static, built once on the first call even with concurrent callers. The
  // returned reference stays valid for the life of the process.
  static const platform::ui::ProgramResources resources{
      .dialogs = {MainDialog()},
      .menus = {VideoWindowMenu(), PopupMenu()},
      .accelerators = {Accelerators()},
      .strings = Strings(),
  };
  return resources;
}

void RegisterVarnPlayerResources() {
  platform::ui::EnsureApplication();  // drawing text needs the application's fonts
  // The lambda runs only on the first call, so registration and drawing happen once, while
  // EnsureApplication runs on every call.
  static const bool registered = [] {
    platform::ui::RegisterProgramResources(Resources());
    // Drawn here only when the program has no embedded art (test programs).
    if (!platform::ui::HasBitmapResource(kBitmapDefaultPicture))
      platform::ui::RegisterBitmapResource(kBitmapDefaultPicture, DrawDefaultPicture());
    // Each picture is checked by its own id, so an embedded one replaces only its own fallback.
    if (!platform::ui::HasBitmapResource(kBitmapAbout))
      platform::ui::RegisterBitmapResource(kBitmapAbout, DrawAboutPicture(kAboutPictureWidth, kAboutPictureHeight));
    if (!platform::ui::HasBitmapResource(kBitmapNoPreview))
      platform::ui::RegisterBitmapResource(kBitmapNoPreview, toolkit::DrawNoPreviewPicture(140, 100));
    // kBitmapMenuBand stands for the whole menu set. If it is present, none of the drawn menu
    // pictures is registered.
    if (!platform::ui::HasBitmapResource(kBitmapMenuBand))
      for (const auto& [id, picture] : DrawMenuPictures()) platform::ui::RegisterBitmapResource(id, picture);
    // The fallback icon is drawn at 32 pixels.
    if (!platform::ui::HasIconResource(kIconMain))
      platform::ui::RegisterIconResource(kIconMain, QIcon(QPixmap::fromImage(DrawProgramIcon(32))));
    return true;
  }();
  (void)registered;
}

// An unknown id gives an empty string, never an error.
std::string LoadText(int id) { return platform::ui::LoadStringText(id).value_or(""); }

// Not called by RegisterVarnPlayerResources, so whoever shows the source sheet has to call it.
void RegisterSourceSheetArt() {
  if (!platform::ui::HasBitmapResource(141)) platform::ui::RegisterBitmapResource(141, DrawSourceFileBitmap());
  if (!platform::ui::HasBitmapResource(140)) platform::ui::RegisterBitmapResource(140, DrawSourceDiscBitmap());
  if (!platform::ui::HasIconResource(158))
    platform::ui::RegisterIconResource(158, QIcon(QPixmap::fromImage(DrawPlayIcon(16))));
}

// Code c gives kIds[c - 1] for c from 1 to 12, and 0 otherwise. For example, code 2 gives 133, and
// code 5 gives 0.
int RateOsdString(int rateCode) {
  static constexpr int kIds[] = {132, 133, 134, 135, 0, 138, 137, 136, 129, 140, 141, 142};
  return rateCode >= 1 && rateCode <= 12 ? kIds[rateCode - 1] : 0;
}

void RegisterPlayerDialogStrings() {
  // The rate ids 132 to 142 are given as plain numbers, matching the values RateOsdString returns.
  platform::ui::RegisterStrings({
      {kStringAboutItem, "关于MorvaneLumora III(&A)..."},
      {kStringDataError, "数据操作错误！"},
      {kStringSkinBroken, "程序出现异常失败，建议重新安装MorvaneLumora III！"},
      {kStringSkinFileBad,
       "该界面的配置文件损坏或配置文件中存在非法语句！\r\n界面方案名称：%s\r\n位置：%s\r\n建议重新安装该界面方案文件或换用其他界面方案！"},
      {kStringSkinFileCorrupt, "该界面方案的配置文件损坏！"},
      {kStringTooManyFiles, "文件选择数目太多，请重新选取文件！"},
      {kStringOpenFilter,
       "有效的媒体格式|*.mpg;*.mpeg;*.mpa;*.mpv;*.dat;*.avi;*.ra;*.rm;*.vpl;*.mov;*.qt;*.m1v;*.asf;*.wmv;*.mp3;*.mp1;*.mp2;*.wav|"
       "MPEG 媒体文件 (*.mpg;*.mpeg;*.mpa;*.mpv)|*.mpg;*.mpeg;*.mpa;*.mpv|视频 VideoCD文件 (*.dat)|*.dat|"
       "Real 的媒体文件 (*.ra;*.rm)|*.ra;*.rm|Windows 视频文件 (*.avi;*.asf;*.wmv;*.m1v)|*.avi;*.asf;*.wmv;*.m1v|"
       "视频文件列表(*.vpl)|*.vpl|Quick Time 媒体文件(*.mov;*qt)|*.mov;*.qt|"
       "音频文件 (*.mp3;*.mp2;*.mp1;*.wav)|*.mp3;*.mp2;*.mp1;*.wav|所有文件 (*.*)|*.*||"},
      {kStringPlay, "播放"},
      {kStringStop, "停止"},
      {kStringPause, "暂停"},
      {132, "快退 [8倍速]"},
      {133, "快退 [4倍速]"},
      {134, "快退 [2倍速]"},
      {135, "快退 [1倍速]"},
      {136, "慢进 [1/2倍速]"},
      {137, "慢进 [1/4倍速]"},
      {138, "慢进 [1/8倍速]"},
      {140, "快进 [2倍速]"},
      {141, "快进 [4倍速]"},
      {142, "快进 [8倍速]"},
      {kStringLoopAll, "所有选择的文件循环播放"},
      {kStringLoopItem, "循环播放当前的媒体文件"},
      {kStringLoopOff, "取消循环模式"},
      {kStringLeftChannel, "左声道"},
      {kStringRightChannel, "右声道"},
      {kStringStereo, "立体声"},
      {kStringVolumeUp, "增加音量"},
      {kStringVolumeDown, "减小音量"},
      {kStringVolumeMax, "最大音量"},
      {kStringVolumeMin, "最小音量"},
  });
}

}  // namespace varnplayer
