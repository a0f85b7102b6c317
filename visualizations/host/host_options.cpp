/*
 * Parses the host's command line into HostOptions one flag at a time, starting from the defaults
 * already in the struct. Each value flag takes the next argument through the value lambda, which
 * also advances the index; a parse or range failure stops at once with a message naming the flag.
 * A repeated flag overwrites the earlier value, and --plugin must have been given by the end.
 */
#include "visualizations/host/host_options.h"

#include <charconv>
#include <sstream>

namespace vishost {
namespace {
template <typename Number>
bool ParseNumber(const std::string& text, Number& out) {
  const char* end = text.data() + text.size();
  // from_chars accepts no leading blanks or '+', and requiring ptr == end rejects trailing text,
  // so "12x" fails.
  const auto result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  // Width and height must each be 1..16384: "640x480" passes, "640x" and "0x10" fail.
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width > 0 &&
         height > 0 && width <= 16384 && height <= 16384;
}

bool ParseFrameList(const std::string& text, std::vector<int>& frames) {
  frames.clear();
  std::stringstream stream(text);
  std::string item;
  // An empty item, as in "1,,2", fails ParseNumber; an empty text yields an empty list and
  // succeeds.
  while (std::getline(stream, item, ',')) {
    int n = 0;
    if (!ParseNumber(item, n) || n < 1) return false;
    frames.push_back(n);
  }
  return true;
}
}  // namespace

const char* HostUsage() {
  return "usage: vishost --plugin zirkalon|quendrix|PATH [--signal silence|sine|sweep|beats|music | --wav FILE]\n"
         "               [--size WxH] [--frames N] [--save 1,100,400] [--out DIR] [--bottom-up] [--fps F]\n"
         "               [--ini FILE] [--seed N] [--frame-ms MS] [--time] [--window]\n";
}

bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      // The index moves past the value, so the loop's ++i lands on the next flag.
      out = args[++i];
      return true;
    };
    std::string v;
    bool ok = true;
    if (arg == "--plugin") ok = value(o.plugin);
    else if (arg == "--wav") ok = value(v) && (o.soundFile = v, true);
    else if (arg == "--signal") ok = value(v) && ParseSignalKind(v, o.signal);
    else if (arg == "--size") ok = value(v) && ParseSize(v, o.width, o.height);
    else if (arg == "--frames") ok = value(v) && ParseNumber(v, o.frames) && o.frames >= 0;
    else if (arg == "--save") ok = value(v) && ParseFrameList(v, o.saveFrames);
    else if (arg == "--out") ok = value(v) && (o.outFolder = v, true);
    else if (arg == "--bottom-up") o.bottomUp = true;
    else if (arg == "--fps") ok = value(v) && ParseNumber(v, o.framesPerSecond) && o.framesPerSecond > 0 && o.framesPerSecond <= 1000;
    else if (arg == "--ini") ok = value(v) && (o.iniFile = v, true);
    else if (arg == "--seed") {
      unsigned n = 0;
      ok = value(v) && ParseNumber(v, n) && (o.seed = n, true);
    } else if (arg == "--frame-ms") {
      unsigned n = 0;
      ok = value(v) && ParseNumber(v, n) && n > 0 && n < 60000 && (o.frameMs = n, true);
    } else if (arg == "--window") o.window = true;
    else if (arg == "--time") o.timing = true;
    else {
      error = "unknown argument: " + arg;
      return false;
    }
    if (!ok) {
      error = "bad or missing value for " + arg;
      return false;
    }
  }
  if (o.plugin.empty()) {
    error = "--plugin is required";
    return false;
  }
  return true;
}
}  // namespace vishost
