#include "platform/dvd/dvd_disc_check.h"

#include <dvdread/dvd_reader.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/disc/disc_library_log.h"
#include "platform/dvd/dvd_command_check.h"
#include "platform/dvd/dvd_ifo_check.h"

namespace platform::dvd {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kMaxInfoFileBlocks = 16384;  // 32 MiB, far beyond any real IFO

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The folder libdvdread reads a disc folder's files from: the path itself when it is the
// VIDEO_TS folder, else its VIDEO_TS entry (any case).
fs::path VideoTsFolder(const fs::path& folder) {
  if (Lower(folder.filename().string()) == "video_ts") return folder;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (Lower(entry.path().filename().string()) == "video_ts") return entry.path();
  return {};
}

// Every information, backup and video object file of the folder is a regular file.
std::string CheckFolderFiles(const fs::path& folder) {
  const fs::path videoTs = VideoTsFolder(folder);
  if (videoTs.empty()) return {};  // the library reports the missing folder itself
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(videoTs, error)) {
    const std::string extension = Lower(entry.path().extension().string());
    if (extension != ".ifo" && extension != ".bup" && extension != ".vob") continue;
    if (!fs::is_regular_file(entry.path(), error))
      return "Not a regular file: " + entry.path().string();
  }
  return {};
}

struct DiscCloser {
  void operator()(dvd_reader_t* disc) const { DVDClose(disc); }
};
struct FileCloser {
  void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};

// The title set's (0: the video manager's) information file, whole; nullopt when the disc
// has none or it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadInfoFile(dvd_reader_t* disc, int titleSet) {
  const std::unique_ptr<dvd_file_t, FileCloser> file(DVDOpenFile(disc, titleSet, DVD_READ_INFO_FILE));
  if (!file) return std::nullopt;
  const ssize_t blocks = DVDFileSize(file.get());
  if (blocks < 0 || static_cast<std::size_t>(blocks) > kMaxInfoFileBlocks) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(blocks) * DVD_VIDEO_LB_LEN);
  if (bytes.empty()) return bytes;
  const ssize_t read = DVDReadBytes(file.get(), bytes.data(), bytes.size());
  if (read < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(read));
  return bytes;
}

std::string CheckInfoFiles(const std::string& path, DvdDiscInfo* info) {
  const std::unique_ptr<dvd_reader_t, DiscCloser> disc(DVDOpen2(nullptr, platform::disc::DvdReadLogger(), path.c_str()));
  if (!disc) return {};  // not a disc at all: the navigator says so
  const auto manager = ReadInfoFile(disc.get(), 0);
  if (!manager) return "The disc has no readable VIDEO_TS.IFO";
  DvdDiscInfo read;
  if (std::string fault = CheckVideoManagerIfo(*manager, &read.manager); !fault.empty()) return "VIDEO_TS.IFO: " + fault;
  read.titleSets.resize(static_cast<std::size_t>(read.manager.titleSets));
  for (int set = 1; set <= read.manager.titleSets; ++set) {
    // A missing title set fails only when a title of it is played (the navigator refuses that).
    const auto titleSet = ReadInfoFile(disc.get(), set);
    if (!titleSet) continue;
    DvdTitleSetInfo& setInfo = read.titleSets[set - 1].emplace();
    if (std::string fault = CheckTitleSetIfo(*titleSet, &setInfo); !fault.empty())
      return "Title set " + std::to_string(set) + ": " + fault;
  }
  if (std::string fault = CheckDiscCommands(read, kDvdMenuLanguage); !fault.empty())
    return "Navigation commands: " + fault;
  if (info) *info = std::move(read);
  return {};
}

}  // namespace

std::string CheckDvdDisc(const std::string& path, DvdDiscInfo* info) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};  // the library reports what is missing
  if (S_ISDIR(st.st_mode)) {
    if (std::string fault = CheckFolderFiles(path); !fault.empty()) return fault;
  } else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    return "Neither a folder, an image nor a drive: " + path;
  }
  return CheckInfoFiles(path, info);
}

}  // namespace platform::dvd
