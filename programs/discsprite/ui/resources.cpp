/*
 * Builds the disc server's resources once, in a function-local static, and returns the same object
 * on every call. It holds no dialogs or accelerators, only the tray menu and three strings. The
 * tray menu is one popup whose items carry the ID_ command numbers from resource_ids.h, with
 * separators splitting the About and Exit items, the two auto-start switches and the two player
 * launchers.
 */
#include "programs/discsprite/ui/resources.h"

#include "platform/ui/win_defs.h"
#include "programs/discsprite/ui/resource_ids.h"

namespace discsprite {

const platform::ui::ProgramResources& Resources() {
  // Initialized on the first call only; C++ runs this initializer once even when several threads
  // call at the same time.
  static const platform::ui::ProgramResources resources{
      .dialogs = {},
      .menus = {{IDR_TRAYMENU,
                 {{MF_POPUP, 0, "光盘伺服器", {
                       {MF_STRING, ID_ABOUT, "关于光盘伺服器...", {}},
                       {MF_STRING, ID_EXIT, "退出光盘伺服器", {}},
                       {MF_SEPARATOR, 0, "", {}},
                       {MF_STRING, ID_AUTO_PLAY, "插入影碟自动播放", {}},
                       {MF_STRING, ID_RUN_AT_STARTUP, "系统启动自动运行伺服器", {}},
                       {MF_SEPARATOR, 0, "", {}},
                       {MF_STRING, ID_RUN_AUDIO_PLAYER, "运行MorvaneLumora III - 音频播放器", {}},
                       {MF_STRING, ID_RUN_VIDEO_PLAYER, "运行MorvaneLumora III - 视频播放器", {}},
                   }}}}},
      .accelerators = {},
      .strings = {
          {IDS_TRAY_TIP, "MorvaneLumora III - 光盘伺服器"},
          {IDS_EXIT_QUESTION, "警告：如果退出光盘伺服器，放进影碟后就不会自动播放了。\r\n是否退出？"},
          {IDS_START_ERROR, "系统发生内部错误，请重新运行该程序或启动计算机后运行。"},
      },
  };
  return resources;
}

}  // namespace discsprite
