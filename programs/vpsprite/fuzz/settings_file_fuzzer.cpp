// libFuzzer target: the converter's settings file and the option pages' records on arbitrary
// bytes. Loaded values must be inside their ranges; parsed records must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "programs/vpsprite/core/converter_settings.h"

namespace {
// Checks a parsed record against the bytes it came from.
void CheckRecord(const std::optional<CodecRecord>& record, const std::uint8_t* data, std::size_t size) {
  if (!record) return;
  // Tests whether a pointer range lies within the input. n <= size is checked first, so a huge n
  // fails before the end pointer is formed.
  auto inside = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return b >= data && n <= size && b + n <= data + size;
  };
  // The whole extent that WaveFormatSize reports for the format, not just its header, must lie
  // inside the input.
  if (record->audio && !inside(record->audio, WaveFormatSize(*record->audio))) std::abort();
  if (record->video && record->video->stateSize && !inside(record->video->state, record->video->stateSize)) std::abort();
  if (record->quality > 10000) std::abort();
}

class RecordChecker final : public IOptionState {
 public:
  int GetState(void*, int) override { return 0; }
  // Every record handed to a page is parsed both as an MPEG-4 record and as an AVI record,
  // whatever page it was meant for.
  void SetState(const void* record, int size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    CheckRecord(ParseMpeg4Record(bytes, static_cast<std::size_t>(size)), bytes, static_cast<std::size_t>(size));
    CheckRecord(ParseAviRecord(bytes, static_cast<std::size_t>(size)), bytes, static_cast<std::size_t>(size));
  }
  void SetDefaults(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Computed once per process. The pid keeps fuzzing processes that run side by side from writing
  // the same file.
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vpsprite-fuzz-" + std::to_string(getpid()) + ".ini");
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CSettingsFile file(path);
  ConverterSettings settings;
  RecordChecker checker;
  // One checker stands in for all four pages.
  LoadConverterSettings(file, settings, {&checker, &checker, &checker, &checker});
  if (settings.sourcePage < 0 || settings.sourcePage > 2 || static_cast<int>(settings.outputType) < 0 ||
      static_cast<int>(settings.outputType) > 3 || static_cast<int>(settings.policy) < 0 ||
      static_cast<int>(settings.policy) > 3 || settings.outputFolder.size() > kMaxFolderRecord)
    std::abort();
  return 0;
}
