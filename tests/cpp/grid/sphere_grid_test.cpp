// Shapes of the sphere grid: lattice cells, neighbours, turning (which can
// be refused), box rules, hotspot and classification into the catalogue.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries_2.h"
#include "voxel_2.h"

namespace {

using cubetest::assertionOf;
using cubetest::bytes;
using cubetest::Cell;
using cubetest::cellsOf;
using cubetest::hotspot;
using cubetest::piece;
using cubetest::shape;
using cubetest::size;

constexpr unsigned N = 240;

class SphereGrid : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_SPHERES};

  std::unique_ptr<voxel_c> turned(const voxel_c& v, unsigned t, bool* ok = nullptr) {
    std::unique_ptr<voxel_c> c(gt.getVoxel(&v));
    const bool done = c->transform(t);
    if (ok) *ok = done;
    return c;
  }

  // 3·M[t] as integers.
  std::array<int, 9> thirds(unsigned t) {
    double d[9];
    std::unique_ptr<voxel_c> v(gt.getVoxel(1, 1, 1, 0));
    v->getTransformMatrix(t, d);
    std::array<int, 9> m;
    for (unsigned i = 0; i < 9; i++) m[i] = int(d[i] * 3 + (d[i] < 0 ? -0.5 : 0.5));
    return m;
  }

  // Whether turning by t maps every offset between the cells onto a lattice
  // vector, computed exactly; and the turned offsets from the first cell.
  bool turnsOntoLattice(const std::vector<Cell>& cells, unsigned t, std::vector<Cell>* image) {
    const std::array<int, 9> m = thirds(t);
    for (const Cell& c : cells) {
      Cell d;
      for (unsigned i = 0; i < 3; i++) {
        int v = 0;
        for (unsigned k = 0; k < 3; k++) v += m[3 * i + k] * (c[k] - cells[0][k]);
        if (v % 3 != 0) return false;
        d[i] = v / 3;
      }
      if ((d[0] + d[1] + d[2]) % 2 != 0) return false;
      if (image) image->push_back(d);
    }
    return true;
  }
};

TEST_F(SphereGrid, LatticeCoordinates) {
  auto v = piece(gt, {{0, 0, 0}});
  struct Case {
    Cell c;
    bool cell;
  } cases[] = {{{1, 0, 0}, false}, {{1, 1, 0}, true}, {{0, 0, 0}, true}, {{-1, 0, 1}, true}, {{-1, 0, 0}, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(v->validCoordinate(k.c[0], k.c[1], k.c[2]), k.cell);
    EXPECT_EQ(v->onGrid(k.c[0], k.c[1], k.c[2]), k.cell);
  }
}

TEST_F(SphereGrid, TwelveNeighboursAtTouchingDistance) {
  auto v = piece(gt, {{0, 0, 0}});
  int x, y, z;
  ASSERT_TRUE(v->getNeighbor(11, 0, 2, 2, 2, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{2, 3, 3}));
  std::set<Cell> seen;
  for (unsigned i = 0; i < 12; i++) {
    ASSERT_TRUE(v->getNeighbor(i, 0, 0, 0, 0, &x, &y, &z));
    EXPECT_EQ(x * x + y * y + z * z, 2) << i;
    seen.insert({x, y, z});
  }
  EXPECT_EQ(seen.size(), 12u);
  x = y = z = 77;
  EXPECT_FALSE(v->getNeighbor(12, 0, 0, 0, 0, &x, &y, &z));
  EXPECT_FALSE(v->getNeighbor(0, 1, 0, 0, 0, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{77, 77, 77})) << "nothing written";
}

TEST_F(SphereGrid, TurnOfTwoTouchingSpheres) {
  struct Case {
    unsigned t;
    std::array<unsigned, 3> size;
    std::vector<Cell> cells;
    std::array<int, 3> hotspot;
  } cases[] = {
      // Offsets (0,0,0) and (1,-1,0), origin (-1,-1,0) after the parity step.
      {24, {3, 2, 1}, {{2, 0, 0}, {1, 1, 0}}, {1, 1, 0}},
      // Offsets (0,0,0) and (-1,1,0); the least corner (-1,0,0) has an odd
      // sum, so the origin becomes (-2,0,0).
      {120, {3, 2, 1}, {{2, 0, 0}, {1, 1, 0}}, {2, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    auto v = piece(gt, {{0, 0, 0}, {1, 1, 0}});
    bool ok;
    auto r = turned(*v, k.t, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size(*r), k.size);
    EXPECT_EQ(cellsOf(*r), k.cells);
    EXPECT_EQ(hotspot(*r), k.hotspot);
  }
}

TEST_F(SphereGrid, RefusedTurnLeavesTheShapeUnchanged) {
  auto v = piece(gt, {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}});
  v->setHotspot(1, 1, 0);
  const auto before = bytes(*v);
  EXPECT_FALSE(v->transform(24));
  EXPECT_EQ(bytes(*v), before);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{2, 2, 2}));
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{1, 1, 0}));
  // The shape cache marks the refused transformation, both parts.
  int x = 5, y = 5, z = 5;
  EXPECT_FALSE(v->getHotspot(24, &x, &y, &z));
  EXPECT_FALSE(v->getBoundingBox(24, &x, &y, &z, nullptr, nullptr, nullptr));
  EXPECT_EQ((Cell{x, y, z}), (Cell{5, 5, 5}));
}

