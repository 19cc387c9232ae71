// The cube grid's shape class: turning, neighbours, scaling and growth.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"

namespace {

using cubetest::assertionOf;
using cubetest::box;
using cubetest::bytes;
using cubetest::Cell;
using cubetest::hotspot;
using cubetest::size;
using Box = std::array<unsigned, 6>;

// Checks the cube grid's shape operations against results worked out independently. Helpers create
// and copy shapes through the grid type, so that each test can change a shape in place and compare
// it with an untouched one. Transformation numbers run from 0 to 47, with 0 as the identity.
class CubeGrid : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_CUBES};

  // The grid type hands out a raw pointer that the caller owns, so it is wrapped at once.
  std::unique_ptr<voxel_c> make(unsigned x, unsigned y, unsigned z, voxel_type fill = 0) {
    return std::unique_ptr<voxel_c>(gt.getVoxel(x, y, z, fill));
  }
  std::unique_ptr<voxel_c> copyOf(const voxel_c& v) { return std::unique_ptr<voxel_c>(gt.getVoxel(v)); }

  // Searches for the transformation that combines with t to the identity, 0. The result 255 lies
  // outside the range 0 to 47 and means that none was found.
  unsigned inverse(unsigned t) {
    for (unsigned i = 0; i < 48; i++)
      if (gt.getSymmetries()->transAdd(t, i) == 0) return i;
    return 255;
  }
};

// Returns the matrix row by row, row r starting at index 3 * r. The entries of a cube
// transformation are -1, 0 or 1, so the conversion from double loses nothing.
std::array<int, 9> matrixOf(const voxel_c& v, unsigned t) {
  double d[9];
  v.getTransformMatrix(t, d);
  std::array<int, 9> m;
  for (unsigned i = 0; i < 9; i++) m[i] = int(d[i]);
  return m;
}

// Predicts size, cells and hotspot of each turned copy from the matrix alone and compares them
// with what transform() produced.
TEST_F(CubeGrid, TransformFollowsTheMatrixWithAShiftIntoTheBox) {
  // An asymmetric shape with colours and a hotspot outside the cells.
  auto v = make(4, 3, 2);
  const std::vector<Cell> cells = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 2, 0}, {1, 1, 1}};
  // The index goes into the colour bits, so the five cells hold five different values and a swap
  // of two cells is noticed.
  for (unsigned i = 0; i < cells.size(); i++) v->set(cells[i][0], cells[i][1], cells[i][2], voxel_type(i << 2 | 1));
  v->set(2, 2, 1, voxel_c::VARIABLE);
  v->setHotspot(-1, 5, 2);

  for (unsigned t = 0; t < 48; t++) {
    auto w = copyOf(*v);
    ASSERT_TRUE(w->transform(t));
    const std::array<int, 9> m = matrixOf(*v, t);
    // The far corner of the 4x3x2 box, that is, each size minus 1.
    const int c[3] = {3, 2, 1};
    int shift[3];
    unsigned expectedSize[3];
    for (unsigned r = 0; r < 3; r++) {
      // Each matrix row has a single nonzero entry, so d is plus or minus one of the old extents.
      // With row (0, -1, 0), d is -2: the new size is 3 and the shift 2, which sends y = 0 to 2
      // and y = 2 to 0. Without the shift the coordinates would run from -2 to 0.
      const int d = m[3 * r] * c[0] + m[3 * r + 1] * c[1] + m[3 * r + 2] * c[2];
      expectedSize[r] = unsigned(std::abs(d) + 1);
      shift[r] = d < 0 ? -d : 0;
    }
    auto apply = [&](int x, int y, int z, unsigned r) {
      return m[3 * r] * x + m[3 * r + 1] * y + m[3 * r + 2] * z + shift[r];
    };
    EXPECT_EQ(size(*w), (std::array<unsigned, 3>{expectedSize[0], expectedSize[1], expectedSize[2]})) << t;
    EXPECT_EQ(w->countState(voxel_c::EMPTY), v->countState(voxel_c::EMPTY)) << t;
    // Visits all 24 cells, empty ones included, so the whole contents are compared.
    for (unsigned z = 0; z < 2; z++)
      for (unsigned y = 0; y < 3; y++)
        for (unsigned x = 0; x < 4; x++)
          EXPECT_EQ(w->get(apply(x, y, z, 0), apply(x, y, z, 1), apply(x, y, z, 2)), v->get(x, y, z))
              << "t " << t << " cell " << x << y << z;
    // The hotspot follows the same formula as the cells and is not clamped to the box, although it
    // starts outside it.
    EXPECT_EQ(hotspot(*w), (std::array<int, 3>{apply(-1, 5, 2, 0), apply(-1, 5, 2, 1), apply(-1, 5, 2, 2)})) << t;
    // The box follows from the old box; it must match the cells as well.
    auto recalculated = copyOf(*w);
    recalculated->recalcBoundingBox();
    EXPECT_EQ(box(*w), box(*recalculated)) << t;
  }
}

