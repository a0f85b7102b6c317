// Fuzzes what reaches the effects from outside: setting texts, frame sizes and pitches,
// and the audio block, over a few frames of each effect.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "visualizations/common/c_number.h"
#include "visualizations/quendrix/nebula_renderer.h"
#include "visualizations/zirkalon/zirkalon_scene.h"
#include "visualizations/zirkalon/zirkalon_effect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Sizes stay small (1..96 by 1..64) so each input runs fast; byte 2 chooses the row order and 0,
  // 4 or 8 bytes of row padding.
  const int width = 1 + data[0] % 96, height = 1 + data[1] % 64;
  const bool bottomUp = data[2] & 1;
  const int padding = 4 * ((data[2] >> 1) % 3);
  // Byte 3 gives the text length, capped at what the input holds: size 10 with data[3] = 200 gives
  // 6 bytes.
  const std::size_t textLength = std::min<std::size_t>(data[3], size - 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 4), textLength);
  // volatile keeps the parse calls from being dropped although their results go unused.
  volatile double real = vis::ParseLeadingReal(text);
  volatile long long integer = vis::ParseLeadingInteger(text);
  (void)real;
  (void)integer;

  VisData block{};
  const std::size_t rest = size - 4 - textLength;
  // Whatever follows the text fills the audio block; a short tail leaves the rest of the block
  // zero.
  std::memcpy(&block, data + 4 + textLength, std::min(rest, sizeof block));

  const int stride = width * 4 + padding;
  // stride is a multiple of 4, so stride / 4 words per row give exactly stride * height bytes for
  // either row order.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride / 4) * height);
  const auto target = vis::MakePixelTarget(pixels.data(), width, height, bottomUp ? -stride : stride);

  zirkalon::ZirkalonSettings settings;
  settings.starSpeed = vis::ParseLeadingReal(text);
  settings.particleSpeed = -settings.starSpeed;
  settings.cameraRotationSpeed = static_cast<double>(data[0]) - 128.0;
  platform::CrtRand rand;
  zirkalon::ZirkalonScene scene(settings, rand);
  for (int frame = 0; frame < 3; ++frame) {
    scene.TakeAudio(block, frame * 1e6);
    scene.Place(frame * 1e6, frame);
  }
  zirkalon::CZirkalonEffect effect;
  // The nebula's clock is a lambda over now, which the loop below advances by input-chosen steps
  // between frames.
  std::uint32_t now = data[1] * 100u;
  quendrix::CNebulaRenderer nebula(quendrix::NebulaServices{[&now] { return now; }, data[0]});
  nebula.CreateSurfaces();
  for (int frame = 0; frame < 3; ++frame) {
    effect.RenderFrame(target, block);
    nebula.RenderFrame(target, block);
    now += data[frame % 4] * 37u;
  }
  return 0;
}
