// Raw Layer III Huffman codes, before they are turned into lookup tables.
#pragma once

#include <cstdint>

namespace vplayer::mpeg {

struct HuffmanCodeTable {
  int index;       // table number (1..24), 32 for the count1 table A
  int size;        // x and y run 0..size-1 (0 for the quadruple table)
  const uint16_t* codes;
  const uint8_t* lengths;
};

// Tables 1, 2, 3, 5-13, 15, 16 and 24; nullptr for any other number.
const HuffmanCodeTable* PairCodeTable(int index);
const HuffmanCodeTable& QuadCodeTableA();

}  // namespace vplayer::mpeg
