/*
 * Describes VarnRipper's dialogs and main menu as plain data, and Resources() returns them as one
 * ProgramResources that is built on the first call. Each control entry gives its kind, id, initial
 * text, x, y, width, height and optional flags. DS_PIXELS marks each template's numbers as pixels.
 * The main form keeps all three pages in one template, and the progress template's heights match
 * the constants in progress_form.cpp.
 */
#include "programs/varnripper/ui/resources.h"

#include "platform/ui/win_defs.h"
#include "programs/varnripper/ui/resource_ids.h"

namespace varnripper {
namespace {
using K = ControlKind;

// The side bar buttons stand at x 6, 70 pixels apart, and every page starts at x 96, so the pages
// overlap. For example, each page puts its last two buttons at x 384 and 480, y 310, and the CD
// progress frame (y 230 to 258) overlaps the bottom of the track list (y 8 to 258). The channel
// radio buttons are spaced 28 pixels apart from IDC_CHANNEL_DUAL upward. The path edit boxes are
// read-only, so only the browse and choose buttons change them.
DialogTemplate MainForm() {
  return {
      .id = IDD_MAIN,
      .caption = "MorvaneLumoraIII音频转换器",
      .cx = 577,
      .cy = 345,
      .controls = {
          // Side bar.
          {K::PushButton, IDC_SIDE_RIPPER, "抓取CD音乐", 6, 8, 82, 64},
          {K::PushButton, IDC_SIDE_CONVERTER, "音乐格式转换", 6, 78, 82, 64},
          {K::PushButton, IDC_SIDE_OPTIONS, "功能设置", 6, 148, 82, 64},
          // CD page.
          {K::ListView, IDC_TRACKS, "", 96, 8, 475, 250},
          {K::Frame, IDC_CD_PROGRESS, "", 96, 230, 380, 28},
          {K::Text, IDC_CD_TIME, "00:00:00", 484, 236, 86, 18},
          {K::PushButton, IDC_CDROM_UNITS, "选择光盘驱动器", 96, 266, 140, 26},
          {K::Text, IDC_SELECTION_TEXT, "未选中任何曲目", 246, 271, 320, 18},
          {K::PushButton, IDC_RIP, "开始抓取", 96, 310, 90, 28},
          {K::PushButton, IDC_PLAY, "播放CD", 192, 310, 90, 28},
          {K::PushButton, IDC_REFRESH, "刷新列表", 288, 310, 90, 28},
          {K::PushButton, IDC_SELECT_ALL, "全部选中", 384, 310, 90, 28},
          {K::PushButton, IDC_EJECT, "弹出光盘", 480, 310, 90, 28},
          // Converter page.
          {K::GroupBox, IDC_CONVERT_FILES_GROUP, "选择要转换的文件", 96, 4, 475, 74},
          {K::PushButton, IDC_SOURCE_FILE, "选择输入文件", 106, 22, 100, 24},
          {K::Edit, IDC_SOURCE_EDIT, "", 212, 23, 350, 22, CS_READONLY},
          {K::PushButton, IDC_DEST_FOLDER, "更改输出目录", 106, 49, 100, 24},
          {K::Edit, IDC_DEST_EDIT, "", 212, 50, 350, 22, CS_READONLY},
          {K::GroupBox, IDC_CONVERT_SETTINGS_GROUP, "转换设置", 96, 82, 200, 150},
          {K::RadioButton, IDC_MODE_TO_MP3, "WAVE文件转换成MP3文件", 106, 102, 186, 22},
          {K::RadioButton, IDC_MODE_TO_WAVE, "MP3文件转换成WAVE文件", 106, 126, 186, 22},
          {K::CheckBox, IDC_AUTO_PLAY, "自动播放转换后的文件", 106, 170, 186, 22},
          {K::CheckBox, IDC_DELETE_SOURCE, "转换后自动删除源文件", 106, 196, 186, 22},
          {K::GroupBox, IDC_TAG_GROUP, "MP3文件信息编辑器", 302, 82, 269, 176},
          {K::Text, IDC_TITLE_LABEL, "标题", 312, 104, 44, 18},
          {K::Edit, IDC_TITLE, "未知", 358, 101, 204, 22},
          {K::Text, IDC_ARTIST_LABEL, "艺术家", 312, 130, 44, 18},
          {K::Edit, IDC_ARTIST, "未知", 358, 127, 204, 22},
          {K::Text, IDC_ALBUM_LABEL, "专辑", 312, 156, 44, 18},
          {K::Edit, IDC_ALBUM, "未知", 358, 153, 204, 22},
          {K::Text, IDC_YEAR_LABEL, "年份", 312, 182, 44, 18},
          {K::Edit, IDC_YEAR, "未知", 358, 179, 60, 22},
          {K::Text, IDC_GENRE_LABEL, "风格", 426, 182, 30, 18},
          {K::DropList, IDC_GENRE, "", 460, 179, 102, 22},
          {K::Text, IDC_COMMENT_LABEL, "备注", 312, 208, 44, 18},
          {K::Edit, IDC_COMMENT, "该文件由VarnRipper生成", 358, 205, 204, 22},
          {K::Text, IDC_STATUS, "就绪", 96, 264, 475, 18},
          {K::Progress, IDC_CONVERT_PROGRESS, "", 96, 286, 475, 18},
          {K::Frame, IDC_PLAYER_SLIDER, "", 96, 280, 475, 28, CS_HIDDEN},
          {K::PushButton, IDC_CONVERT, "开始转换", 384, 310, 90, 28},
          {K::PushButton, IDC_CONVERT_STOP, "停止", 480, 310, 90, 28},
          // Settings page.
          {K::GroupBox, IDC_RIPPER_GROUP, "抓取CD音乐设置", 96, 4, 475, 80},
          {K::Edit, IDC_OUTPUT_DIR, "", 106, 24, 360, 22, CS_READONLY},
          {K::PushButton, IDC_BROWSE_OUTPUT, "浏览...", 472, 23, 90, 24},
          {K::RadioButton, IDC_SAVE_MP3, "MP3文件格式", 106, 54, 150, 22},
          {K::RadioButton, IDC_SAVE_WAVE, "WAVE文件格式", 262, 54, 150, 22},
          {K::GroupBox, IDC_MP3_GROUP, "MP3文件属性设置", 96, 88, 475, 168},
          {K::GroupBox, IDC_CHANNEL_GROUP, "声道设置", 106, 106, 130, 140},
          {K::RadioButton, IDC_CHANNEL_DUAL, "双声道", 116, 126, 112, 22},
          {K::RadioButton, IDC_CHANNEL_DUAL + 1, "混合立体声", 116, 154, 112, 22},
          {K::RadioButton, IDC_CHANNEL_DUAL + 2, "立体声", 116, 182, 112, 22},
          {K::RadioButton, IDC_CHANNEL_DUAL + 3, "单声道", 116, 210, 112, 22},
          {K::GroupBox, IDC_QUALITY_GROUP, "MP3音乐质量", 244, 106, 318, 140},
          {K::CheckBox, IDC_RECOMMEND, "让VarnRipper替您决定（推荐）", 254, 124, 300, 22},
          {K::PushButton, IDC_CONST_BITRATE, "调整比特率", 254, 150, 110, 24},
          {K::CheckBox, IDC_USE_VBR, "使用动态的比特率调整音质(推荐高级用户使用)", 254, 178, 300, 22},
          {K::Trackbar, IDC_VBR, "", 254, 202, 300, 24},
          {K::Text, IDC_VBR_LABEL, " 声音质量最好                          压缩率最高", 254, 226, 300, 16},
          {K::GroupBox, IDC_OTHER_GROUP, "更多的选项", 96, 260, 280, 48},
          {K::DropList, IDC_LANGUAGE, "", 106, 278, 150, 22},
          {K::PushButton, IDC_ACCEPT_OPTIONS, "保存设置", 384, 310, 90, 28},
          {K::PushButton, IDC_DEFAULT_OPTIONS, "缺省设置", 480, 310, 90, 28},
      },
      .style = DS_PIXELS,
      .menu = IDR_MAINMENU,
  };
}

// The client height is 307, the same as kDetailHeight. The lowest label ends at y 306, while
// everything above y 237 stays visible at the brief height, including the buttons at y 204 to 232.
DialogTemplate ProgressForm() {
  return {
      .id = IDD_PROGRESS,
      .caption = "正在转换",
      .cx = 420,
      .cy = 307,
      .controls = {
          {K::Text, IDC_CURRENT_TRACK, "", 12, 10, 396, 18},
          {K::Text, IDC_TRACK_DETAIL, "", 12, 32, 396, 18},
          {K::Text, IDC_WAVE_NAME, "WAVE文件:", 12, 54, 70, 18},
          {K::Text, IDC_WAVE_DETAIL, "", 84, 54, 324, 18},
          {K::Text, IDC_MP3_NAME, "MP3文件:", 12, 76, 70, 18},
          {K::Text, IDC_MP3_DETAIL, "", 84, 76, 324, 18},
          {K::GroupBox, IDC_RIP_GROUP, "正在抓取CD音轨", 12, 98, 396, 50},
          {K::Progress, IDC_RIP_PROGRESS, "", 22, 120, 376, 16},
          {K::GroupBox, IDC_ENCODE_GROUP, "正在转换为MP3文件", 12, 152, 396, 46},
          {K::Progress, IDC_ENCODE_PROGRESS, "", 22, 174, 376, 16},
          {K::PushButton, IDC_DETAIL, "详细信息>>", 12, 204, 100, 28},
          {K::PushButton, IDC_STOP, "停止", 308, 204, 100, 28},
          // Details below the buttons (client height 307).
          {K::Text, IDC_TRACK_LENGTH, "", 12, 244, 196, 18},
          {K::Text, IDC_TOTAL_SIZE, "", 212, 244, 196, 18},
          {K::Text, IDC_TOTAL_SECTOR, "", 12, 266, 196, 18},
          {K::Text, IDC_READING_SECTOR, "", 212, 266, 196, 18},
          {K::Text, IDC_DISC_WRITE, "", 12, 288, 396, 18},
      },
      .style = DS_PIXELS,
  };
}

// The confirm and cancel buttons use the standard IDOK and IDCANCEL ids, and confirm is the
// template's only DefPushButton. The output, browse and format controls take the same ids as their
// twins on the settings page.
DialogTemplate RipOptions() {
  return {
      .id = IDD_RIP_OPTIONS,
      .caption = "抓取CD音乐设置",
      .cx = 400,
      .cy = 150,
      .controls = {
          {K::Edit, IDC_OUTPUT_DIR, "", 12, 14, 280, 24, CS_READONLY},
          {K::PushButton, IDC_BROWSE_OUTPUT, "浏览...", 298, 13, 90, 26},
          {K::RadioButton, IDC_SAVE_MP3, "MP3文件格式", 12, 48, 150, 22},
          {K::RadioButton, IDC_SAVE_WAVE, "WAVE文件格式", 170, 48, 150, 22},
          {K::CheckBox, IDC_PROMPT_OPTIONS, "下次不再提示我，而是使用默认设置", 12, 78, 376, 22},
          {K::DefPushButton, IDOK, "确定", 202, 112, 90, 28},
          {K::PushButton, IDCANCEL, "取消", 298, 112, 90, 28},
      },
      .style = DS_PIXELS,
  };
}
}  // namespace

// The function-local static is built once, on the first call, and C++ initializes it only once
// even if several threads call at the same time. The returned reference stays valid until the
// program exits.
const platform::ui::ProgramResources& Resources() {
  // The dialogs are listed in IDD order. In the menu, separators carry id 0, and the three tool
  // items use ID_TOOLS_RIPPER plus the page number. The string table holds only IDS_APP_TITLE.
  static const platform::ui::ProgramResources resources{
      .dialogs = {MainForm(), ProgressForm(), RipOptions()},
      .menus = {{IDR_MAINMENU,
                 {{MF_POPUP, 0, "文件(&F)", {
                       {MF_STRING, ID_FILE_RIP, "抓取CD(&C)", {}},
                       {MF_STRING, ID_FILE_PLAY, "播放CD(&P)", {}},
                       {MF_STRING, ID_FILE_EJECT, "弹出光盘(&E)", {}},
                       {MF_SEPARATOR, 0, "", {}},
                       {MF_STRING, ID_FILE_EXIT, "退出(&X)", {}},
                   }},
                  {MF_POPUP, 0, "编辑(&E)", {
                       {MF_STRING, ID_EDIT_REFRESH, "刷新音轨列表(&R)", {}},
                       {MF_STRING, ID_EDIT_SELECT_ALL, "全部选择(&A)", {}},
                       {MF_STRING, ID_EDIT_INVERT, "反向选择(&U)", {}},
                   }},
                  {MF_POPUP, 0, "工具(&T)", {
                       {MF_STRING, ID_TOOLS_RIPPER, "抓取CD音乐(&M)", {}},
                       {MF_STRING, ID_TOOLS_RIPPER + 1, "音乐格式转换(&C)", {}},
                       {MF_STRING, ID_TOOLS_RIPPER + 2, "功能设置(&S)...", {}},
                   }},
                  {MF_POPUP, 0, "帮助(&H)", {
                       {MF_STRING, ID_HELP_CONTENTS, "帮助内容", {}},
                       {MF_STRING, ID_HELP_WEB, "网上的MorvaneLumora", {}},
                       {MF_STRING, ID_HELP_MAIL, "联系我们", {}},
                       {MF_SEPARATOR, 0, "", {}},
                       {MF_STRING, ID_HELP_ABOUT, "关于(&A)...", {}},
                   }}}}},
      .strings = {{IDS_APP_TITLE, "MorvaneLumora"}},
  };
  return resources;
}

}  // namespace varnripper
