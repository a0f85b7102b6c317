// The disc server's decisions, apart from windows and processes.
#pragma once

#include <string>
#include <string_view>

namespace discsprite {
// "DiscSpriteAutoPlay": on when the text is TRUE in any letter case.
bool IsDiscSpriteAutoPlayOn(std::string_view value);
// The text written back for the flag.
const char* AutoPlayText(bool on);
// VarnPlayer's own "AutoPlayInsertCd": it plays an inserted disc itself only for exactly "TRUE".
bool VideoPlayerPlaysDiscsItself(std::string_view value);
// Disc types the server starts VarnPlayer for: Video CD, Video CD with segments, DVD-Video.
bool IsVideoDisc(int discType);
// The argument VarnPlayer gets for a disc in the drive given as its root ("E:\").
std::string DiscAddress(std::string_view driveRoot);
}  // namespace discsprite
