/*
 * Builds and registers VarnAmp's resources with the framework: the main dialog's template,
 * accelerators and strings, the drawn pictures and icons, menu 135, and the string table of the
 * other windows. RegisterAudioPlayerResources does its work once per process, while
 * RegisterAudioMenus may be called again to replace the menu. AudioPlayerText reads from the
 * framework's registered strings, and AudioText reads from the local table.
 */
#include "programs/varnamp/ui/resources.h"

#include <QIcon>
#include <QPixmap>

#include <map>

#include "platform/ui/menu.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window.h"
#include "programs/varnamp/core/equalizer.h"
#include "programs/varnamp/ui/art.h"
#include "programs/varnamp/ui/resource_ids.h"

namespace varnamp {

// The main dialog: its template, accelerator table 157, strings and pictures.
namespace {

// FVIRTKEY is always set, so key is a virtual-key code, and modifiers adds FALT where needed. For
// example, Key(FALT, 'G', 32794) is Alt+G.
ACCEL Key(BYTE modifiers, WORD key, WORD command) { return ACCEL{static_cast<BYTE>(FVIRTKEY | modifiers), key, command}; }

platform::ui::AcceleratorResource Accelerators() {
  return {kAcceleratorsAudioPlayer,
          {Key(0, 'B', 32802), Key(0, 'C', 32797), Key(FALT, 'E', 32793), Key(FALT, 'G', 32794), Key(0, 'R', 32798),
           Key(0, 'S', 32799), Key(0, 'V', 32801), Key(0, VK_LEFT, 32804), Key(0, VK_RIGHT, 32805),
           Key(FALT, 'W', 32792), Key(0, 'X', 32800), Key(0, 'Z', 32803)}};
}

std::map<int, std::string> Strings() {
  return {
      {kStringAboutItem, "关于MorvaneLumora III - 音频播放器(&A)..."},
      {kStringAudioCaption, "Morvane音频播放器"},
      {kStringOleFailed, "初始化OLE2.0出错！\nVarnAmp的部分功能可能会受影响！"},
      {kStringAcceleratorsFailed, "注册程序快捷键失败！"},
      {kStringBadMediaPath, "媒体文件的路径不正确或不存在该文件"},
      {kStringPlayFailed, "无法播放该媒体文件：文件无法解码，或声音设备不可用。"},
      {57344, "Morvane音频播放器"},
  };
}

}  // namespace

void RegisterAudioPlayerResources() {
  // EnsureApplication runs on every call. The registration below runs only on the first call,
  // through the static initializer.
  platform::ui::EnsureApplication();
  static const bool registered = [] {
    platform::ui::RegisterProgramResources(platform::ui::ProgramResources{
        .dialogs = {DialogTemplate{kDialogAudioPlayer, "Morvane音频播放器", 200, 80, {}, DS_NOCAPTION, 0}},
        .accelerators = {Accelerators()},
        .strings = Strings(),
    });
    RegisterAudioMenus();
    // Pictures are drawn only when kBitmapMenuCd cannot be loaded, so that one id stands for the
    // whole set. Icons are tested the same way through kIconAudioPlayer.
    if (platform::ui::LoadBitmapResource(kBitmapMenuCd).isNull())
      for (const auto& [id, picture] : DrawAudioPlayerPictures()) platform::ui::RegisterBitmapResource(id, picture);
    if (platform::ui::LoadIconResource(kIconAudioPlayer).isNull()) {
      // The same drawing is used at 32 px for the program icon and at 16 px for the tray icon.
      platform::ui::RegisterIconResource(kIconAudioPlayer, QIcon(QPixmap::fromImage(DrawAudioPlayerIcon(32))));
      platform::ui::RegisterIconResource(kIconTray, QIcon(QPixmap::fromImage(DrawAudioPlayerIcon(16))));
      platform::ui::RegisterIconResource(kIconFileTypes, QIcon(QPixmap::fromImage(DrawFileTypesIcon(32))));
    }
    return true;
  }();
  (void)registered;
}

// An id missing from the registered strings gives an empty string.
std::string AudioPlayerText(int id) { return platform::ui::LoadStringText(id).value_or(""); }

// Menu 135.
namespace {

MenuTableItem Item(UINT id, const char* text) { return MenuTableItem{MF_STRING, id, text, {}}; }
MenuTableItem Separator() { return MenuTableItem{MF_SEPARATOR, 0, "", {}}; }
MenuTableItem Popup(const char* text, std::vector<MenuTableItem> children) {
  return MenuTableItem{MF_POPUP, 0, text, std::move(children)};
}

// Presets appear in EqualizerPresets order, with a separator after the first one only. For
// example, presets A, B, C give A, separator, B, C.
std::vector<MenuTableItem> PresetItems() {
  std::vector<MenuTableItem> items;
  for (const EqualizerPreset& preset : EqualizerPresets()) {
    items.push_back(Item(static_cast<UINT>(preset.command), preset.text));
    if (items.size() == 1) items.push_back(Separator());
  }
  return items;
}

}  // namespace

void RegisterAudioMenus() {
  // Each popup's position is its AudioSubMenu value, so reordering the popups changes what each
  // kSubMenu constant selects. The _LIST* item ids are the ones CPlaylistWindow::OnCommand
  // handles.
  RegisterMenuResource(
      kMenuAudio,
      {
          Popup("_FILELISTWND_", {Item(32771, "播放选中文件"), Item(32772, "删除选中的文件"),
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
          Popup("_EQPRESETS_", PresetItems()),
      });
}

// The string table of the panels, dialogs and option pages.
namespace {

const std::map<int, std::string>& Table() {
  // The table is a function-local static, so AudioText and RegisterAudioStrings share one map,
  // built on first use.
  static const std::map<int, std::string> table = {
      {kStringDataError, "数据操作错误！"},
      {kStringProgramBroken, "程序出现异常失败，建议重新安装MorvaneLumora III！"},
      {kStringSkinFileBrokenDetail,
       "该界面的配置文件损坏或配置文件中存在非法语句！\r\n界面方案名称：%s\r\n位置：%s\r\n"
       "建议重新安装该界面方案文件或换用其他界面方案！"},
      {kStringSkinFileBroken, "该界面方案的配置文件损坏！"},
      {kStringAddUrlExample, "(例如: http://www.example.com/music/song.mp3)"},
      {kStringAddFolderTitle, "选择要添加媒体文件的所在路径"},
      {kStringAddSubFolders, "搜索包括子目录"},
      {kStringGeneralPage, "普通设置"},
      {kStringOptionsCaption, "属性设置"},
      {kStringAssociationPage, "设置文件关联"},
      {kStringFileTypeColumn, "文件类型"},
      {kStringTypeDescriptionColumn, "类型描述"},
      {kStringAssistantPage, "辅助设置"},
      {kStringSkinPage, "界面方案"},
      {133, "音乐CD曲目"},
      {134, "MPEG-1 音频文件"},
      {135, "Microsoft Waveform 音频文件"},
      {136, "MPEG-1 Audio Layer-3 的播放清单文件"},
      {137, "MIDI 音频文件"},
      {138, "未知媒体文件格式"},
      {141, "MPEG 音频文件"},
      {kStringLinksPage, "Morvane网页"},
      {144, "MIDI 音频文件"},
      {145, "音频文件"},
      {146, "音频文件"},
      {147, "音频文件"},
      {148, "音频文件"},
      {149, "Microsoft 音频文件"},
  };
  return table;
}

}  // namespace

std::string AudioText(int id) {
  const auto found = Table().find(id);
  // Only this table is searched, not the framework's registered strings. Unknown ids give an empty
  // string.
  return found != Table().end() ? found->second : std::string();
}

void RegisterAudioStrings() { platform::ui::RegisterStrings(Table()); }

}  // namespace varnamp
