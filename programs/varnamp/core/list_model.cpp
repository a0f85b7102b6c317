/*
 * Implements the playlist without a window: a vector of items with stable ids, plus indices for
 * the top row, focus, current item and drag marker, which are each either -1 or an index into the
 * list. SetMetrics and SetClientSize both call Relayout, which derives the visible row count and
 * text width that scrolling, hit testing, ItemRect and the thumb all read. NextItem and
 * PreviousItem move the current item in sequence or through the injected random generator, then
 * scroll it into view. The drag marker is an ordinary item that is inserted, moved by rotation and
 * removed again. LengthText and FitText format the length column and shorten titles to a pixel
 * width.
 */
#include "programs/varnamp/core/list_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace varnamp {
namespace {

// Height in pixels of each scroll-bar arrow; the track lies between the two arrows, so a client 40
// pixels high leaves a track of 8.
constexpr int kArrowSize = 16;
// Smallest thumb height; Thumb widens a shorter thumb around its centre.
constexpr int kMinThumb = 6;
// Spare pixels FitText demands beyond a text's measured width.
constexpr int kFitSlack = 5;

// Seeds a Mersenne Twister from the steady clock and holds it by shared_ptr, so the returned
// std::function can be copied and the copies share one sequence. Count must be at least 1, which
// NextItem and PreviousItem ensure by returning early on an empty list.
CListModel::RandomIndex DefaultRandom() {
  auto engine = std::make_shared<std::mt19937>(
      static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return [engine](int count) { return std::uniform_int_distribution<int>(0, count - 1)(*engine); };
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx; FitText cuts only before other bytes, so
// no character is split.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

CListModel::CListModel() : random_(DefaultRandom()) {}

// Linear search by id, which lets an index be found again after edits have shifted the items.
int CListModel::IndexOf(PlaylistItemId id) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

// Any position below -1 means append; a position at or past the count is refused instead of
// appended. Example: with 3 items, position 3 returns 0, while -1 appends at index 3.
int CListModel::InsertItem(std::string title, std::string path, int seconds, int position) {
  position = std::max(position, -1);
  if (position != -1 && position >= Count()) return 0;
  PlaylistItem item;
  item.title = std::move(title);
  item.path = std::move(path);
  item.seconds = std::max(seconds, -1);
  item.id = nextId_++;
  if (position == -1) {
    items_.push_back(std::move(item));
  } else {
    items_.insert(items_.begin() + position, std::move(item));
    // An insert at or before the focus pushes the focused item down one, so the focus still names
    // the same item.
    if (focus_ >= position && focus_ + 1 < Count()) ++focus_;
  }
  // The first item in a list without focus becomes focused and selected, so keyboard moves have a
  // starting point.
  if (focus_ == -1 && !items_.empty()) {
    items_.front().selected = true;
    focus_ = 0;
  }
  return 1;
}

// Called whenever the list becomes empty, so that no current, focus or marker index points past
// the end and any drag ends.
void CListModel::ResetPositions() {
  top_ = 0;
  current_ = focus_ = marker_ = -1;
  dragging_ = false;
}

int CListModel::RemoveItems(int first, int count) {
  if (first >= Count() || first < -1 || count <= 0) return 0;
  if (first == -1) {
    items_.clear();
    ResetPositions();
    return 1;
  }
  // A count that runs past the end is cut to what remains: first 8 with count 5 on 10 items
  // removes 2.
  const int removed = std::min(count, Count() - first);
  items_.erase(items_.begin() + first, items_.begin() + first + removed);
  // Keeps the top row from starting after the removed range.
  if (top_ > first) top_ = first;
  if (focus_ >= first) focus_ = std::max(focus_ - count, -1);
  return 1;
}

int CListModel::RemoveSelected() {
  int lastRemoval = -1;
  for (int i = 0; i < Count();) {
    if (items_[static_cast<size_t>(i)].selected) {
      items_.erase(items_.begin() + i);
      lastRemoval = i;
    } else {
      ++i;
    }
  }
  // lastRemoval is where the last removed item stood in the shrunken list; the top row is pulled
  // back to it. Example: top 5 with only item 1 selected gives a top of 1.
  top_ = std::min(top_, std::max(lastRemoval, 0));
  if (items_.empty()) ResetPositions();
  return 1;
}

int CListModel::SwapItems(int a, int b) {
  if (!IsValid(a) || !IsValid(b)) return 0;
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  return 1;
}

// Rotates a range so the items between shift by one. Example: A B C D, from 0 to 2 gives B C A D;
// from 2 to 0 gives C A B D.
int CListModel::MoveItem(int from, int to) {
  if (!IsValid(from) || !IsValid(to)) return 0;
  const auto first = items_.begin();
  if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
  else std::rotate(first + to, first + from, first + from + 1);
  return 1;
}

int CListModel::SelectOnly(int index, bool value) {
  if (!IsValid(index)) return 0;
  for (PlaylistItem& item : items_) item.selected = false;
  items_[static_cast<size_t>(index)].selected = value;
  focus_ = index;
  return 1;
}

void CListModel::SetAllSelected(bool value, bool all) {
  for (PlaylistItem& item : items_) item.selected = all ? value : !item.selected;
}

int CListModel::FirstSelected() const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) return i;
  return -1;
}

// Shift selects exactly the range from the focus to the clicked item and keeps the focus as the
// anchor; adding Ctrl then toggles the clicked item itself. Ctrl alone toggles one item and moves
// the focus to it. Example: with focus 2, a Shift click on 5 selects items 2 to 5 and the focus
// stays 2.
void CListModel::Click(int index, bool shift, bool ctrl) {
  if (!IsValid(index)) return;
  if (shift) {
    if (!IsValid(focus_)) focus_ = index;
    const int low = std::min(focus_, index);
    const int high = std::max(focus_, index);
    for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)].selected = i >= low && i <= high;
    if (ctrl) items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
  } else if (ctrl) {
    items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
    focus_ = index;
  } else {
    SelectOnly(index, true);
  }
}

