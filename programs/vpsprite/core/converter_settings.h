// The main dialog's settings and their records in the settings file, in file order: output
// folder, source page, output type, existing-target policy, shutdown flag, play flag, then the
// four option pages' state records.
#pragma once

#include <array>
#include <string>

#include "programs/vpsprite/core/option_records.h"
#include "programs/vpsprite/core/settings_file.h"

enum class SourcePageIndex : int { kSingleFile = 0, kBatch = 1, kVcd = 2 };
enum class OutputType : int { kMpeg4 = 0, kAvi = 1, kMp3 = 2, kWave = 3 };
enum class TargetPolicy : int { kOverwrite = 0, kSkip = 1, kRename = 2, kAsk = 3 };

struct ConverterSettings {
  std::string outputFolder;
  int sourcePage = 0;
  OutputType outputType = OutputType::kMpeg4;
  TargetPolicy policy = TargetPolicy::kRename;
  bool shutdownWhenDone = false;
  bool playWhenDone = true;
};

// The option pages' states in output-type order.
using OptionStates = std::array<IOptionState*, 4>;

// The longest output folder text the file may hold.
inline constexpr std::size_t kMaxFolderRecord = 4096;
// The longest option page record read (a compressor state and a wave format fit easily).
inline constexpr std::size_t kMaxPageRecord = 64 * 1024;

// Reads every record into `settings` (which holds the defaults, `defaultFolder` among them)
// and the pages; a missing, foreign or damaged record leaves its default.
void LoadConverterSettings(CSettingsFile& file, ConverterSettings& settings, const OptionStates& pages);
// Writes every record; false when the file could not be written (the old one stays).
[[nodiscard]] bool SaveConverterSettings(CSettingsFile& file, const ConverterSettings& settings, const OptionStates& pages);
