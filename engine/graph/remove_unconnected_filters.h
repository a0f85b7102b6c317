// Graph clean-up shared by the engine and the converter: removes filters left dangling.
#pragma once

#include "platform/media/core/interfaces.h"

// Removes every filter that has pins of a direction and none of them connected, starting
// the walk again after each removal, until a full pass removes nothing.
void RemoveUnconnectedFilters(IGraphBuilder* graph);
