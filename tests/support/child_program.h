// A program of the build run as a child process of a test: it inherits the test's
// environment (sandboxes, message-box answers) except MORVANE_PROGRAM_DIR, so it finds its
// own program folder; it is killed if still running when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QProcess>

namespace test_support {

class ChildProgram {
 public:
  // `environment`: variables set for the child on top of the test's (a program folder of the
  // test's own as MORVANE_PROGRAM_DIR, for example).
  ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Started() { return process_.waitForStarted(5000); }
  qint64 Pid() const { return process_.processId(); }
  bool Signal(int signal);
  // True when the program ended within timeoutMs.
  bool WaitForExit(int timeoutMs);
  // The files the program holds open now (from /proc), e.g. its single-instance mutex.
  std::vector<std::filesystem::path> OpenFiles() const;
  // The exit code of a normal end; -1 after a crash or while running.
  int ExitCode() const;
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
};

}  // namespace test_support
