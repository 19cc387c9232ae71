// Shapes of the prism grid: the 24 matrices, mapping of cells, turning with
// its box rules, neighbours, scaling, growth and the orientation rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel_1.h"

namespace {

using cubetest::assertionOf;
using cubetest::bytes;
using cubetest::Cell;
using cubetest::cellsOf;
using cubetest::hotspot;
using cubetest::piece;
using cubetest::shape;
using cubetest::size;
using Size = std::array<unsigned, 3>;

constexpr unsigned N = 24;
const double H = std::sqrt(3.0) / 2;

bool pointsUp(const Cell& c) { return ((c[0] + c[1]) & 1) == 0; }

// Centre of a cell: X = x/2 + 1/2, Y = y·√3/2 + √3/6 (up) or √3/3 (down).
std::array<double, 3> centre(const Cell& c) {
  return {c[0] / 2.0 + 0.5, c[1] * H + (pointsUp(c) ? H / 3 : 2 * H / 3), double(c[2])};
}

// The rotation by 60°·i about z, optionally after the half turn about y
// and the reflection x -> -x, from cosines and sines.
std::array<double, 9> expectedMatrix(unsigned t) {
  const double a = M_PI / 3 * (t % 6);
  std::array<double, 9> m = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  auto negateColumn = [&](unsigned c) {
    for (unsigned r = 0; r < 3; r++) m[3 * r + c] = -m[3 * r + c];
  };
  if (t % 12 >= 6) {
    negateColumn(0);
    negateColumn(2);
  }
  if (t >= 12) negateColumn(0);
  return m;
}

// The cell of layer z whose triangle holds the point (X, Y).
Cell cellAt(double X, double Y, int z) {
  const int row = int(std::floor(Y / H));
  const double dy = Y / H - row;
  for (int x = 2 * int(std::floor(X)) - 2; x <= 2 * int(std::floor(X)) + 2; x++) {
    // An up triangle narrows towards its top, a down one towards its bottom.
    const double inset = (((x + row) & 1) == 0 ? dy : 1 - dy) / 2;
    const double dx = X - x / 2.0;
    if (dx > inset && dx < 1 - inset) return {x, row, z};
  }
  return {-100, -100, -100};
}

class PrismGrid : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_PRISMS};

  std::unique_ptr<voxel_c> turned(const voxel_c& v, unsigned t) {
    std::unique_ptr<voxel_c> c(gt.getVoxel(&v));
    EXPECT_TRUE(c->transform(t));
    return c;
  }

  std::array<double, 9> matrix(unsigned t) {
    std::unique_ptr<voxel_c> v(gt.getVoxel(1, 1, 1, 0));
    std::array<double, 9> m;
    v->getTransformMatrix(t, m.data());
    return m;
  }
};

