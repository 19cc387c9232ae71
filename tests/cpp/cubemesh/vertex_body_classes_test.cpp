// Classification of the 256 occupancy masks of a block, the symmetries and
// the row choice of the vertex-body tables.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "block_masks.h"
#include "cubevertexbodies.h"

namespace {

// Bit d of a mask stands for the cell at (d >> 2, (d >> 1) & 1, d & 1) of a 2 × 2 × 2 block, so 3
// is two cells side by side along z. The order matters: both body tables list their classes in
// this order, and the lookup test compares them index by index.
const int CLASS_MASKS[VERTEX_BODY_CLASSES] = {1, 3, 7, 15, 23, 27, 31, 61, 63, 111, 126, 127};

// lowestPart gives the face-connected part that holds the lowest set bit, so a mask in one piece
// comes back whole. Mask 9 would come back as 1.
bool faceConnected(unsigned mask) { return lowestPart(mask) == mask; }

TEST(VertexBodyClasses, EveryConnectedMaskHasOneOfTwelveClassesOfTheListedSizes) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  // The number of distinct images of each class under the 48 symmetries, in the order of
  // CLASS_MASKS. A single cell has 8, a full layer of four (mask 15) has 6, and the sum is the 166
  // checked below.
  const int expected[VERTEX_BODY_CLASSES] = {8, 12, 24, 6, 8, 24, 24, 24, 12, 12, 4, 8};
  int sizes[VERTEX_BODY_CLASSES] = {};
  int classified = 0;
  for (unsigned m = 0; m < 256; m++) {
    const bool piece = m != 0 && m != 255 && faceConnected(m);
    if (!piece) {
      // Class 0 is what marks a mask without a body. Symmetry 0 can't serve for that, since it is
      // also the valid entry of every class mask.
      EXPECT_EQ(t.canonicalClass[m], 0) << "mask " << m;
      EXPECT_EQ(t.canonicalSymmetry[m], 0) << "mask " << m;
      continue;
    }
    classified++;
    int c = 0;
    while (c < VERTEX_BODY_CLASSES && CLASS_MASKS[c] != t.canonicalClass[m]) c++;
    // Has to be an ASSERT: with an unknown class c is VERTEX_BODY_CLASSES, and sizes[c] would be
    // written past its end.
    ASSERT_LT(c, VERTEX_BODY_CLASSES) << "mask " << m << " has class " << t.canonicalClass[m];
    sizes[c]++;
  }
  EXPECT_EQ(classified, 166);
  for (int c = 0; c < VERTEX_BODY_CLASSES; c++) EXPECT_EQ(sizes[c], expected[c]) << "class " << CLASS_MASKS[c];
}

TEST(VertexBodyClasses, NamedMasks) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  for (unsigned bit = 0; bit < 8; bit++) EXPECT_EQ(t.canonicalClass[1u << bit], 1) << "single cell " << bit;
  EXPECT_EQ(t.canonicalSymmetry[1], 0);
  EXPECT_EQ(t.canonicalClass[255], 0);
  EXPECT_EQ(t.canonicalClass[9], 0) << "cells 0 and 3 share only an edge";
  EXPECT_EQ(t.canonicalClass[129], 0) << "opposite corners";
  for (int c : CLASS_MASKS) {
    EXPECT_EQ(t.canonicalClass[c], c);
    EXPECT_EQ(t.canonicalSymmetry[c], 0);
  }
}

TEST(VertexBodyClasses, ClassMaskIsTheSmallestImageAndTheFirstSymmetryMapsItBack) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  for (unsigned m = 0; m < 256; m++) {
    const unsigned c = unsigned(t.canonicalClass[m]);
    if (c == 0) continue;
    const int j = t.canonicalSymmetry[m];
    // The stored symmetry leads from the class mask to m, not back, which is the direction needed
    // to carry a tabulated body into place.
    EXPECT_EQ(t.cubeSymmetries[j].mapMask(c), m) << "mask " << m;
    EXPECT_EQ(&canonicalSymmetry(m), &t.cubeSymmetries[j]);
    // Several symmetries can give the same mask: for a single cell, 48 symmetries share 8 images,
    // six each. Taking the lowest number makes the choice unique.
    for (int i = 0; i < j; i++) EXPECT_NE(t.cubeSymmetries[i].mapMask(c), m) << "earlier symmetry " << i;
    for (const cubeSymmetry_s& s : t.cubeSymmetries) EXPECT_GE(s.mapMask(m), c) << "mask " << m;
  }
}

