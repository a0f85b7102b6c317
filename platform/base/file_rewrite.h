// Settings files are replaced whole and atomically: the new bytes go to a temporary file in
// the same folder, which is flushed and renamed over the old file, under an exclusive flock on
// the file (two programs may share one). A power cut or a kill leaves the old file or the new
// one, never a mix or an empty file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Where a chain of symbolic links ends (the path itself when it is none), so that a write
// replaces the file a link points to and keeps the link.
std::filesystem::path FollowLinks(std::filesystem::path path);

enum class RewriteOutcome { kWritten, kUnchanged, kFailed };

// New content of a file from its current bytes (empty for a missing file); nullopt keeps the file.
using RewriteContent = std::function<std::optional<std::string>(const std::string& current)>;

// Replaces `file` (a link is written through) with what `update` makes of its bytes.
// - A file that cannot be opened for writing is left as it is (kFailed).
// - An existing file keeps its mode; a new file gets 0666 less the umask.
// - A missing file is made only when `update` gives it content, and is gone again when the
//   write fails: a failed write leaves the state it found.
// - Temporary files of earlier writes of this file that were cut short (a kill, a power cut)
//   are removed: only names of our own form, ".<name>.morvane-XXXXXX", in the file's folder.
// Failures are logged (module `profile`) with the system's reason, which errno holds after
// kFailed.
RewriteOutcome RewriteFile(const std::filesystem::path& file, const RewriteContent& update);

// The name a temporary file of `file` has while it is being written (for tests): the pattern
// passed to mkostemp.
std::string TemporaryNamePattern(const std::filesystem::path& file);

}  // namespace platform