TEST_F(CubeGrid, TransformExamples) {
  auto v = make(3, 2, 1);
  v->set(2, 0, 0, voxel_c::FILLED);
  // Here transformation 16 sends (x, y) to (1 - y, x): the cell (2, 0, 0) arrives at (1, 2, 0) and
  // the hotspot (0, 0, 0) at (1, 0, 0).
  ASSERT_TRUE(v->transform(16));
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{2, 3, 1}));
  EXPECT_EQ(v->get(1, 2, 0), voxel_c::FILLED);
  EXPECT_EQ(v->countState(voxel_c::FILLED), 1u);
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{1, 0, 0}));
  // The box lists minimum and maximum for x, then y, then z; with one filled cell both are equal
  // on each axis.
  EXPECT_EQ(box(*v), (Box{1, 1, 2, 2, 0, 0}));

  auto m = make(4, 2, 1);
  m->set(0, 1, 0, voxel_c::FILLED);
  // Transformation 24 mirrors x in a box 4 wide: x = 0 becomes 3 - 0 = 3, while y stays.
  ASSERT_TRUE(m->transform(24));
  EXPECT_EQ(m->get(3, 1, 0), voxel_c::FILLED);
  EXPECT_EQ(m->countState(voxel_c::FILLED), 1u);
}

TEST_F(CubeGrid, TransformThenInverseRestoresTheShape) {
  auto v = make(3, 2, 2);
  v->set(0, 0, 0, voxel_c::FILLED);
  v->set(2, 1, 0, voxel_type(3 << 2 | voxel_c::FILLED));
  v->set(1, 1, 1, voxel_c::VARIABLE);
  v->setHotspot(2, -1, 4);
  for (unsigned t = 0; t < 48; t++) {
    auto w = copyOf(*v);
    ASSERT_TRUE(w->transform(t));
    // Each turn shifts the result back into its box, and the second shift has to cancel the first.
    // The asymmetric contents and the outside hotspot would show any offset left over.
    ASSERT_TRUE(w->transform(inverse(t)));
    EXPECT_EQ(bytes(*w), bytes(*v)) << t;
    EXPECT_EQ(size(*w), size(*v)) << t;
    EXPECT_EQ(hotspot(*w), hotspot(*v)) << t;
    EXPECT_EQ(box(*w), box(*v)) << t;
  }
}

TEST_F(CubeGrid, TransformForgetsTheCaches) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  const symmetries_t before = v->selfSymmetries();
  int x, y, z;
  // Asks for the hotspot before the turn so that a remembered answer exists. For the 3x1x1 shape
  // it is (0, 0, 0).
  ASSERT_TRUE(v->getHotspot(16, &x, &y, &z));
  EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{0, 0, 0}));
  ASSERT_TRUE(v->transform(16));
  ASSERT_TRUE(v->getHotspot(16, &x, &y, &z));
  // The shape is now 1x3x1, so transformation 16 sends (x, y) to (2 - y, x) and the hotspot to (2,
  // 0, 0). An answer kept from before the turn would still be (0, 0, 0).
  EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{2, 0, 0})) << "computed for the turned shape";
  EXPECT_EQ(v->selfSymmetries(), before) << "a turned shape has a group of the same size";
}

TEST_F(CubeGrid, EmptyShapesTurnToEmptyShapes) {
  auto fresh = make(3, 2, 1);
  ASSERT_TRUE(fresh->transform(16));
  EXPECT_EQ(size(*fresh), (std::array<unsigned, 3>{2, 3, 1}));
  // On each axis the minimum is size - 1 and the maximum is 0: 1 and 0 for x, 2 and 0 for y, 0 and
  // 0 for z.
  EXPECT_EQ(box(*fresh), (Box{1, 0, 2, 0, 0, 0})) << "still the inverted box of a new empty shape";
  auto zero = make(0, 2, 1);
  ASSERT_TRUE(zero->transform(5));
  // The zero extent moves from x to z along with the other sizes, and the cell count stays 0.
  EXPECT_EQ(size(*zero), (std::array<unsigned, 3>{2, 1, 0}));
  EXPECT_EQ(zero->getXYZ(), 0u);
}

