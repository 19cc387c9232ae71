// The bit-sliced column counts against counts taken column by column, on
// lists shorter than, equal to and beyond one block of sixteen rows, in the
// plain and the AVX2 form.

#include "simd_sliced_counts.h"
#include "vector_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

template <unsigned N>
struct TestRow {
  struct {
    alignas(32) uint64_t words[N];
  } bits;
};

template <class Counts>
class SlicedCountsTest : public ::testing::Test {};

using Widths = ::testing::Types<SlicedCounts<4>, SlicedCounts<8>>;
TYPED_TEST_SUITE(SlicedCountsTest, Widths);

TYPED_TEST(SlicedCountsTest, AgreeWithCountsPerColumn) {
  using Bits = typename TypeParam::Bits;
  constexpr unsigned N = Bits::NUM_WORDS, COLUMNS = N * 64;
  std::mt19937 rng(31 + N);
  // Columns met never, rarely, often and by every other row, so that counts
  // of none, one and beyond sixteen all occur.
  const double density[] = {0.0, 0.004, 0.1, 0.5};
  std::vector<TestRow<N>> rows(600);
  for (TestRow<N>& row : rows)
    for (unsigned c = 0; c < COLUMNS; c++)
      if (std::bernoulli_distribution(density[c % 4])(rng)) row.bits.words[c / 64] |= uint64_t(1) << (c % 64);
  const uint32_t zeroRow = rows.size();
  rows.emplace_back();

  std::vector<bool> forms = {false};
  if (processorHasAvx2()) forms.push_back(true);
  for (bool avx2 : forms) {
    // One set of counts for every list: a short list after a long one must
    // not read what the long one left in the upper planes.
    TypeParam counts;
    counts.reserveFor(zeroRow);
    for (unsigned length : {600u, 1u, 250u, 16u, 0u, 33u, 15u, 17u}) {
      SCOPED_TRACE(testing::Message() << (avx2 ? "avx2 " : "plain ") << length << " rows");
      std::vector<uint32_t> list(zeroRow);
      for (uint32_t r = 0; r < zeroRow; r++) list[r] = r;
      std::shuffle(list.begin(), list.end(), rng);
      list.resize(length);
      std::vector<unsigned> expected(COLUMNS, 0);
      for (uint32_t r : list)
        for (unsigned c = 0; c < COLUMNS; c++) expected[c] += (rows[r].bits.words[c / 64] >> (c % 64)) & 1;

      counts.assignSum(rows.data(), list.data(), list.size(), zeroRow, avx2);
      Bits never, once;
      counts.scarceColumns(never, once);
      Bits among;
      for (unsigned c = 0; c < COLUMNS; c++)
        if (rng() % 3 == 0) among.set(c);
      unsigned least = ~0u;
      for (unsigned c = 0; c < COLUMNS; c++)
        if (among.test(c)) least = std::min(least, expected[c]);
      const Bits leastOnes = counts.least(among);
      for (unsigned c = 0; c < COLUMNS; c++) {
        ASSERT_EQ(never.test(c), expected[c] == 0) << "column " << c;
        ASSERT_EQ(once.test(c), expected[c] == 1) << "column " << c;
        ASSERT_EQ(leastOnes.test(c), among.test(c) && expected[c] == least) << "column " << c;
      }
    }
  }
}

}  // namespace