TEST(VertexBodyClasses, SymmetriesAreNumberedByPermutationAndFlips) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  const cubeSymmetry_s& s = t.cubeSymmetries[8 * 3 + 4 + 1];  // permutation (1, 2, 0), flips x and z
  EXPECT_EQ(s.axis[0], 1);
  EXPECT_EQ(s.axis[1], 2);
  EXPECT_EQ(s.axis[2], 0);
  EXPECT_EQ(s.flip[0], 1);
  EXPECT_EQ(s.flip[1], 0);
  EXPECT_EQ(s.flip[2], 1);
  const double p[3] = {0.5, 0.75, 1.25};
  double q[3];
  // Output axis i reads input axis axis[i], and a flip turns the value v into 2 - v, a mirror
  // about the block's centre plane at 1.
  s.mapPoint(p, q);
  EXPECT_DOUBLE_EQ(q[0], 2 - 0.75);
  EXPECT_DOUBLE_EQ(q[1], 1.25);
  EXPECT_DOUBLE_EQ(q[2], 2 - 0.5);
  // Cell (0, 0, 0) is flipped in x and z and lands at (1, 0, 1), which is bit 5.
  EXPECT_EQ(s.mapMask(1), 1u << (4 * 1 + 2 * 0 + 1));
}

// The orientation sign is the sign of the determinant of the point map.
TEST(VertexBodyClasses, OrientationSignIsTheDeterminantSign) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  int mirrors = 0;
  for (const cubeSymmetry_s& s : t.cubeSymmetries) {
    double col[3][3];
    const double origin[3] = {0, 0, 0};
    double o[3];
    s.mapPoint(origin, o);
    for (int k = 0; k < 3; k++) {
      double e[3] = {0, 0, 0}, q[3];
      e[k] = 1;
      s.mapPoint(e, q);
      // Flips add an offset of 2 to the point map. Subtracting the image of the origin leaves the
      // linear part, whose determinant is 1 or -1.
      for (int i = 0; i < 3; i++) col[k][i] = q[i] - o[i];
    }
    const double det = col[0][0] * (col[1][1] * col[2][2] - col[1][2] * col[2][1]) -
                       col[1][0] * (col[0][1] * col[2][2] - col[0][2] * col[2][1]) +
                       col[2][0] * (col[0][1] * col[1][2] - col[0][2] * col[1][1]);
    EXPECT_EQ(s.orientationSign(), det > 0 ? 1 : -1);
    if (det < 0) mirrors++;
  }
  EXPECT_EQ(mirrors, 24);
}

TEST(VertexBodyClasses, LookupFindsTheEntryOfTheClass) {
  for (const vertexBodyClass_s* table : {CHAMFERED_VERTEX_BODIES, PLAIN_VERTEX_BODIES}) {
    for (int i = 0; i < VERTEX_BODY_CLASSES; i++) EXPECT_EQ(int(table[i].classMask), CLASS_MASKS[i]);
    // The lookup takes any mask, not just class masks: 128 is the single cell 7, so it finds the
    // entry of class 1.
    EXPECT_EQ(findBodyClass(table, 128), &table[0]);
    EXPECT_EQ(findBodyClass(table, 254), &table[11]) << "all but cell 0";
    EXPECT_EQ(findBodyClass(table, 9), nullptr);
    EXPECT_EQ(findBodyClass(table, 0), nullptr);
  }
}

