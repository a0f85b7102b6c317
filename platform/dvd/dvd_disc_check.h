// Checks a DVD-Video disc (folder, image or device) before libdvdnav opens it: a folder holds
// only regular files where the libraries open one (a FIFO would block them for ever), and
// the information files pass CheckVideoManagerIfo / CheckTitleSetIfo.
#pragma once

#include <string>

namespace platform::dvd {

// Empty when the disc may be given to the libraries; otherwise why not.
std::string CheckDvdDisc(const std::string& path);

}  // namespace platform::dvd
