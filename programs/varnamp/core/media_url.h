// Playlist addresses: a local file is stored as "file://" and its path, an audio CD track as
// "cda://<drive>,<track>", and addresses of the stream schemes unchanged. One scheme list
// serves the Add URL dialog and the playlist reader and writer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varnamp {

inline constexpr std::array<std::string_view, 3> kStreamSchemes = {"http://", "https://", "rtp://"};
inline constexpr std::string_view kFilePrefix = "file://";
inline constexpr std::string_view kCdTrackPrefix = "cda://";

// An address of one of the stream schemes (the scheme compared without regard to case).
bool IsStreamUrl(std::string_view text);
bool IsCdTrackUrl(std::string_view text);
// Whether text begins with prefix, ASCII letters compared without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The stored form: stream and CD track addresses unchanged, a stored file URL unchanged,
// anything else a local path behind "file://".
std::string MakeMediaUrl(std::string_view pathOrUrl);
// The local path of a stored file URL; other addresses unchanged.
std::string StripMediaPrefix(std::string_view url);

// What the Add URL dialog accepts: the text without surrounding blanks, or nothing when
// that is empty.
std::optional<std::string> AcceptedUrlText(std::string_view text);

// What a path added to the playlist is.
enum PathKind : int { kPathMediaFile = 1, kPathPlaylist = 3, kPathFolder = 4 };
// False when the path does not exist or is neither a folder nor a regular file.
bool GetPathKind(const std::string& path, int* kind);

}  // namespace varnamp
