// libFuzzer target: skin.ini parsing on arbitrary bytes, then the rectangle steps the loader
// applies to every line. Parsed data must stay within the limits the loader relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "toolkit/skin/skin_ini.h"

namespace {
void CheckRect(const RECT& rect) {
  if (const auto clipped = skin::ClipToWindow(rect, 640, 480)) {
    if (clipped->left < 0 || clipped->top < 0 || clipped->right > 640 || clipped->bottom > 480 ||
        clipped->right <= clipped->left || clipped->bottom <= clipped->top)
      std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const skin::SkinIni ini = skin::ParseSkinIni(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ini.mainBmp.size() >= skin::kValueBufferBytes) std::abort();
  for (const auto& b : ini.buttons) CheckRect(b.rect);
  for (const auto& t : ini.trackbars) CheckRect(t.rect);
  for (const auto& p : ini.progressBars) CheckRect(skin::WidenForThumb(p.rect, p.orientation, 0x7fffffff, 7));
  for (const auto& k : ini.knobs) CheckRect(k.rect);
  for (const auto& t : ini.timers) CheckRect(t.rect);
  for (const auto& i : ini.indicators) {
    CheckRect(i.rect);
    if (i.files.size() > static_cast<std::size_t>(skin::kMaxIndicatorFrames)) std::abort();
  }
  for (const auto& s : ini.scrollInfos) CheckRect(s.rect);
  for (const auto& f : ini.frequencies) CheckRect(f.rect);
  return 0;
}
