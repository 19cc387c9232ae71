// Shapes of the two tetrahedral grids: cells, neighbours (checked against
// the tetrahedra's corners), turning, box rules, scaling and classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries.h"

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
using Point = std::array<double, 3>;

// Transformations are numbered 0 to 47, mirrored ones included; 48 is the first number that
// transform() refuses with an assertion.
constexpr unsigned N = 48;

// Rounds towards minus infinity where plain integer division rounds towards zero. For v = -1 and n
// = 5 it gives -1, so the local value becomes -1 + 5 = 4. With plain division the cube would be 0
// and the local value -1, and positions below 0 would get the wrong corners.
int floorDiv(int v, int n) { return int(std::floor(double(v) / n)); }

// The corners of the tetrahedron at coordinate c, in cube-edge units.
using Corners = std::array<Point, 4>;

// Grid type 3: the cube's centre, the centre of the face on the axis whose
// local value is 0 or 4, and the ends of that face's edge on the side that
// the axis with local value 1 or 3 names.
Corners corners3(const Cell& c) {
  // A tetrahedron has one local value from {0, 4}, one from {1, 3} and one equal to 2, so the loop
  // gives each role to exactly one axis. At (0, 1, 2) face is x, edge is y and along is z. For
  // other positions the starting zeros may survive and the corners mean nothing.
  int face = 0, edge = 0, along = 0;
  int local[3];
  for (int i = 0; i < 3; i++) {
    local[i] = c[i] - 5 * floorDiv(c[i], 5);
    if (local[i] == 0 || local[i] == 4) face = i;
    if (local[i] == 1 || local[i] == 3) edge = i;
    if (local[i] == 2) along = i;
  }
  Point centre;
  for (int i = 0; i < 3; i++) centre[i] = floorDiv(c[i], 5) + 0.5;
  Point f = centre;
  // For (0, 1, 2) this moves the centre (.5, .5, .5) to the face centre (0, .5, .5). The steps
  // below then give the edge ends (0, 0, 0) and (0, 0, 1), a tetrahedron of volume 1/24.
  f[face] += local[face] == 0 ? -0.5 : 0.5;
  Point e1 = f, e2 = f;
  e1[edge] += local[edge] == 1 ? -0.5 : 0.5;
  e2[edge] = e1[edge];
  e1[along] -= 0.5;
  e2[along] += 0.5;
  return {centre, f, e1, e2};
}

// Grid type 4: a corner tetrahedron is the cube corner at its local
// position with that corner's three neighbours; the central one is the four
// cube corners that hold no corner tetrahedron.
Corners corners4(const voxel_c& grid, const Cell& c) {
  // Floor division keeps the local values in 0 to 2 for negative coordinates too, which matters
  // because neighbours may lie below 0.
  const Cell block = {floorDiv(c[0], 3), floorDiv(c[1], 3), floorDiv(c[2], 3)};
  const Cell local = {c[0] - 3 * block[0], c[1] - 3 * block[1], c[2] - 3 * block[2]};
  Corners k;
  // The position alone does not tell which four cube corners the central tetrahedron uses, since
  // that changes from cube to cube. The grid is therefore asked about the eight corner positions,
  // and those without a tetrahedron are collected.
  if (local == Cell{1, 1, 1}) {
    unsigned n = 0;
    for (int corner = 0; corner < 8; corner++) {
      // The three bits of the number choose 0 or 2 per axis; corner 5 (binary 101) gives (2, 0,
      // 2).
      const Cell at = {2 * (corner & 1), (corner & 2), (corner & 4) / 2};
      if (grid.validCoordinate(3 * block[0] + at[0], 3 * block[1] + at[1], 3 * block[2] + at[2])) continue;
      // The modulo keeps the write inside the array even if more than four corners turn up; the
      // count below then reports the error. Local 0 or 2 becomes 0 or 1 in cube edges.
      for (int i = 0; i < 3; i++) k[n % 4][i] = block[i] + at[i] / 2;
      n++;
    }
    // EXPECT and not ASSERT, because an ASSERT needs a function that returns void.
    EXPECT_EQ(n, 4u);
    return k;
  }
  for (int n = 0; n < 4; n++)
    for (int i = 0; i < 3; i++) {
      // Point 0 is the cube corner itself, and point i + 1 has axis i flipped. Local (2, 0, 0) in
      // cube 0 gives (1, 0, 0), (0, 0, 0), (1, 1, 0) and (1, 0, 1), a volume of 1/6.
      const int bitOn = local[i] / 2;
      k[n][i] = block[i] + (n == i + 1 ? 1 - bitOn : bitOn);
    }
  return k;
}

// Counts the corners two tetrahedra have in common. Comparing doubles with == is exact here
// because the corners are multiples of 0.5, which binary floating point holds without rounding.
unsigned shared(const Corners& a, const Corners& b) {
  unsigned s = 0;
  for (const Point& p : a)
    for (const Point& q : b) s += p == q;
  return s;
}

