/*
 * Builds menu 135 as a nested table and registers it with the framework. The top-level popups are
 * listed in the order that AudioSubMenu numbers them, because callers pick a sub-menu by position.
 * The item ids are the command numbers that the main window's command handler switches on. The
 * presets popup is filled from the equalizer's preset table when the menu is registered.
 */
#include "programs/varnamp/ui/audio_menus.h"

#include "platform/ui/menu.h"
#include "programs/varnamp/core/equalizer.h"

namespace varnamp {
namespace {

// The helpers fill a MenuTableItem's flags, id, text and child list; only popups have children,
// and separators and popups carry id 0.
MenuTableItem Item(UINT id, const char* text) { return MenuTableItem{MF_STRING, id, text, {}}; }
MenuTableItem Separator() { return MenuTableItem{MF_SEPARATOR, 0, "", {}}; }
MenuTableItem Popup(const char* text, std::vector<MenuTableItem> children) {
  return MenuTableItem{MF_POPUP, 0, text, std::move(children)};
}

std::vector<MenuTableItem> PresetItems() {
  std::vector<MenuTableItem> items;
  for (const EqualizerPreset& preset : EqualizerPresets()) {
    items.push_back(Item(static_cast<UINT>(preset.command), preset.text));
    // A separator follows the first preset only: presets A, B, C become A, separator, B, C. An
    // empty preset table gives an empty popup.
    if (items.size() == 1) items.push_back(Separator());
  }
  return items;
}

}  // namespace

void RegisterAudioMenus() {
  // Text after a tab is the accelerator shown on the right of the item. Moving a popup within this
  // list changes which position the kSubMenu constants refer to.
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

}  // namespace varnamp
