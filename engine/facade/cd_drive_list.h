// EnumCdDrives of the engine object over a list of drive roots.
#pragma once

#include <string>
#include <vector>

// Zeroes buf over bufSize bytes, copies each 4-byte root ("X:\" and NUL) whose slot fits,
// and reports the number of drives and, with buf, 4 bytes per drive.
int EnumCdDrivesInto(const std::vector<std::string>& roots, int* count, char* buf, int bufSize, int* bytes);
