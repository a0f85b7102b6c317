// The toolkit's texts of the players' string tables (the program's own table wins).
#pragma once

namespace toolkit {
constexpr int IDS_DETAILS_COLLAPSED = 102;
constexpr int IDS_DETAILS_EXPANDED = 103;
constexpr int IDS_DEFAULT_TITLE = 104;
constexpr int IDS_DETAIL_INTRO = 105;
constexpr int IDS_NO_DETAIL = 106;
constexpr int IDS_DETAIL_HINT = 107;
constexpr int IDS_DATA_ERROR = 108;
constexpr int IDS_FILE_ERROR = 109;
constexpr int IDS_FILE_READ_ERROR = 110;
// Registers the defaults; cheap to call again.
void RegisterToolkitStrings();
}  // namespace toolkit