// A sixth of the absolute determinant of the three edge vectors that leave corner 0. The absolute
// value makes the order of the corners irrelevant, and a flat tetrahedron gives 0.
double volume(const Corners& k) {
  double m[9];
  for (int r = 0; r < 3; r++)
    for (int i = 0; i < 3; i++) m[3 * r + i] = k[r + 1][i] - k[0][i];
  return std::fabs(m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                   m[2] * (m[3] * m[7] - m[4] * m[6])) /
         6;
}

// Whether p lies in the closed tetrahedron k.
bool inside(const Corners& k, const Point& p) {
  // Replacing each corner by p in turn gives four smaller tetrahedra. Their volumes add up to the
  // whole when p is inside or on the surface, and to more when it is outside.
  const double whole = volume(k);
  double parts = 0;
  for (int i = 0; i < 4; i++) {
    Corners sub = k;
    sub[i] = p;
    parts += volume(sub);
  }
  // The margin absorbs rounding, for instance from corners that were divided by 3 and are no
  // longer exact.
  return parts <= whole + 1e-9;
}

// The test parameter: what the shared tests need to know about a grid to choose box sizes and
// expected results.
struct Grid {
  gridType_c::gridType type;
  int period;  // coordinates after which the pattern repeats
  int block;   // coordinates per cube edge
  unsigned faceNeighbours;
};

const Grid kGrid3 = {gridType_c::GRID_TETRA_24, 5, 5, 4};
// Cubes of this grid alternate between two arrangements, so the pattern repeats after two cubes
// (6) although a cube is 3 wide. On grid type 3 all cubes are alike and both values are 5.
const Grid kGrid4 = {gridType_c::GRID_TETRA_5, 6, 3, 4};

// Runs the shared tests once per grid. The expected neighbours come from corner geometry and not
// from the grid's own neighbour lists, so the two can be checked against each other. On grid type
// 4 the corners still depend on validCoordinate().
class Tetra : public ::testing::TestWithParam<Grid> {
protected:
  gridType_c gt{GetParam().type};
  // Must stay below gt, since members are initialised in the order of declaration and this one is
  // made by gt. Its box is a single cell; the tests ask it about positions far outside that box,
  // as the answers follow the grid's pattern.
  std::unique_ptr<voxel_c> probe{gt.getVoxel(1, 1, 1, 0)};

  Corners corners(const Cell& c) {
    return GetParam().type == gridType_c::GRID_TETRA_24 ? corners3(c) : corners4(*probe, c);
  }

  // The tetrahedron positions of the given box.
  std::vector<Cell> positions(int sx, int sy, int sz) {
    // The order is fixed: x runs fastest, then y, then z. Tests that take front() or a numbered
    // entry depend on it; the first position is (2, 1, 0) on grid type 3 and (2, 0, 0) on grid
    // type 4.
    std::vector<Cell> r;
    for (int z = 0; z < sz; z++)
      for (int y = 0; y < sy; y++)
        for (int x = 0; x < sx; x++)
          if (probe->validCoordinate(x, y, z)) r.push_back({x, y, z});
    return r;
  }

  // Collects neighbours in list order until getNeighbor() answers false. That answer is the sole
  // end of the loop. Results may have negative coordinates or lie outside the box a test uses, so
  // callers filter them before setting cells.
  std::vector<Cell> neighbours(const Cell& c, unsigned kind) {
    std::vector<Cell> r;
    int x, y, z;
    for (unsigned i = 0; probe->getNeighbor(i, kind, c[0], c[1], c[2], &x, &y, &z); i++) r.push_back({x, y, z});
    return r;
  }

  // Turns a copy and leaves v as it was, so one shape can be turned many times from the same
  // start.
  std::unique_ptr<voxel_c> turned(const voxel_c& v, unsigned t) {
    std::unique_ptr<voxel_c> c(gt.getVoxel(&v));
    EXPECT_TRUE(c->transform(t));
    return c;
  }
};

// Checks the helpers above before other tests lean on them: the volumes in a cube must add up to
// 1. Grid type 3 has 24 times 1/24, grid type 4 four corners of 1/6 and a central tetrahedron of
// 1/3.
TEST_P(Tetra, OracleCornersTileTheCube) {
  const int p = GetParam().period;
  std::map<Cell, double> perBlock;
  for (const Cell& c : positions(p, p, p)) {
    // Plain division is enough because positions() starts at 0.
    const Cell block = {c[0] / GetParam().block, c[1] / GetParam().block, c[2] / GetParam().block};
    perBlock[block] += volume(corners(c));
  }
  for (const auto& [block, v] : perBlock) EXPECT_NEAR(v, 1.0, 1e-12);
}

