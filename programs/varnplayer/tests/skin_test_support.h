// Skins for the main dialog's tests: the generated ones copied into a test's program folder.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

namespace varnplayer_test {

// Copies bin/skins/<name> (or a fixture skin with `fixture`) to <programFolder>/skins/<as>.
inline void InstallSkin(const std::filesystem::path& programFolder, const std::string& name,
                        const std::string& as, bool fixture = false) {
  const std::filesystem::path from =
      fixture ? test_support::FixturePath("skins/" + name) : test_support::ProgramPath("skins/" + name);
  const std::filesystem::path to = programFolder / "skins" / as;
  std::filesystem::create_directories(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace varnplayer_test