void CListModel::SetCurrentIndex(int index) {
  if (items_.empty()) return;
  // On a non-empty list an invalid index falls back to item 0.
  current_ = IsValid(index) ? index : 0;
  EnsureCurrentVisible();
}

int CListModel::GetCurrentIndex() {
  if (items_.empty()) return -1;
  if (!IsValid(current_)) current_ = 0;
  return current_;
}

void CListModel::SetPlayOrder(int mode) {
  // Unknown modes are ignored, so the previous order stays.
  if (mode == kOrderSequential || mode == kOrderRandom) order_ = mode;
}

// Sequential order wraps from the last item to 0, and from a current of -1 it starts at 0. Random
// order clamps the generator's answer into range. Example: with 4 items and current 3, the next
// item is 0.
int CListModel::NextItem() {
  if (items_.empty()) return -1;
  int next = 0;
  if (order_ == kOrderRandom) {
    next = std::clamp(random_(Count()), 0, Count() - 1);
  } else {
    next = current_ < -1 || current_ + 1 >= Count() ? 0 : current_ + 1;
  }
  current_ = next;
  EnsureCurrentVisible();
  return current_;
}

// Sequential order steps back one; from item 0, or with no current item, it wraps to the last
// item. Example: with 4 items and current 0, the previous item is 3.
int CListModel::PreviousItem() {
  if (items_.empty()) return -1;
  int previous = Count() - 1;
  if (order_ == kOrderRandom) {
    previous = std::clamp(random_(Count()), 0, Count() - 1);
  } else if (current_ - 1 >= 0) {
    previous = std::min(current_ - 1, Count() - 1);
  }
  current_ = previous;
  EnsureCurrentVisible();
  return current_;
}

void CListModel::SetMetrics(const ListMetrics& metrics) {
  metrics_ = metrics;
  Relayout();
}

void CListModel::SetClientSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Relayout();
}

void CListModel::Relayout() {
  const int pitch = metrics_.rowGap + metrics_.lineHeight;
  rows_ = pitch > 0 ? std::max((height_ - metrics_.rowGap) / pitch, 0) : 0;
  textWidth_ = std::max(ItemArea().right - 2 * metrics_.leftMargin, 0);
}

void CListModel::SetTopIndex(int top) { top_ = std::max(top, 0); }

RECT CListModel::ItemArea() const { return RECT{0, 0, std::max(width_ - metrics_.scrollBarWidth, 0), height_}; }

RECT CListModel::UpArrow() const {
  const int left = std::max(width_ - metrics_.scrollBarWidth, 0);
  return RECT{left, 0, width_, std::min(kArrowSize, height_)};
}

RECT CListModel::DownArrow() const {
  const int left = std::max(width_ - metrics_.scrollBarWidth, 0);
  return RECT{left, std::max(height_ - kArrowSize, 0), width_, height_};
}

RECT CListModel::Track() const {
  const int left = std::max(width_ - metrics_.scrollBarWidth, 0);
  const int top = std::min(kArrowSize, height_);
  return RECT{left, top, width_, std::max(height_ - kArrowSize, top)};
}

