/*
 * Builds a temporary program folder whose two player files are shell scripts. Each script appends
 * its joined arguments as one line to a log next to itself. The helpers read those logs back, so
 * tests can count and compare starts.
 */
#include "programs/discsprite/tests/discsprite_fixture.h"

#include <fstream>

#include "tests/support/event_pump.h"

namespace discsprite_test {
namespace fs = std::filesystem;

StubPrograms::StubPrograms() {
  for (const char* name : {"varnplayer", "varnamp"}) {
    const fs::path script = folder_ / name;
    // The line is written whole with one write, so a reader never sees half of it.
    std::ofstream(script) << "#!/bin/sh\nline=\"$*\"\nprintf '%s\\n' \"$line\" >> \"$0.log\"\n";
    // Owner execute permission lets the script be started as a program.
    fs::permissions(script, fs::perms::owner_all);
  }
}

std::vector<std::string> StubPrograms::Starts(const std::string& program) const {
  std::vector<std::string> starts;
  std::ifstream log(folder_ / (program + ".log"));
  // Before the stub's first start there is no log; the stream fails to open and the list comes
  // back empty.
  for (std::string line; std::getline(log, line);) starts.push_back(line);
  return starts;
}

bool StubPrograms::WaitForStarts(const std::string& program, std::size_t count,
                                 std::chrono::milliseconds timeout) const {
  // Rereads the log on every poll while events are pumped, so the window under test keeps handling
  // messages while the test waits.
  return test_support::WaitUntilPumped([&] { return Starts(program).size() >= count; }, timeout);
}

// With the file gone, the menu sees the player as missing.
void StubPrograms::Remove(const std::string& program) const { fs::remove(folder_ / program); }

}  // namespace discsprite_test
