// The fixed-width bit sets, for every width the engines use.

#include "simd_bitset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Runs the same checks on the bit set type at eight widths, from 4 to 512 words. The tests read
// the raw `words` array beside `test`, so they tie bit numbers to word positions as well as to the
// set operations. The highest bit, `last`, is derived from NUM_WORDS and takes part in most tests,
// so that an operation which left out the final word would show. Sets start empty and no state
// passes between tests.
template <class B>
class SimdBitsetTest : public ::testing::Test {};

using Widths = ::testing::Types<SimdBitset<4>, SimdBitset<8>, SimdBitset<16>, SimdBitset<32>,
                                SimdBitset<64>, SimdBitset<128>, SimdBitset<256>, SimdBitset<512>>;
TYPED_TEST_SUITE(SimdBitsetTest, Widths);

TYPED_TEST(SimdBitsetTest, LayoutAndAlignment) {
  using B = TypeParam;
  EXPECT_EQ(alignof(B), 64u);
  EXPECT_EQ(sizeof(B), std::max(64u, B::NUM_WORDS * 8));  // padded to its alignment
  B b;
  for (unsigned i = 0; i < B::NUM_WORDS; i++) EXPECT_EQ(b.words[i], 0u);
  const unsigned last = B::NUM_WORDS * 64 - 1;
  b.set(0);
  // Bit 65 is bit 1 of word 1 (65 = 64 + 1), hence the value 2 expected there.
  b.set(65);
  b.set(last);
  EXPECT_EQ(b.words[0], 1u);
  EXPECT_EQ(b.words[1], 2u);
  EXPECT_EQ(b.words[B::NUM_WORDS - 1], uint64_t(1) << 63);
  EXPECT_TRUE(b.test(0));
  EXPECT_TRUE(b.test(65));
  EXPECT_TRUE(b.test(last));
  EXPECT_FALSE(b.test(1));
  EXPECT_FALSE(b.test(64));
}

TYPED_TEST(SimdBitsetTest, TestBeyondTheWidthFails) {
  using B = TypeParam;
  B b;
  try {
    // The first index past the end, for example 256 at four words.
    b.test(B::NUM_WORDS * 64);
    FAIL() << "no check";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "bit < N_WORDS * 64");
  }
}

TYPED_TEST(SimdBitsetTest, UnionExclusiveOrAndContainment) {
  using B = TypeParam;
  const unsigned last = B::NUM_WORDS * 64 - 1;
  B a, b;
  a.set(3);
  a.set(last);
  b.set(3);
  b.set(200);
  const B u = a | b;
  EXPECT_TRUE(u.test(3) && u.test(200) && u.test(last));
  EXPECT_FALSE(a.test(200));  // the operands stay as they were
  EXPECT_TRUE(u.containsAll(a));
  EXPECT_TRUE(u.containsAll(b));
  EXPECT_FALSE(a.containsAll(b));
  EXPECT_TRUE(a.containsAll(B()));
  EXPECT_TRUE(B().containsAll(B()));

  B c = a;
  c |= b;
  EXPECT_EQ(std::memcmp(c.words, u.words, sizeof(c.words)), 0);
  // c holds 3, 200 and last; the exclusive or with {3, 200} leaves last alone.
  c ^= b;
  EXPECT_TRUE(c.test(last));
  EXPECT_FALSE(c.test(3));
  EXPECT_FALSE(c.test(200));
}

TYPED_TEST(SimdBitsetTest, Disjointness) {
  using B = TypeParam;
  const unsigned last = B::NUM_WORDS * 64 - 1;
  B a, b;
  EXPECT_TRUE(is_disjoint_scalar(a, b));
  a.set(last);
  // A neighbour in the same word: sharing a word is not yet an overlap.
  b.set(last - 1);
  EXPECT_TRUE(is_disjoint_scalar(a, b));
  b.set(last);
  EXPECT_FALSE(is_disjoint_scalar(a, b));
  EXPECT_FALSE(is_disjoint_scalar(b, a));
}

}  // namespace
