/*
 * Recognises a "file:" or "disk:" prefix without regard to case, using strncasecmp after a length
 * check. It keeps the text after those five characters; any other text leaves every field empty.
 */
#include "programs/vpsprite/core/command_line.h"

#include <strings.h>

namespace {
bool HasPrefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}
}  // namespace

ConverterCommandLine ParseConverterCommandLine(std::string_view text) {
  ConverterCommandLine result;
  if (HasPrefix(text, "file:")) {
    result.sourcePage = 0;
    result.filePath = text.substr(5);
  } else if (HasPrefix(text, "disk:")) {
    result.sourcePage = 2;
    result.driveText = text.substr(5);
  }
  return result;
}
