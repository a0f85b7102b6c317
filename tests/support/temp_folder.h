// Temporary folders and a sandbox of the desktop's XDG folders for one test.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace test_support {

// A new empty folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable (nullopt: removes it) and puts the old value back at the end.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR (mode 0700) and
// MORVANE_CONFIG_DIR point into a temporary folder while the sandbox lives, so nothing
// reaches the real desktop's settings, associations or instance registry; child
// processes started meanwhile inherit it.
class XdgSandbox {
 public:
  XdgSandbox();
  ~XdgSandbox();
  XdgSandbox(const XdgSandbox&) = delete;
  XdgSandbox& operator=(const XdgSandbox&) = delete;

  const std::filesystem::path& Root() const { return folder_.Path(); }
  // The suite's settings folder (MORVANE_CONFIG_DIR).
  std::filesystem::path SettingsFolder() const { return folder_.Path() / "config" / "morvanelumora"; }
  std::filesystem::path RuntimeFolder() const { return folder_.Path() / "runtime"; }

 private:
  TempFolder folder_;
  std::map<std::string, std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace test_support