TEST_F(SphereGrid, EveryTurnAppliesToASingleSphereAndToNothing) {
  auto single = shape(gt, 3, 3, 3, {{1, 1, 0}});
  single->setHotspot(1, 1, 0);
  auto empty = shape(gt, 2, 3, 4, {});
  for (unsigned t = 0; t < N; t++) {
    bool ok;
    auto r = turned(*single, t, &ok);
    EXPECT_TRUE(ok) << t;
    EXPECT_EQ(cellsOf(*r).size(), 1u);
    auto e = turned(*empty, t, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size(*e), (std::array<unsigned, 3>{2, 3, 4}));
    EXPECT_EQ(bytes(*e), bytes(*empty));
  }
}

// A turn succeeds exactly when every offset between the cells maps onto a
// lattice vector, and the result holds the turned cells, translated.
TEST_F(SphereGrid, TurnsAgreeWithExactLatticeArithmetic) {
  const std::vector<std::vector<Cell>> shapes = {
      {{0, 0, 0}, {1, 1, 0}},
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}},
      {{0, 0, 0}, {2, 2, 0}, {1, 2, 1}, {3, 1, 0}, {0, 2, 2}},
      {{0, 3, 1}, {2, 0, 2}},
  };
  for (const auto& cells : shapes) {
    auto v = piece(gt, cells);
    v->set(cells[0][0], cells[0][1], cells[0][2], voxel_c::FILLED | (3 << 2));
    // A hotspot that is no cell can fall off the lattice under a plane turn.
    v->initHotspot();
    unsigned applied = 0;
    for (unsigned t = 0; t < N; t++) {
      SCOPED_TRACE(t);
      std::vector<Cell> image;
      const bool expected = turnsOntoLattice(cells, t, &image);
      bool ok;
      auto r = turned(*v, t, &ok);
      ASSERT_EQ(ok, expected);
      if (!ok) continue;
      applied++;
      // Every cell lands on the lattice, the first (coloured) one included,
      // at the same offsets from it as the turned offsets.
      const std::vector<Cell> out = cellsOf(*r);
      ASSERT_EQ(out.size(), cells.size());
      Cell first{-1, -1, -1};
      for (const Cell& c : out) {
        EXPECT_EQ((c[0] + c[1] + c[2]) % 2, 0);
        if (r->getColor(c[0], c[1], c[2]) == 3) first = c;
      }
      std::set<Cell> want, got(out.begin(), out.end());
      for (const Cell& d : image) want.insert({first[0] + d[0], first[1] + d[1], first[2] + d[2]});
      EXPECT_EQ(got, want);
      // The box never shrinks.
      EXPECT_GE(r->getX(), v->getX());
      EXPECT_GE(r->getY(), v->getY());
      EXPECT_GE(r->getZ(), v->getZ());
    }
    EXPECT_GE(applied, 48u) << "the lattice symmetries always apply";
  }
}

TEST_F(SphereGrid, TurnedContentsAreCentredInAnOldLargerBox) {
  // One sphere in a 5 × 5 × 5 box: the result keeps the box and puts the
  // sphere at the centre (paddings 2, 2, 2 have an even sum).
  auto v = shape(gt, 5, 5, 5, {{0, 0, 0}});
  auto r = turned(*v, 1);
  EXPECT_EQ(size(*r), (std::array<unsigned, 3>{5, 5, 5}));
  EXPECT_EQ(cellsOf(*r), (std::vector<Cell>{{2, 2, 2}}));
  // In a 4 × 5 × 5 box the paddings 1, 2, 2 have an odd sum: x loses one.
  auto w = shape(gt, 4, 5, 5, {{0, 0, 0}});
  auto s = turned(*w, 1);
  EXPECT_EQ(size(*s), (std::array<unsigned, 3>{4, 5, 5}));
  EXPECT_EQ(cellsOf(*s), (std::vector<Cell>{{0, 2, 2}}));
}

