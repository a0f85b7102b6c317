#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/mpeg/huffman_codes.h"
#include "engine/mpeg/layer3_huffman.h"
#include "engine/mpeg/mpeg_tables.h"

using namespace vplayer::mpeg;

namespace {

// Sum of 2^-length over all codes (1 for a complete code), and no code is a prefix of another.
void CheckComplete(const uint16_t* codes, const uint8_t* lengths, int count, int table) {
  double kraft = 0;
  for (int i = 0; i < count; ++i) {
    kraft += std::ldexp(1.0, -lengths[i]);
    ASSERT_LT(codes[i], 1u << lengths[i]) << "table " << table << " symbol " << i;
    for (int j = 0; j < count; ++j) {
      if (i == j || lengths[j] < lengths[i]) continue;
      ASSERT_NE(codes[j] >> (lengths[j] - lengths[i]), codes[i])
          << "table " << table << ": " << i << " is a prefix of " << j;
    }
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << table;
}

}  // namespace

TEST(Huffman, EveryTableIsACompletePrefixCode) {
  for (int t : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 24}) {
    const HuffmanCodeTable* table = PairCodeTable(t);
    ASSERT_NE(table, nullptr) << t;
    CheckComplete(table->codes, table->lengths, table->size * table->size, t);
  }
  CheckComplete(QuadCodeTableA().codes, QuadCodeTableA().lengths, 16, 32);
  EXPECT_EQ(PairCodeTable(4), nullptr);
  EXPECT_EQ(PairCodeTable(14), nullptr);
}

namespace {

// Bits written most significant first, with zero padding for the decoder's look-ahead.
struct BitWriter {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8192, 0);
  size_t bit = 0;
  void Put(uint32_t value, int length) {
    for (int k = length - 1; k >= 0; --k, ++bit) {
      if ((value >> k) & 1) bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
};

// Writes a pair of magnitudes with the standard's code of `table` (escapes past 14 through
// linbits) and their signs.
void PutPair(BitWriter& w, int table, int x, int y, bool negX, bool negY) {
  const HuffmanCodeTable* codes = PairCodeTable(table >= 24 ? 24 : (table >= 16 ? 16 : table));
  const int linbits = Tables().linbits[table];
  const int s = std::min(x, 15) * codes->size + std::min(y, 15);
  w.Put(codes->codes[s], codes->lengths[s]);
  for (const auto& [m, negative] : {std::pair{x, negX}, std::pair{y, negY}}) {
    if (linbits > 0 && m >= 15) w.Put(static_cast<uint32_t>(m - 15), linbits);
    if (m != 0) w.Put(negative ? 1 : 0, 1);
  }
}

}  // namespace

// Random granules through every table: big values with signs and escapes, then count1
// quadruples of either table; the granule's end cuts the last quadruple, which is dropped.
TEST(Huffman, SpectrumDecodingReadsEveryTableWithSignsAndEscapes) {
  std::mt19937 rng(7);
  for (int table : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 20, 23, 24, 26, 31}) {
    for (int count1Table : {0, 1}) {
      SCOPED_TRACE("table " + std::to_string(table) + ", count1 table " + std::to_string(count1Table));
      const int size = Tables().pairSize[table];
      const int linbits = Tables().linbits[table];
      const int largest = linbits > 0 ? 15 + (1 << linbits) - 1 : size - 1;
      GranuleInfo g;
      g.bigValues = 150;
      g.tableSelect[0] = g.tableSelect[1] = g.tableSelect[2] = table;
      g.region1Start = 100;  // the three regions, all with this table
      g.region2Start = 200;
      g.count1Table = count1Table;
      BitWriter w;
      std::vector<int> sent;
      std::uniform_int_distribution<int> magnitude(0, largest), coin(0, 1);
      for (int pair = 0; pair < g.bigValues; ++pair) {
        // Escapes in a quarter of the pairs of the tables that have them.
        int x = coin(rng) && coin(rng) ? magnitude(rng) : magnitude(rng) % std::min(size, 15);
        int y = magnitude(rng) % std::min(size, 15);
        if (pair % 3 == 0) std::swap(x, y);
        const bool negX = coin(rng), negY = coin(rng);
        PutPair(w, table, x, y, negX, negY);
        sent.push_back(negX ? -x : x);
        sent.push_back(negY ? -y : y);
      }
      while (sent.size() + 4 <= 576) {
        // The last one has four signs, so the cut below falls inside it.
        const bool last = sent.size() + 8 > 576;
        const int q = last ? 15 : std::uniform_int_distribution<int>(0, 15)(rng);
        if (count1Table == 0) {
          w.Put(QuadCodeTableA().codes[q], QuadCodeTableA().lengths[q]);
        } else {
          w.Put(static_cast<uint32_t>(15 - q), 4);
        }
        for (int k = 0; k < 4; ++k) {
          const int v = (q >> (3 - k)) & 1;
          const bool negative = coin(rng);
          if (v) w.Put(negative ? 1 : 0, 1);
          sent.push_back(v && negative ? -v : v);
        }
      }
      // The granule ends one bit before the last quadruple does.
      const size_t end = w.bit - 1;
      sent.resize(sent.size() - 4);
      int values[576];
      const int count = DecodeSpectrumValues(g, w.bytes.data(), 0, end, values);
      ASSERT_EQ(count, static_cast<int>(sent.size()));
      for (size_t i = 0; i < 576; ++i) ASSERT_EQ(values[i], i < sent.size() ? sent[i] : 0) << "line " << i;
      // A granule that ends inside the big values keeps the pair it was in and nothing after.
      const int cut = DecodeSpectrumValues(g, w.bytes.data(), 0, 40, values);
      EXPECT_GT(cut, 0);
      EXPECT_LT(cut, 2 * g.bigValues);
      for (int i = 0; i < 576; ++i) ASSERT_EQ(values[i], i < cut ? sent[static_cast<size_t>(i)] : 0) << "line " << i;
    }
  }
}

TEST(Huffman, LinbitsAndSharedCodes) {
  const MpegTables& t = Tables();
  EXPECT_EQ(t.linbits[15], 0);
  EXPECT_EQ(t.linbits[16], 1);
  EXPECT_EQ(t.linbits[23], 13);
  EXPECT_EQ(t.linbits[24], 4);
  EXPECT_EQ(t.linbits[31], 13);
  EXPECT_EQ(t.pairSize[4], 0);
  EXPECT_EQ(t.pairSize[0], 0);
  EXPECT_EQ(t.pairSize[20], 16);
}
