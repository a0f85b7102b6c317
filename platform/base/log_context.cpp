#include "platform/base/log_context.h"

#include <utility>

namespace platform::log {
namespace {
thread_local std::string threadContext;
}  // namespace

ScopedContext::ScopedContext(std::string_view label) : previous_(threadContext) {
  if (label.empty()) return;
  if (!threadContext.empty()) threadContext += " / ";
  threadContext += label;
}

ScopedContext::ScopedContext(std::string context, WholeTag)
    : previous_(std::exchange(threadContext, std::move(context))) {}

ScopedContext::~ScopedContext() { threadContext = std::move(previous_); }

std::string CurrentContext() { return threadContext; }

}  // namespace platform::log
