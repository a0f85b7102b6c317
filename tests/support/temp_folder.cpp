/*
 * TempFolder makes a unique folder with mkdtemp and removes its whole tree on destruction.
 * ScopedEnv saves one environment variable, sets or removes it, and restores it at the end.
 * XdgSandbox combines both: it points the XDG folders and the settings folder into one temporary
 * folder, then puts every variable back before that folder goes.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace test_support {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder under " + pattern);
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload, so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // An unset variable leaves old_ empty, so the destructor removes the variable again instead of
  // setting it.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
}

XdgSandbox::XdgSandbox() {
  const std::pair<const char*, std::filesystem::path> folders[] = {
      {"XDG_CONFIG_HOME", folder_.Path() / "config"},
      {"XDG_DATA_HOME", folder_.Path() / "data"},
      {"XDG_CACHE_HOME", folder_.Path() / "cache"},
      {"XDG_RUNTIME_DIR", folder_.Path() / "runtime"},
      {"MORVANE_CONFIG_DIR", SettingsFolder()},
  };
  for (const auto& [name, path] : folders) {
    // Folders are made before the variables point at them.
    std::filesystem::create_directories(path);
    env_[name] = std::make_unique<ScopedEnv>(name, path.string());
  }
  // Owner-only access, as the XDG runtime folder must have.
  chmod(RuntimeFolder().c_str(), 0700);
}

// Restores every variable while folder_ still exists.
XdgSandbox::~XdgSandbox() { env_.clear(); }

}  // namespace test_support