// Kind 0 lists the tetrahedra sharing three corners (a face), kind 1 those
// sharing exactly two (one edge), each once.
TEST_P(Tetra, NeighbourListsFollowFromTheCorners) {
  const int p = GetParam().period;
  // The positions are gathered from 0 upwards and then moved down by one period, giving -p to 2p -
  // 1 around the tested cells. They cannot be gathered at negative coordinates directly, because
  // grid type 3 reports no tetrahedron there. Moving by a whole period keeps the pattern.
  std::vector<Cell> around = positions(3 * p, 3 * p, 3 * p);
  for (Cell& c : around)
    for (int& v : c) v -= p;
  for (const Cell& c : positions(p, p, p)) {
    const Corners own = corners(c);
    for (unsigned kind = 0; kind < 2; kind++) {
      std::set<Cell> expected;
      // Three common corners are wanted for kind 0 and two for kind 1. The test is for equality,
      // so face neighbours do not show up again among the edge neighbours.
      for (const Cell& o : around)
        if (o != c && shared(own, corners(o)) == 3 - kind) expected.insert(o);
      const std::vector<Cell> listed = neighbours(c, kind);
      // A set drops duplicates, so a neighbour listed twice would make the sizes differ; the
      // comparison with expected alone would miss it.
      EXPECT_EQ(std::set<Cell>(listed.begin(), listed.end()).size(), listed.size());
      EXPECT_EQ(std::set<Cell>(listed.begin(), listed.end()), expected)
          << "kind " << kind << " of (" << c[0] << "," << c[1] << "," << c[2] << ")";
    }
    EXPECT_EQ(neighbours(c, 0).size(), GetParam().faceNeighbours);
  }
}

// Index 4 is the first past the four face neighbours, and the length of the kind 1 list is the
// first index past its end. Kind 2 has no entries at all on these grids.
TEST_P(Tetra, NeighbourListsEndAndOtherKindsGiveNothing) {
  const Cell c = positions(6, 6, 6).front();
  int x = 99, y = 99, z = 99;
  EXPECT_FALSE(probe->getNeighbor(4, 0, c[0], c[1], c[2], &x, &y, &z));
  EXPECT_FALSE(probe->getNeighbor(unsigned(neighbours(c, 1).size()), 1, c[0], c[1], c[2], &x, &y, &z));
  EXPECT_FALSE(probe->getNeighbor(0, 2, c[0], c[1], c[2], &x, &y, &z));
}

TEST_P(Tetra, TurnRoundsTheBoxUpToWholePeriods) {
  const Grid& g = GetParam();
  // None of these sizes is a whole number of periods: 7, 3 and 1 grow to 10, 5 and 5, and 4 grows
  // to 6. Transformation 0 turns nothing but rounds the box as well.
  const Size before = g.type == gridType_c::GRID_TETRA_24 ? Size{7, 3, 1} : Size{4, 4, 4};
  const Size after = g.type == gridType_c::GRID_TETRA_24 ? Size{10, 5, 5} : Size{6, 6, 6};
  // Transformations 0 and 2 keep the axes, 16 swaps x and y.
  for (unsigned t : {0u, 2u, 16u}) {
    auto v = shape(gt, before[0], before[1], before[2], {positions(3, 3, 1).front()});
    auto r = turned(*v, t);
    const Size expected = t == 16 ? Size{after[1], after[0], after[2]} : after;
    EXPECT_EQ(size(*r), expected) << t;
  }
  auto v = piece(gt, {positions(3, 3, 3).front()});
  const Size unturned = size(*v);
  // 48 is one past the last transformation. The assertion has to come before the rounding,
  // otherwise a refused call would leave a changed box behind.
  EXPECT_EQ(assertionOf([&] { v->transform(48); }), "nr < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(size(*v), unturned) << "refused before the box grows";
}

// Every turn maps tetrahedra onto tetrahedra and face neighbours onto face
// neighbours.
TEST_P(Tetra, TurnsKeepTheGrid) {
  const int p = GetParam().period;
  const std::vector<Cell> cells = positions(p, p, p);
  // One full period with all positions filled. An equal count after the turn shows that no two
  // tetrahedra fell together, and the validity check that none landed between the grid's
  // positions.
  auto all = shape(gt, p, p, p, cells);
  for (unsigned t = 0; t < N; t++) {
    auto r = turned(*all, t);
    const std::vector<Cell> out = cellsOf(*r);
    EXPECT_EQ(out.size(), cells.size()) << t;
    for (const Cell& c : out) EXPECT_TRUE(probe->validCoordinate(c[0], c[1], c[2])) << t;
  }
  unsigned pairs = 0;
  // Every seventh cell is tried, which keeps the number of turned pairs small while still reaching
  // different places in the period.
  for (size_t i = 0; i < cells.size(); i += 7)
    for (const Cell& n : neighbours(cells[i], 0)) {
      if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[0] >= p || n[1] >= p || n[2] >= p) continue;
      pairs++;
      auto pair = shape(gt, p, p, p, {cells[i]});
      // The colour sits above the two state bits. Colour 7 marks the neighbour, so the two cells
      // can be told apart after the turn, when their positions and their order may have changed.
      pair->set(n[0], n[1], n[2], voxel_c::FILLED | (7 << 2));
      for (unsigned t = 0; t < N; t++) {
        auto r = turned(*pair, t);
        Cell plain{}, coloured{};
        for (const Cell& k : cellsOf(*r)) (r->getColor(k[0], k[1], k[2]) == 7 ? coloured : plain) = k;
        const std::vector<Cell> around = neighbours(plain, 0);
        EXPECT_NE(std::find(around.begin(), around.end(), coloured), around.end()) << t;
      }
    }
  // Guards against a test that passes because the box check skipped nearly all neighbours.
  EXPECT_GT(pairs, 3u);
}