// The thumb's height is the visible share of the track, and its top is the top row's share; 64-bit
// products keep large counts from overflowing. Example: a track of 100 starting at 16, 50 items,
// 10 rows and top 20 give height 20 and top 16+40 = 56.
RECT CListModel::Thumb() const {
  const RECT track = Track();
  const long long trackHeight = track.bottom - track.top;
  if (items_.empty() || trackHeight <= 0) return RECT{0, 0, 0, 0};
  const long long count = Count();
  const long long shown = std::min<long long>(count, rows_);
  long long height = shown * trackHeight / count;
  long long top = track.top + trackHeight * top_ / count;
  if (height < kMinThumb) {
    // The widened thumb is centred where the true, thinner one would have been.
    top += height / 2 - kMinThumb / 2;
    height = kMinThumb;
  }
  // A widened thumb at either end stays in its track, off the arrows.
  top = std::clamp<long long>(top, track.top, std::max<long long>(track.bottom - height, track.top));
  return RECT{track.left + 1, static_cast<LONG>(top), track.right - 1, static_cast<LONG>(top + height)};
}

bool CListModel::ItemRect(int index, RECT* rect) const {
  const int row = index - top_;
  if (!IsValid(index) || row < 0 || row >= rows_) return false;
  const int pitch = metrics_.rowGap + metrics_.lineHeight;
  const int top = metrics_.rowGap + row * pitch;
  if (rect != nullptr) *rect = RECT{metrics_.leftMargin, top, metrics_.leftMargin + textWidth_, top + pitch};
  return true;
}

// y is clamped to the visible rows, so points above or below them hit the first or last shown row.
// Past the list's end the last item is returned, and the minimum pitch of 1 avoids dividing by
// zero.
int CListModel::HitTest(POINT point) const {
  if (items_.empty()) return -1;
  const int pitch = std::max(metrics_.rowGap + metrics_.lineHeight, 1);
  const int row = std::clamp((static_cast<int>(point.y) - metrics_.rowGap) / pitch, 0, std::max(rows_ - 1, 0));
  return std::min(top_ + row, Count() - 1);
}

bool CListModel::ScrollRowDown() {
  // Stops once the last item is visible: with 20 items and 6 rows the top goes no further than 14.
  if (top_ + 1 > Count() - rows_) return false;
  ++top_;
  return true;
}

bool CListModel::ScrollRowUp() {
  if (top_ <= 0) return false;
  --top_;
  return true;
}

bool CListModel::PageDown() {
  const int before = top_;
  if (top_ + rows_ >= Count()) return false;
  // Advances a whole page but never past the top that puts the last item on the bottom row.
  // Example: with 20 items, 6 rows and top 10, 16 is not below 14, so the top becomes 14.
  top_ = top_ + rows_ < Count() - rows_ ? top_ + rows_ : Count() - rows_;
  return top_ != before;
}

bool CListModel::PageUp() {
  const int before = top_;
  top_ = std::max(top_ - rows_, 0);
  return top_ != before;
}

// How far the thumb's top can move: the track less the thumb's unwidened height. Example: track
// 100, 50 items and 10 rows give 80.
int CListModel::ThumbTravel() const {
  const RECT track = Track();
  const long long trackHeight = track.bottom - track.top;
  if (items_.empty() || trackHeight <= 0) return 0;
  return static_cast<int>(trackHeight - std::min<long long>(Count(), rows_) * trackHeight / Count());
}

// Example: with a track of 100, 50 items and 10 rows, position 40 gives a top of 50*40/100 = 20,
// below the limit of 40.
void CListModel::ScrollToThumb(int position) {
  const RECT track = Track();
  const long long trackHeight = track.bottom - track.top;
  if (items_.empty() || trackHeight <= 0) {
    top_ = 0;
    return;
  }
  const long long clamped = std::clamp(position, 0, ThumbTravel());
  // The thumb's height is rounded down, so its travel (and this quotient) can overshoot:
  // the last row stays at the bottom instead of scrolling a long list out of sight.
  top_ = static_cast<int>(std::min<long long>(Count() * clamped / trackHeight, std::max(Count() - rows_, 0)));
}

// The view stays put when the current item lies strictly between the top row and the page's end.
// Otherwise the current item is centred, or pinned to the top near the start, or the last page is
// shown near the end. Example: with 50 items, 10 rows and top 0, current 30 gives a top of 25.
void CListModel::EnsureCurrentVisible() {
  if (!IsValid(current_)) return;
  if (current_ > top_ && current_ < top_ + rows_) return;
  const int half = rows_ / 2;
  if (top_ + half >= Count()) top_ = current_;
  else if (current_ + half >= Count()) top_ = Count() - rows_;
  else if (current_ - half <= 0) top_ = current_;
  else top_ = current_ - half;
  top_ = std::max(top_, 0);
}

