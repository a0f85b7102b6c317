// The toolkit gallery: every control and dialog with generated bitmaps.
//   morvane-gallery                       shows the gallery window
//   morvane-gallery --screenshots <dir>   writes PNG screenshots (works offscreen)
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "gallery_art.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/string_table.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/folder_browser.h"
#include "toolkit/ui/options_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/round_slider.h"
#include "toolkit/ui/skin_button.h"
#include "toolkit/ui/skin_slider.h"
#include "toolkit/ui/small_controls.h"
#include "toolkit/ui/time_display.h"

namespace {
using gallery::Face;

// The menu template id registered in RegisterArt and loaded by both the screenshot and the
// interactive menu paths.
constexpr int kMenuId = 900;
// Command ids carried by the menu items; only Open, Play and Stop are also handed to LoadMenu
// together with picture ids.
constexpr UINT kCmdOpen = 32771, kCmdPlay = 32772, kCmdStop = 32773, kCmdLoop = 32774, kCmdShuffle = 32775,
               kCmdSkin = 32776, kCmdExit = 32777, kCmdAbout = 32778;
// Bitmap resource ids: the three menu pictures, the about picture given to CAboutDialog, and the
// two colour samples shown by the picture combo.
constexpr int kBmpPlay = 300, kBmpStop = 301, kBmpOpen = 302, kBmpAbout = 189, kBmpBlue = 310, kBmpGreen = 311;

// Puts the generated images, icons and the menu template under fixed ids; later code passes only
// these ids, to the combo's AddItem, CAboutDialog and LoadMenu, so main calls this before Build.
void RegisterArt() {
  platform::ui::RegisterBitmapResource(kBmpPlay, gallery::MenuPicture(0));
  platform::ui::RegisterBitmapResource(kBmpStop, gallery::MenuPicture(1));
  platform::ui::RegisterBitmapResource(kBmpOpen, gallery::MenuPicture(2));
  platform::ui::RegisterBitmapResource(kBmpAbout, gallery::AboutPicture(396, 216));
  QImage blue(32, 16, QImage::Format_RGB32), green(32, 16, QImage::Format_RGB32);
  blue.fill(QColor(40, 110, 200));
  green.fill(QColor(30, 160, 80));
  platform::ui::RegisterBitmapResource(kBmpBlue, blue);
  platform::ui::RegisterBitmapResource(kBmpGreen, green);
  platform::ui::RegisterIconResource(128, QIcon(QPixmap::fromImage(gallery::ProgramIcon())));
  platform::ui::RegisterIconResource(129, QIcon(QPixmap::fromImage(platform::ui::SystemMessageIcon(0x40).scaled(20, 20))));
  // Items in order: open, play, grayed stop, separator, checked loop, shuffle, a nested popup,
  // separator, about, exit; MenuShots relies on this order when it picks actions 1, 4 and 6.
  RegisterMenuResource(kMenuId, {{MF_POPUP, 0, "播放器", {
                                     {MF_STRING, kCmdOpen, "打开文件...\tCtrl+O"},
                                     {MF_STRING, kCmdPlay, "播放\tSpace"},
                                     {MF_STRING | MF_GRAYED, kCmdStop, "停止"},
                                     {MF_SEPARATOR, 0, ""},
                                     {MF_STRING | MF_CHECKED, kCmdLoop, "循环播放"},
                                     {MF_STRING, kCmdShuffle, "随机播放"},
                                     {MF_POPUP, 0, "皮肤", {{MF_STRING, kCmdSkin, "默认皮肤"}}},
                                     {MF_SEPARATOR, 0, ""},
                                     {MF_STRING, kCmdAbout, "关于..."},
                                     {MF_STRING, kCmdExit, "退出\tAlt+F4"},
                                 }}});
}

CBitmap Bmp(QImage image) { return CBitmap(std::move(image)); }

// A menu picture as an icon: its transparent palette entry becomes clear.
QIcon IconOf(int kind) {
  QImage image = gallery::MenuPicture(kind);
  QVector<QRgb> table = image.colorTable();
  // Index 0 is the picture's background entry; making it fully clear and converting to ARGB32
  // keeps that transparency in the icon.
  table[0] = qRgba(0, 0, 0, 0);
  image.setColorTable(table);
  return QIcon(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32)));
}