TEST_F(PrismGrid, MatricesAreTheTurnsOfTheHexagonalLattice) {
  for (unsigned t = 0; t < N; t++) {
    const std::array<double, 9> m = matrix(t), e = expectedMatrix(t);
    for (unsigned i = 0; i < 9; i++) EXPECT_NEAR(m[i], e[i], 1e-15) << t << " " << i;
  }
  const std::array<double, 9> m1 = {0.5, -0.8660254037844386, 0, 0.8660254037844386, 0.5, 0, 0, 0, 1};
  const std::array<double, 9> m7 = {-0.5, -0.8660254037844386, 0, -0.8660254037844386, 0.5, 0, 0, 0, -1};
  EXPECT_EQ(matrix(1), m1);
  EXPECT_EQ(matrix(7), m7);
  auto v = piece(gt, {{0, 0, 0}});
  double m[9];
  EXPECT_EQ(assertionOf([&] { v->getTransformMatrix(24, m); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
}

// transformPoint moves a cell to the cell whose centre is the turned centre,
// and keeps or flips its orientation as the turn requires.
TEST_F(PrismGrid, TransformPointMapsCentresOntoCentres) {
  auto v = piece(gt, {{0, 0, 0}});
  for (unsigned t = 0; t < N; t++) {
    const std::array<double, 9> m = matrix(t);
    for (int z = -1; z <= 1; z++)
      for (int y = -3; y <= 3; y++)
        for (int x = -4; x <= 4; x++) {
          const std::array<double, 3> c = centre({x, y, z});
          int tx = x, ty = y, tz = z;
          v->transformPoint(&tx, &ty, &tz, t);
          const std::array<double, 3> d = centre({tx, ty, tz});
          for (unsigned r = 0; r < 3; r++)
            EXPECT_NEAR(d[r], m[3 * r] * c[0] + m[3 * r + 1] * c[1] + m[3 * r + 2] * c[2], 1e-9)
                << t << " (" << x << "," << y << "," << z << ")";
        }
  }
  int x = 0, y = 0, z = 0;
  EXPECT_EQ(assertionOf([&] { v->transformPoint(&x, &y, &z, 24); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
}

TEST_F(PrismGrid, HalfTurnOfASingleUpCellGivesADownCell) {
  auto v = piece(gt, {{0, 0, 0}});
  auto r = turned(*v, 3);
  EXPECT_EQ(size(*r), (Size{2, 1, 1}));
  EXPECT_EQ(cellsOf(*r), (std::vector<Cell>{{1, 0, 0}}));
  EXPECT_FALSE(v->identicalInBB(r.get()));
  EXPECT_FALSE(r->identicalInBB(v.get()));
}

TEST_F(PrismGrid, TurnKeepsALargerBoxAndCentresTheContents) {
  struct Case {
    Size box;
    Cell expected;
  } cases[] = {
      // The half turn maps (0,0,0) to (-2,-1,0), moved to (-3,-1,0) for the
      // parity; extents 2 × 1 × 1 centred with paddings (1, 1, 1).
      {{5, 4, 3}, {2, 1, 1}},
      // Paddings (2, 1, 0) have an odd x + y: x gives one up.
      {{6, 4, 1}, {2, 1, 0}},
      // Paddings (0, 1, 0): y gives one up, x being 0.
      {{2, 3, 1}, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    auto v = shape(gt, k.box[0], k.box[1], k.box[2], {{0, 0, 0}});
    auto r = turned(*v, 3);
    EXPECT_EQ(size(*r), k.box);
    EXPECT_EQ(cellsOf(*r), (std::vector<Cell>{k.expected}));
  }
}

// A turned shape holds the turned cells (orientation kept by a shift with
// even x + y), never has a smaller box, and the hotspot moves along.
TEST_F(PrismGrid, TurnMovesEveryCellAndTheHotspotAlike) {
  auto v = piece(gt, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 1}});
  v->set(1, 1, 0, voxel_c::FILLED | (5 << 2));
  v->setHotspot(2, 1, 1);
  for (unsigned t = 0; t < N; t++) {
    SCOPED_TRACE(t);
    auto r = turned(*v, t);
    EXPECT_GE(r->getX(), v->getX());
    EXPECT_GE(r->getY(), v->getY());
    EXPECT_GE(r->getZ(), v->getZ());
    // Find the shift from the coloured cell.
    Cell c{1, 1, 0};
    v->transformPoint(&c[0], &c[1], &c[2], t);
    Cell coloured{};
    for (const Cell& k : cellsOf(*r))
      if (r->getColor(k[0], k[1], k[2]) == 5) coloured = k;
    const Cell shift = {coloured[0] - c[0], coloured[1] - c[1], coloured[2] - c[2]};
    EXPECT_EQ((shift[0] + shift[1]) % 2, 0);
    std::set<Cell> want;
    for (Cell k : cellsOf(*v)) {
      v->transformPoint(&k[0], &k[1], &k[2], t);
      want.insert({k[0] + shift[0], k[1] + shift[1], k[2] + shift[2]});
    }
    const std::vector<Cell> got = cellsOf(*r);
    EXPECT_EQ(std::set<Cell>(got.begin(), got.end()), want);
    Cell h{2, 1, 1};
    v->transformPoint(&h[0], &h[1], &h[2], t);
    EXPECT_EQ(hotspot(*r), (std::array<int, 3>{h[0] + shift[0], h[1] + shift[1], h[2] + shift[2]}));
  }
}

TEST_F(PrismGrid, TurnEdgeCases) {
  auto v = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  const auto before = bytes(*v);
  EXPECT_TRUE(v->transform(0));
  EXPECT_EQ(bytes(*v), before);
  auto empty = shape(gt, 3, 2, 2, {});
  EXPECT_TRUE(empty->transform(5));
  EXPECT_EQ(size(*empty), (Size{3, 2, 2}));
  EXPECT_EQ(assertionOf([&] { v->transform(24); }), "nr < NUM_TRANSFORMATIONS_MIRROR");
}

TEST_F(PrismGrid, Orientations) {
  auto v = piece(gt, {{0, 0, 0}});
  EXPECT_FALSE(v->onGrid(1, 0, 0));
  EXPECT_TRUE(v->onGrid(1, 1, 5));
  EXPECT_TRUE(v->onGrid(-2, 0, -1));
  EXPECT_FALSE(v->onGrid(0, -1, 0));
  EXPECT_TRUE(v->validCoordinate(1, 0, 0));
  EXPECT_TRUE(v->validCoordinate(-3, -7, 2));
}

TEST_F(PrismGrid, IdenticalInBBNeedsTheSameOrientation) {
  auto a = shape(gt, 4, 2, 1, {{0, 0, 0}, {1, 0, 0}});
  auto b = shape(gt, 4, 2, 1, {{2, 0, 0}, {3, 0, 0}});  // moved by 2: same orientation
  auto c = shape(gt, 4, 2, 1, {{1, 0, 0}, {2, 0, 0}});  // moved by 1: flipped
  auto d = shape(gt, 4, 2, 1, {{1, 1, 0}, {2, 1, 0}});  // moved by (1, 1): same
  EXPECT_TRUE(a->identicalInBB(b.get()));
  EXPECT_FALSE(a->identicalInBB(c.get()));
  EXPECT_TRUE(a->identicalInBB(d.get()));
}

TEST_F(PrismGrid, MinimizeKeepsTheOrientations) {
  struct Case {
    Cell cell;
    Size size;
    Cell at;
  } cases[] = {
      {{1, 0, 0}, {2, 1, 1}, {1, 0, 0}},  // odd shift: one step back in x
      {{2, 0, 1}, {1, 1, 1}, {0, 0, 0}},
      {{2, 1, 2}, {2, 1, 1}, {1, 0, 0}},
      {{3, 1, 0}, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    auto v = shape(gt, 4, 3, 3, {k.cell});
    v->minimizePiece();
    EXPECT_EQ(size(*v), k.size);
    EXPECT_EQ(cellsOf(*v), (std::vector<Cell>{k.at}));
    EXPECT_EQ(pointsUp(k.at), pointsUp(k.cell));
  }
  // A fresh empty box reports its corner at (sx-1, sy-1, sz-1), here with
  // an odd x + y: nothing moves, so nothing grows.
  for (Size box : {Size{3, 3, 1}, Size{2, 3, 1}}) {
    auto empty = shape(gt, box[0], box[1], box[2], {});
    empty->minimizePiece();
    EXPECT_EQ(size(*empty), box);
  }
}

TEST_F(PrismGrid, ResizeIncludeGrowsXAndYByEvenAmounts) {
  struct Case {
    Cell p;
    Size size;
    Cell shifted;
    Cell cell;
  } cases[] = {
      {{-1, 0, 0}, {4, 2, 2}, {1, 0, 0}, {2, 0, 0}},
      {{0, -3, -1}, {2, 6, 3}, {0, 1, 0}, {0, 4, 1}},
      {{3, 2, 4}, {4, 3, 5}, {3, 2, 4}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    auto v = shape(gt, 2, 2, 2, {{0, 0, 0}});
    Cell p = k.p;
    v->resizeInclude(p[0], p[1], p[2]);
    EXPECT_EQ(size(*v), k.size);
    EXPECT_EQ(p, k.shifted);
    EXPECT_EQ(cellsOf(*v), (std::vector<Cell>{k.cell}));
  }
}

TEST_F(PrismGrid, NeighbourWorkedCases) {
  auto v = piece(gt, {{0, 0, 0}});
  int x, y, z;
  ASSERT_TRUE(v->getNeighbor(4, 0, 0, 0, 0, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{0, -1, 0}));
  ASSERT_TRUE(v->getNeighbor(4, 0, 1, 0, 0, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{1, 1, 0}));
  x = y = z = 9;
  for (unsigned kind = 0; kind < 4; kind++) {
    const unsigned past[4] = {5, 15, 18, 0};
    EXPECT_FALSE(v->getNeighbor(past[kind], kind, 0, 0, 0, &x, &y, &z)) << kind;
  }
  EXPECT_EQ((Cell{x, y, z}), (Cell{9, 9, 9})) << "nothing written";
}

// Oracle: the triangle corners of every cell. Prisms share a face when they
// share a triangle side in one layer or the whole triangle in adjacent
// layers; an edge when they share one corner in one layer or a side in
// adjacent layers; a corner when they share one corner in adjacent layers.
TEST_F(PrismGrid, NeighbourListsFollowFromTheTriangles) {
  auto v = piece(gt, {{0, 0, 0}});
  // Corners as (2·X, row) pairs.
  auto corners = [](int x, int y) {
    std::set<std::array<int, 2>> c;
    if (((x + y) & 1) == 0) {
      c = {{x, y}, {x + 2, y}, {x + 1, y + 1}};
    } else {
      c = {{x, y + 1}, {x + 2, y + 1}, {x + 1, y}};
    }
    return c;
  };
  for (int y0 = 0; y0 < 2; y0++)
    for (int x0 = 0; x0 < 2; x0++) {
      std::set<Cell> expected[3];
      const auto own = corners(x0, y0);
      for (int dz = -1; dz <= 1; dz++)
        for (int y = y0 - 3; y <= y0 + 3; y++)
          for (int x = x0 - 4; x <= x0 + 4; x++) {
            if (dz == 0 && x == x0 && y == y0) continue;
            unsigned shared = 0;
            for (const auto& c : corners(x, y)) shared += own.count(c);
            if (dz == 0 && shared == 2) expected[0].insert({x, y, dz});
            if (dz != 0 && shared == 3) expected[0].insert({x, y, dz});
            if (dz == 0 && shared == 1) expected[1].insert({x, y, dz});
            if (dz != 0 && shared == 2) expected[1].insert({x, y, dz});
            if (dz != 0 && shared == 1) expected[2].insert({x, y, dz});
          }
      for (unsigned kind = 0; kind < 3; kind++) {
        std::set<Cell> got;
        unsigned count = 0;
        int x, y, z;
        while (v->getNeighbor(count, kind, x0, y0, 0, &x, &y, &z)) {
          got.insert({x, y, z});
          count++;
        }
        EXPECT_EQ(count, got.size()) << "no neighbour listed twice";
        EXPECT_EQ(got, expected[kind]) << "kind " << kind << " of (" << x0 << "," << y0 << ")";
      }
    }
}

TEST_F(PrismGrid, ScaleDividesEveryPrismIntoNCubedPrisms) {
  auto single = piece(gt, {{0, 0, 0}});
  single->scale(2, false);
  EXPECT_EQ(size(*single), (Size{3, 2, 2}));
  EXPECT_EQ(cellsOf(*single).size(), 8u);

  // Every sub-cell lies inside its old cell, with the orientations that
  // divide the triangle, and the count is n³ per old cell.
  for (unsigned n = 1; n <= 4; n++) {
    auto v = piece(gt, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    v->setHotspot(1, 0, 0);
    v->scale(n, false);
    EXPECT_EQ(size(*v), (Size{3 * n - 1, 2 * n, 2 * n}));
    EXPECT_EQ(hotspot(*v), (std::array<int, 3>{0, 0, 0}));
    const std::vector<Cell> cells = cellsOf(*v);
    EXPECT_EQ(cells.size(), 3 * n * n * n) << n;
    const std::set<Cell> old = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const Cell& c : cells) {
      const std::array<double, 3> p = centre(c);
      EXPECT_TRUE(old.count(cellAt(p[0] / n, p[1] / n, c[2] / int(n))))
          << n << ": (" << c[0] << "," << c[1] << "," << c[2] << ")";
    }
  }
}

TEST_F(PrismGrid, ScaleWithGridKeepsTheSkinAndTheCellEdges) {
  for (unsigned n = 1; n <= 5; n++) {
    auto plain = piece(gt, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 1, 0}});
    auto grid = piece(gt, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 1, 0}});
    plain->scale(n, false);
    grid->scale(n, true);
    ASSERT_EQ(size(*grid), size(*plain));
    unsigned kept = 0;
    for (unsigned p = 0; p < grid->getXYZ(); p++) {
      if (grid->get(p) != 0) {
        EXPECT_EQ(grid->get(p), plain->get(p));
        kept++;
      }
    }
    if (n <= 2) {
      EXPECT_EQ(kept, cellsOf(*plain).size()) << n;
    } else {
      EXPECT_LT(kept, cellsOf(*plain).size()) << n;
    }
  }
  // A lone prism scaled by 4 loses only the one sub-cell of each middle
  // layer that touches none of the triangle's sides.
  auto lone = piece(gt, {{0, 0, 0}});
  lone->scale(4, true);
  EXPECT_EQ(cellsOf(*lone).size(), 62u);
  EXPECT_EQ(lone->getState(3, 1, 1), voxel_c::EMPTY);
  EXPECT_EQ(lone->getState(3, 1, 2), voxel_c::EMPTY);
  EXPECT_NE(lone->getState(3, 1, 0), voxel_c::EMPTY);
  EXPECT_NE(lone->getState(3, 1, 3), voxel_c::EMPTY);
  // Two prisms sharing a side, scaled by 3: in the middle layer each loses
  // the sub-cell that touches only the shared side.
  auto pair = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  pair->scale(3, true);
  EXPECT_EQ(cellsOf(*pair).size(), 52u);
  EXPECT_EQ(pair->getState(3, 1, 1), voxel_c::EMPTY);
  EXPECT_EQ(pair->getState(4, 1, 1), voxel_c::EMPTY);
  EXPECT_NE(pair->getState(3, 1, 0), voxel_c::EMPTY);
  EXPECT_NE(pair->getState(4, 1, 2), voxel_c::EMPTY);
}

TEST_F(PrismGrid, ScaleByNothingIsRefused) {
  auto v = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  const auto before = bytes(*v);
  EXPECT_EQ(assertionOf([&] { v->scale(0, false); }), "amount > 0");
  EXPECT_EQ(bytes(*v), before);
  EXPECT_FALSE(v->scaleDown(2, true));
}

// The face table read by the mesh code: per record a base point relative to
// the cell's origin, a first and a second vector.
TEST(PrismFaceTable, Records) {
  const double R3 = std::sqrt(3.0);
  const double expected[36][9] = {
      {0, 0, 0, R3, 1, 1, R3/3, 1, 1},
      {0, 0, 0, R3, 1, 1, R3, 1, 0},
      {0, 0, 0, R3, 1, 1, 2 * R3/3, 0, 1},
      {0.5, R3/2, 0, 0, -2, 1, -R3/3, -1, 1},
      {0.5, R3/2, 0, 0, -2, 1, R3/3, -1, 1},
      {0.5, R3/2, 0, 0, -2, 1, 0, -2, 0},
      {1, 0, 0, -R3, 1, 1, -R3/3, 1, 1},
      {1, 0, 0, -R3, 1, 1, -R3, 1, 0},
      {1, 0, 0, -R3, 1, 1, -2 * R3/3, 0, 1},
      {0, 0, 1, R3, 1, -1, R3/3, 1, -1},
      {0, 0, 1, R3, 1, -1, R3, 1, 0},
      {0, 0, 1, R3, 1, -1, 2 * R3/3, 0, -1},
      {0.5, R3/2, 1, 0, -2, -1, -R3/3, -1, -1},
      {0.5, R3/2, 1, 0, -2, -1, R3/3, -1, -1},
      {0.5, R3/2, 1, 0, -2, -1, 0, -2, 0},
      {1, 0, 1, -R3, 1, -1, -R3/3, 1, -1},
      {1, 0, 1, -R3, 1, -1, -R3, 1, 0},
      {1, 0, 1, -R3, 1, -1, -2 * R3/3, 0, -1},
      {0, R3/2, 0, R3, -1, 1, R3/3, -1, 1},
      {0, R3/2, 0, R3, -1, 1, R3, -1, 0},
      {0, R3/2, 0, R3, -1, 1, 2 * R3/3, 0, 1},
      {0.5, 0, 0, 0, 2, 1, -R3/3, 1, 1},
      {0.5, 0, 0, 0, 2, 1, R3/3, 1, 1},
      {0.5, 0, 0, 0, 2, 1, 0, 2, 0},
      {1, R3/2, 0, -R3, -1, 1, -R3/3, -1, 1},
      {1, R3/2, 0, -R3, -1, 1, -R3, -1, 0},
      {1, R3/2, 0, -R3, -1, 1, -2 * R3/3, 0, 1},
      {0, R3/2, 1, R3, -1, -1, R3/3, -1, -1},
      {0, R3/2, 1, R3, -1, -1, R3, -1, 0},
      {0, R3/2, 1, R3, -1, -1, 2 * R3/3, 0, -1},
      {0.5, 0, 1, 0, 2, -1, -R3/3, 1, -1},
      {0.5, 0, 1, 0, 2, -1, R3/3, 1, -1},
      {0.5, 0, 1, 0, 2, -1, 0, 2, 0},
      {1, R3/2, 1, -R3, -1, -1, -R3/3, -1, -1},
      {1, R3/2, 1, -R3, -1, -1, -R3, -1, 0},
      {1, R3/2, 1, -R3, -1, -1, -2 * R3/3, 0, -1},
  };
  for (unsigned r = 0; r < 36; r++) {
    const std::array<double, 9> f = voxel_1_c::faceRecord(r);
    for (unsigned i = 0; i < 9; i++) EXPECT_NEAR(f[i], expected[r][i], 1e-15) << r << " " << i;
  }
}

// Connectivity reaches the cells through the grid's own neighbours: the
// prisms (0,0,0) and (2,0,0) share only a vertical edge.
TEST_F(PrismGrid, ConnectedThroughTheGridsNeighbours) {
  EXPECT_TRUE(piece(gt, {{0, 0, 0}, {1, 0, 0}})->connected(0, false, voxel_c::FILLED));
  auto edge = piece(gt, {{0, 0, 0}, {2, 0, 0}});
  EXPECT_FALSE(edge->connected(0, false, voxel_c::FILLED));
  EXPECT_TRUE(edge->connected(1, false, voxel_c::FILLED));
  auto corner = piece(gt, {{0, 0, 0}, {2, 0, 1}});
  EXPECT_FALSE(corner->connected(1, false, voxel_c::FILLED));
  EXPECT_TRUE(corner->connected(2, false, voxel_c::FILLED));
}

}  // namespace
