// What the disc server's tests share: a sandboxed desktop, a program folder whose players
// are stub scripts recording their arguments, and the stubs' logs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace discsprite_test {

// One line per start: the arguments joined by blanks ("" for none).
class StubPrograms {
 public:
  StubPrograms();
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  // Each start of the stub, as written so far.
  std::vector<std::string> Starts(const std::string& program) const;
  // Waits until the stub has been started `count` times.
  bool WaitForStarts(const std::string& program, std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  void Remove(const std::string& program) const;

 private:
  test_support::TempFolder folder_;
};

}  // namespace discsprite_test
