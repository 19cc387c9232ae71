// The cursor both solvers read their saved positions with: what a number,
// a non-number and the end of the text do to it.

#include "resumereader.h"

#include <gtest/gtest.h>

namespace {

TEST(ResumeReader, StrictReadLeavesTheCursorOnANonNumber) {
  resumeReader_c in(" 12 x 7");
  long value = -1;
  ASSERT_TRUE(in.read(value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(in.remaining(), 4u);
  EXPECT_FALSE(in.read(value));
  EXPECT_EQ(in.remaining(), 4u);
  in.passNext('x');
  ASSERT_TRUE(in.read(value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(in.atEnd());
  EXPECT_FALSE(in.read(value));
}

TEST(ResumeReader, ReadOrZeroTakesANonNumberAsZeroAndFailsOnlyAtTheEnd) {
  resumeReader_c in("x");
  double share = 5;
  ASSERT_TRUE(in.readOrZero(share));
  EXPECT_EQ(share, 0);
  EXPECT_EQ(in.remaining(), 1u);
  in.passNext('x');
  long value = 3;
  EXPECT_FALSE(in.readOrZero(value));
  EXPECT_EQ(value, 3);
}

TEST(ResumeReader, WideValuesAndSpaces) {
  resumeReader_c in("18446744073709551615 \t\r\n");
  uint64_t hash = 0;
  ASSERT_TRUE(in.read(hash));
  EXPECT_EQ(hash, UINT64_MAX);
  EXPECT_FALSE(in.atEnd());
  in.skipSpace();
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(ResumeReader, PassNextWithoutTheCharacterEndsTheText) {
  resumeReader_c in("(1 2");
  in.passNext('(');
  EXPECT_EQ(in.remaining(), 3u);
  in.passNext(')');
  EXPECT_TRUE(in.atEnd());
  // Stepping past the end reads nothing and stays at the end.
  in.passNext(')');
  long value;
  EXPECT_FALSE(in.read(value));
  EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