// The ratio is bevel over gap. Neighbouring rows share their bound, so a ratio right on it, such
// as 1 here, lies in both.
TEST(VertexBodyRowChoice, ListedRatiosOfTheLShape) {
  const vertexBodyClass_s& l = *findBodyClass(CHAMFERED_VERTEX_BODIES, 7);
  ASSERT_EQ(l.rowCount, 3);
  EXPECT_EQ(selectBodyRow(l, 0.5), &l.rows[0]);
  EXPECT_EQ(selectBodyRow(l, 1), &l.rows[0]) << "the first containing row wins";
  EXPECT_EQ(selectBodyRow(l, 1.5), &l.rows[1]);
  EXPECT_EQ(selectBodyRow(l, 6), &l.rows[2]);
  EXPECT_EQ(selectBodyRow(l, 1e300), &l.rows[2]);
}

TEST(VertexBodyRowChoice, EveryClassCoversEveryRatio) {
  for (const vertexBodyClass_s* table : {CHAMFERED_VERTEX_BODIES, PLAIN_VERTEX_BODIES})
    for (int i = 0; i < VERTEX_BODY_CLASSES; i++) {
      const vertexBodyClass_s& c = table[i];
      ASSERT_GT(c.rowCount, 0);
      EXPECT_EQ(c.rows[0].ratioMin, 0) << "class " << c.classMask;
      EXPECT_EQ(c.rows[c.rowCount - 1].ratioMax, 6) << "class " << c.classMask;
      // The bounds must be equal to the last bit, so that no ratio between 0 and 6 depends on the
      // tolerance for gaps between rows.
      for (int k = 0; k + 1 < c.rowCount; k++) EXPECT_EQ(c.rows[k].ratioMax, c.rows[k + 1].ratioMin);
      for (double ratio : {0.0, 0.001, 1.0, 1.414213562, 2.5, 6.0, 7.5, 1e300})
        EXPECT_NE(selectBodyRow(c, ratio), nullptr) << "class " << c.classMask << " ratio " << ratio;
      EXPECT_EQ(selectBodyRow(c, 1e300), &c.rows[c.rowCount - 1]);
    }
}

TEST(VertexBodyRowChoice, GapsBetweenRowsAreBridgedOnlyNearABound) {
  const vertexBody_s rows[2] = {{0, 1, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
                                {2, 3, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr}};
  const vertexBodyClass_s c = {1, 2, rows};
  EXPECT_EQ(selectBodyRow(c, 1.0019), &rows[0]);
  EXPECT_EQ(selectBodyRow(c, 1.9985), &rows[1]);
  EXPECT_EQ(selectBodyRow(c, 1.5), nullptr);
  EXPECT_EQ(selectBodyRow(c, -0.001), &rows[0]);
  EXPECT_EQ(selectBodyRow(c, -0.01), nullptr);
  EXPECT_EQ(selectBodyRow(c, 2.5), &rows[1]) << "top row from its lower bound upward";
  // Without rows there is no top row to fall back on, so the result must be null.
  const vertexBodyClass_s empty = {1, 0, nullptr};
  EXPECT_EQ(selectBodyRow(empty, 1), nullptr);
}

TEST(VertexBodyTablesConcurrency, FirstLookupsFromManyThreadsShareOneSetUp) {
  constexpr int threads = 8;
  std::barrier start(threads);
  std::atomic<int> wrong{0};
  std::vector<std::jthread> pool;
  for (int i = 0; i < threads; i++)
    pool.emplace_back([&, i] {
      // The barrier holds each thread until all eight have arrived, so that their lookups overlap
      // as far as possible.
      start.arrive_and_wait();
      const unsigned mask = 1u << i;
      if (findBodyClass(CHAMFERED_VERTEX_BODIES, mask) != &CHAMFERED_VERTEX_BODIES[0]) wrong++;
      // Cell i is the image of cell 0, so the symmetry found must carry mask 1 onto this thread's
      // own mask.
      if (canonicalSymmetry(mask).mapMask(1) != mask) wrong++;
    });
  // Destroying the jthreads joins them, so the counts below are read after the last lookup has
  // ended.
  pool.clear();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(vertexBodyTableSetups(), 1);
}

}  // namespace
