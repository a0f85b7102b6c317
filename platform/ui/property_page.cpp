/*
 * Hands a page's dialog keys to its parent sheet, or returns true without acting when the parent
 * is not a CDialog.
 */
#include "platform/ui/property_page.h"

bool CPropertyPage::OnDialogKey(int qtKey, QWidget* target) {
  CDialog* sheet = dynamic_cast<CDialog*>(GetParent());
  if (!sheet) return true;
  return sheet->OnDialogKey(qtKey, target);
}
