// An ordered list of paths with a cached double-null block of all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CFileNameList {
 public:
  CFileNameList() = default;
  virtual ~CFileNameList() = default;

  // False when memory runs out.
  bool Add(std::string_view path);
  // Appends every string of a block ended by an empty string; stops at the first failure.
  bool AddMultiString(const char* block);
  void Clear();

  int GetCount() const { return static_cast<int>(paths_.size()); }
  // Null outside 0..count-1.
  const char* GetAt(int index) const;
  // Every path with its terminator, then one more zero byte. Owned by the list until the
  // next call or Clear.
  const char* GetMultiString();

 private:
  std::vector<std::string> paths_;
  std::string block_;
};
