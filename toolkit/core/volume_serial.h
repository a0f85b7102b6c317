// Serial number of the disc in a drive.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

// A stable 32-bit serial of the medium behind a drive root ("E:\"), device or image path;
// 0 when the volume cannot be read.
DWORD GetVolumeSerial(std::string_view rootPath);