TEST_P(Tetra, TurningTwiceIsTurningByTheComposition) {
  const int b = GetParam().block;
  std::vector<Cell> cells;
  // Takes up to four cells, each with a larger x than the one before, so the piece spreads over
  // two cubes. On grid type 4 this gives (2, 0, 0), (3, 0, 0) and (5, 2, 0), and the search ends
  // with three.
  for (const Cell& c : positions(2 * b, b, b))
    if (cells.size() < 4 && (cells.empty() || c[0] > cells.back()[0])) cells.push_back(c);
  auto v = piece(gt, cells);
  // A coloured cell makes the comparison below notice a turn that fills the right cells but brings
  // the wrong one to a place.
  v->set(cells[0][0], cells[0][1], cells[0][2], voxel_c::FILLED | (2 << 2));
  const symmetries_c* sym = gt.getSymmetries();
  // Steps of 5 try 10 first turns against all 48 second ones. The argument order of transAdd
  // matters: a is applied first, then c.
  for (unsigned a = 0; a < N; a += 5)
    for (unsigned c = 0; c < N; c++) {
      auto twice = turned(*turned(*v, a), c);
      auto once = turned(*v, sym->transAdd(a, c));
      EXPECT_TRUE(twice->identicalInBB(once.get(), true)) << a << " then " << c;
    }
}

// A shape moved along x equals the original exactly when the shift is a whole number of periods.
// On grid type 4 a shift of 3 is a whole cube but still differs, while 6 and 12 match. The box is
// three periods wide so that the largest shift fits.
TEST_P(Tetra, AlignmentMattersForIdenticalInBB) {
  const Grid& g = GetParam();
  const Cell c = positions(g.block, g.block, g.block).front();
  auto base = shape(gt, 3 * g.period, g.period, g.period, {c});
  for (int shift = 1; shift <= 2 * g.period; shift++) {
    auto moved = shape(gt, 3 * g.period, g.period, g.period, {{c[0] + shift, c[1], c[2]}});
    EXPECT_EQ(base->identicalInBB(moved.get()), shift % g.period == 0) << shift;
  }
}

// Both calls must answer false, even the one with 1, and a refusal must leave the cells as they
// were.
TEST_P(Tetra, ScaleDownIsRefused) {
  auto v = piece(gt, {positions(3, 3, 3).front()});
  const auto before = bytes(*v);
  EXPECT_FALSE(v->scaleDown(1, true));
  EXPECT_FALSE(v->scaleDown(2, false));
  EXPECT_EQ(bytes(*v), before);
}

// Scaling by 1 is not a plain no-op: the cells stay, but the box is rounded up and the hotspot
// goes back to the origin.
TEST_P(Tetra, ScaleOneKeepsEveryTetrahedronInPlace) {
  const int p = GetParam().period;
  std::vector<Cell> cells = positions(p + 2, 3, 1);
  cells.resize(std::min<size_t>(cells.size(), 5));
  auto v = shape(gt, p + 2, 3, 1, cells);
  v->setHotspot(1, 1, 0);
  v->scale(1, false);
  const unsigned b = unsigned(GetParam().block);
  // The box is rounded up to whole cubes, not to whole periods: x becomes 10 from 7 on grid type
  // 3, and 9 from 8 on grid type 4, where a period would give 12.
  EXPECT_EQ(size(*v), (Size{(unsigned(p) + 2 + b - 1) / b * b, b, b}));
  EXPECT_EQ(cellsOf(*v), cells);
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{0, 0, 0}));
}

// Scaling by a fills the enlarged tetrahedron: a³ times its volume, every
// new tetrahedron inside it.
TEST_P(Tetra, ScaleFillsTheEnlargedTetrahedron) {
  const int b = GetParam().block;
  // Two cubes side by side cover both arrangements of grid type 4.
  for (const Cell& c : positions(2 * b, b, b)) {
    const Corners own = corners(c);
    for (int a = 1; a <= 3; a++) {
      auto v = shape(gt, 2 * b, b, b, {c});
      v->scale(unsigned(a), false);
      EXPECT_EQ(size(*v), (Size{unsigned(2 * a * b), unsigned(a * b), unsigned(a * b)}));
      double filled = 0;
      for (const Cell& n : cellsOf(*v)) {
        const Corners k = corners(n);
        filled += volume(k);
        for (const Point& q : k) {
          // Shrinking the new corners by a brings them back to the size of the original, where
          // they must lie in its closed tetrahedron.
          const Point scaled = {q[0] / a, q[1] / a, q[2] / a};
          EXPECT_TRUE(inside(own, scaled)) << a << " (" << n[0] << "," << n[1] << "," << n[2] << ")";
        }
      }
      // Containment alone would accept gaps; the volume rules them out. On grid type 3 with a = 2
      // the sum must be 8 times 1/24, a third of a cube.
      EXPECT_NEAR(filled, a * a * a * volume(own), 1e-9) << a;
    }
  }
}

