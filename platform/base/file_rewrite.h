// Settings files and playlists are replaced whole and atomically: the new bytes go to a
// temporary file in the same folder (FileReplacement), which is flushed and renamed over the
// old file, under an exclusive flock on the file (two programs may share one). A power cut or a
// kill leaves the old file or the new one, never a mix or an empty file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/file_replacement.h"

namespace platform {

enum class RewriteOutcome { kWritten, kUnchanged, kFailed };

// New content of a file from its current bytes (empty for a missing file); nullopt keeps the file.
using RewriteContent = std::function<std::optional<std::string>(const std::string& current)>;

// Replaces `file` (a link is written through) with what `update` makes of its bytes.
// - A file that cannot be opened for writing is left as it is (kFailed).
// - An existing file keeps its mode; a new file gets 0666 less the umask.
// - A missing file is made only when `update` gives it content, and is gone again when the
//   write fails: a failed write leaves the state it found.
// - Temporary files of earlier writes of this file that were cut short (a kill, a power cut)
//   are removed (FileReplacement).
// Failures are logged (module `profile`) with the system's reason, which errno holds after
// kFailed.
RewriteOutcome RewriteFile(const std::filesystem::path& file, const RewriteContent& update);

// Replaces `file` with `bytes` as RewriteFile does; true when written.
bool WriteFileWhole(const std::filesystem::path& file, const std::string& bytes);

}  // namespace platform