// Clears all selections and selects only the new focus. A focus above the view selects the top
// row, and the last item keeps the focus. Inside the page the focus steps down. From the page's
// last row it scrolls one row and steps, unless the last page is already shown.
void CListModel::MoveDown(bool scrollOnly) {
  if (scrollOnly) {
    ScrollRowDown();
    return;
  }
  if (items_.empty()) return;
  for (PlaylistItem& item : items_) item.selected = false;
  int chosen = top_;
  if (focus_ < top_ || focus_ >= Count()) {
    chosen = top_;
  } else if (focus_ + 1 >= Count()) {
    chosen = focus_;
  } else if (focus_ + 1 < top_ + rows_) {
    chosen = focus_ + 1;
  } else if (top_ + 1 > Count() - rows_) {
    chosen = focus_;
  } else if (focus_ == top_ + rows_ - 1) {
    ++top_;
    chosen = focus_ + 1;
  }
  chosen = std::clamp(chosen, 0, Count() - 1);
  items_[static_cast<size_t>(chosen)].selected = true;
  focus_ = chosen;
}

// A focus off the page selects the page's last shown row, and item 0 keeps the focus. Otherwise
// the focus steps up, scrolling one row when it leaves the top.
void CListModel::MoveUp(bool scrollOnly) {
  if (scrollOnly) {
    ScrollRowUp();
    return;
  }
  if (items_.empty()) return;
  for (PlaylistItem& item : items_) item.selected = false;
  int chosen = focus_;
  if (focus_ < top_ || focus_ >= top_ + rows_ || focus_ >= Count()) {
    chosen = std::min(top_ + std::max(rows_, 1) - 1, Count() - 1);
  } else if (focus_ - 1 < 0) {
    chosen = focus_;
  } else if (focus_ - 1 >= top_) {
    chosen = focus_ - 1;
  } else {
    --top_;
    chosen = focus_ - 1;
  }
  chosen = std::clamp(chosen, 0, Count() - 1);
  items_[static_cast<size_t>(chosen)].selected = true;
  focus_ = chosen;
}

// The marker is a real item that is marked infoDone, so the media worker never asks about it, and
// an invalid position appends it. While a drag is under way a second call does nothing, so only
// one marker can exist.
void CListModel::BeginMarker(int position) {
  if (dragging_) return;
  const int at = IsValid(position) ? position : -1;
  InsertItem(std::string(kMarkerTitle), std::string(kMarkerPath), -1, at);
  const int index = at == -1 ? Count() - 1 : at;
  items_[static_cast<size_t>(index)].infoDone = true;
  marker_ = index;
  dragging_ = true;
}

void CListModel::MoveMarker(int index) {
  if (!dragging_ || !IsValid(index) || index == marker_) return;
  // The move rotates the marker into place, so the other items keep their order, and marker_
  // follows it.
  if (MoveItem(marker_, index)) marker_ = index;
}

void CListModel::EndMarker() {
  if (!dragging_) return;
  // The marker is removed by its index, so marker_ must still name the marker row here.
  RemoveItems(marker_, 1);
  dragging_ = false;
}

// Zero or unknown lengths give no text. Example: 3725 s prints as " 1:02:05", 65 s as " 1:05" and
// 7 s as "07".
std::string LengthText(int seconds) {
  if (seconds <= 0) return {};
  const int hours = seconds / 3600, minutes = (seconds % 3600) / 60, rest = seconds % 60;
  char text[32];
  if (hours > 0) std::snprintf(text, sizeof text, "%2d:%02d:%02d", hours, minutes, rest);
  else if (minutes > 0) std::snprintf(text, sizeof text, "%2d:%02d", minutes, rest);
  else std::snprintf(text, sizeof text, "%02d", rest);
  return text;
}

// The text comes back whole when it fits. Otherwise a binary search over character ends finds the
// longest prefix whose width, with "..." and the slack, fits. A single character that is too wide
// simply gets "..." after it.
std::string FitText(std::string_view text, int available, const TextWidthFunction& width) {
  if (text.empty() || width(text) + kFitSlack <= available) return std::string(text);
  // Ends of whole characters, from one character up to all but the last.
  std::vector<size_t> ends;
  for (size_t i = 1; i < text.size(); ++i)
    if (!IsContinuationByte(text[i])) ends.push_back(i);
  if (ends.empty()) return std::string(text) + "...";
  const int dots = width("...");
  // Widths grow with the prefix: the longest prefix that fits, at least the first character.
  size_t low = 0, high = ends.size();
  // Invariant: ends[low] fits (or is the one-character fallback), and ends[high] does not fit or
  // lies past the last entry. This relies on widths growing with the prefix.
  while (high - low > 1) {
    const size_t middle = (low + high) / 2;
    if (width(text.substr(0, ends[middle])) + dots + kFitSlack <= available) low = middle;
    else high = middle;
  }
  return std::string(text.substr(0, ends[low])) + "...";
}

}  // namespace varnamp
