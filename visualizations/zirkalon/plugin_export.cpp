// The plug-in's only export.
#include "visualizations/zirkalon/zirkalon_vis.h"

// Exported unmangled and visible, so the host can look it up by name.
extern "C" __attribute__((visibility("default"))) HRESULT MPACreateVisualization(IVisualization** object) {
  return zirkalon::CreateZirkalon(object);
}
