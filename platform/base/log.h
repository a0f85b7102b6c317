// Diagnostics: messages by module and level, off unless $MORVANE_DEBUG names the module.
//
//   MORVANE_DEBUG=media,disc       everything from those modules
//   MORVANE_DEBUG=all:warning      warnings and errors from every module
//   MORVANE_DEBUG=media:info,ui    per-module levels
//
// Lines go to standard error as "morvane[<module>] <level>: <text>".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// True when a message of the module at the level would be written.
bool Enabled(std::string_view module, Level level);
void Write(std::string_view module, Level level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Reads the setting again (tests change the variable; the first use reads it once).
void Reload();
// The setting's text as parsed: tests and the variable's name go through here.
void Configure(std::string_view setting);

// Where written lines go (each ends with a line break); an empty sink restores standard
// error. Tests collect lines with it.
using Sink = std::function<void(std::string_view line)>;
void SetSink(Sink sink);

// An address fit for the log: a user name and password in it ("scheme://user:pass@host/...")
// are left out; anything else comes back as it is.
std::string WithoutCredentials(std::string_view address);
// The same for every address in a text, and the value of every "Authorization:" or
// "Proxy-Authorization:" header line in it. Write applies it to every line, so no
// library's message (FFmpeg's "Opening '<address>' for reading", its request headers)
// puts a password into the log.
std::string WithoutSecrets(std::string_view text);

// The libraries' own messages are routed here by the platform library that links each one:
// FFmpeg (platform/media), Qt (platform/ui), libcdio and libdvdread (platform/disc).
}  // namespace platform::log

#define MORVANE_LOG(module, level, ...)                                            \
  do {                                                                             \
    if (::platform::log::Enabled(#module, ::platform::log::Level::level))          \
      ::platform::log::Write(#module, ::platform::log::Level::level, __VA_ARGS__); \
  } while (0)
