// Checks a DVD-Video disc (folder, image or device) before libdvdnav opens it: a folder holds
// only regular files where the libraries open one (a FIFO would block them for ever), the
// information files pass CheckVideoManagerIfo / CheckTitleSetIfo and their navigation
// commands pass CheckDiscCommands.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dvd/dvd_ifo_model.h"

namespace platform::dvd {

// The menu language the navigator asks the disc for.
inline constexpr std::uint16_t kDvdMenuLanguage = 'e' << 8 | 'n';

// Empty when the disc may be given to the libraries (with its navigation in `info`, when
// asked for; left empty for a path that is no disc at all); otherwise why not.
std::string CheckDvdDisc(const std::string& path, DvdDiscInfo* info = nullptr);

}  // namespace platform::dvd