TEST_P(Tetra, ScaleWithGridNeverAddsCells) {
  const int b = GetParam().block;
  const std::vector<Cell> cells = positions(2 * b, 2 * b, b);
  for (unsigned a = 1; a <= 4; a++) {
    auto plain = shape(gt, 2 * b, 2 * b, b, cells);
    auto grid = shape(gt, 2 * b, 2 * b, b, cells);
    plain->scale(a, false);
    grid->scale(a, true);
    // ASSERT stops here because the loop below uses one cell index for both shapes, which is
    // meaningless when the sizes differ.
    ASSERT_EQ(size(*plain), size(*grid));
    for (unsigned p = 0; p < grid->getXYZ(); p++) {
      // The grid variant may leave cells empty, but a cell it does fill must hold the same byte as
      // in the plain variant.
      if (grid->get(p) != 0) {
        EXPECT_EQ(grid->get(p), plain->get(p));
      }
    }
    EXPECT_LE(cellsOf(*grid).size(), cellsOf(*plain).size());
    // On grid type 3 large enough tetrahedra lose their insides.
    if (GetParam().type == gridType_c::GRID_TETRA_24 && a == 4) {
      EXPECT_LT(cellsOf(*grid).size(), cellsOf(*plain).size());
    }
  }
}

// The group of every shape is its self-symmetry set, and the number of its
// distinct orientations is 48 divided by the group's size.
TEST_P(Tetra, ClassificationAgreesWithTheDistinctOrientations) {
  const int b = GetParam().block;
  const std::vector<Cell> all = positions(2 * b, b, b);
  // The shapes go from a single tetrahedron to two full cubes. Index 5 exists on both grids, as
  // two cubes hold 48 or 10 positions.
  const std::vector<std::vector<Cell>> shapes = {
      {all[0]}, {all[0], all[1]}, {all[0], all[2], all[5]}, positions(b, b, b), all};
  const symmetries_c* sym = gt.getSymmetries();
  for (const auto& cells : shapes) {
    SCOPED_TRACE(cells.size());
    auto v = piece(gt, cells);
    const symmetries_t g = v->selfSymmetries();
    unsigned members = 0;
    for (unsigned t = 0; t < N; t++) {
      auto r = turned(*v, t);
      // Checks the stored group transformation by transformation: t belongs to it exactly when
      // turning by t gives the same shape again. The line below counts the members, a bool adding
      // 0 or 1.
      EXPECT_EQ(sym->symmetrieContainsTransformation(g, t), v->identicalInBB(r.get(), true)) << t;
      members += sym->symmetrieContainsTransformation(g, t);
    }
    std::vector<std::unique_ptr<voxel_c>> distinct;
    for (unsigned t = 0; t < N; t++) {
      auto r = turned(*v, t);
      bool seen = false;
      // The turned shape is compared with those kept so far and is moved into the list only if
      // none matches.
      for (const auto& d : distinct) seen |= d->identicalInBB(r.get(), true);
      if (!seen) distinct.push_back(std::move(r));
    }
    // A group with 2 members, for example, must leave 24 distinct orientations.
    EXPECT_EQ(distinct.size() * members, N);
  }
  // A whole cube of tetrahedra has every symmetry.
  auto cube = piece(gt, positions(b, b, b));
  // Grid type 4 is left out: there a quarter turn carries the four occupied corners of a cube onto
  // its four empty ones.
  if (GetParam().type == gridType_c::GRID_TETRA_24) {
    EXPECT_EQ(cube->selfSymmetries(), 97);
  }
}

// The last argument turns each parameter into a readable test name. The instantiation also covers
// shared tests written further down, since googletest combines them when the program runs.
INSTANTIATE_TEST_SUITE_P(Grids, Tetra, ::testing::Values(kGrid3, kGrid4), [](const auto& info) {
  return info.param.type == gridType_c::GRID_TETRA_24 ? std::string("Tetra24") : std::string("Tetra5");
});

// ---------------------------------------------------------------- grid type 3

class Tetra24 : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_TETRA_24};
  std::unique_ptr<voxel_c> v{gt.getVoxel(5, 5, 5, 0)};
};

// Reduced to their cube, accepted positions have one value from {0, 4}, one from {1, 3} and one 2:
// (7, 5, 11) becomes (2, 0, 1). (1, 3, 2) fails because it has no 0 or 4. Six orders of the axes
// times 2 times 2 give the 24 positions of a cube.
TEST_F(Tetra24, ValidCoordinates) {
  for (Cell c : std::vector<Cell>{{0, 1, 2}, {4, 3, 2}, {7, 5, 11}, {2, 1, 0}, {13, 12, 15}})
    EXPECT_TRUE(v->validCoordinate(c[0], c[1], c[2])) << c[0] << c[1] << c[2];
  for (Cell c : std::vector<Cell>{{2, 2, 2}, {0, 0, 2}, {1, 1, 1}, {0, 0, 0}, {1, 3, 2}})
    EXPECT_FALSE(v->validCoordinate(c[0], c[1], c[2])) << c[0] << c[1] << c[2];
  // Below 0 there is never a tetrahedron, not even where the pattern would
  // repeat one.
  for (Cell c : std::vector<Cell>{{-5, 1, 2}, {0, -4, 2}, {0, 1, -3}, {-3, -4, -2}, {-1, 1, 2}})
    EXPECT_FALSE(v->validCoordinate(c[0], c[1], c[2])) << c[0] << c[1] << c[2];
  unsigned perBlock = 0;
  for (int z = 0; z < 5; z++)
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 5; x++) perBlock += v->validCoordinate(x, y, z);
  EXPECT_EQ(perBlock, 24u);
}

