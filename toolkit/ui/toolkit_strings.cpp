/*
 * Hands the toolkit's default texts, keyed by the IDS_ constants, to the platform string table in
 * one call. The file-read text carries one %s placeholder for the path.
 */
#include "toolkit/ui/toolkit_strings.h"

#include "platform/ui/string_table.h"

namespace toolkit {
void RegisterToolkitStrings() {
  platform::ui::RegisterDefaultStrings({
      {IDS_DETAILS_COLLAPSED, "详细资料 >>"},
      {IDS_DETAILS_EXPANDED, "<< 详细资料"},
      {IDS_DEFAULT_TITLE, "MorvaneLumora III"},
      {IDS_DETAIL_INTRO, "当前问题由于：\r\n\r\n"},
      {IDS_NO_DETAIL, "没有详细信息！"},
      {IDS_DETAIL_HINT, "\r\n\r\n如果该问题你无法解决，请参阅帮助文件或与Morvane公司技术支持联系。"},
      {IDS_DATA_ERROR, "数据操作错误！"},
      {IDS_FILE_ERROR, "文件操作失败！"},
      {IDS_FILE_READ_ERROR, "文件读取出错！请检查文件：\r\n\"%s\"是否存在或已经被损坏！"},
  });
}
}  // namespace toolkit
