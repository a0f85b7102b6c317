/*
 * Asks for one network address in a dialog whose template is built in code rather than loaded. The
 * constructor binds the combo box to its control id. OnOK accepts only text that AcceptedUrlText
 * turns into an address, stores it for Address(), and only then ends the dialog.
 */
#include "programs/varnamp/ui/add_url_dialog.h"

#include "programs/varnamp/core/media_url.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"

namespace varnamp {
namespace {

// Template units as the framework reads them; the control ids here are the ones the class binds
// and the base dialog's OK and Cancel.
DialogTemplate AddUrlTemplate() {
  DialogTemplate t;
  t.id = CAddUrlDialog::kTemplateId;
  t.caption = "添加URL";
  t.cx = 250;
  t.cy = 74;
  t.controls = {
      {ControlKind::Text, -1, "输入一个有效的网址并且打开\n" + AudioText(kStringAddUrlExample), 7, 7, 236, 20},
      {ControlKind::ComboBox, CAddUrlDialog::kAddressCombo, "", 7, 31, 236, 60, CS_TABSTOP},
      {ControlKind::DefPushButton, IDOK, "确定", 139, 53, 50, 14, CS_TABSTOP},
      {ControlKind::PushButton, IDCANCEL, "取消", 193, 53, 50, 14, CS_TABSTOP},
  };
  return t;
}

}  // namespace

CAddUrlDialog::CAddUrlDialog(CWnd* parent) : CDialog(AddUrlTemplate(), parent) {
  BindControl(kAddressCombo, combo_);
}

void CAddUrlDialog::OnOK() {
  // A nullopt result keeps the dialog open and puts the focus back in the box.
  const std::optional<std::string> accepted = AcceptedUrlText(combo_.GetWindowText());
  if (!accepted) {
    combo_.SetFocus();  // nothing to add: the dialog stays
    return;
  }
  // Stored before the base OnOK ends the dialog, so Address() holds it once DoModal returns; after
  // Cancel it stays empty.
  address_ = *accepted;
  CDialog::OnOK();
}

}  // namespace varnamp
