// The file lists of the batch and Video CD pages without their list view: path, type name,
// conversion status, check state, and the header-click sort codes.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kStatusPending = "尚未转换";
inline constexpr const char* kStatusSuccess = "转换成功";
inline constexpr const char* kStatusFailure = "转换失败";

struct SourceItem {
  std::string path;
  std::string typeName;
  std::string status = kStatusPending;
  bool checked = true;
  int image = -1;  // the list view's small icon
};

class SourceList {
 public:
  // `checkedOnly`: only checked items count (the Video CD page).
  explicit SourceList(bool checkedOnly) : checkedOnly_(checkedOnly) {}

  std::vector<SourceItem>& Items() { return items_; }
  const std::vector<SourceItem>& Items() const { return items_; }
  void Add(std::string path, std::string typeName);

  // The first counted item whose status is pending, or -1.
  int NextPending() const;
  void SetItemStatus(int index, bool success);
  int CountPending() const;
  // Every item that did not succeed becomes pending again.
  void ResetStatuses();

  // A header click: column 0 toggles the code between 1 and 2, column 1 between 3 and 4,
  // column 2 between 5 and 6 (a first click gives the odd code); odd sorts ascending.
  void SortByColumn(int column);
  int SortCode() const { return sortCode_; }

 private:
  bool Counts(const SourceItem& item) const { return !checkedOnly_ || item.checked; }

  bool checkedOnly_;
  std::vector<SourceItem> items_;
  int sortCode_ = 2;
};
