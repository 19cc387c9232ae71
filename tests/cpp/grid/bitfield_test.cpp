// Fixed bit sets filled from hexadecimal text.
#include <gtest/gtest.h>

#include <string>

#include "bitfield.h"
#include "cube_test_support.h"

namespace {

using cubetest::assertionOf;
using Set = bitfield_c<240>;

// A set whose four words are all ones, to see which words an assignment
// touches.
Set allOnes() {
  Set s;
  // Bits stop at 239, so word 3 gets ones only in its lower 48 bits (240 - 3 * 64 = 48); the tests
  // compare with allOnes() rather than with a word of 64 ones.
  for (unsigned i = 0; i < 240; i++) s.set(i);
  return s;
}

// The word count rounds up: 240 / 64 gives 4, and a 65th bit already needs a second word.
TEST(Bitfield, HoldsFourWordsFor240Bits) {
  EXPECT_EQ(Set::words, 4u);
  EXPECT_EQ(bitfield_c<64>::words, 1u);
  EXPECT_EQ(bitfield_c<65>::words, 2u);
}

// Starting from ones shows both effects: one digit replaces word 0 as a whole, while words the
// text does not reach keep their old bits.
TEST(Bitfield, ShortTextFillsOnlyTheStartOfWordZero) {
  Set s = allOnes();
  s = "f";
  EXPECT_EQ(s.getWord(0), 0xfu) << "rest of word 0 cleared";
  for (unsigned w = 1; w < 4; w++) EXPECT_EQ(s.getWord(w), allOnes().getWord(w)) << "word " << w << " kept";
}

TEST(Bitfield, LastDigitGivesTheLowestBits) {
  struct Case {
    const char* text;
    uint64_t words[4];
  } cases[] = {
      {"1", {0x1, 0, 0, 0}},
      {"A0", {0xa0, 0, 0, 0}},
      {"fedcba9876543210", {0xfedcba9876543210u, 0, 0, 0}},
      {"10000000000000000", {0, 0x1, 0, 0}},  // the 17th digit starts word 1
      {"abcdef", {0xabcdef, 0, 0, 0}},
      {"ABCDEF", {0xabcdef, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new set for each case, because words beyond the text are left alone and are expected to be
    // 0 here.
    Set s;
    s = c.text;
    for (unsigned w = 0; w < 4; w++) EXPECT_EQ(s.getWord(w), c.words[w]) << c.text << " word " << w;
  }
}

TEST(Bitfield, SixtyDigitsFillAll240Bits) {
  Set s;
  s = std::string(60, 'f').c_str();
  EXPECT_EQ(s.count(), 240u);
  EXPECT_EQ(s.getWord(3), 0xffffffffffffu);
  for (unsigned i = 0; i < 240; i++) EXPECT_TRUE(s.get(i));
}

// The limit goes by length, not value: 61 digits stand for 244 bits and fail although all are
// zeros. In "0g" a valid digit stands beside the bad one, so the comparison with allOnes() also
// rules out a partial write.
TEST(Bitfield, BadTextsFailAndChangeNothing) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {std::string(61, '0'), "4*l <= bits"},
      {"0g", "0"},
      {"x", "0"},
      {" 1", "0"},
  };
  for (const Case& c : cases) {
    Set s = allOnes();
    EXPECT_EQ(assertionOf([&] { s = c.text.c_str(); }), c.message) << c.text;
    EXPECT_TRUE(s == allOnes()) << c.text;
  }
}

TEST(Bitfield, BitOperations) {
  Set a, b;
  // Bits 0, 70 and 239 lie in words 0, 1 and 3, so the count has to add up several words.
  a.set(0);
  a.set(70);
  a.set(239);
  b.set(70);
  b.set(100);
  EXPECT_TRUE(a.get(70));
  EXPECT_FALSE(a.get(71));
  EXPECT_EQ(a.count(), 3u);
  const Set both = a & b;
  EXPECT_EQ(both.count(), 1u);
  EXPECT_TRUE(both.get(70));
  EXPECT_FALSE(a == b);
  a.clear();
  EXPECT_EQ(a.count(), 0u);
  EXPECT_TRUE(a == Set());
}

}  // namespace
