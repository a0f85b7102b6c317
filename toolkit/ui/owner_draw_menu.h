// Pop-up menus drawn by the program: a picture band down the left edge, 16 x 16 images or
// check marks, a gradient selection bar, right-aligned accelerators and etched separators.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/menu.h"

namespace toolkit {
constexpr int kMenuColours = 11;
constexpr int kMenuImageSize = 16;

struct MenuItemSize {
  int width = 0;
  int height = 0;
};
// The measured size of an item from its text's size in the menu font.
MenuItemSize MeasureMenuItemSize(bool separator, int bandWidth, int textWidth, int textHeight, bool emptyText);

struct GradientStrip {
  int left = 0;
  int right = 0;
  COLORREF colour = 0;
};
// The strips a horizontal gradient fill draws (none when both colours are equal).
std::vector<GradientStrip> GradientStrips(const RECT& rect, COLORREF first, COLORREF second);
// Band: the bitmap row drawn at the item's top for the alignment (0 top, 1 bottom).
int BandSourceY(int alignment, int itemTop, int clipTop, int clipBottom, int bitmapHeight);
}  // namespace toolkit

void FillGradient(CDC& dc, const RECT& rect, COLORREF first, COLORREF second);
// Pixels whose x + y is even in `colour`, the others white.
void FillDithered(CDC& dc, const RECT& rect, COLORREF colour);

class COwnerDrawMenu : public CMenu {
 public:
  struct ItemRecord {
    char text[256] = {};
    int length = 0;
    int bandWidth = 0;
  };

  COwnerDrawMenu();
  // Attaches to an existing menu and converts all its items, sub-menus included.
  explicit COwnerDrawMenu(HMENU existing);
  ~COwnerDrawMenu() override;

  // Loads a MENU table and takes its sub-menu at subPosition; replaces the whole image map
  // with the pairs given (none: empty); keeps the band bitmap (not owned).
  bool LoadMenu(int menuId, int subPosition, const CBitmap* band, const UINT* commandIds, const int* bitmapIds,
                int count);
  static void SetItemImage(UINT commandId, int bitmapId);
  static bool SetColor(int index, COLORREF colour);
  static COLORREF GetColor(int index);
  static void SetMenuColor(COLORREF colour) { SetColor(0, colour); }
  static void SetGradientColors(COLORREF first, COLORREF second);
  // Back to the system colours (done once at start).
  static void ResetColors();
  void SetSideBand(int alignment) { alignment_ = alignment; }
  void ConvertToOwnerDraw();

  int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr) override;
  void MeasureItem(MenuMeasureInfo& info) override;
  void DrawItem(const MenuDrawInfo& info) override;
  static void MeasureMenuItemText(MenuMeasureInfo& info);

  int ChildCount() const { return static_cast<int>(children_.size()); }

 private:
  // Draws the image or the check mark; true when something was drawn.
  bool DrawImageOrCheck(CDC& dc, const RECT& box, UINT id, UINT state);
  void DrawBand(CDC& dc, const RECT& item);

  CMenu loaded_;
  int subPosition_ = -1;
  std::vector<std::unique_ptr<ItemRecord>> records_;
  std::vector<std::unique_ptr<COwnerDrawMenu>> children_;
  const CBitmap* band_ = nullptr;
  int bandWidth_ = 0;
  int alignment_ = 1;
};
