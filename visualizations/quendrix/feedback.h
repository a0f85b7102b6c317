// The feedback pass: the previous picture in the frame is moved through the warp map into
// the work surface, then blurred over four neighbours and faded back into the frame.
#pragma once

#include "visualizations/common/pixel_target.h"
#include "visualizations/quendrix/nebula_random.h"
#include "visualizations/quendrix/surface.h"
#include "visualizations/quendrix/warp_map.h"

namespace quendrix {
// Work pixel (x, y) becomes the frame pixel the map names, or black; only the frame's own
// size is visited (the work surface may be larger).
void WarpIntoWork(const vis::PixelTarget& frame, const vis::PixelTarget& work, const CWarpMap& map);

// Frame pixel = (sum of the work surface's four neighbours - fade) / 4 per colour byte,
// never below 0; the frame's outer rows and columns become black. Fade >= 128 clears it.
void BlurIntoFrame(const vis::PixelTarget& work, const vis::PixelTarget& frame, int fade);
// The same, one byte at a time (the reference for the packed version).
void BlurIntoFrameBytewise(const vis::PixelTarget& work, const vis::PixelTarget& frame, int fade);

// The whole pass for one frame.
void ApplyFeedback(CSurface& frame, CSurface& work, int fade, CWarpMap& map, CNebulaRandom& random);
}  // namespace quendrix
