// The plug-in's only export.
#include "visualizations/quendrix/nebula_vis.h"

// Returns whatever CreateNebula gives for the requested object.
extern "C" __attribute__((visibility("default"))) HRESULT MPACreateVisualization(IVisualization** object) {
  return quendrix::CreateNebula(object);
}
