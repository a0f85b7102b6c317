// What the playlist adds from the file system: kinds of paths, folder listings sorted by
// name, titles made from file names, and the local path behind a stored media URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnamp {

// ClassifyPath's kinds: a folder, a file of another type, a playable file, an M3U list.
enum PathClass : int { kClassFolder = 128, kClassOtherFile = 64, kClassMedia = 16, kClassPlaylist = 10 };

// False when the path does not exist or is neither a file nor a folder; true for a folder
// and for files of the seven playlist extensions (.mp3 .mp2 .mp1 .wav .mid .cda, .m3u).
bool ClassifyPath(const std::string& path, int* kind);

// The local path of a stored URL: the path of a "file://" URL, a "cda://" text unchanged;
// nullopt for anything else (stream addresses, the drag marker).
std::optional<std::string> LocalPathOf(std::string_view url);

// The file name without folder and extension.
std::string FileTitle(std::string_view path);
// The title an item gets before the engine is asked: "CD 音轨 <n>" for a CD track
// ("Unknow Title!" without a track number), else the file name of the address.
std::string TitleForUrl(std::string_view url);

struct FolderEntry {
  std::string path;
  bool folder = false;
};
// The entries of a folder sorted by name, without "." and "..". Symbolic links to folders
// are left out, so walking sub-folders never loops.
std::vector<FolderEntry> ListFolder(const std::string& folder);

}  // namespace varnamp
