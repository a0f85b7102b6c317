// What happens to an existing target before a job starts (the policy, its questions), and the
// file the job really writes: a temporary beside the target that replaces it only when the
// conversion succeeded. Cancel or failure leave the old target (or none) as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/file_replacement.h"
#include "programs/vpsprite/core/converter_settings.h"

// The questions a policy may ask; each answers true for Yes / Retry.
struct TargetQuestions {
  std::function<bool(const std::string& target)> overwrite;    // policy "ask"
  std::function<bool(const std::string& target)> retryInUse;   // a target that cannot be replaced
};

class PreparedTarget {
 public:
  enum class Outcome { kGo, kSkip, kFail };

  PreparedTarget() = default;
  ~PreparedTarget() { Discard(); }
  PreparedTarget(PreparedTarget&& other) noexcept;
  PreparedTarget& operator=(PreparedTarget&& other) noexcept;
  PreparedTarget(const PreparedTarget&) = delete;
  PreparedTarget& operator=(const PreparedTarget&) = delete;

  // Applies `policy` to `target` (a target that is the source itself is renamed instead of
  // replaced) and creates the temporary file (platform::FileReplacement: a link is written
  // through, a replaced target keeps its mode, a new one gets that of any new file, and what
  // an earlier conversion of the target that was cut short left is removed).
  static PreparedTarget Prepare(const std::string& source, const std::string& target, TargetPolicy policy,
                                const TargetQuestions& questions);

  Outcome GetOutcome() const { return outcome_; }
  const std::string& Target() const { return target_; }        // the final name
  const std::string& WritePath() const { return writePath_; }  // what the job writes
  // Renames the written file over the target; false (and nothing left behind) when that fails.
  [[nodiscard]] bool Commit();
  // Removes the temporary file and a name reserved for renaming.
  void Discard();

 private:
  Outcome outcome_ = Outcome::kSkip;
  std::string target_;
  std::optional<platform::FileReplacement> replacement_;
  std::string writePath_;  // the replacement's temporary file, empty without one
  bool reserved_ = false;  // target_ is an empty file made for the rename policy
};
