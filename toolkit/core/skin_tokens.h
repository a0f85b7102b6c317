// Comma-separated values of skin-file lines.
#pragma once

#include <string>

#include "platform/base/win_types.h"

// Returns the text before the first `separator` and removes it (and the separator) from
// `source`; the rest is trimmed at both ends when longer than one character. Without a
// separator the whole source is returned and emptied.
std::string NextToken(std::string& source, char separator);

// "left, top, width, height" to a rectangle; a field that is not a number reads 0.
RECT ParseRectTokens(std::string text);