// In these cases a shift is on the grid when all three values are multiples of 5, negative ones
// included.
TEST_F(Tetra24, OnGrid) {
  EXPECT_TRUE(v->onGrid(5, 0, -5));
  EXPECT_TRUE(v->onGrid(0, 0, 0));
  EXPECT_FALSE(v->onGrid(5, 1, 0));
  EXPECT_FALSE(v->onGrid(-3, 0, 0));
}

TEST_F(Tetra24, ListedNeighbours) {
  // Face neighbours are written as absolute positions, edge neighbours as offsets from (0, 1, 2).
  // Both lists are checked by index, so their order is fixed too. The entry (-1, 1, 2) shows that
  // neighbours are listed below 0, where validCoordinate() answers false.
  const std::vector<Cell> face = {{0, 2, 1}, {0, 2, 3}, {-1, 1, 2}, {1, 0, 2}};
  const std::vector<Cell> edge = {{-1, -3, 0}, {-1, 1, -1}, {-1, 1, 1}, {-2, -1, 0}, {-2, -2, 0},
                                  {0, -3, 0},  {0, 2, 0},   {1, -2, 0}, {1, 1, -2},  {1, 1, 2},
                                  {2, -1, -1}, {2, -1, 1},  {2, 0, -2}, {2, 0, 2}};
  int x, y, z;
  for (unsigned i = 0; i < face.size(); i++) {
    ASSERT_TRUE(v->getNeighbor(i, 0, 0, 1, 2, &x, &y, &z));
    EXPECT_EQ((Cell{x, y, z}), face[i]) << i;
  }
  for (unsigned i = 0; i < edge.size(); i++) {
    ASSERT_TRUE(v->getNeighbor(i, 1, 0, 1, 2, &x, &y, &z));
    EXPECT_EQ((Cell{x - 0, y - 1, z - 2}), edge[i]) << i;
  }
  // A false answer leaves the outputs holding the input.
  EXPECT_FALSE(v->getNeighbor(4, 0, 0, 1, 2, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{0, 1, 2}));
  EXPECT_FALSE(v->getNeighbor(14, 1, 7, 5, 11, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{7, 5, 11}));
}

// Cells move by whole cubes only: (7, 3, 0) loses 5 in x and becomes (2, 3, 0). Removing more
// would change its place in the cube and so the tetrahedron. An empty shape keeps its box, even
// one that is no whole number of cubes.
TEST_F(Tetra24, MinimizeKeepsThePlaceWithinTheBlock) {
  auto s = shape(gt, 10, 5, 5, {{7, 3, 0}});
  s->minimizePiece();
  EXPECT_EQ(size(*s), (Size{5, 5, 5}));
  EXPECT_EQ(cellsOf(*s), (std::vector<Cell>{{2, 3, 0}}));
  auto two = shape(gt, 15, 10, 10, {{7, 8, 5}, {12, 8, 5}});
  two->minimizePiece();
  EXPECT_EQ(size(*two), (Size{10, 5, 5}));
  EXPECT_EQ(cellsOf(*two), (std::vector<Cell>{{2, 3, 0}, {7, 3, 0}}));
  auto empty = shape(gt, 7, 3, 1, {});
  empty->minimizePiece();
  EXPECT_EQ(size(*empty), (Size{7, 3, 1}));
}

TEST_F(Tetra24, ResizeIncludeGrowsByWholeBlocks) {
  // The point to include, the box expected afterwards, and where the point is expected once the
  // contents have moved. For -6 one cube is not enough: two are added in front, so the point
  // arrives at 4 and the box is 15 wide.
  struct Case {
    Cell p;
    Size size;
    Cell shifted;
  } cases[] = {
      {{-1, 0, 0}, {10, 5, 5}, {4, 0, 0}},
      {{-5, 0, 0}, {10, 5, 5}, {0, 0, 0}},
      {{-6, 0, 0}, {15, 5, 5}, {4, 0, 0}},
      {{0, 7, 0}, {5, 10, 5}, {0, 7, 0}},
  };
  for (const Case& k : cases) {
    auto s = shape(gt, 5, 5, 5, {{0, 1, 2}});
    Cell p = k.p;
    // The coordinates are passed by reference and come back adjusted, hence the copy of k.p.
    s->resizeInclude(p[0], p[1], p[2]);
    EXPECT_EQ(size(*s), k.size);
    EXPECT_EQ(p, k.shifted);
    // The cell already present must move by the same amount as the point; growth at the far end,
    // as for y = 7, moves nothing.
    const int dx = k.shifted[0] - k.p[0];
    EXPECT_EQ(cellsOf(*s), (std::vector<Cell>{{dx, 1, 2}}));
  }
}

