// The x87 control word around an encode (saved, set for the encode, restored).
#pragma once

#include <cstdint>

namespace ripper {

constexpr uint16_t kEncodeFpuControlWord = 0x133F;

inline uint16_t ReadFpuControlWord() {
#if defined(__x86_64__) || defined(__i386__)
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
#else
  return 0;
#endif
}

inline void WriteFpuControlWord(uint16_t word) {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fldcw %0" : : "m"(word));
#else
  (void)word;
#endif
}

}  // namespace ripper
