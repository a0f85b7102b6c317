// Temporary files that a killed save of a file left beside it, and files of similar names that
// are the user's: a writer that replaces files through platform::FileReplacement removes the
// first at its next save of that file and leaves the others as they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct LeftoverScene {
  std::vector<std::filesystem::path> leftovers;   // ours: gone after the next save
  std::vector<std::filesystem::path> lookalikes;  // the user's: kept, bytes and all
};

// Plants both kinds beside `file`: leftovers of our form, and lookalikes (earlier temporary
// name forms, names one letter off, another file's temporaries, a folder, a link, and when
// the test runs as root a file of another user).
LeftoverScene PlantLeftovers(const std::filesystem::path& file);

// What is wrong after a save: leftovers still there, lookalikes gone or changed; empty when
// nothing is.
std::string LeftoverFaults(const LeftoverScene& scene);

}  // namespace test_support
