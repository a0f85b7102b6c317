/*
 * Turns popup menus into owner-drawn ones with an optional picture band, per-command images, check
 * marks and a selection fill. ConvertToOwnerDraw gives each item an ItemRecord, owned by records_,
 * that holds a copy of its text and the band width. The record is passed as item data, and
 * MeasureItem and DrawItem read it back. Converted sub-menus are owned by children_. Colours and
 * the command-to-image map sit in one static MenuLook shared by every menu in the process.
 */
#include "toolkit/ui/owner_draw_menu.h"

#include <algorithm>
#include <cstring>

#include <QFontMetrics>
#include <QPainterPath>

#include "platform/ui/resources.h"
#include "toolkit/ui/bitmap_helpers.h"

namespace toolkit {

// Separators are 1 x 10. Other widths add the band, the image column, the text and 6, plus 8 when
// there is text. Height is the text height plus 2, at least 20: 16 gives 20, 22 gives 24.
MenuItemSize MeasureMenuItemSize(bool separator, int bandWidth, int textWidth, int textHeight, bool emptyText) {
  if (separator) return {1, 10};
  int width = bandWidth + kMenuImageSize + textWidth + 6;
  if (!emptyText) width += 8;
  int height = textHeight + 2;
  if (height <= 18) height = 20;
  return {width, std::max(height, 20)};
}

std::vector<GradientStrip> GradientStrips(const RECT& rect, COLORREF first, COLORREF second) {
  const int dr = GetRValue(second) - GetRValue(first);
  const int dg = GetGValue(second) - GetGValue(first);
  const int db = GetBValue(second) - GetBValue(first);
  // One strip per unit of the largest channel change, so no channel jumps by more than one between
  // strips; equal colours give no strips.
  const int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  std::vector<GradientStrip> strips;
  if (steps == 0) return strips;
  // Truncated edges let the strips meet: black to (100,50,0) over 200 pixels gives strip i at
  // 2i..2i+2 with red i and green i/2, and the last strip has red 99.
  const double stepWidth = static_cast<double>(rect.right - rect.left) / steps;
  for (int i = 0; i < steps; ++i) {
    const auto component = [&](int base, int diff) { return static_cast<BYTE>(base + diff * i / steps); };
    strips.push_back({rect.left + static_cast<int>(stepWidth * i), rect.left + static_cast<int>(stepWidth * (i + 1)),
                      RGB(component(GetRValue(first), dr), component(GetGValue(first), dg),
                          component(GetBValue(first), db))});
  }
  return strips;
}

int BandSourceY(int alignment, int itemTop, int clipTop, int clipBottom, int bitmapHeight) {
  // Alignment 0 puts band row 0 at the item's top. Otherwise the band's bottom row meets the clip
  // box bottom: with clip 0..300 and a band 200 high, an item at 120 starts at band row
  // 120+0+200-300 = 20, and one at 0 starts at row -100.
  if (alignment == 0) return itemTop;
  return itemTop + clipTop + bitmapHeight - clipBottom;
}

}  // namespace toolkit

void FillGradient(CDC& dc, const RECT& rect, COLORREF first, COLORREF second) {
  for (const toolkit::GradientStrip& strip : toolkit::GradientStrips(rect, first, second))
    dc.FillSolidRect(RECT{strip.left, rect.top, strip.right, rect.bottom}, strip.colour);
}

void FillDithered(CDC& dc, const RECT& rect, COLORREF colour) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  QImage pattern(w, h, QImage::Format_RGB32);
  const QRgb on = platform::ui::ToQColor(colour).rgb();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pattern.setPixel(x, y, ((rect.left + x + rect.top + y) % 2 == 0) ? on : qRgb(255, 255, 255));
  dc.DrawImage(rect.left, rect.top, pattern);
}

