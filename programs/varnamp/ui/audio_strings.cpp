/*
 * Holds the program's UTF-8 string table in one map built on first use. AudioText answers lookups
 * by id, with an empty text for an unknown id. RegisterAudioStrings hands the same map to the
 * framework's string registry, so lookups by number elsewhere find these texts.
 */
#include "programs/varnamp/ui/audio_strings.h"

#include <map>

#include "platform/ui/string_table.h"

namespace varnamp {
namespace {

// A function-local static, so the map is built once, on the first call, and AudioText and
// RegisterAudioStrings read the same object. Ids 133..149 are written as bare numbers because the
// enum names only the page titles and columns among them.
const std::map<int, std::string>& Table() {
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
  return found != Table().end() ? found->second : std::string();
}

void RegisterAudioStrings() { platform::ui::RegisterStrings(Table()); }

}  // namespace varnamp
