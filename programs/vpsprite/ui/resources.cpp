/*
 * Builds every dialog template of the converter in code. Each control gives its kind, id, text,
 * position and size, plus optional style flags. Resources gathers the six templates and a string
 * table keyed by control, command and string ids into one static object, built on the first call.
 * The progress and countdown templates use DS_NOCAPTION. The main template reserves hidden frames
 * where the toolbar and source page are placed.
 */
#include "programs/vpsprite/ui/resources.h"

#include "platform/ui/win_defs.h"
#include "programs/vpsprite/ui/resource_ids.h"

namespace vpsprite {
namespace {
using K = ControlKind;

// The hidden IDC_PAGE_PLACE frame is 332×150, the same size as each source page template. The four
// type radio buttons carry a tab stop on the first one only.
DialogTemplate MainDialog() {
  return {
      .id = IDD_MAIN,
      .caption = "MorvaneLumora III 视频转换器",
      .cx = 340,
      .cy = 300,
      .controls = {
          {K::Frame, IDC_TOOLBAR_PLACE, "", 0, 0, 340, 34, CS_HIDDEN},
          {K::Frame, IDC_PAGE_PLACE, "", 4, 36, 332, 150, CS_HIDDEN},
          {K::GroupBox, 0, "输出设置", 4, 190, 332, 106},
          {K::Text, 0, "存放目录:", 12, 204, 40, 10},
          {K::Edit, IDC_FOLDER, "", 54, 202, 140, 13, CS_TABSTOP},
          {K::PushButton, IDC_BROWSE, "浏览(&B)", 198, 201, 54, 15, CS_TABSTOP},
          {K::PushButton, IDC_EXPLORE, "查看存放目录(&L)", 256, 201, 74, 15, CS_TABSTOP},
          {K::Text, 0, "如果目标文件已存在:", 12, 222, 80, 10},
          {K::DropList, IDC_POLICY, "", 94, 220, 70, 13, CS_TABSTOP},
          {K::CheckBox, IDC_SHUTDOWN, "转换完成后关闭计算机(&C)", 174, 221, 150, 12, CS_TABSTOP},
          {K::Text, 0, "转换类型:", 12, 242, 40, 10},
          {K::RadioButton, IDC_TYPE_MPEG4, "MPEG4 文件", 54, 241, 62, 12, CS_TABSTOP},
          {K::RadioButton, IDC_TYPE_AVI, "AVI 文件", 118, 241, 56, 12},
          {K::RadioButton, IDC_TYPE_MP3, "MP3 文件", 176, 241, 56, 12},
          {K::RadioButton, IDC_TYPE_WAVE, "WAV 文件", 234, 241, 56, 12},
          {K::PushButton, IDC_ADVANCED, "高级设置(&O)", 54, 264, 70, 18, CS_TABSTOP},
          {K::PushButton, IDC_START, "开始转换(&S)", 236, 262, 90, 24, CS_TABSTOP},
      },
  };
}

// The list frame ends at y 128, which leaves the row at y 132 for the two buttons.
DialogTemplate BatchPage() {
  return {
      .id = IDD_BATCH_PAGE,
      .caption = "",
      .cx = 332,
      .cy = 150,
      .controls = {
          {K::Frame, IDC_LIST_PLACE, "", 0, 0, 332, 128, CS_HIDDEN},
          {K::PushButton, IDC_ADD_FILES, "添加文件(&A)", 200, 132, 62, 15, CS_TABSTOP},
          {K::PushButton, IDC_REMOVE_FILES, "删除文件(&D)", 268, 132, 62, 15, CS_TABSTOP},
      },
  };
}

// The no-drive and no-disc texts overlap at the same rectangle in the list area, and both start
// hidden.
DialogTemplate VcdPage() {
  return {
      .id = IDD_VCD_PAGE,
      .caption = "",
      .cx = 332,
      .cy = 150,
      .controls = {
          {K::Text, 0, "光盘驱动器:", 0, 3, 50, 10},
          {K::DropList, IDC_DRIVE, "", 52, 1, 60, 13, CS_TABSTOP},
          {K::PushButton, IDC_REFRESH, "刷新列表(&R)", 116, 0, 60, 14, CS_TABSTOP},
          {K::PushButton, IDC_CHECK_ALL, "全部选定(&A)", 200, 0, 62, 14, CS_TABSTOP},
          {K::PushButton, IDC_UNCHECK_ALL, "全部取消(&C)", 268, 0, 62, 14, CS_TABSTOP},
          {K::Frame, IDC_LIST_PLACE, "", 0, 18, 332, 130, CS_HIDDEN},
          {K::CenterText, IDC_NO_DRIVE, "在您的计算机上未找到可用的光盘驱动器", 0, 70, 332, 12, CS_HIDDEN},
          {K::CenterText, IDC_NO_DISC, "请在您的光驱里插入一张 VCD 光盘", 0, 70, 332, 12, CS_HIDDEN},
      },
  };
}

// The seek trackbar starts disabled.
DialogTemplate SingleFilePage() {
  return {
      .id = IDD_SINGLE_PAGE,
      .caption = "",
      .cx = 332,
      .cy = 150,
      .controls = {
          {K::Frame, IDC_PAGE_TOOLBAR_PLACE, "", 0, 0, 200, 20, CS_HIDDEN},
          {K::Picture, IDC_VIDEO_AREA, "", 0, 22, 140, 104},
          {K::Trackbar, IDC_SEEK, "", 0, 130, 140, 16, CS_DISABLED},
          {K::Text, 0, "文件:", 148, 24, 40, 10},
          {K::Text, IDC_FILE_TEXT, "", 190, 24, 140, 20},
          {K::Text, 0, "长度:", 148, 48, 40, 10},
          {K::Text, IDC_LENGTH_TEXT, "", 190, 48, 140, 10},
          {K::Text, 0, "当前位置:", 148, 62, 40, 10},
          {K::Text, IDC_POSITION_TEXT, "", 190, 62, 140, 10},
          {K::Text, 0, "起始点:", 148, 76, 40, 10},
          {K::Text, IDC_START_TEXT, "", 190, 76, 140, 10},
          {K::Text, 0, "结束点:", 148, 90, 40, 10},
          {K::Text, IDC_END_TEXT, "", 190, 90, 140, 10},
          {K::CheckBox, IDC_PLAY_FLAG, "自动播放转换后的文件(&A)", 148, 112, 180, 12, CS_TABSTOP},
      },
  };
}

// The only button is IDCANCEL, which reaches CProgressDialog::OnCancel. Without a caption, the
// dialog is moved through OnLButtonDown.
DialogTemplate ProgressDialog() {
  return {
      .id = IDD_PROGRESS,
      .caption = "视频转换器",
      .cx = 260,
      .cy = 112,
      .controls = {
          {K::Text, IDC_CONVERTING_TEXT, "", 8, 8, 244, 40},
          {K::Progress, IDC_PROGRESS, "", 8, 52, 200, 12},
          {K::RightText, IDC_PERCENT, "0 %", 210, 54, 42, 10},
          {K::Text, 0, "已用时间:", 8, 72, 40, 10},
          {K::Text, IDC_ELAPSED, "", 50, 72, 60, 10},
          {K::Text, 0, "还需时间:", 120, 72, 40, 10},
          {K::Text, IDC_REMAINING, "", 162, 72, 60, 10},
          {K::PushButton, IDCANCEL, "取消", 202, 90, 50, 15, CS_TABSTOP},
      },
      .style = DS_NOCAPTION,  // moved by a press anywhere on it
  };
}

// The 15 seconds in the text is literal text here, not computed from ShutdownCountdown.
DialogTemplate CountdownDialog() {
  return {
      .id = IDD_COUNTDOWN,
      .caption = "视频转换器",
      .cx = 230,
      .cy = 86,
      .controls = {
          {K::Picture, IDC_COUNTDOWN_ICON, "", 8, 8, 24, 24},
          {K::Text, 0, "MorvaneLumora III 视频转换器提醒您", 40, 8, 184, 10},
          {K::Text, 0, "转换任务已经成功完成, 15 秒后将关闭计算机", 40, 22, 184, 10},
          {K::Progress, IDC_PROGRESS, "", 8, 42, 214, 12},
          {K::PushButton, IDCANCEL, "取消", 172, 64, 50, 15, CS_TABSTOP},
      },
      .style = DS_NOCAPTION,
  };
}
}  // namespace

// A function-local static is built once on the first call. C++ makes that initialisation happen
// only once even with concurrent callers. The returned reference stays valid for the rest of the
// program.
const platform::ui::ProgramResources& Resources() {
  static const platform::ui::ProgramResources resources{
      .dialogs = {MainDialog(), BatchPage(), VcdPage(), SingleFilePage(), ProgressDialog(), CountdownDialog()},
      .strings = {
          {IDC_SHUTDOWN, "复选此按钮,在转换成功完成后将关闭用户的计算机"},
          {IDC_ADVANCED, "修改转换成选定类型(如MPEG4)时的高级参数,建议高级用户使用"},
          {IDC_BROWSE, "选择存放目录"},
          {IDC_EXPLORE, "用资源管理器打开选定的存放目录"},
          {IDC_START, "按照选定的转换类型开始转换文件"},
          {IDC_TYPE_MPEG4, "转换成 MPEG4 文件,点击高级设置可以设置转换参数"},
          {IDC_TYPE_AVI, "转换成 AVI 文件,点击高级设置可以设置转换参数"},
          {IDC_TYPE_MP3, "转换成 MP3 文件,点击高级设置可以设置转换参数"},
          {IDC_TYPE_WAVE, "转换成 WAV 文件,点击高级设置可以设置转换参数"},
          {static_cast<int>(ID_SINGLE_FILE), "转换文件\n转换单个文件,您可以设定起始点和结束点,这样将只转换文件的一部分"},
          {static_cast<int>(ID_BATCH), "批量转换\n批量转换多个文件"},
          {static_cast<int>(ID_VCD), "转换 VCD\n转换您的光驱里的 VCD 文件到指定的类型"},
          {static_cast<int>(ID_HELP), "联机帮助\n显示联机帮助"},
          {static_cast<int>(ID_ABOUT), "关于程序\n关于视频转换器"},
          {IDS_ADVANCED_TITLE, "输出类型 - 高级设置"},
          {IDS_BROWSE_TITLE, "选择存放目录"},
          {IDC_PLAY_FLAG, "复选此按钮,转换完成后,将自动播放转换后的文件"},
          {IDC_SEEK, "调节播放的进度"},
          {57344, "视频转换器"},
      },
  };
  return resources;
}

}  // namespace vpsprite