TEST_F(SphereGrid, TurnChecks) {
  auto v = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(assertionOf([&] { v->transform(240); }), "nr < NUM_TRANSFORMATIONS_MIRROR");
  int x = 1, y = 0, z = 0;
  EXPECT_EQ(assertionOf([&] { v->transformPoint(&x, &y, &z, 0); }), "((*x+*y+*z) & 1) == 0");
  EXPECT_EQ(assertionOf([&] { v->transformPoint(&x, &y, &z, 240); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
  double m[9];
  EXPECT_EQ(assertionOf([&] { v->getTransformMatrix(240, m); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
  // A hotspot off the lattice is refused before anything changes.
  v->setHotspot(1, 0, 0);
  const auto before = bytes(*v);
  EXPECT_EQ(assertionOf([&] { v->transform(1); }), "((hx+hy+hz) & 1) == 0");
  EXPECT_EQ(bytes(*v), before);
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(SphereGrid, TransformPointRoundsTheTurnedPoint) {
  auto v = piece(gt, {{0, 0, 0}});
  int x = 1, y = 1, z = 0;
  v->transformPoint(&x, &y, &z, 24);  // (1+2, -2-1, 2-2) / 3
  EXPECT_EQ((Cell{x, y, z}), (Cell{1, -1, 0}));
  x = 2, y = 0, z = 0;
  v->transformPoint(&x, &y, &z, 120);
  EXPECT_EQ((Cell{x, y, z}), (Cell{-2, 0, 0}));
}

TEST_F(SphereGrid, MinimizeKeepsTheContentsOnTheLattice) {
  auto v = shape(gt, 2, 2, 2, {{0, 1, 1}, {1, 0, 1}});
  v->minimizePiece();
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{3, 2, 1}));
  EXPECT_EQ(cellsOf(*v), (std::vector<Cell>{{2, 0, 0}, {1, 1, 0}}));
  // A fresh empty box reports its corner at (1, 0, 0), an odd sum: nothing
  // moves, so nothing grows.
  auto empty = shape(gt, 2, 1, 1, {});
  empty->minimizePiece();
  EXPECT_EQ(size(*empty), (std::array<unsigned, 3>{2, 1, 1}));
  for (Cell c : std::vector<Cell>{{0, 0, 0}, {3, 1, 0}, {2, 2, 2}, {1, 0, 3}}) {
    auto s = shape(gt, 4, 4, 4, {c});
    s->minimizePiece();
    EXPECT_EQ(size(*s), (std::array<unsigned, 3>{1, 1, 1}));
  }
}

TEST_F(SphereGrid, ResizeIncludeShiftsByEvenAmounts) {
  auto v = shape(gt, 2, 2, 2, {{0, 0, 0}});
  int px = -3, py = 0, pz = -2;
  v->resizeInclude(px, py, pz);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{6, 2, 4}));
  EXPECT_EQ((Cell{px, py, pz}), (Cell{1, 0, 0}));
  EXPECT_EQ(cellsOf(*v), (std::vector<Cell>{{4, 0, 2}}));
  int qx = 7, qy = 1, qz = 0;
  v->resizeInclude(qx, qy, qz);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{8, 2, 4}));
  EXPECT_EQ((Cell{qx, qy, qz}), (Cell{7, 1, 0}));
}

TEST_F(SphereGrid, InitHotspotPicksTheNearestCellFirstInIndexOrder) {
  auto v = shape(gt, 3, 3, 1, {{2, 0, 0}, {0, 2, 0}});
  v->initHotspot();
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{2, 0, 0}));
  auto empty = shape(gt, 3, 3, 1, {});
  empty->setHotspot(1, 1, 0);
  empty->initHotspot();
  EXPECT_EQ(hotspot(*empty), (std::array<int, 3>{1, 1, 0}));
}

TEST_F(SphereGrid, ScaleIsNotOffered) {
  auto v = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  const auto before = bytes(*v);
  v->scale(2, false);
  EXPECT_EQ(bytes(*v), before);
  EXPECT_FALSE(v->scaleDown(2, true));
}

// ---------------------------------------------------------------- classification

class SphereClassification : public SphereGrid {
protected:
  const symmetries_c* sym() { return gt.getSymmetries(); }

  std::set<unsigned> selfSet(const voxel_c& v) {
    std::set<unsigned> s{0};
    for (unsigned t = 1; t < N; t++) {
      bool ok;
      auto r = turned(v, t, &ok);
      if (ok && v.identicalInBB(r.get(), true)) s.insert(t);
    }
    return s;
  }

