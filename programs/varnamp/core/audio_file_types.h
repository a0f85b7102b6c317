// The rows of the file association page: the ExtList entries with the extension, class and
// description each stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnamp {

inline constexpr const char* kDefaultExtList = "mp3:mp2:mp1:wav:cda:mid:midi:m3u";

struct AudioFileTypeRow {
  std::string text;       // the entry as ExtList has it ("mp3" or ".wav")
  std::string extension;  // with its leading dot
  std::string progId;     // "varnamp" + extension
  int descriptionId = 0;  // string id of the type's description
};

// The string id describing an entry (with or without its dot, any case).
int AudioTypeDescriptionId(std::string_view entry);
// ExtList (as read into 260 bytes) split at ':'; empty pieces make no row.
std::vector<AudioFileTypeRow> AudioFileTypeRows(std::string_view extList);

}  // namespace varnamp