// ---------------------------------------------------------------- grid type 4

class Tetra5 : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_TETRA_5};
  std::unique_ptr<voxel_c> v{gt.getVoxel(6, 6, 6, 0)};
};

// In a cube whose block coordinates add up to an even number, corners with an odd count of 2s hold
// a tetrahedron; in odd cubes it is those with an even count. So (2, 0, 0) is valid while (5, 0,
// 0), local (2, 0, 0) in cube (1, 0, 0), is not. The centre is valid in both.
TEST_F(Tetra5, ValidCoordinatesAlternateWithTheBlockParity) {
  EXPECT_TRUE(v->validCoordinate(1, 1, 1));
  EXPECT_TRUE(v->validCoordinate(2, 0, 0));
  EXPECT_FALSE(v->validCoordinate(0, 0, 0));
  EXPECT_TRUE(v->validCoordinate(4, 1, 1));
  EXPECT_FALSE(v->validCoordinate(5, 0, 0));
  EXPECT_TRUE(v->validCoordinate(3, 0, 0));
  EXPECT_FALSE(v->validCoordinate(1, 0, 0));
  // Negative coordinates follow the same block rule.
  EXPECT_TRUE(v->validCoordinate(-2, -2, -2));
  EXPECT_TRUE(v->validCoordinate(-3, 0, 0));
  EXPECT_FALSE(v->validCoordinate(-1, 0, 0));
  EXPECT_TRUE(v->validCoordinate(-1, 0, 2));
}

// Multiples of 3 are not enough: the cube steps must add up to an even number. (3, 3, 0) makes two
// steps and is accepted, (3, 0, 0) makes one and would swap the two arrangements.
TEST_F(Tetra5, OnGrid) {
  EXPECT_TRUE(v->onGrid(3, 3, 0));
  EXPECT_TRUE(v->onGrid(6, 0, 0));
  EXPECT_FALSE(v->onGrid(3, 0, 0));
  EXPECT_FALSE(v->onGrid(1, 1, 0));
  EXPECT_TRUE(v->onGrid(-3, 3, 0));
  EXPECT_FALSE(v->onGrid(-3, 0, 0));
}

