// The 48 numbered transformations of the cube grid and their composition.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries_0.h"
#include "voxel_0.h"

namespace {

using Matrix = std::array<int, 9>;
using cubetest::multiply;
using cubetest::transpose;

// New (x, y, z) in terms of the old coordinates, for t = 0 .. 47.
const char* const kTable[48] = {
    "x, y, z",    "x, -z, y",   "x, -y, -z",  "x, z, -y",   "-z, y, x",   "-y, -z, x",  "z, -y, x",
    "y, z, x",    "-x, y, -z",  "-x, -z, -y", "-x, -y, z",  "-x, z, y",   "z, y, -x",   "y, -z, -x",
    "-z, -y, -x", "-y, z, -x",  "-y, x, z",   "z, x, y",    "y, x, -z",   "-z, x, -y",  "y, -x, z",
    "-z, -x, y",  "-y, -x, -z", "z, -x, -y",  "-x, y, z",   "-x, -z, y",  "-x, -y, -z", "-x, z, -y",
    "-z, y, -x",  "-y, -z, -x", "z, -y, -x",  "y, z, -x",   "x, y, -z",   "x, -z, -y",  "x, -y, z",
    "x, z, y",    "z, y, x",    "y, -z, x",   "-z, -y, x",  "-y, z, x",   "-y, -x, z",  "z, -x, y",
    "y, -x, -z",  "-z, -x, -y", "y, x, z",    "-z, x, y",   "-y, x, -z",  "z, x, -y",
};

// Turns one table row into a matrix whose row r gives the new coordinate r. "-z, y, x" becomes {0,
// 0, -1, 0, 1, 0, 1, 0, 0}.
Matrix parseRow(const std::string& text) {
  Matrix m{};
  std::istringstream in(text);
  std::string term;
  for (unsigned r = 0; r < 3 && std::getline(in, term, ','); r++) {
    // Splitting at commas leaves a leading space on the second and third terms.
    const size_t p = term.find_first_not_of(' ');
    const bool negative = term[p] == '-';
    const char axis = term[negative ? p + 1 : p];
    // The letters x, y and z have consecutive codes, so the difference is the column 0, 1 or 2.
    m[3 * r + (axis - 'x')] = negative ? -1 : 1;
  }
  return m;
}

Matrix matrixOf(const voxel_c& v, unsigned t) {
  double d[9];
  v.getTransformMatrix(t, d);
  Matrix m;
  // The cast cuts off fractions, so this relies on entries being exactly -1, 0 or 1; a value such
  // as 0.999 would become 0 and fail the comparison.
  for (unsigned i = 0; i < 9; i++) m[i] = int(d[i]);
  return m;
}

// Expands along the first row. For these matrices the result is 1 for a rotation and -1 for a
// reflection.
int determinant(const Matrix& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

const Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The transformation functions are members of the shape, so a single 1 × 1 × 1 shape gives access
// to them; its contents play no part. It is declared after the grid that creates it and is
// therefore destroyed before it.
class CubeTransformations : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_CUBES};
  std::unique_ptr<voxel_c> v{gt.getVoxel(1, 1, 1, 0)};
  const symmetries_c& sym = *gt.getSymmetries();
};

TEST_F(CubeTransformations, MatricesAreTheNumberedList) {
  for (unsigned t = 0; t < 48; t++) EXPECT_EQ(matrixOf(*v, t), parseRow(kTable[t])) << "t = " << t;
}

TEST_F(CubeTransformations, TransformPointAppliesTheMatrixWithoutShift) {
  for (unsigned t = 0; t < 48; t++) {
    const Matrix m = parseRow(kTable[t]);
    // Three different sizes and one negative sign make a swapped axis or a lost sign visible. For
    // t = 1, "x, -z, y", the point becomes (2, -5, -3).
    int x = 2, y = -3, z = 5;
    v->transformPoint(&x, &y, &z, t);
    EXPECT_EQ(x, 2 * m[0] - 3 * m[1] + 5 * m[2]) << t;
    EXPECT_EQ(y, 2 * m[3] - 3 * m[4] + 5 * m[5]) << t;
    EXPECT_EQ(z, 2 * m[6] - 3 * m[7] + 5 * m[8]) << t;
  }
}

