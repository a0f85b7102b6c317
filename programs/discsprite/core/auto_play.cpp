/*
 * Pure helpers that parse the two auto-play settings, write one back, pick out the video disc
 * types and build the player's disc argument.
 */
#include "programs/discsprite/core/auto_play.h"

#include <algorithm>
#include <cctype>

#include "engine/interface/player_types.h"

namespace discsprite {

bool IsDiscSpriteAutoPlayOn(std::string_view value) {
  // Length is checked first, so "TRUE " fails; each byte is upper-cased before comparing, so
  // "tRuE" passes.
  constexpr std::string_view kTrue = "TRUE";
  return value.size() == kTrue.size() &&
         std::equal(value.begin(), value.end(), kTrue.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

const char* AutoPlayText(bool on) { return on ? "TRUE" : "FALSE"; }

bool VideoPlayerPlaysDiscsItself(std::string_view value) { return value == "TRUE"; }

bool IsVideoDisc(int discType) {
  return discType == kDiscVideoCd || discType == kDiscVideoCdWithSegments || discType == kDiscDvd;
}

std::string DiscAddress(std::string_view driveRoot) { return "disk:" + std::string(driveRoot); }

}  // namespace discsprite
