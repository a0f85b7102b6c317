// Processor units the encoder can use, as MPGE_getUnitStates bits.
#pragma once

namespace mpge {
unsigned DetectUnits();
bool HasFloatingPointUnit();
}  // namespace mpge
