#include "platform/base/page_prefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

// A fresh private mapping: none of its pages is present until written or populated.
class FreshMapping {
 public:
  explicit FreshMapping(std::size_t pages) : size_(pages * Page()) {
    data_ = static_cast<unsigned char*>(mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~FreshMapping() {
    if (data_ != MAP_FAILED) munmap(data_, size_);
  }
  FreshMapping(const FreshMapping&) = delete;
  FreshMapping& operator=(const FreshMapping&) = delete;

  static std::size_t Page() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
  unsigned char* Data() const { return data_; }
  bool Mapped() const { return data_ != MAP_FAILED; }
  // Whether each page is present.
  std::vector<bool> Present() const {
    std::vector<unsigned char> flags(size_ / Page());
    if (mincore(data_, size_, flags.data()) != 0) return {};
    std::vector<bool> present;
    for (unsigned char flag : flags) present.push_back((flag & 1) != 0);
    return present;
  }

 private:
  std::size_t size_;
  unsigned char* data_;
};

struct Range {
  const char* name;
  std::size_t offset;  // bytes from the mapping's start
  std::size_t size;
  std::size_t firstPage, endPage;  // the pages the range touches
};

class PrefaultPagesTest : public testing::TestWithParam<Range> {};

TEST_P(PrefaultPagesTest, MakesEveryPageOfTheRangePresentAndKeepsTheBytes) {
  const std::size_t page = FreshMapping::Page();
  if (page != 4096) GTEST_SKIP() << "the ranges are laid out for pages of 4 KiB";
  const Range& range = GetParam();
  FreshMapping mapping(16);
  ASSERT_TRUE(mapping.Mapped());
  for (bool present : mapping.Present()) ASSERT_FALSE(present);
  // Bytes already written (on the mapping's fourth page, inside or beside the range) stay.
  mapping.Data()[3 * page + 7] = 0x5a;

  platform::PrefaultPages(mapping.Data() + range.offset, range.size);

  const std::vector<bool> present = mapping.Present();
  ASSERT_EQ(present.size(), 16u);
  for (std::size_t i = 0; i < present.size(); ++i) {
    const bool inside = i >= range.firstPage && i < range.endPage;
    EXPECT_EQ(present[i], inside || i == 3) << "page " << i;
  }
  EXPECT_EQ(mapping.Data()[3 * page + 7], 0x5a);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PrefaultPagesTest,
                         testing::Values(Range{"WholePages", 2 * 4096, 8 * 4096, 2, 10},
                                         Range{"UnalignedBothEnds", 2 * 4096 + 100, 8 * 4096, 2, 11},
                                         Range{"WithinOnePage", 5 * 4096 + 10, 100, 5, 6},
                                         Range{"AcrossOneBoundary", 6 * 4096 - 10, 20, 5, 7},
                                         Range{"Nothing", 4 * 4096, 0, 0, 0}),
                         [](const testing::TestParamInfo<Range>& info) { return info.param.name; });

}  // namespace