  std::set<unsigned> members(symmetries_t g) {
    std::set<unsigned> s;
    for (unsigned t = 0; t < N; t++)
      if (sym()->symmetrieContainsTransformation(g, t)) s.insert(t);
    return s;
  }
};

TEST_F(SphereClassification, WorkedGroups) {
  auto single = piece(gt, {{0, 0, 0}});
  EXPECT_EQ(single->selfSymmetries(), 240);
  auto empty = shape(gt, 2, 2, 2, {});
  EXPECT_EQ(empty->selfSymmetries(), 240);
  auto pair = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  EXPECT_TRUE(sym()->symmetryKnown(pair.get()));
  EXPECT_EQ(pair->selfSymmetries(), 237);
  EXPECT_EQ(members(237).size(), 24u);
  EXPECT_EQ(members(237), selfSet(*pair));
}

TEST_F(SphereClassification, ColoursReduceTheGroup) {
  auto pair = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  pair->set(1, 1, 0, voxel_c::FILLED | (2 << 2));
  const symmetries_t g = pair->selfSymmetries();
  EXPECT_EQ(members(g), selfSet(*pair));
  EXPECT_LT(members(g).size(), 24u);
  EXPECT_GT(members(g).size(), 1u);
}

// For every applicable turn t, turning by the group's least equivalent of t
// gives the same shape, and the least equivalents are pairwise different
// orientations.
TEST_F(SphereClassification, GroupsAgreeWithTheDistinctOrientations) {
  const std::vector<std::vector<Cell>> shapes = {
      {{0, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}},
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}},
      {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 2, 0}, {3, 1, 0}},
      {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}},
      {{0, 3, 1}, {2, 0, 2}},  // a set outside the catalogue
  };
  for (const auto& cells : shapes) {
    SCOPED_TRACE(cells.size());
    auto v = piece(gt, cells);
    v->initHotspot();
    const symmetries_t g = v->selfSymmetries();
    EXPECT_EQ(members(g), selfSet(*v));
    std::vector<std::unique_ptr<voxel_c>> orientations;
    for (unsigned t = 0; t < N; t++) {
      bool ok;
      auto r = turned(*v, t, &ok);
      if (!ok) continue;
      const unsigned least = sym()->minimizeTransformation(g, (unsigned char)t);
      bool leastOk;
      auto l = turned(*v, least, &leastOk);
      ASSERT_TRUE(leastOk) << t;
      EXPECT_TRUE(r->identicalInBB(l.get(), true)) << t << " vs " << least;
      if (least == t) orientations.push_back(std::move(r));
    }
    for (size_t i = 0; i < orientations.size(); i++)
      for (size_t j = i + 1; j < orientations.size(); j++)
        EXPECT_FALSE(orientations[i]->identicalInBB(orientations[j].get(), true));
  }
}

// Two separate spheres at the offset (2, -3, 1) have a set that is no group
// of the catalogue; classifying it must still give a usable group.
TEST_F(SphereClassification, SetOutsideTheCatalogueGetsItsOwnGroup) {
  auto v = shape(gt, 3, 4, 3, {{0, 3, 1}, {2, 0, 2}});
  v->initHotspot();
  const std::set<unsigned> expected = {0, 60, 82, 137, 151, 158};
  EXPECT_EQ(selfSet(*v), expected);
  EXPECT_FALSE(sym()->symmetryKnown(v.get()));
  const symmetries_t g = v->selfSymmetries();
  EXPECT_GE(g, 241);
  EXPECT_LT(g, 255);
  EXPECT_EQ(members(g), expected);
  EXPECT_TRUE(sym()->symmetryContainsMirror(g));
  EXPECT_EQ(sym()->countSymmetryIntersection(g, 0), 1u);
  // The same set gets the same group again, also from another shape.
  auto again = shape(gt, 5, 5, 5, {{2, 3, 1}, {4, 0, 2}});
  again->initHotspot();
  EXPECT_EQ(again->selfSymmetries(), g);
  // The catalogue itself is unchanged.
  auto pair = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(pair->selfSymmetries(), 237);
}

// Connectivity reaches the cells through the grid's own neighbours.
TEST_F(SphereGrid, ConnectedThroughTouchingSpheres) {
  EXPECT_TRUE(piece(gt, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}})->connected(0, false, voxel_c::FILLED));
  EXPECT_FALSE(piece(gt, {{0, 0, 0}, {2, 0, 0}})->connected(0, false, voxel_c::FILLED));
  EXPECT_FALSE(piece(gt, {{0, 0, 0}, {2, 0, 0}})->connected(2, false, voxel_c::FILLED));
}

}  // namespace
