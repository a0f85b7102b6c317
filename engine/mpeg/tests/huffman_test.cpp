#include <gtest/gtest.h>

#include <random>

#include "engine/mpeg/HuffmanCodes.h"
#include "engine/mpeg/MpegTables.h"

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

TEST(Huffman, LookupTablesDecodeEveryCodeInAStream) {
  const MpegTables& tables = Tables();
  std::mt19937 rng(7);
  for (int t : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 24}) {
    const HuffmanCodeTable* table = PairCodeTable(t);
    const int symbols = table->size * table->size;
    // A random run of codes, written most significant bit first.
    std::vector<int> sent;
    std::vector<uint8_t> bytes(4096 + kBitReaderPadding, 0);
    size_t bit = 0;
    for (int n = 0; n < 1500; ++n) {
      const int s = std::uniform_int_distribution<int>(0, symbols - 1)(rng);
      sent.push_back(s);
      for (int k = table->lengths[s] - 1; k >= 0; --k, ++bit) {
        if ((table->codes[s] >> k) & 1) bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
      }
    }
    BitReader reader(bytes.data(), 4096);
    for (int s : sent) {
      const int v = tables.pairs[t].Decode(reader);
      ASSERT_EQ(v >> 4, s / table->size) << "table " << t;
      ASSERT_EQ(v & 15, s % table->size) << "table " << t;
    }
    EXPECT_EQ(reader.position(), bit);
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
