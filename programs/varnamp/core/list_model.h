// The playlist without a window: items, selection, focus, scrolling, geometry of rows and
// scroll bar, hit testing and the choice of the next item. The list box draws it and feeds
// it input; everything here is plain arithmetic, so it is tested on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace varnamp {

using PlaylistItemId = std::uint64_t;

struct PlaylistItem {
  std::string title;
  int seconds = -1;  // -1: length unknown
  bool selected = false;
  bool infoDone = false;   // the media-information worker answered (or need not be asked)
  bool infoAsked = false;  // a question to the worker is under way
  std::string path;        // stored media URL
  PlaylistItemId id = 0;   // stable for the item's life, never reused
};

// The drag marker's row.
inline constexpr std::string_view kMarkerTitle = ">>拖拽对象插入该位置<<";
inline constexpr std::string_view kMarkerPath = "NULL";

enum PlayOrder : int { kOrderSequential = 0, kOrderRandom = 1 };

struct ListMetrics {
  int lineHeight = 12;
  int rowGap = 4;
  int leftMargin = 8;
  int scrollBarWidth = 16;
};

class CListModel {
 public:
  // A uniform choice in [0, count) for random order; tests pass a seeded one.
  using RandomIndex = std::function<int(int count)>;

  CListModel();

  // Items.
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsValid(int index) const { return index >= 0 && index < Count(); }
  const PlaylistItem* Item(int index) const { return IsValid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  PlaylistItem* Item(int index) { return IsValid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  int IndexOf(PlaylistItemId id) const;  // -1 when gone

  // 1 on success; 0 when position is neither -1 nor below the count.
  int InsertItem(std::string title, std::string path, int seconds, int position);
  // first -1 removes all; else up to count items from first. 0 for bad arguments.
  int RemoveItems(int first, int count);
  int RemoveSelected();
  int SwapItems(int a, int b);
  // Moves one item to another place; the items between shift by one (their order stays).
  int MoveItem(int from, int to);
  int SelectOnly(int index, bool value);
  // all: every item gets value; otherwise every selection is inverted.
  void SetAllSelected(bool value, bool all);
  int FirstSelected() const;  // -1 when none

  // Mouse selection: a click with Shift and/or Ctrl, as the list box does it.
  void Click(int index, bool shift, bool ctrl);

  // Current item and order.
  void SetCurrentIndex(int index);
  int GetCurrentIndex();  // -1 empty; a current of -1 becomes 0
  int CurrentIndexRaw() const { return current_; }
  int FocusIndex() const { return focus_; }
  void SetFocusIndex(int index) { focus_ = index; }
  void SetPlayOrder(int mode);
  int PlayOrder() const { return order_; }
  void SetRandomIndex(RandomIndex random) { random_ = std::move(random); }
  // The new current index (-1 for an empty list).
  int NextItem();
  int PreviousItem();

  // Geometry. The client size and the font's line height decide the rows.
  void SetMetrics(const ListMetrics& metrics);
  void SetClientSize(int width, int height);
  const ListMetrics& Metrics() const { return metrics_; }
  int Rows() const { return rows_; }
  int TopIndex() const { return top_; }
  void SetTopIndex(int top);
  int TextWidth() const { return textWidth_; }
  RECT ItemArea() const;  // client less the scroll bar strip
  RECT UpArrow() const;
  RECT DownArrow() const;
  RECT Track() const;  // between the arrows
  // The thumb drawn (at least 6 pixels high); empty for an empty list.
  RECT Thumb() const;
  // The row rectangle of an item; false when the item is not shown.
  bool ItemRect(int index, RECT* rect) const;
  // The item under a client y (clamped to the rows; past the end: the last item).
  int HitTest(POINT point) const;

  // Scrolling (all return whether the top index changed).
  bool ScrollRowDown();
  bool ScrollRowUp();
  bool PageDown();
  bool PageUp();
  void ScrollToThumb(int position);  // position in the track, from its top
  void EnsureCurrentVisible();
  // Keyboard moves; scrollOnly (Shift) scrolls without moving the selection.
  void MoveDown(bool scrollOnly);
  void MoveUp(bool scrollOnly);

  // Drag marker.
  bool Dragging() const { return dragging_; }
  int MarkerIndex() const { return marker_; }
  void BeginMarker(int position);
  void MoveMarker(int index);
  void EndMarker();

 private:
  void ResetPositions();
  void Relayout();
  int ThumbTravel() const;

  std::vector<PlaylistItem> items_;
  PlaylistItemId nextId_ = 1;
  int top_ = 0;
  int rows_ = 0;
  int current_ = -1;
  int focus_ = -1;
  int marker_ = -1;
  bool dragging_ = false;
  int order_ = kOrderSequential;
  RandomIndex random_;
  ListMetrics metrics_;
  int width_ = 0;
  int height_ = 0;
  int textWidth_ = 0;
};

// "%#2d:%02d:%02d", "%#2d:%02d", "%02d" or nothing for 0; -1 (unknown) gives nothing.
std::string LengthText(int seconds);

// The text itself when its width + 5 fits; else as many whole UTF-8 characters as fit with
// "..." after them (at least one character).
using TextWidthFunction = std::function<int(std::string_view)>;
std::string FitText(std::string_view text, int available, const TextWidthFunction& width);

}  // namespace varnamp