TEST_F(Tetra5, ListedNeighbours) {
  // A tetrahedron and the offsets of its face neighbours in list order. The first five rows are
  // the tetrahedra of cube (0, 0, 0), the last five those of cube (1, 0, 0) with the other
  // arrangement.
  struct Row {
    Cell at;
    std::vector<Cell> face;
  } rows[] = {
      {{1, 1, 1}, {{1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, 1, 1}}},
      {{2, 0, 0}, {{-1, 1, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
      {{0, 2, 0}, {{1, -1, 1}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}},
      {{0, 0, 2}, {{0, -1, 0}, {-1, 0, 0}, {1, 1, -1}, {0, 0, 1}}},
      {{2, 2, 2}, {{1, 0, 0}, {0, 1, 0}, {-1, -1, -1}, {0, 0, 1}}},
      {{4, 1, 1}, {{-1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}}},
      {{3, 0, 0}, {{1, 1, 1}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
      {{5, 2, 0}, {{-1, -1, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}}},
      {{5, 0, 2}, {{0, -1, 0}, {1, 0, 0}, {-1, 1, -1}, {0, 0, 1}}},
      {{3, 2, 2}, {{-1, 0, 0}, {0, 1, 0}, {1, -1, -1}, {0, 0, 1}}},
  };
  int x, y, z;
  for (const Row& r : rows)
    for (unsigned i = 0; i < 4; i++) {
      ASSERT_TRUE(v->getNeighbor(i, 0, r.at[0], r.at[1], r.at[2], &x, &y, &z));
      EXPECT_EQ((Cell{x - r.at[0], y - r.at[1], z - r.at[2]}), r.face[i]) << r.at[0] << r.at[1] << r.at[2] << " " << i;
    }
  // The 18 edge neighbours of the central tetrahedron, as offsets. Across each of its six edges
  // lie three tetrahedra of the next cube, its central one and two corners; those in its own cube
  // share a face with it and are not listed.
  const std::vector<Cell> central = {{0, 0, 3},   {0, 0, -3},  {0, -3, 0},  {0, 3, 0},   {-1, -1, 2}, {-1, 1, -2},
                                     {1, -1, -2}, {1, 1, 2},   {-1, -2, 1}, {-1, 2, -1}, {1, -2, -1}, {1, 2, 1},
                                     {-2, -1, 1}, {-2, 1, -1}, {2, -1, -1}, {2, 1, 1},   {-3, 0, 0},  {3, 0, 0}};
  for (unsigned i = 0; i < central.size(); i++) {
    ASSERT_TRUE(v->getNeighbor(i, 1, 1, 1, 1, &x, &y, &z));
    EXPECT_EQ((Cell{x - 1, y - 1, z - 1}), central[i]) << i;
  }
  // No tetrahedron, or past the end: false, nothing written.
  x = y = z = 42;
  EXPECT_FALSE(v->getNeighbor(0, 0, 0, 0, 0, &x, &y, &z));
  EXPECT_FALSE(v->getNeighbor(18, 1, 1, 1, 1, &x, &y, &z));
  // A corner tetrahedron has 12 edge neighbours, so 12 is already past its end, while the central
  // one ends at 18.
  EXPECT_FALSE(v->getNeighbor(12, 1, 2, 0, 0, &x, &y, &z));
  EXPECT_EQ((Cell{x, y, z}), (Cell{42, 42, 42}));
}

// A move by one cube would need a tetrahedron at (5, 0, 0), where the grid has none, so it cannot
// give the same shape. Moves by two cubes, along one axis or split over two, keep the arrangement.
TEST_F(Tetra5, IdenticalInBBNeedsTheSameBlockParity) {
  const std::vector<Cell> cells = {{1, 1, 1}, {2, 0, 0}};
  auto base = shape(gt, 12, 3, 3, cells);
  auto byOne = shape(gt, 12, 3, 3, {{4, 1, 1}, {5, 0, 0}});     // moved by (3, 0, 0)
  auto byTwo = shape(gt, 12, 3, 3, {{7, 1, 1}, {8, 0, 0}});     // moved by (6, 0, 0)
  EXPECT_FALSE(base->identicalInBB(byOne.get()));
  EXPECT_TRUE(base->identicalInBB(byTwo.get()));
  auto diagonal = shape(gt, 6, 6, 3, {{4, 4, 1}, {5, 3, 0}});  // moved by (3, 3, 0)
  EXPECT_TRUE(base->identicalInBB(diagonal.get()));
}

// The move is a multiple of 6 on each axis, while the box is cut to multiples of 3. (5, 0, 2)
// therefore stays in the second cube, and (7, 4, 1) loses 6 in x but nothing in y.
TEST_F(Tetra5, MinimizeKeepsThePlaceWithinTwoBlocks) {
  auto s = shape(gt, 12, 6, 6, {{5, 0, 2}});
  s->minimizePiece();
  EXPECT_EQ(size(*s), (Size{6, 3, 3}));
  EXPECT_EQ(cellsOf(*s), (std::vector<Cell>{{5, 0, 2}}));
  auto far = shape(gt, 12, 6, 6, {{7, 4, 1}});  // central tetrahedron of block (2, 1, 0)
  far->minimizePiece();
  EXPECT_EQ(size(*far), (Size{3, 6, 3}));
  EXPECT_EQ(cellsOf(*far), (std::vector<Cell>{{1, 4, 1}}));
}

TEST_F(Tetra5, ResizeIncludeGrowsByWholePeriods) {
  struct Case {
    int px;
    unsigned sx;
    // Growth is in steps of 6: for -7 the contents move by 12, so the point arrives at 5 and the
    // box is 18 wide. The y and z sizes go from 3 to 6 although the point needs no room there.
    int shifted;
  } cases[] = {{-1, 12, 5}, {-6, 12, 0}, {-7, 18, 5}, {8, 12, 8}};
  for (const Case& k : cases) {
    auto s = shape(gt, 6, 3, 3, {{1, 1, 1}});
    int px = k.px, py = 0, pz = 0;
    s->resizeInclude(px, py, pz);
    EXPECT_EQ(size(*s), (Size{k.sx, 6, 6})) << k.px;
    EXPECT_EQ(px, k.shifted);
    EXPECT_EQ(cellsOf(*s), (std::vector<Cell>{{1 + k.shifted - k.px, 1, 1}}));
  }
}

// Connectivity reaches the tetrahedra through the grid's own neighbours.
TEST_P(Tetra, ConnectedThroughTheGridsNeighbours) {
  const int p = GetParam().period;
  const Cell c = positions(p, p, p)[3];
  // Neighbours outside the box are skipped, since only cells inside it can be filled.
  auto inBox = [&](const Cell& n) { return n[0] >= 0 && n[1] >= 0 && n[2] >= 0 && n[0] < p && n[1] < p && n[2] < p; };
  for (unsigned kind = 0; kind < 2; kind++) {
    unsigned tried = 0;
    for (const Cell& n : neighbours(c, kind)) {
      if (!inBox(n)) continue;
      tried++;
      auto two = shape(gt, p, p, p, {c, n});
      EXPECT_TRUE(two->connected(char(kind), false, voxel_c::FILLED));
      // Kind 0 joins cells across faces only, so a pair that shares just an edge must fall apart
      // under it.
      EXPECT_EQ(two->connected(0, false, voxel_c::FILLED), kind == 0);
    }
    // At least one pair of each kind must have been tried, or the loop would prove nothing.
    EXPECT_GT(tried, 0u) << kind;
  }
}

}  // namespace
