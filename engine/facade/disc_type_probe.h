// GetDiscType of the engine object: what kind of disc a drive holds.
#pragma once

// drive: "X:\" (only the first three characters are used). 4 when drive or type is null or
// drive is shorter than 3 characters; else the DiscType is written and 0 returned.
int ProbeDiscType(const char* drive, int* type);
