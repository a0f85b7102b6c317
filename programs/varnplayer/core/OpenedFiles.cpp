/*
 * Expands the open dialog's choice into files to play. A .vpl path, in any case, is read as one
 * path per line and replaced by the lines that name existing regular files. Other paths pass
 * through unchanged and in order.
 */
#include "programs/varnplayer/core/OpenedFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace varnplayer {
namespace {
constexpr std::size_t kLineBytes = 260;

bool IsListFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".vpl";
}
}  // namespace

std::vector<std::string> ReadVideoFileList(const std::filesystem::path& list) {
  std::vector<std::string> files;
  std::ifstream in(list, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kLineBytes - 1) line.resize(kLineBytes - 1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    std::error_code ec;
    // A list that cannot be opened gives no lines. A line naming something missing, a folder, or a
    // path whose check errors is dropped.
    if (!line.empty() && std::filesystem::is_regular_file(line, ec)) files.push_back(line);
  }
  return files;
}

std::vector<std::string> ExpandOpenedFiles(const std::vector<std::string>& chosen) {
  std::vector<std::string> files;
  for (const std::string& path : chosen) {
    if (!IsListFile(path)) {
      files.push_back(path);
      continue;
    }
    for (std::string& item : ReadVideoFileList(path)) files.push_back(std::move(item));
  }
  return files;
}

}  // namespace varnplayer
