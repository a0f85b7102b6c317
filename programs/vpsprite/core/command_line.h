// The converter's one-argument command line: "file:<path>" opens that file on the single-file
// page, "disk:<drive>" ("disk:E:\") the Video CD page on that drive. Prefixes are compared
// without regard to letter case; any other text is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ConverterCommandLine {
  std::optional<int> sourcePage;  // 0 or 2 when a prefix was recognised
  std::string filePath;           // after "file:"
  std::string driveText;          // after "disk:"
};

ConverterCommandLine ParseConverterCommandLine(std::string_view text);
