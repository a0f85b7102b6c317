/*
 * Decides what a conversion does with an existing target and sets up the temporary file the job
 * writes through platform::FileReplacement. Prepare applies the policy, asking through
 * TargetQuestions when needed, and its outcome tells the caller whether to run. Commit moves the
 * written file onto the target, while Discard or the destructor removes the temporary file and any
 * name reserved for renaming. The object owns these files, so it is move-only, and a moved-from
 * object has nothing left to remove.
 */
#include "programs/vpsprite/core/prepared_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/log.h"
#include "programs/vpsprite/core/target_paths.h"

namespace {
// A target the job's rename can replace: not a folder, and a file we may write.
bool CanReplace(const std::string& target) {
  struct stat st {};
  // A target that stat cannot see counts as replaceable.
  if (::stat(target.c_str(), &st) != 0) return true;
  return !S_ISDIR(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
}
}  // namespace

PreparedTarget::PreparedTarget(PreparedTarget&& other) noexcept { *this = std::move(other); }

PreparedTarget& PreparedTarget::operator=(PreparedTarget&& other) noexcept {
  if (this != &other) {
    // This object's own files are removed before it takes over the other's.
    Discard();
    outcome_ = other.outcome_;
    target_ = std::move(other.target_);
    replacement_ = std::move(other.replacement_);
    writePath_ = std::move(other.writePath_);
    reserved_ = other.reserved_;
    // Clearing the source's fields keeps its destructor from removing files that now belong here.
    other.replacement_.reset();
    other.writePath_.clear();
    other.reserved_ = false;
  }
  return *this;
}

PreparedTarget PreparedTarget::Prepare(const std::string& source, const std::string& target, TargetPolicy policy,
                                       const TargetQuestions& questions) {
  PreparedTarget prepared;
  prepared.target_ = target;
  if (PathExists(target)) {
    // Overwriting or asking about the source itself becomes a rename, so the job does not write
    // over its own input.
    if (IsSameFile(source, target) && (policy == TargetPolicy::kOverwrite || policy == TargetPolicy::kAsk))
      policy = TargetPolicy::kRename;
    switch (policy) {
      case TargetPolicy::kSkip:
        // Skip returns the default outcome kSkip with no temporary file.
        return prepared;
      case TargetPolicy::kRename: {
        std::optional<std::string> renamed = ReserveRenamedTarget(target);
        // With no free name the outcome stays kSkip.
        if (!renamed) return prepared;
        prepared.target_ = *renamed;
        prepared.reserved_ = true;
        break;
      }
      case TargetPolicy::kAsk:
        // No question handler, or the answer No, counts as a skip.
        if (!questions.overwrite || !questions.overwrite(target)) return prepared;
        [[fallthrough]];
      case TargetPolicy::kOverwrite:
        // Loops while the target is a folder or not writable. Each Retry checks again; no handler
        // or a No skips.
        while (!CanReplace(target))
          if (!questions.retryInUse || !questions.retryInUse(target)) return prepared;
        break;
    }
  }
  // A target being replaced keeps its mode; a new one, or a name reserved for renaming, gets
  // that of any new file.
  struct stat st {};
  // A reserved name is excluded, so the new file gets a new file's mode rather than the
  // placeholder's.
  const bool replacing = !prepared.reserved_ && ::stat(prepared.target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // errno is cleared so the log shows only what Begin set.
  errno = 0;
  prepared.replacement_ =
      platform::FileReplacement::Begin(prepared.target_, replacing ? std::optional<mode_t>(st.st_mode) : std::nullopt);
  if (!prepared.replacement_)
    MORVANE_LOG(convert, Error, "\"%s\": cannot create a temporary file beside it: %s", prepared.target_.c_str(),
                std::strerror(errno));
  // A failure here is kFail, not kSkip, so the caller can tell it apart from a skip.
  prepared.outcome_ = prepared.replacement_ ? Outcome::kGo : Outcome::kFail;
  if (prepared.replacement_) prepared.writePath_ = prepared.replacement_->TemporaryPath().string();
  return prepared;
}

bool PreparedTarget::Commit() {
  if (!replacement_) return false;
  // When the rename fails, Discard removes the temporary file and any reserved name.
  if (!replacement_->Commit()) {
    MORVANE_LOG(convert, Error, "\"%s\" -> \"%s\": cannot rename: %s", writePath_.c_str(), target_.c_str(),
                std::strerror(errno));
    Discard();
    return false;
  }
  // After success the reserved name is the real output, so reserved_ is cleared to keep Discard
  // from unlinking it.
  replacement_.reset();
  writePath_.clear();
  reserved_ = false;
  return true;
}

void PreparedTarget::Discard() {
  replacement_.reset();  // removes the temporary file
  writePath_.clear();
  // Only a reserved placeholder is unlinked; an existing target that was replaced is left alone.
  if (reserved_) ::unlink(target_.c_str());
  reserved_ = false;
}
