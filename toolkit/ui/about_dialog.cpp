/*
 * Builds the about box from a dialog template held in code and fills it when the dialog
 * initialises: icon and picture from resources, version text and link targets.
 * NormalizeVersionText turns a comma-separated version into dotted form, and GetFileVersionText
 * applies it to MORVANE_VERSION when the build defines it.
 */
#include "toolkit/ui/about_dialog.h"

#include <algorithm>

#include <QLabel>

#include "platform/ui/resources.h"

namespace toolkit {
std::string NormalizeVersionText(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  // Every blank is removed, not only those after commas.
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}
}  // namespace toolkit

std::string GetFileVersionText() {
#ifdef MORVANE_VERSION
  return toolkit::NormalizeVersionText(MORVANE_VERSION);
#else
  return {};
#endif
}

namespace {
DialogTemplate Template100(const std::string& caption) {
  return DialogTemplate{100,
                        caption,
                        264,
                        196,
                        {
                            {ControlKind::Picture, CAboutDialog::kPicture, "", 0, 0, 264, 144},
                            {ControlKind::Text, CAboutDialog::kVersionLabel, "版本号：", 196, 150, 34, 9},
                            {ControlKind::Text, CAboutDialog::kVersionText, "3.0.0.0", 228, 150, 34, 9},
                            {ControlKind::Text, CAboutDialog::kMailLabel, "技术支持：", 8, 150, 44, 9},
                            {ControlKind::Text, CAboutDialog::kMailLink, "support@morvanelumora.example", 52, 150, 110, 9},
                            {ControlKind::Text, CAboutDialog::kWebLabel, "网站：", 8, 162, 44, 9},
                            {ControlKind::Text, CAboutDialog::kWebLink, "https://morvanelumora.example/", 52, 162, 110, 9},
                            {ControlKind::Text, CAboutDialog::kWebLabel2, "下载：", 8, 174, 44, 9},
                            {ControlKind::Text, CAboutDialog::kWebLink2, "https://dl.morvanelumora.example/", 52, 174, 140, 9},
                            {ControlKind::DefPushButton, IDOK, "关闭", 206, 176, 50, 14},
                        }};
}
}  // namespace

CAboutDialog::CAboutDialog(const std::string& caption, int bitmapId, CWnd* parent)
    : CDialog(Template100(caption), parent), bitmapId_(bitmapId) {
  // Binding in the constructor attaches these members to the template's controls when the dialog
  // is created.
  BindControl(kVersionLabel, versionLabel_);
  BindControl(kVersionText, version_);
  BindControl(kMailLabel, mailLabel_);
  BindControl(kMailLink, mail_);
  BindControl(kWebLabel, webLabel_);
  BindControl(kWebLink, web_);
  BindControl(kWebLabel2, webLabel2_);
  BindControl(kWebLink2, web2_);
}

BOOL CAboutDialog::OnInitDialog() {
  // The base initialisation runs first so the controls exist before they are filled.
  CDialog::OnInitDialog();
  const QIcon icon = platform::ui::LoadIconResource(128);
  if (!icon.isNull()) Widget()->setWindowIcon(icon);
  if (auto* picture = qobject_cast<QLabel*>(GetDlgItem(kPicture)->Widget())) {
    const QImage image = platform::ui::LoadBitmapResource(bitmapId_);
    // The picture is stretched to the label's current size without keeping its aspect ratio; a
    // missing resource leaves the label empty.
    if (!image.isNull()) picture->setPixmap(QPixmap::fromImage(image.scaled(picture->size())));
  }
  // A text set with SetVersionText wins; otherwise the build's version is shown, which may be
  // empty.
  version_.SetText(versionText_.empty() ? GetFileVersionText() : versionText_);
  mail_.SetURL("mailto:support@morvanelumora.example");
  // The web targets are read back from the labels' template text, so editing that text changes
  // where they lead; the mail target is set on its own.
  web_.SetURL(web_.GetWindowText());
  web2_.SetURL(web2_.GetWindowText());
  return TRUE;
}

BOOL CAboutDialog::OnEraseBkgnd(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(255, 255, 255));
  return TRUE;
}
