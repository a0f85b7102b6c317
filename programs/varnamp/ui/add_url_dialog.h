// "添加URL": asks for one network address. OK with empty text does nothing; the address is
// kept as typed (blanks around it removed) so stream URLs are stored unchanged.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace varnamp {

class CAddUrlDialog : public CDialog {
 public:
  static constexpr int kTemplateId = 133;
  static constexpr int kAddressCombo = 1006;

  explicit CAddUrlDialog(CWnd* parent = nullptr);

  const std::string& Address() const { return address_; }

 protected:
  void OnOK() override;

 private:
  CComboBox combo_;
  std::string address_;
};

}  // namespace varnamp