namespace {
// Colour indices: 0 background, 1 text, 2 selected text, 4 disabled text, 6 and 7 the separator's
// light and dark rows, 9 and 10 the selection fill ends.
struct MenuLook {
  std::array<COLORREF, toolkit::kMenuColours> colours{};
  std::unordered_map<UINT, int> images;
};

MenuLook& Look() {
  // Read from the system colours once, on first use; ResetColors reads them again.
  static MenuLook look = [] {
    MenuLook l;
    l.colours = {GetSysColor(COLOR_MENU),        GetSysColor(COLOR_MENUTEXT),    GetSysColor(COLOR_HIGHLIGHTTEXT),
                 GetSysColor(COLOR_HIGHLIGHT),   GetSysColor(COLOR_GRAYTEXT),    GetSysColor(COLOR_3DLIGHT),
                 GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),  GetSysColor(COLOR_3DDKSHADOW),
                 GetSysColor(COLOR_HIGHLIGHT),   GetSysColor(COLOR_MENU)};
    return l;
  }();
  return look;
}

COLORREF C(int index) { return Look().colours[static_cast<std::size_t>(index)]; }

// The check mark: a tick drawn in the current text colour.
void DrawCheckMark(CDC& dc, const RECT& box, COLORREF colour) {
  QPainter* p = dc.Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setPen(QPen(platform::ui::ToQColor(colour), 2));
  const int w = box.right - box.left, h = box.bottom - box.top;
  // The points are fractions of the box, so the tick scales with it; antialiasing is off for a
  // hard 2-pixel line.
  const QPointF a(box.left + w * 0.22, box.top + h * 0.52), b(box.left + w * 0.42, box.top + h * 0.72),
      c(box.left + w * 0.78, box.top + h * 0.30);
  p->drawLine(a, b);
  p->drawLine(b, c);
  p->restore();
}

RECT Shrink(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }
}  // namespace

// Constructors touch the table so the system colours are read before any colour is used.
COwnerDrawMenu::COwnerDrawMenu() { Look(); }

COwnerDrawMenu::COwnerDrawMenu(HMENU existing) {
  Look();
  if (Attach(std::move(existing))) ConvertToOwnerDraw();
}

COwnerDrawMenu::~COwnerDrawMenu() = default;

bool COwnerDrawMenu::LoadMenu(int menuId, int subPosition, const CBitmap* band, const UINT* commandIds,
                              const int* bitmapIds, int count) {
  // loaded_ keeps the whole loaded menu alive while its sub-menu is attached; conversion waits for
  // TrackPopupMenu.
  if (!loaded_.LoadMenu(menuId)) return false;
  subPosition_ = subPosition;
  Attach(loaded_.GetSubMenu(subPosition));
  // The whole image map is replaced: emptied, then filled with the pairs given.
  Look().images.clear();
  // The map is shared, so this changes the images of every menu in the process.
  if (commandIds && bitmapIds && count > 0) {
    for (int i = 0; i < count; ++i) Look().images[commandIds[i]] = bitmapIds[i];
  }
  if (band) {
    band_ = band;
    bandWidth_ = band->Width();
  }
  return true;
}

void COwnerDrawMenu::SetItemImage(UINT commandId, int bitmapId) { Look().images[commandId] = bitmapId; }

bool COwnerDrawMenu::SetColor(int index, COLORREF colour) {
  if (index < 0 || index >= toolkit::kMenuColours) return false;
  Look().colours[static_cast<std::size_t>(index)] = colour;
  return true;
}

COLORREF COwnerDrawMenu::GetColor(int index) {
  if (index < 0 || index >= toolkit::kMenuColours) return 0;
  return C(index);
}

void COwnerDrawMenu::SetGradientColors(COLORREF first, COLORREF second) {
  // These are the selection fill ends; DrawItem fills solid when they are equal.
  SetColor(9, first);
  SetColor(10, second);
}

void COwnerDrawMenu::ResetColors() {
  const MenuLook fresh = [] {
    MenuLook l;
    l.colours = {GetSysColor(COLOR_MENU),        GetSysColor(COLOR_MENUTEXT),    GetSysColor(COLOR_HIGHLIGHTTEXT),
                 GetSysColor(COLOR_HIGHLIGHT),   GetSysColor(COLOR_GRAYTEXT),    GetSysColor(COLOR_3DLIGHT),
                 GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),  GetSysColor(COLOR_3DDKSHADOW),
                 GetSysColor(COLOR_HIGHLIGHT),   GetSysColor(COLOR_MENU)};
    return l;
  }();
  Look().colours = fresh.colours;
}