// Kind 0 is the 6 face neighbours, kind 1 the 12 edge neighbours, kind 2 the 8 corner neighbours.
// The index just past the last neighbour returns false, which is how a caller's loop can end.
TEST_F(CubeGrid, Neighbours) {
  auto v = make(1, 1, 1);
  struct Kind {
    unsigned kind, count;
    unsigned nonZero;  // offsets per neighbour that are not 0
  } kinds[] = {{0, 6, 1}, {1, 12, 2}, {2, 8, 3}};
  // The order is part of the check: entry i must be the neighbour returned for index i.
  const std::vector<std::array<int, 3>> expected[3] = {
      {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1},
       {0, -1, -1}, {0, -1, 1}, {0, 1, 1}, {0, 1, -1}},
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, -1, -1}, {1, -1, 1}, {1, 1, -1}, {1, 1, 1}}};
  for (const Kind& k : kinds) {
    for (unsigned i = 0; i < k.count; i++) {
      int x, y, z;
      // The start point differs on each axis, so mixed-up coordinates cannot cancel out.
      ASSERT_TRUE(v->getNeighbor(i, k.kind, 10, 20, 30, &x, &y, &z));
      EXPECT_EQ((std::array<int, 3>{x - 10, y - 20, z - 30}), expected[k.kind][i]) << k.kind << "/" << i;
    }
    int x = 7, y = 7, z = 7;
    EXPECT_FALSE(v->getNeighbor(k.count, k.kind, 0, 0, 0, &x, &y, &z));
    EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{7, 7, 7})) << "nothing written";
  }
  int x, y, z;
  // There is no kind 3, so even index 0 is refused.
  EXPECT_FALSE(v->getNeighbor(0, 3, 0, 0, 0, &x, &y, &z));
  EXPECT_TRUE(v->getNeighbor(0, 0, 0, 0, 0, &x, &y, &z));
  EXPECT_EQ(x, -1) << "outputs may lie outside the box";
}

TEST_F(CubeGrid, EveryCoordinateIsValidAndOnTheGrid) {
  // The shape has a single cell, so nearly all the coordinates tried lie outside it; neither
  // answer depends on the box.
  auto v = make(1, 1, 1);
  for (int c : {-5, 0, 3, 100000}) {
    EXPECT_TRUE(v->validCoordinate(c, -c, c));
    EXPECT_TRUE(v->onGrid(c, c, -c));
  }
}

TEST_F(CubeGrid, ScaleWithoutGridCopiesEveryCell) {
  auto v = make(2, 1, 1);
  v->set(0, 0, 0, voxel_type(6 << 2 | voxel_c::FILLED));
  v->set(1, 0, 0, voxel_type(2 << 2));  // a colour on an empty cell, kept while suspended
  v->setHotspot(1, 1, 1);
  v->scale(2, false);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{4, 2, 2}));
  for (unsigned z = 0; z < 2; z++)
    for (unsigned y = 0; y < 2; y++) {
      // Cell 0 becomes the block x = 0 to 1 with its colour kept. The block made from the empty
      // cell is plain 0, without the colour set above.
      EXPECT_EQ(v->get(0, y, z), voxel_type(6 << 2 | voxel_c::FILLED));
      EXPECT_EQ(v->get(1, y, z), voxel_type(6 << 2 | voxel_c::FILLED));
      EXPECT_EQ(v->get(3, y, z), 0);
    }
  // The hotspot was (1, 1, 1) and is back at the origin after scaling.
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(box(*v), (Box{0, 1, 0, 1, 0, 1}));
}

