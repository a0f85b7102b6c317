// What a thread works for, named in every log line it writes: "morvane[<module>] <level>:
// <context>: <text>". Two objects doing the same work at once (playback and the
// media-information worker opening files) can so be told apart.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform::log {

// Names what the calling thread works for while it lives ("media information", "filter graph
// 3 \"a.mkv\""): every line the thread writes meanwhile carries it, the libraries' own lines
// too. Contexts nest, joined by " / ". An object that works on threads of its own takes the
// creating thread's CurrentContext() and puts it on them with ScopedContext::Whole.
class ScopedContext {
 public:
  explicit ScopedContext(std::string_view label);
  ~ScopedContext();
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;
  // The context replaces the thread's own instead of nesting in it.
  static ScopedContext Whole(std::string context) { return ScopedContext(std::move(context), kWhole); }

 private:
  enum WholeTag { kWhole };
  ScopedContext(std::string context, WholeTag);
  std::string previous_;
};

// The calling thread's context ("" without one).
std::string CurrentContext();

}  // namespace platform::log
