/*
 * Wraps a QProcess that starts at construction with the test's environment minus
 * MORVANE_PROGRAM_DIR plus the given variables, its output passed straight to the test's own
 * streams. Signal and OpenFiles reach the child's pid directly through kill and /proc, outside
 * QProcess, and the destructor kills a child still running and waits up to five seconds for it.
 */
#include "tests/support/child_program.h"

#include <signal.h>
#include <unistd.h>

namespace test_support {

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  process_.setProgram(QString::fromStdString(program.string()));
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  process_.setArguments(list);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("MORVANE_PROGRAM_DIR"));
  for (const auto& [name, value] : environment) env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process_.setProcessEnvironment(env);
  // A session of its own: a child the test stops is not woken by job control when the
  // runner's process group changes around it.
  process_.setChildProcessModifier([] { setsid(); });
  process_.start();
}

ChildProgram::~ChildProgram() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool ChildProgram::Signal(int signal) {
  const qint64 pid = process_.processId();
  // QProcess reports pid 0 when no process is running, so nothing is signalled then.
  return pid > 0 && kill(static_cast<pid_t>(pid), signal) == 0;
}

std::vector<std::filesystem::path> ChildProgram::OpenFiles() const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path folder = "/proc/" + std::to_string(process_.processId()) + "/fd";
  // An ended pid leaves the folder unreadable; the error_code form then yields an empty list
  // instead of throwing, and a descriptor whose link cannot be read is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error) files.push_back(std::move(target));
  }
  return files;
}

bool ChildProgram::WaitForExit(int timeoutMs) {
  return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

int ChildProgram::ExitCode() const {
  if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) return -1;
  return process_.exitCode();
}

}  // namespace test_support