TEST_F(CubeGrid, ScaleWithGridKeepsSkinAndEdges) {
  auto single = make(1, 1, 1, voxel_c::FILLED);
  single->scale(3, true);
  EXPECT_EQ(size(*single), (std::array<unsigned, 3>{3, 3, 3}));
  // Of the 27 sub-cells only the centre goes, since it alone touches no face of the block.
  EXPECT_EQ(single->countState(voxel_c::EMPTY), 1u);
  EXPECT_EQ(single->getState(1, 1, 1), voxel_c::EMPTY);

  // Two cells side by side: the shared face's inner sub-cells go, the rest
  // of the skin and every block edge stays.
  auto bar = make(2, 1, 1, voxel_c::FILLED);
  bar->scale(3, true);
  EXPECT_EQ(bar->getState(2, 1, 1), voxel_c::EMPTY) << "centre of the shared face, cell 0's side";
  EXPECT_EQ(bar->getState(3, 1, 1), voxel_c::EMPTY) << "centre of the shared face, cell 1's side";
  EXPECT_EQ(bar->getState(1, 1, 1), voxel_c::EMPTY) << "inside the block";
  EXPECT_EQ(bar->getState(2, 0, 1), voxel_c::FILLED) << "block edge";
  EXPECT_EQ(bar->getState(0, 1, 1), voxel_c::FILLED) << "outer face";
  // The two block centres at x = 1 and 4, plus the two centres of the shared face at x = 2 and 3,
  // all with y = z = 1.
  EXPECT_EQ(bar->countState(voxel_c::EMPTY), 4u);

  // With an empty cell the block stays empty; its neighbour's face is skin.
  auto gap = make(2, 1, 1);
  gap->set(0, 0, 0, voxel_c::FILLED);
  gap->scale(3, true);
  // One block of 27 sub-cells less its centre; the empty cell's block adds nothing.
  EXPECT_EQ(gap->countState(voxel_c::FILLED), 26u);
  EXPECT_EQ(gap->getState(2, 1, 1), voxel_c::FILLED);

  // With amounts 1 and 2 each sub-cell lies on a block edge, so there is nothing to hollow out.
  // One cell is emptied so that the comparison covers both kinds of block.
  for (unsigned amount : {1u, 2u}) {
    auto a = make(2, 2, 1, voxel_c::FILLED), b = make(2, 2, 1, voxel_c::FILLED);
    a->set(1, 1, 0, 0);
    b->set(1, 1, 0, 0);
    a->scale(amount, true);
    b->scale(amount, false);
    EXPECT_EQ(bytes(*a), bytes(*b)) << "grid changes nothing with amount " << amount;
  }
}

TEST_F(CubeGrid, ScaleRefusesCellCountsBeyond32Bits) {
  auto v = make(1 << 11, 1 << 11, 1, voxel_c::FILLED);
  // The 2^22 cells would become 2^37, as each of the three sizes grows by 2^5. The sizes
  // themselves would still fit in 32 bits, so it is the product that has to be checked, and the
  // shape must be left as it was.
  EXPECT_THROW(v->scale(1 << 5, false), std::invalid_argument);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{1 << 11, 1 << 11, 1}));
}

TEST_F(CubeGrid, ScaleDownUndoesScale) {
  auto v = make(2, 3, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  // A coloured variable cell makes the round trip prove that whole cell values survive, not just
  // which cells are filled.
  v->set(1, 2, 0, voxel_type(5 << 2 | voxel_c::VARIABLE));
  v->set(0, 1, 0, voxel_c::FILLED);
  const std::vector<voxel_type> original = bytes(*v);
  for (unsigned by : {2u, 3u}) {
    auto w = copyOf(*v);
    w->scale(by, false);
    EXPECT_TRUE(w->scaleDown(by, false));
    EXPECT_EQ(size(*w), (std::array<unsigned, 3>{2 * by, 3 * by, by})) << "action false changes nothing";
    EXPECT_TRUE(w->scaleDown(by, true));
    EXPECT_EQ(size(*w), size(*v));
    EXPECT_EQ(bytes(*w), original);
  }
}

TEST_F(CubeGrid, ScaleDownRefusals) {
  auto narrow = make(2, 6, 6, voxel_c::FILLED);
  // Only 2 cells wide, so no block of 3 fits in x, although y and z would divide evenly.
  EXPECT_FALSE(narrow->scaleDown(3, false));
  EXPECT_FALSE(narrow->scaleDown(3, true));
  // Factors 1 and 0 are accepted and leave the shape alone.
  EXPECT_TRUE(narrow->scaleDown(1, true));
  EXPECT_TRUE(narrow->scaleDown(0, true));
  EXPECT_EQ(size(*narrow), (std::array<unsigned, 3>{2, 6, 6}));

  auto uneven = make(2, 2, 2, voxel_c::FILLED);
  // One variable cell among seven filled ones: a block must hold one value throughout to be
  // reduced to a cell.
  uneven->set(1, 1, 1, voxel_c::VARIABLE);
  EXPECT_FALSE(uneven->scaleDown(2, true));
  EXPECT_EQ(uneven->get(1, 1, 1), voxel_c::VARIABLE);
}

TEST_F(CubeGrid, ScaleDownUsesAShiftedAlignment) {
  // A 2 × 2 × 2 block of filled cells starting at (1, 0, 0) in a 3-wide
  // box: only the alignment shifted by one in x fits.
  auto v = make(3, 2, 2);
  for (unsigned z = 0; z < 2; z++)
    for (unsigned y = 0; y < 2; y++)
      for (unsigned x = 1; x < 3; x++) v->set(x, y, z, voxel_c::FILLED);
  v->setHotspot(2, 2, 2);
  // Asking first without the action must give the same answer and leave the shape for the real
  // call.
  EXPECT_TRUE(v->scaleDown(2, false));
  ASSERT_TRUE(v->scaleDown(2, true));
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{1, 1, 1}));
  EXPECT_EQ(v->get(0, 0, 0), voxel_c::FILLED) << "the filled block is kept";
  // Unlike the cells, the hotspot is not scaled.
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{2, 2, 2}));
}