void COwnerDrawMenu::ConvertToOwnerDraw() {
  if (!menu_) return;
  // Rebuilt on each call; each item gets the pointer to its new record in this same pass.
  records_.clear();
  children_.clear();
  for (int position = 0; position < GetMenuItemCount(); ++position) {
    auto record = std::make_unique<ItemRecord>();
    const std::string text = GetMenuString(position);
    // At most 255 bytes, never cutting a character in two.
    std::size_t length = std::min<std::size_t>(text.size(), 255);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    // A three-byte character at bytes 253..255 makes length back off from 255 to 253, so that
    // character is dropped whole.
    std::memcpy(record->text, text.data(), length);
    record->length = static_cast<int>(length);
    record->bandWidth = bandWidth_;
    const UINT state = GetMenuState(position);
    if (HMENU sub = GetSubMenu(position)) {
      // A fresh menu object: sub-menus have no band of their own.
      auto child = std::make_unique<COwnerDrawMenu>();
      child->Attach(sub);
      child->ConvertToOwnerDraw();
      children_.push_back(std::move(child));
    }
    // Separators stay separators: owner-drawn, but never selectable.
    const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    // The command id is kept and only these four state bits carry over; the record becomes the
    // item data.
    ModifyMenu(position, MF_BYPOSITION | MF_OWNERDRAW | keep, GetMenuItemID(position),
               reinterpret_cast<std::uintptr_t>(record.get()));
    records_.push_back(std::move(record));
  }
}

int COwnerDrawMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  // Menus loaded by LoadMenu are converted again at each popup, so items changed since then are
  // owner-drawn too.
  if (subPosition_ >= 0) ConvertToOwnerDraw();
  return CMenu::TrackPopupMenu(flags, x, y, owner, rect);
}

void COwnerDrawMenu::MeasureMenuItemText(MenuMeasureInfo& info) {
  const auto* record = reinterpret_cast<const ItemRecord*>(info.itemData);
  if (info.itemID == 0 || !record) {
    const auto size = toolkit::MeasureMenuItemSize(true, 0, 0, 0, true);
    info.itemWidth = static_cast<UINT>(size.width);
    info.itemHeight = static_cast<UINT>(size.height);
    return;
  }
  const QFontMetrics metrics(DefaultGuiFont());
  const QString text = QString::fromUtf8(record->text, record->length);
  // The whole text is measured, tab and accelerator included, in the default GUI font.
  const auto size = toolkit::MeasureMenuItemSize(false, record->bandWidth, metrics.horizontalAdvance(text),
                                                 metrics.height(), record->length == 0);
  info.itemWidth = static_cast<UINT>(size.width);
  info.itemHeight = static_cast<UINT>(size.height);
}

void COwnerDrawMenu::MeasureItem(MenuMeasureInfo& info) { MeasureMenuItemText(info); }

void COwnerDrawMenu::DrawBand(CDC& dc, const RECT& item) {
  if (!band_ || band_->IsNull() || (alignment_ != 0 && alignment_ != 1)) return;
  const int w = bandWidth_, h = band_->Height();
  const RECT clip = dc.GetClipBox();
  const int sourceY = toolkit::BandSourceY(alignment_, item.top, clip.top, clip.bottom, h);
  const int itemHeight = item.bottom - item.top;
  // Copied row by row. Rows inside the bitmap are blitted; rows above or below it take the colour
  // of the band's top-left or bottom-left pixel, so the band extends in solid colour.
  for (int row = 0; row < itemHeight; ++row) {
    const int sy = sourceY + row;
    if (sy >= 0 && sy < h) {
      dc.BitBlt(item.left, item.top + row, w, 1, *band_, 0, sy);
    } else {
      const COLORREF fill = sy < 0 ? band_->GetPixel(0, 0) : band_->GetPixel(0, h - 1);
      dc.FillSolidRect(item.left, item.top + row, w, 1, fill);
    }
  }
}

