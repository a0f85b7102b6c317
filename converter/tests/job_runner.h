// Runs a conversion job headless: a message target receives the notification message, and
// every message drains the job's events until a Notify or Error event arrives.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "converter/jobs/converter.h"
#include "platform/base/messages.h"

namespace convert_test {

struct JobEvent {
  int category;
  int code;
};

inline constexpr UINT kNotifyMessage = 0x8001;

// Starts the job and collects its events until it finished (or `limit` passed), then stops it.
inline std::vector<JobEvent> RunJob(CConverter& job, std::chrono::seconds limit = std::chrono::seconds(60),
                                    int* lastProgress = nullptr) {
  auto target = std::make_shared<platform::MessageQueueTarget>();
  HWND window = platform::RegisterWindowTarget(target);
  job.SetNotifyWindow(window, kNotifyMessage, 77);
  job.Start();
  std::vector<JobEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool done = false;
  auto drain = [&] {
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (job.GetEvent(&category, &code, &param)) {
      events.push_back({category, code});
      if (category == Notify || category == Error) done = true;
    }
  };
  drain();  // events posted by Start itself
  while (!done && std::chrono::steady_clock::now() < deadline) {
    platform::Message m;
    if (target->Take(&m, 200) && m.message == kNotifyMessage && m.lParam == 77) drain();
  }
  if (lastProgress) *lastProgress = job.GetProgress();
  job.Stop();
  platform::UnregisterWindowTarget(window);
  return events;
}

inline std::string Fixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : ".") + "/convert/" + name;
}

// ffprobe's answers for one stream ("codec_name", "codec_tag_string", "duration", ...).
inline std::map<std::string, std::string> Probe(const std::string& file, const char* stream) {
  std::map<std::string, std::string> out;
  const std::string command = "ffprobe -v error -select_streams " + std::string(stream) +
                              " -show_entries stream=codec_name,codec_tag_string,duration,nb_frames,sample_rate,channels,width"
                              " -of default=nw=1 '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto eq = text.find('=');
    if (eq != std::string::npos) out[text.substr(0, eq)] = text.substr(eq + 1);
  }
  pclose(pipe);
  return out;
}

inline double ProbeDouble(const std::map<std::string, std::string>& probe, const char* key) {
  auto it = probe.find(key);
  return it == probe.end() ? -1.0 : std::atof(it->second.c_str());
}

}  // namespace convert_test