TEST_F(CubeTransformations, MatricesAreDistinctOrthogonalRotationsThenReflections) {
  std::set<Matrix> seen;
  for (unsigned t = 0; t < 48; t++) {
    const Matrix m = matrixOf(*v, t);
    EXPECT_TRUE(seen.insert(m).second) << "duplicate " << t;
    // A matrix times its transpose is the identity exactly when its rows are perpendicular unit
    // vectors, so lengths and angles are kept.
    EXPECT_EQ(multiply(m, transpose(m)), kIdentity) << t;
    EXPECT_EQ(determinant(m), t < 24 ? 1 : -1) << t;
  }
  EXPECT_EQ(matrixOf(*v, 0), kIdentity);
}

TEST_F(CubeTransformations, MirroredAreRotationsAfterReflectingX) {
  const Matrix reflectX = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The right factor acts first, so the mirror comes before the turn. For i = 1, "x, -z, y"
  // becomes "-x, -z, y", which is entry 25.
  for (unsigned i = 0; i < 24; i++) EXPECT_EQ(matrixOf(*v, 24 + i), multiply(matrixOf(*v, i), reflectX)) << i;
}

TEST_F(CubeTransformations, TransAddIsFirstFollowedBySecond) {
  for (unsigned a = 0; a < 48; a++)
    for (unsigned b = 0; b < 48; b++) {
      const unsigned c = sym.transAdd(a, b);
      // Has to hold before c is used, since asking for the matrix of a number above 47 throws.
      ASSERT_LT(c, 48u);
      // The later transformation stands on the left of the product, the reverse of the argument
      // order of transAdd.
      EXPECT_EQ(matrixOf(*v, c), multiply(matrixOf(*v, b), matrixOf(*v, a))) << a << " then " << b;
    }
}

TEST_F(CubeTransformations, CompositionExamples) {
  struct Case {
    // The first two cases show that order matters: the mirror 24 and then turn 4 gives 28, "-z, y,
    // -x", while turn 4 and then the mirror gives 36, "z, y, x".
    unsigned t1, t2, sum;
  } cases[] = {{24, 4, 28}, {4, 24, 36}, {1, 1, 2}, {1, 3, 0}, {0, 47, 47}, {47, 0, 47}};
  for (const Case& c : cases) EXPECT_EQ(sym.transAdd(c.t1, c.t2), c.sum) << c.t1 << " then " << c.t2;
  for (unsigned t = 0; t < 48; t++) {
    EXPECT_EQ(sym.transAdd(t, 0), t);
    EXPECT_EQ(sym.transAdd(0, t), t);
  }
}

TEST_F(CubeTransformations, EveryTransformationHasOneInverse) {
  for (unsigned a = 0; a < 48; a++) {
    // Counts partners instead of stopping at the first, so a table row with two zeros would fail
    // as well as one with none.
    unsigned inverses = 0;
    for (unsigned b = 0; b < 48; b++)
      if (sym.transAdd(a, b) == 0) {
        inverses++;
        // The same partner must also work in the opposite order, although composition in general
        // does not commute.
        EXPECT_EQ(sym.transAdd(b, a), 0u) << a << ", " << b;
      }
    EXPECT_EQ(inverses, 1u) << a;
  }
}

TEST_F(CubeTransformations, CountsAndArgumentChecks) {
  EXPECT_EQ(sym.getNumTransformations(), 24u);
  EXPECT_EQ(sym.getNumTransformationsMirror(), 48u);
  using cubetest::assertionOf;
  EXPECT_EQ(assertionOf([&] { sym.transAdd(48, 0); }), "t1 < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { sym.transAdd(0, 48); }), "t2 < NUM_TRANSFORMATIONS_MIRROR");
  // With both arguments out of range, the message shows that t1 is checked first.
  EXPECT_EQ(assertionOf([&] { sym.transAdd(48, 48); }), "t1 < NUM_TRANSFORMATIONS_MIRROR");
  // Valid targets for the pointers, leaving the transformation number as the only bad argument in
  // the calls below.
  int x = 0, y = 0, z = 0;
  double m[9];
  EXPECT_EQ(assertionOf([&] { v->transformPoint(&x, &y, &z, 48); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { v->getTransformMatrix(48, m); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { v->transform(48); }), "nr < NUM_TRANSFORMATIONS_MIRROR");
}

}  // namespace