// Returns whether an image or check was drawn; when it was, DrawItem moves the text and the
// highlight to the right.
bool COwnerDrawMenu::DrawImageOrCheck(CDC& dc, const RECT& box, UINT id, UINT state) {
  const bool selected = state & ODS_SELECTED;
  const bool disabled = state & (ODS_DISABLED | ODS_GRAYED);
  const bool checked = state & ODS_CHECKED;
  auto image = Look().images.find(id);
  if (image != Look().images.end()) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // A 20 x 20 frame centred in the box. Checked items look pressed, and are dithered unless
    // selected; selected unchecked items look raised; disabled items get no frame.
    const RECT frame{cx - 10, cy - 10, cx + 10, cy + 10};
    if (!disabled) {
      if (checked) {
        dc.Draw3dRect(frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_WINDOW));
        if (!selected) FillDithered(dc, Shrink(frame, 1), C(0));
      } else if (selected) {
        dc.Draw3dRect(frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      }
    }
    const RECT inner = Shrink(frame, 2);
    const QImage picture = platform::ui::LoadBitmapResource(image->second);
    if (!disabled) DrawBitmapCell(dc, picture, inner.left, inner.top, 1, 0, 1, 0);
    else dc.BitBlt(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, picture, 0, 0);
    return true;
  }
  // Without an image, only checked items draw anything: a pressed frame with a tick.
  if (!checked) return false;
  const RECT frame = Shrink(box, 2);
  dc.Draw3dRect(frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_WINDOW));
  // The tick takes the text colour DrawItem has just set, or the disabled colour.
  COLORREF colour = dc.GetTextColor();
  if (disabled) colour = C(4);
  else if (!selected) FillDithered(dc, Shrink(frame, 1), C(0));
  DrawCheckMark(dc, RECT{frame.left, frame.top + 1, frame.right, frame.bottom + 1}, colour);
  return true;
}

void COwnerDrawMenu::DrawItem(const MenuDrawInfo& info) {
  CDC& dc = *info.dc;
  const auto* record = reinterpret_cast<const ItemRecord*>(info.itemData);
  RECT rect = info.rcItem;
  if (band_) {
    DrawBand(dc, rect);
    rect.left += bandWidth_;
  }
  dc.FillSolidRect(rect, C(0));
  if (info.itemID == 0 || !record) {
    // An etched line: a dark row at top+4 over a light row at top+5.
    dc.FillSolidRect(rect.left, rect.top + 4, rect.right - rect.left, 1, C(7));
    dc.FillSolidRect(rect.left, rect.top + 5, rect.right - rect.left, 1, C(6));
    return;
  }
  const bool selected = info.itemState & ODS_SELECTED;
  const bool disabled = info.itemState & (ODS_DISABLED | ODS_GRAYED);
  // Set before the image or check is drawn, because the tick reads it.
  dc.SetTextColor(disabled ? C(4) : selected ? C(2) : C(1));
  const RECT box{rect.left + 1, rect.top, rect.left + toolkit::kMenuImageSize + 5, rect.bottom};
  const bool drawn = DrawImageOrCheck(dc, box, info.itemID, info.itemState);
  if (drawn) rect.left += toolkit::kMenuImageSize + 6;
  // The fill starts after the image column when something was drawn there, and covers the whole
  // item otherwise.
  if (selected) {
    if (C(9) == C(10)) dc.FillSolidRect(rect, C(9));
    else FillGradient(dc, rect, C(9), C(10));
  }
  // Text starts 2 pixels past the shifted edge, or past the image column when nothing was drawn;
  // the right kMenuImageSize pixels stay free.
  RECT text{drawn ? rect.left + 2 : rect.left + toolkit::kMenuImageSize + 8, rect.top,
            rect.right - toolkit::kMenuImageSize, rect.bottom};
  const std::string whole(record->text, static_cast<std::size_t>(record->length));
  // Split at the first tab: the label is drawn left-aligned and the rest right-aligned as the
  // accelerator.
  const auto tab = whole.find('\t');
  const std::string label = whole.substr(0, tab);
  const std::string accelerator = tab == std::string::npos ? std::string() : whole.substr(tab + 1);
  dc.SetBkMode(TRANSPARENT);
  // Disabled, unselected items are drawn embossed and nothing more.
  if (disabled && !selected) {
    dc.DrawEmbossedText(label, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accelerator.empty()) dc.DrawEmbossedText(accelerator, text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    return;
  }
  dc.SetTextColor(!disabled ? (selected ? C(2) : C(1)) : C(4));
  dc.DrawText(label, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (!accelerator.empty()) {
    RECT right = text;
    dc.DrawText(accelerator, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}
