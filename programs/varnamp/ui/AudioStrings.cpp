/*
 * Holds VarnAmp's UTF-8 texts in one static map, which AudioText reads directly and
 * RegisterAudioStrings hands to the platform's string table.
 */
#include "programs/varnamp/ui/AudioStrings.h"

#include <map>

#include "platform/ui/string_table.h"

namespace varnamp {
namespace {

const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
      {kStringDataError, "数据操作错误！"},
      {kStringProgramBroken, "程序出现异常失败，建议重新安装MorvaneLumora III！"},
      {kStringSkinFileBrokenDetail,
       "该界面的配置文件损坏或配置文件中存在非法语句！\r\n界面方案名称：%s\r\n位置：%s\r\n"
       "建议重新安装该界面方案文件或换用其他界面方案！"},
      {kStringSkinFileBroken, "该界面方案的配置文件损坏！"},
      {kStringAddUrlExample, "(例如: http://www.example.com/music/song.mp3)"},
      {kStringAddFolderTitle, "选择要添加的文件夹"},
      {kStringAddSubFolders, "包括子文件夹"},
  };
  return table;
}

}  // namespace

std::string AudioText(int id) {
  const auto found = Table().find(id);
  return found != Table().end() ? found->second : std::string();
}

// Registers the same map AudioText reads, so both lookups give the same text for these ids.
void RegisterAudioStrings() { platform::ui::RegisterStrings(Table()); }

}  // namespace varnamp
