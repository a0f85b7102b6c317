/*
 * Plants entries beside a file that a save will replace, then checks them afterwards.
 * PlantLeftovers records each entry in a LeftoverScene as one of two kinds. Leftovers are named
 * ".<name>.morvane-" followed by six letters or digits, and must be gone after the save.
 * Lookalikes are every other planted entry, and must still be there with their bytes.
 * LeftoverFaults reads the same scene back after the save under test.
 */
#include "tests/support/leftover_temporaries.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace test_support {
namespace {

// Every lookalike file gets these bytes, so one that was removed or rewritten reads differently.
constexpr const char* kLookalikeBytes = "the user's";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

LeftoverScene PlantLeftovers(const fs::path& file) {
  const fs::path folder = file.parent_path();
  const std::string name = file.filename().string();
  // For "song.mp3" this gives ".song.mp3.morvane-".
  const std::string ours = "." + name + ".morvane-";
  LeftoverScene scene;
  // Two six-character suffixes: one of mixed letters and digits, one all digits.
  for (const char* letters : {"Ab3xYz", "000000"}) {
    scene.leftovers.push_back(folder / (ours + letters));
    Write(scene.leftovers.back(), "a copy cut short");
  }
  // Each name is off from the leftover form in one point: no dot prefix, a five- or
  // seven-character suffix, a dot among the six, another file's name, or no leading dot.
  for (const std::string& other : {name + ".Ab3xYz", name + ".tmp4242", name + ".backup", ours + "Ab3xY", ours + "Ab3xYz7",
                                   ours + "Ab.xYz", ".other" + name + ".morvane-Ab3xYz", ours.substr(1) + "Ab3xYz"}) {
    scene.lookalikes.push_back(folder / other);
    Write(scene.lookalikes.back(), kLookalikeBytes);
  }
  // The folder and the link carry six-character suffixes of the leftover form, so only their type
  // tells them from leftovers.
  scene.lookalikes.push_back(folder / (ours + "Folder"));
  fs::create_directory(scene.lookalikes.back());
  scene.lookalikes.push_back(folder / (ours + "Linked"));
  // The target is relative, so the link points at the first lookalike in the same folder.
  fs::create_symlink(scene.lookalikes[0].filename(), scene.lookalikes.back());
  if (geteuid() == 0) {
    scene.lookalikes.push_back(folder / (ours + "Nobody"));
    Write(scene.lookalikes.back(), kLookalikeBytes);
    // Only root can give a file to another user id; if that fails, the entry is dropped from the
    // scene and not checked.
    if (chown(scene.lookalikes.back().c_str(), 65534, 65534) != 0) scene.lookalikes.pop_back();
  }
  return scene;
}

std::string LeftoverFaults(const LeftoverScene& scene) {
  std::string faults;
  for (const fs::path& path : scene.leftovers)
    if (fs::exists(fs::symlink_status(path))) faults += "left: " + path.filename().string() + "\n";
  for (const fs::path& path : scene.lookalikes) {
    const fs::file_status status = fs::symlink_status(path);
    // Folders and links count as kept while they exist; files only while their bytes are
    // unchanged, so a removed file reads empty and fails too.
    const bool kept = fs::is_directory(status) || fs::is_symlink(status) ? fs::exists(status)
                                                                           : Read(path) == kLookalikeBytes;
    if (!kept) faults += "not kept: " + path.filename().string() + "\n";
  }
  return faults;
}

}  // namespace test_support
