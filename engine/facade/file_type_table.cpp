/*
 * Answers GetFileTypeInfo from the fixed kFileTypes table, one entry per index.
 */
#include "engine/facade/file_type_table.h"

#include <cstring>

namespace {
// Copies text with its NUL when the buffer is larger than the text.
void CopyWhenItFits(const char* text, char* buffer, int size) {
  const int length = static_cast<int>(std::strlen(text));
  // The buffer must also hold the NUL, so "mpeg" needs a size of at least 5.
  if (buffer != nullptr && size > length) std::memcpy(buffer, text, static_cast<std::size_t>(length) + 1);
}
}  // namespace

int GetFileTypeInfoFromTable(int index, int* category, char* ext, int extSize, int* extLen, char* desc,
                             int descSize, int* descLen) {
  // A text buffer passed without its length pointer is refused before anything is written.
  if ((ext != nullptr && extLen == nullptr) || (desc != nullptr && descLen == nullptr)) return kPlayerBadArgument;
  if (index < 0 || index >= kFileTypeCount) return kPlayerBadArgument;
  const FileTypeEntry& entry = kFileTypes[static_cast<std::size_t>(index)];
  if (extLen != nullptr) *extLen = static_cast<int>(std::strlen(entry.extension)) + 1;
  CopyWhenItFits(entry.extension, ext, extSize);
  if (category != nullptr) *category = entry.category;
  // Only video entries carry a description. For all other entries, desc and descLen are left as
  // they were.
  if (entry.category == kFileCategoryVideo) {
    if (descLen != nullptr) *descLen = static_cast<int>(std::strlen(kVideoFilesDescription)) + 1;
    CopyWhenItFits(kVideoFilesDescription, desc, descSize);
  }
  return kPlayerOk;
}
