/*
 * Keeps paths in a vector of strings and builds a double-null block of them on request in a second
 * string, which Clear also frees.
 */
#include "programs/varnplayer/core/file_name_list.h"

#include <cstring>
#include <new>

bool CFileNameList::Add(std::string_view path) {
  try {
    // Capacity grows sixteen at a time, so adding 40 paths reserves at sizes 0, 16 and 32.
    if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.size() + 16);
    paths_.emplace_back(path);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CFileNameList::AddMultiString(const char* block) {
  if (block == nullptr) return true;
  // Each step skips a string and its terminator, and the empty string that closes the block stops
  // the loop, so an empty block adds nothing.
  for (const char* item = block; *item != '\0'; item += std::strlen(item) + 1) {
    if (!Add(item)) return false;
  }
  return true;
}

void CFileNameList::Clear() {
  paths_.clear();
  block_.clear();
  block_.shrink_to_fit();
}

const char* CFileNameList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return paths_[static_cast<std::size_t>(index)].c_str();
}

const char* CFileNameList::GetMultiString() {
  block_.clear();
  for (const std::string& path : paths_) {
    block_ += path;
    block_ += '\0';
  }
  block_ += '\0';  // with the string's own terminator: the closing empty string
  return block_.c_str();
}
