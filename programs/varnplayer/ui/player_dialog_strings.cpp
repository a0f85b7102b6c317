/*
 * Maps playback rate codes to on-screen text ids and registers the texts of the skinned main
 * dialog in the platform string table. The ids returned by RateOsdString are among those
 * RegisterPlayerDialogStrings registers, so that registration must happen before such an id is
 * loaded as text.
 */
#include "programs/varnplayer/ui/player_dialog_strings.h"

#include "platform/ui/string_table.h"

namespace varnplayer {

// Codes run from 1 to 12 and index the table at code - 1. For example, code 1 gives 132 and code 9
// gives 129 (kStringPlay). Code 5 maps to 0, as does anything outside 1..12, such as 0 or 13.
int RateOsdString(int rateCode) {
  static constexpr int kIds[] = {132, 133, 134, 135, 0, 138, 137, 136, 129, 140, 141, 142};
  return rateCode >= 1 && rateCode <= 12 ? kIds[rateCode - 1] : 0;
}

// The rate ids 132 to 142 are given as plain numbers because PlayerDialogString has no names for
// them. 139 is not registered, and RateOsdString never returns it.
void RegisterPlayerDialogStrings() {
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