// Hands the four faces to state set 0 in Normal, Over, Down, Disabled order, all with the same
// label and base colour.
void FillSkinButton(CSkinButton& b, const QString& label, QColor base) {
  b.SetBitmaps(0, Bmp(gallery::ButtonFace(label, base, Face::Normal)), Bmp(gallery::ButtonFace(label, base, Face::Over)),
               Bmp(gallery::ButtonFace(label, base, Face::Down)), Bmp(gallery::ButtonFace(label, base, Face::Disabled)));
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held) {
  // Sent synchronously, with the global position mapped from the widget's; a move carries no
  // button of its own, any other type reports the left button, and held gives the buttons down
  // during it.
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class GalleryWindow : public CWnd {
 public:
  // Creates the 660 x 470 window and its children in three sections headed at y 8, 140 and 246;
  // each child gets its own id, and the opener buttons take 300 to 304 for OnCommand.
  void Build() {
    CreateWnd(nullptr, RECT{0, 0, 660, 470}, 0, true);
    SetWindowText("MorvaneLumora 工具包样例");
    Widget()->setStyleSheet(QString());
    header1_.CreateWnd(this, RECT{10, 8, 650, 28}, 1);
    header1_.SetCaptionFont("宋体", 14, 700);
    header1_.SetText("皮肤控件");
    const char* labels[] = {"播放", "悬停", "按下", "禁用"};
    for (int i = 0; i < 4; ++i) {
      // Buttons are 72 wide and 80 apart, at x 14, 94, 174 and 254, matching ButtonFace's default
      // 72 x 26 size.
      buttons_[i].Create("", this, RECT{14 + i * 80, 38, 14 + i * 80 + 72, 64}, 100 + i);
      FillSkinButton(buttons_[i], QString::fromUtf8(labels[i]), QColor(40, 110, 190));
    }
    twoState_.Create("", this, RECT{334, 38, 406, 64}, 110);
    FillSkinButton(twoState_, QStringLiteral("暂停"), QColor(40, 150, 90));
    // State set 1 holds orange faces with another label; ToggleState is called only after both
    // sets exist.
    twoState_.SetBitmaps(1, Bmp(gallery::ButtonFace("继续", QColor(190, 110, 40), Face::Normal)),
                         Bmp(gallery::ButtonFace("继续", QColor(190, 110, 40), Face::Over)),
                         Bmp(gallery::ButtonFace("继续", QColor(190, 110, 40), Face::Down)),
                         Bmp(gallery::ButtonFace("继续", QColor(190, 110, 40), Face::Disabled)));
    twoState_.ToggleState();
    // Each bar's images match its rectangle: 400 x 14 here, 200 x 12 for balance and 14 x 90 for
    // volume, which BarFull shades from green at the bottom to yellow at the top.
    progress_.Create("", this, RECT{14, 78, 414, 92}, 120);
    progress_.SetBarBitmaps(Bmp(gallery::BarEmpty(400, 14)),
                            Bmp(gallery::BarFull(400, 14, QColor(30, 120, 220), QColor(40, 220, 200))));
    progress_.SetThumb(Bmp(gallery::Thumb(14, false)), Bmp(gallery::Thumb(14, true)));
    progress_.SetPos(62);
    balance_.Create("", this, RECT{14, 102, 214, 114}, 121);
    balance_.SetOffsetMode(1);
    balance_.SetBarBitmaps(Bmp(gallery::BarEmpty(200, 12)),
                           Bmp(gallery::BarFull(200, 12, QColor(160, 60, 200), QColor(240, 120, 200))));
    balance_.SetPos(-15);
    volume_.Create("", this, RECT{430, 38, 444, 128}, 122);
    volume_.ExchangeSetting(0);
    volume_.SetBarBitmaps(Bmp(gallery::BarEmpty(14, 90)),
                          Bmp(gallery::BarFull(14, 90, QColor(40, 200, 90), QColor(240, 220, 40))));
    volume_.SetThumb(Bmp(gallery::Thumb(14, false)), Bmp(gallery::Thumb(14, true)));
    volume_.SetPos(70);
    slider_.Create(this, RECT{230, 96, 414, 124}, 123);
    slider_.SetBitmap(CSkinSlider::kChannel, Bmp(gallery::BarEmpty(190, 12)));
    slider_.SetBitmap(CSkinSlider::kChannelSelection,
                      Bmp(gallery::BarFull(190, 12, QColor(240, 160, 30), QColor(250, 220, 90))));
    slider_.SetBitmap(CSkinSlider::kChannelDisabled, Bmp(gallery::BarEmpty(190, 12)));
    slider_.SetBitmap(CSkinSlider::kThumb, Bmp(gallery::ButtonFace("", QColor(40, 110, 190), Face::Normal, 10, 20)));
    slider_.SetBitmap(CSkinSlider::kThumbPressed, Bmp(gallery::ButtonFace("", QColor(40, 110, 190), Face::Down, 10, 20)));
    slider_.SetBitmap(CSkinSlider::kThumbDisabled, Bmp(gallery::ButtonFace("", QColor(40, 110, 190), Face::Disabled, 10, 20)));
    slider_.SetRange(0, 100);
    slider_.SetSelection(20, 65);
    slider_.SetPos(65);
    knob_.Create("", this, RECT{460, 38, 508, 86}, 130);
    // A 48-pixel knob strip is twelve 48 x 48 frames, one per position, matching the knob's 48 x
    // 48 rectangle.
    knob_.SetStrip(Bmp(gallery::KnobStrip(48)));
    knob_.SetDefaultPos(8);
    knob_.SetPos(8);
    // The display is 88 pixels wide: eight 11-pixel cells, one per character of "01:02:35", with
    // an 11-wide digit strip and an 88 x 20 background to match.
    time_.CreateWnd(this, RECT{530, 46, 530 + 11 * 8, 66}, 140);
    time_.SetGlyphs(Bmp(gallery::DigitStrip(11, 20)));
    time_.SetBackground(Bmp(gallery::DigitBackground(88, 20)));
    time_.SetMetrics(11, 0);
    time_.SetText("01:02:35");

    header2_.CreateWnd(this, RECT{10, 140, 650, 160}, 2);
    header2_.SetCaptionFont("宋体", 14, 700);
    header2_.SetText("小控件");
    link_.SetURL("https://morvanelumora.example/");
    link_.CreateWnd(this, RECT{14, 170, 300, 186}, 200);
    link_.SetText("访问 MorvaneLumora 网站");
    visited_.SetURL("mailto:support@morvanelumora.example");
    visited_.CreateWnd(this, RECT{14, 192, 300, 208}, 201);
    visited_.SetText("技术支持邮箱");
    visited_.SetVisited(true);
    label_.SetAlignment(toolkit::TextAlign::Left);
    label_.CreateWnd(this, RECT{14, 214, 300, 230}, 202);
    label_.SetText("自动调整大小的标签：版本号 3.0.0.0");
    swatch_.Create("", this, RECT{320, 170, 380, 192}, 203);
    swatch_.SetColor(RGB(40, 110, 200));
    hover_.Create("打开", this, RECT{400, 168, 490, 194}, 204);
    // hover_ uses the folder picture for both icons; plainHover_ gets only the play picture and is
    // not flat, so both styles appear.
    hover_.SetIcons(IconOf(2), IconOf(2), 16);
    plainHover_.Create("播放", this, RECT{500, 168, 590, 194}, 205);
    plainHover_.SetIcons(IconOf(0), QIcon(), 16);
    plainHover_.SetFlat(false);
    combo_.Create(this, RECT{320, 206, 520, 232}, 206);
    combo_.AddItem(kBmpBlue, "蓝色海洋");
    combo_.AddItem(kBmpGreen, "绿色森林");
    combo_.SetCurSel(0);

    header3_.CreateWnd(this, RECT{10, 246, 650, 266}, 3);
    header3_.SetCaptionFont("宋体", 14, 700);
    header3_.SetText("对话框与菜单（点击打开）");
    const char* names[] = {"错误对话框", "选项对话框", "关于", "弹出菜单", "选择文件夹"};
    for (int i = 0; i < 5; ++i) {
      // Buttons are 100 wide and 110 apart with ids 300 + i in the order of names, which is also
      // the order of main's onOpen cases.
      openers_[i].Create(names[i], this, RECT{14 + i * 110, 276, 14 + i * 110 + 100, 302}, 300 + i);
    }
  }

  // Puts the skin buttons in their showcase states.
  void ShowStates() {
    // Call after Build; one grab then shows a hovered, a pressed and a disabled button beside a
    // normal one.
    QApplication::setActiveWindow(Widget());
    SendMouse(buttons_[1].Widget(), QEvent::MouseMove, {5, 5}, Qt::NoButton);
    CWnd::ReleaseCapture();
    buttons_[1].ForceHover();
    // No release follows this press, so buttons_[2] stays drawn as pressed for the grab.
    SendMouse(buttons_[2].Widget(), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    buttons_[3].EnableWindow(false);
  }

  BOOL OnCommand(WPARAM wParam, LPARAM) override;
  std::function<void(int)> onOpen;
  const CBitmapComboBox& Combo() const { return combo_; }

 private:
  class ShowcaseButton : public CSkinButton {
   public:
    // hover_ here is CSkinButton's member, since a nested class searches its bases before the
    // enclosing class, so the window's own hover_ button is not touched; Invalidate then repaints
    // the face.
    void ForceHover() { hover_ = true; Invalidate(); }
  };
  CCaptionStatic header1_, header2_, header3_;
  ShowcaseButton buttons_[4];
  CSkinButton twoState_;
  CSkinProgressBar progress_, balance_, volume_;
  CSkinSlider slider_;
  CRoundSlider knob_;
  CTimeDisplay time_;
  CHyperLink link_, visited_;
  CAutoSizeLabel label_;
  CColorSwatchButton swatch_;
  CHoverIconButton hover_, plainHover_;
  CBitmapComboBox combo_;
  CButton openers_[5];
};

BOOL GalleryWindow::OnCommand(WPARAM wParam, LPARAM) {
  // The low word of wParam is the control id; ids 300 to 304 become opener indices 0 to 4, and
  // every command returns TRUE whether or not onOpen is set.
  const int id = LOWORD(wParam);
  if (id >= 300 && id < 305 && onOpen) onOpen(id - 300);
  return TRUE;
}

// --- dialogs ---

DialogTemplate GeneralPage() {
  // Template 310, 235 x 162 units; group boxes and text labels take -1 as id, the editable
  // controls 2001 to 2004, and the multi-line edit gets CS_WANTRETURN.
  return DialogTemplate{310, "", 235, 162,
                        {{ControlKind::GroupBox, -1, "播放", 4, 4, 227, 60},
                         {ControlKind::CheckBox, 2001, "启动时自动播放光盘", 12, 16, 150, 10},
                         {ControlKind::CheckBox, 2002, "播放完毕后关闭程序", 12, 30, 150, 10},
                         {ControlKind::Text, -1, "跳跃秒数：", 12, 46, 50, 10},
                         {ControlKind::Edit, 2003, "10", 64, 44, 40, 12},
                         {ControlKind::GroupBox, -1, "说明", 4, 70, 227, 86},
                         {ControlKind::MultiLineEdit, 2004, "在此输入多行文字。\n回车换行。", 12, 82, 211, 66, CS_WANTRETURN}}};
}
DialogTemplate CapturePage() {
  return DialogTemplate{311, "", 235, 162,
                        {{ControlKind::Text, -1, "保存文件夹：", 8, 8, 60, 10},
                         {ControlKind::Edit, 2101, "/home/user/图片", 8, 20, 180, 12},
                         {ControlKind::RadioButton, 2102, "BMP 文件", 8, 40, 80, 10},
                         {ControlKind::RadioButton, 2103, "剪贴板", 8, 54, 80, 10}}};
}

class Page : public CTreeCtrlPage {
 public:
  explicit Page(DialogTemplate t) : CTreeCtrlPage(std::move(t)) {}
};

using Shot = std::function<void(const QImage&, const std::string&)>;

void ErrorDialogShots(const Shot& save) {
  // The modal hook runs on the shown dialog in place of user input: it grabs it, grabs again after
  // ToggleDetails, then ends it with IDOK. The cast holds because the error dialog is the only
  // modal opened while the hook is set; clearing it afterwards keeps it off the next dialog.
  CDialog::SetModalHook([&](CDialog& d) {
    auto& e = static_cast<CErrorDialog&>(d);
    save(d.Widget()->grab().toImage(), "error-dialog");
    e.ToggleDetails();
    save(d.Widget()->grab().toImage(), "error-dialog-details");
    d.EndDialog(IDOK);
  });
  ShowErrorDialogText("无法打开文件，该文件可能已经损坏或者格式不受支持。", nullptr, MB_ICONEXCLAMATION,
                      "/home/user/视频/假期.mpg");
  CDialog::SetModalHook(nullptr);
}

void OptionsShots(const Shot& save) {
  Page general(GeneralPage()), capture(CapturePage()), skins(CapturePage());
  COptionsDialog dlg;
  dlg.AddPage(general, "常规");
  dlg.AddPage(capture, "屏幕捕获");
  dlg.AddPage(skins, "皮肤", &general);
  dlg.SetCaption("MorvaneLumora III 设置");
  // Grabs once and closes with IDCANCEL, so DoModal returns without waiting for input.
  CDialog::SetModalHook([&](CDialog& d) {
    save(d.Widget()->grab().toImage(), "options-dialog");
    d.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  CDialog::SetModalHook(nullptr);
}

void AboutShots(const Shot& save) {
  CAboutDialog about("关于MorvaneLumora III", kBmpAbout);
  CDialog::SetModalHook([&](CDialog& d) {
    save(d.Widget()->grab().toImage(), "about-dialog");
    d.EndDialog(IDOK);
  });
  about.DoModal();
  CDialog::SetModalHook(nullptr);
}

void MenuShots(const Shot& save, CWnd* owner) {
  // Static so the band outlives LoadMenu, which is given only its address.
  static const CBitmap band(gallery::MenuBand(22, 400));
  COwnerDrawMenu::ResetColors();
  COwnerDrawMenu::SetGradientColors(RGB(30, 90, 170), RGB(140, 200, 250));
  COwnerDrawMenu menu;
  const UINT ids[] = {kCmdOpen, kCmdPlay, kCmdStop};
  const int bitmaps[] = {kBmpOpen, kBmpPlay, kBmpStop};
  menu.LoadMenu(kMenuId, 0, &band, ids, bitmaps, 3);
  menu.SetSideBand(1);
  // The track hook replaces interactive tracking: it highlights action 1, play, and grabs,
  // highlights action 4, the checked loop item, and grabs again, then grabs the nested popup at
  // action 6 when there is one. adjustSize gives each popup its content size before it has been
  // shown.
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    popup.setActiveAction(popup.actions()[1]);
    popup.adjustSize();
    save(popup.grab().toImage(), "owner-draw-menu");
    popup.setActiveAction(popup.actions()[4]);
    save(popup.grab().toImage(), "owner-draw-menu-checked");
    if (QMenu* sub = popup.actions()[6]->menu()) {  // "皮肤": a sub-menu has no band of its own
      sub->adjustSize();
      save(sub->grab().toImage(), "owner-draw-submenu");
    }
    return 0;
  });
  menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, owner);
  CMenu::SetTrackHook(nullptr);
}

// Statics of a template fitted to new texts by their own style; each box marks the place the
// template gave the static.
void LabelShots(const Shot& save) {
  // Three frames at y 6, 26 and 46 mark each static's template box; the statics, 10 units high
  // inside them, are bound by id before Create and given longer texts afterwards, and
  // processEvents lets them resize and paint before the grab.
  CDialog page(DialogTemplate{320, "", 200, 70,
                              {{ControlKind::Frame, -1, "", 8, 6, 184, 14},
                               {ControlKind::Frame, -1, "", 8, 26, 184, 14},
                               {ControlKind::Frame, -1, "", 8, 46, 184, 14},
                               {ControlKind::Text, 3201, "左", 8, 8, 184, 10},
                               {ControlKind::CenterText, 3202, "中", 8, 28, 184, 10},
                               {ControlKind::RightText, 3203, "右", 8, 48, 184, 10}}});
  CAutoSizeLabel left, centre, right;
  page.BindControl(3201, left);
  page.BindControl(3202, centre);
  page.BindControl(3203, right);
  page.Create(nullptr);
  left.SetText("靠左：版本 3.0.0.1");
  centre.SetText("居中的标签文字");
  right.SetText("靠右：共 12 个文件");
  page.Widget()->show();
  QCoreApplication::processEvents();
  save(page.Widget()->grab().toImage(), "auto-size-labels");
  page.DestroyWindow();
}

void PictureListShot(const Shot& save, const CBitmapComboBox& combo) {
  // The image is 200 wide and one item height per entry, two entries here; only item 0 gets true
  // for the two flags after its rectangle, and the inner block ends dc before the image is saved.
  QImage list(200, combo.ItemHeight() * combo.GetCount(), QImage::Format_RGB32);
  {
    CDC dc(&list);
    for (int i = 0; i < combo.GetCount(); ++i) {
      const int top = i * combo.ItemHeight();
      combo.DrawListItem(dc, i, RECT{0, top, 200, top + combo.ItemHeight()}, i == 0, i == 0, true);
    }
  }
  save(list, "picture-list");
}

void TitleTipShot(const Shot& save, CWnd* owner) {
  // Activates and focuses the owner and lets events run before the tip is shown; if Show returns
  // false no image is saved and main's count of 12 is not reached.
  QApplication::setActiveWindow(owner->Widget());
  owner->Widget()->setFocusPolicy(Qt::StrongFocus);
  owner->Widget()->setFocus();
  QCoreApplication::processEvents();
  TitleTipEx tip;
  tip.Create(owner);
  if (tip.Show(RECT{14, 330, 94, 348}, "一段被截断的很长的文件名称.mpg", 0)) save(tip.Widget()->grab().toImage(), "title-tip");
  tip.Hide();
}

void FolderShots(const Shot& save) {
  // String 5001 is registered for the browser's second argument; the hook resizes the dialog to
  // 560 x 380, grabs it and rejects it so DoModal returns.
  platform::ui::RegisterStrings({{5001, "请选择保存捕获图片的文件夹"}});
  CFolderBrowseDialog::SetTestHook([&](CFolderBrowseDialog& b) {
    b.DialogWindow()->resize(560, 380);
    save(b.DialogWindow()->grab().toImage(), "folder-browser");
    b.DialogWindow()->reject();
  });
  CFolderBrowser browser(nullptr, 5001);
  browser.SetCheckBox("每次捕获后打开该文件夹", true);
  browser.DoModal();
  CFolderBrowseDialog::SetTestHook(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Screenshot mode needs the flag as the first argument and a folder as the second; anything else
  // opens the window for use.
  const bool shots = argc >= 3 && std::string(argv[1]) == "--screenshots";
  // Screenshots are made offscreen, so they look the same on every machine.
  if (shots && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setFont(DefaultGuiFont());
  RegisterArt();
  GalleryWindow window;
  window.Build();
  if (!shots) {
    // Opens the dialog or menu of the clicked opener, with the indices OnCommand passes; the menu
    // appears at the cursor and the folder browser gets 0 as its string id.
    window.onOpen = [&](int which) {
      const Shot ignore = [](const QImage&, const std::string&) {};
      switch (which) {
        case 0: ShowErrorDialogText("无法打开文件。", nullptr, MB_ICONEXCLAMATION, "/home/user/视频/假期.mpg"); break;
        case 1: {
          Page general(GeneralPage()), capture(CapturePage());
          COptionsDialog dlg(&window);
          dlg.AddPage(general, "常规");
          dlg.AddPage(capture, "屏幕捕获");
          dlg.DoModal();
          break;
        }
        case 2: CAboutDialog("关于MorvaneLumora III", kBmpAbout, &window).DoModal(); break;
        case 3: {
          static const CBitmap band(gallery::MenuBand(22, 400));
          COwnerDrawMenu menu;
          const UINT ids[] = {kCmdOpen, kCmdPlay, kCmdStop};
          const int bitmaps[] = {kBmpOpen, kBmpPlay, kBmpStop};
          menu.LoadMenu(kMenuId, 0, &band, ids, bitmaps, 3);
          const QPoint at = QCursor::pos();
          menu.TrackPopupMenu(TPM_LEFTALIGN, at.x(), at.y(), &window);
          break;
        }
        case 4: {
          CFolderBrowser browser(&window, 0);
          browser.SetCheckBox("每次捕获后打开该文件夹", true);
          browser.DoModal();
          break;
        }
      }
      (void)ignore;
    };
    return app.exec();
  }
  const std::filesystem::path folder = argv[2];
  // create_directories makes the folder and any missing parents and does not fail when they
  // already exist.
  std::filesystem::create_directories(folder);
  int written = 0;
  // Counts only images written successfully, printing each path, and reports a failed write on
  // stderr.
  const Shot save = [&](const QImage& image, const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    if (image.save(QString::fromStdString(path))) {
      ++written;
      std::cout << path << "\n";
    } else {
      std::cerr << "could not write " << path << "\n";
    }
  };
  // ShowStates and processEvents come before the first grab so the window shows its showcase
  // states.
  window.ShowStates();
  QCoreApplication::processEvents();
  save(window.Widget()->grab().toImage(), "controls");
  ErrorDialogShots(save);
  OptionsShots(save);
  AboutShots(save);
  MenuShots(save, &window);
  FolderShots(save);
  PictureListShot(save, window.Combo());
  TitleTipShot(save, &window);
  LabelShots(save);
  // Twelve images are expected: controls, two error dialog, options, about, three menu, folder,
  // picture list, title tip and labels; a missing submenu or title tip, or any failed write, gives
  // exit code 1.
  return written == 12 ? 0 : 1;
}