TEST_F(CubeGrid, ScaleDownNeverLosesFilledCells) {
  // Cases where a sampling at multiples of `by` from the origin, or a cell
  // outside every block, would drop filled cells: the answer is false and
  // the shape stays.
  struct Case {
    unsigned sx, sy, sz;
    std::vector<Cell> cells;
    unsigned by;
  } cases[] = {
      {5, 3, 3, {{4, 0, 0}}, 3},             // cell past the last whole block
      {3, 2, 2, {{0, 0, 0}}, 2},             // a lone cell
      {4, 2, 2, {{1, 0, 0}, {2, 0, 0}}, 2},  // a pair straddling two blocks
  };
  // In the last case an unshifted grid cuts the pair apart, and a grid shifted by one puts both
  // cells in one block along with empty cells. No alignment gives uniform blocks, so both calls
  // must refuse.
  for (const Case& c : cases) {
    auto v = cubetest::shape(gt, c.sx, c.sy, c.sz, c.cells);
    const std::vector<voxel_type> before = bytes(*v);
    EXPECT_FALSE(v->scaleDown(c.by, false)) << c.sx;
    EXPECT_FALSE(v->scaleDown(c.by, true)) << c.sx;
    EXPECT_EQ(bytes(*v), before);
    EXPECT_EQ(size(*v), (std::array<unsigned, 3>{c.sx, c.sy, c.sz}));
  }
}

TEST_F(CubeGrid, ScaleDownAcceptsEveryShapeThatScaleMade) {
  // Scaled shapes placed at every offset within a larger box reduce to a
  // shape with the same filled cells.
  auto base = make(2, 1, 2);
  base->set(0, 0, 0, voxel_c::FILLED);
  base->set(1, 0, 1, voxel_c::VARIABLE);
  // Offsets 0 to 2 cover the three possible alignments for a factor of 3.
  for (unsigned off = 0; off < 3; off++) {
    auto v = copyOf(*base);
    v->scale(3, false);
    // Widening by off makes room for the move, so the scaled cells stay inside the box.
    v->resize(6 + off, 3, 6, 0);
    v->translate(int(off), 0, 0, 0);
    ASSERT_TRUE(v->scaleDown(3, true)) << off;
    // Trims empty layers that the alignment may leave. The base fills its own box from end to end
    // on each axis, so the cell lists can then be compared directly.
    v->minimizePiece();
    auto expected = copyOf(*base);
    EXPECT_EQ(bytes(*v), bytes(*expected)) << off;
  }
}

// Growing at the low end moves the contents, growing at the high end does not. For x = -2 the size
// becomes 3 + 2 = 5, cells and hotspot move by 2, and the point itself becomes 0. A point already
// inside changes nothing.
TEST_F(CubeGrid, ResizeInclude) {
  struct Case {
    int p[3];
    std::array<unsigned, 3> size;
    std::array<int, 3> moved;    // the point afterwards
    std::array<int, 3> hotspot;  // from (0, 0, 0)
  } cases[] = {
      {{-2, 0, 0}, {5, 2, 1}, {0, 0, 0}, {2, 0, 0}},
      {{4, 1, 0}, {5, 2, 1}, {4, 1, 0}, {0, 0, 0}},
      {{1, -1, 3}, {3, 3, 4}, {1, 0, 3}, {0, 1, 0}},
      {{2, 1, 0}, {3, 2, 1}, {2, 1, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto v = make(3, 2, 1);
    v->set(0, 0, 0, voxel_c::FILLED);
    int x = c.p[0], y = c.p[1], z = c.p[2];
    // The coordinates are passed by reference and come back adjusted to the moved contents.
    v->resizeInclude(x, y, z);
    EXPECT_EQ(size(*v), c.size) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    EXPECT_EQ((std::array<int, 3>{x, y, z}), c.moved);
    EXPECT_EQ(hotspot(*v), c.hotspot);
    // The hotspot started on the filled cell, so both must have moved by the same amount.
    EXPECT_EQ(v->getState(c.hotspot[0], c.hotspot[1], c.hotspot[2]), voxel_c::FILLED) << "old cell (0, 0, 0)";
    EXPECT_EQ(v->countState(voxel_c::FILLED), 1u);
  }
}

}  // namespace
