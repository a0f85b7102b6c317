/*
 * Reads x86 CPUID feature flags to report which SIMD units the encoder may use and whether a
 * floating-point unit exists; on other processors no unit is reported and a floating-point unit is
 * assumed.
 */
#include "ripper/encoder/cpu_units.h"

#include "ripper/encoder/mpge_api.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace mpge {

unsigned DetectUnits() {
  unsigned units = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    if (edx & bit_MMX) units |= kMpgeUnitBitMmx;
    if (edx & bit_SSE) units |= kMpgeUnitBitSse;
  }
  // __get_cpuid fails when the processor lacks this extended leaf, which leaves both 3DNow bits
  // clear.
  if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) {
    if (edx & (1u << 31)) units |= kMpgeUnitBit3dNow;
    if (edx & (1u << 30)) units |= kMpgeUnitBitEx3dNow;
  }
#endif
  return units;
}

bool HasFloatingPointUnit() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & 1u);
#else
  return true;
#endif
}

}  // namespace mpge
