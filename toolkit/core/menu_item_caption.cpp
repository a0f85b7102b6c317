#include "toolkit/core/menu_item_caption.h"

std::string MenuItemCaption(std::string_view text) {
  if (text.ends_with("...")) text.remove_suffix(3);
  // "(&A)" at the end names the mnemonic only and goes as a whole.
  if (text.size() >= 4 && text.ends_with(')') && text[text.size() - 4] == '(' && text[text.size() - 3] == '&')
    text.remove_suffix(4);
  std::string caption;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') break;
    caption += text[i];
  }
  return caption;
}
