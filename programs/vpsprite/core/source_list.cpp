/*
 * Keeps the rows of a source list in a vector and answers the batch run's questions about them:
 * which row comes next, how many are still pending, and which rows go back to pending. Counts
 * decides whether a row takes part, so with checkedOnly_ an unchecked row is neither picked nor
 * counted. Sorting reorders items_ in place, so an index from NextPending holds only until the
 * next sort.
 */
#include "programs/vpsprite/core/source_list.h"

#include <algorithm>

#include <strings.h>

void SourceList::Add(std::string path, std::string typeName) {
  items_.push_back({std::move(path), std::move(typeName), kStatusPending, true});
}

int SourceList::NextPending() const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (Counts(items_[i]) && items_[i].status == kStatusPending) return static_cast<int>(i);
  return -1;
}

void SourceList::SetItemStatus(int index, bool success) {
  // An index outside the list is ignored without any change.
  if (index >= 0 && static_cast<std::size_t>(index) < items_.size())
    items_[static_cast<std::size_t>(index)].status = success ? kStatusSuccess : kStatusFailure;
}

int SourceList::CountPending() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [this](const SourceItem& item) {
    return Counts(item) && item.status == kStatusPending;
  }));
}

void SourceList::ResetStatuses() {
  for (SourceItem& item : items_)
    if (item.status != kStatusSuccess) item.status = kStatusPending;
}

void SourceList::SortByColumn(int column) {
  if (column < 0 || column > 2) return;
  const int odd = 2 * column + 1;
  // From the starting code 2, a first click on column 0 gives 1 (ascending) and a second gives 2
  // (descending). A click on column 1 after that gives 3, because it is not already that column's
  // odd code.
  sortCode_ = sortCode_ == odd ? odd + 1 : odd;
  const bool ascending = sortCode_ % 2 == 1;
  auto text = [column](const SourceItem& item) -> const std::string& {
    return column == 0 ? item.path : column == 1 ? item.typeName : item.status;
  };
  // Stable, so rows with equal text keep their previous relative order. strcasecmp ignores case,
  // so "/A" sorts before "/b".
  std::stable_sort(items_.begin(), items_.end(), [&](const SourceItem& a, const SourceItem& b) {
    const int order = strcasecmp(text(a).c_str(), text(b).c_str());
    return ascending ? order < 0 : order > 0;
  });
}
