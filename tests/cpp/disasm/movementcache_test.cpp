// Movement caches of the cube and the prism grid.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "disasm_fixtures.h"
#include "movementcache_0.h"
#include "movementcache_1.h"

using namespace disasm_test;

namespace {

// Checks how many steps piece 1 can make along each grid direction before piece 2 blocks it, with
// this value standing for a direction in which nothing blocks. Random shapes are turned, placed
// and answered by a slow search over their cells, and the cache has to give the same numbers
// twice. Hand-written cases then pin down single answers, the sharing and growth of the table, the
// range checks and the choice of cache for a grid. The search and the caches must number the
// directions alike, because the answers are compared entry by entry.
constexpr unsigned int never = 32000;

// The offset is the position of piece 2 relative to piece 1. The transformations come last here so
// that they can default to 0, while getMoValue takes them before the pieces.
std::vector<unsigned int> ask(movementCache_c& cache, int dx, int dy, int dz, unsigned int piece1,
                              unsigned int piece2, unsigned char t1 = 0, unsigned char t2 = 0) {
  // The filler is neither a small step count nor never, so an entry the cache leaves unwritten
  // shows up as a mismatch.
  std::vector<unsigned int> out(cache.numDirections(), 12345);
  cache.getMoValue(dx, dy, dz, t1, t2, piece1, piece2, out.data());
  return out;
}

// A shape turned by t, with its hotspot, as the brute force sees it.
struct turnedShape {
  std::unique_ptr<voxel_c> shape;
  int hx, hy, hz;
};

// Works on its own copy, so the problem's shape stays as it is and the expected answers don't
// depend on the cache's getTransformedShape.
turnedShape turned(const voxel_c* s, unsigned int t) {
  turnedShape r{std::unique_ptr<voxel_c>(s->getGridType()->getVoxel(s)), 0, 0, 0};
  if (t != 0 && !r.shape->transform(t)) std::abort();
  // Read after the transformation, because the cell arithmetic needs the hotspot of the turned
  // shape.
  r.hx = r.shape->getHx();
  r.hy = r.shape->getHy();
  r.hz = r.shape->getHz();
  return r;
}

// Cells outside the shape's box count as empty, so the searches may probe any coordinate, negative
// ones included, without a range check of their own.
int stateAt(const voxel_c* s, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || unsigned(x) >= s->getX() || unsigned(y) >= s->getY() || unsigned(z) >= s->getZ())
    return voxel_c::EMPTY;
  return s->getState(x, y, z);
}

template <class F>
void forEachCell(const voxel_c* s, F&& f) {
  for (int z = 0; z < int(s->getZ()); z++)
    for (int y = 0; y < int(s->getY()); y++)
      for (int x = 0; x < int(s->getX()); x++) f(x, y, z, s->getState(x, y, z));
}

// Steps far enough that the small test shapes have passed each other.
constexpr int farSteps = 40;

// Cube grid: piece 1 is shifted step by step along each axis until one of
// its filled cells lands on a filled cell of piece 2; variable cells are air.
// Cell c of a shape lies at its position - hotspot + c.
std::vector<unsigned int> cubeBruteForce(const turnedShape& a, const turnedShape& b, int dx, int dy, int dz,
                                         bool* overlap) {
  // Starting from never lets the minimum below work without a special case, and a direction
  // without a hit keeps it.
  std::vector<unsigned int> result(3, never);
  *overlap = false;
  forEachCell(a.shape.get(), [&](int x, int y, int z, int st) {
    if (st != voxel_c::FILLED) return;
    // Translates a cell of piece 1 into the cell of piece 2 at the same place: subtract a's
    // hotspot and the offset, then add b's hotspot. With both hotspots at 0 and dx = 3, cell 0
    // becomes -3.
    const int bx = x - a.hx - dx + b.hx, by = y - a.hy - dy + b.hy, bz = z - a.hz - dz + b.hz;
    if (stateAt(b.shape.get(), bx, by, bz) == voxel_c::FILLED) *overlap = true;
    // Each axis is searched separately, and the nearest hit over all filled cells decides. From
    // cell -3, a unit cube at cell 0 is hit at k = 3, so two steps are free and the result is 2.
    for (unsigned int axis = 0; axis < 3; axis++)
      for (int k = 1; k < farSteps; k++) {
        const int p[3] = {bx + (axis == 0) * k, by + (axis == 1) * k, bz + (axis == 2) * k};
        if (stateAt(b.shape.get(), p[0], p[1], p[2]) == voxel_c::FILLED) {
          result[axis] = std::min(result[axis], unsigned(k - 1));
          break;
        }
      }
  });
  return result;
}

// Prism grid: one unit step of a prism passes one cell on its way and ends
// on a second; which cell it passes depends on the orientation of the
// triangle (the parity of x + y). Non-empty cells of piece 1 move, filled
// cells of piece 2 block.
struct prismStep {
  // The step in cells. Its x + y is even in all four directions, so a triangle keeps its
  // orientation along the whole way and the passed cell can be chosen once per starting cell.
  int dir[3];
  // The cell crossed on the way, relative to the cell where the step starts, for an even x + y;
  // passOdd is the same for an odd one.
  int passEven[3];
  int passOdd[3];
  // False for the step along z, which crosses no further cell; its two pass entries are then not
  // looked at.
  bool passes;
};
// The order must be that of the cache's direction numbers, since the index here is also the index
// into the result.
const prismStep prismSteps[4] = {
    {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, false},
    {{2, 0, 0}, {1, 0, 0}, {1, 0, 0}, true},
    {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, true},
    {{-1, 1, 0}, {-1, 0, 0}, {0, 1, 0}, true},
};

std::vector<unsigned int> prismBruteForce(const turnedShape& a, const turnedShape& b, int dx, int dy, int dz,
                                          bool* overlap) {
  std::vector<unsigned int> result(4, never);
  *overlap = false;
  const voxel_c* sb = b.shape.get();
  auto blocks = [&](int x, int y, int z) { return stateAt(sb, x, y, z) == voxel_c::FILLED; };
  forEachCell(a.shape.get(), [&](int x, int y, int z, int st) {
    // Unlike in the cube search, a variable cell of the moving piece can be stopped as well.
    if (st == voxel_c::EMPTY) return;
    const int q[3] = {x - a.hx - dx + b.hx, y - a.hy - dy + b.hy, z - a.hz - dz + b.hz};
    // Two non-empty cells at one place count as an overlap even if one is variable, because the
    // prism cache fails a check on such a placement.
    if (stateAt(sb, q[0], q[1], q[2]) != voxel_c::EMPTY) *overlap = true;
    // Taken from piece 1's own coordinates. The caller keeps the shift between the two shapes even
    // in x + y, so the parity is the same in the coordinates of piece 2.
    const bool odd = (x + y) & 1;
    for (unsigned int d = 0; d < 4; d++) {
      const prismStep& s = prismSteps[d];
      const int* pass = odd ? s.passOdd : s.passEven;
      // Here j counts the steps already made and the test looks at the next one, so j itself is
      // the result. In direction 1 with the blocker three cells to the right, step 0 crosses cell
      // 1 and ends on 2, and the next step crosses 3, which gives 1.
      for (int j = 0; j < farSteps; j++) {
        const int p[3] = {q[0] + j * s.dir[0], q[1] + j * s.dir[1], q[2] + j * s.dir[2]};
        const bool hit = blocks(p[0] + s.dir[0], p[1] + s.dir[1], p[2] + s.dir[2]) ||
                         (s.passes && blocks(p[0] + pass[0], p[1] + pass[1], p[2] + pass[2]));
        if (hit) {
          result[d] = std::min(result[d], unsigned(j));
          break;
        }
      }
    }
  });
  return result;
}

// Random shapes with filled and some variable cells, each with at least one
// filled cell.
void addRandomShapes(puzzleFixture& f, std::mt19937& rng, unsigned int count, unsigned int sx, unsigned int sy,
                     unsigned int sz) {
  std::uniform_int_distribution<int> roll(0, 9);
  for (unsigned int s = 0; s < count; s++) {
    const unsigned int id = f.puzzle.addShape(sx, sy, sz);
    voxel_c* v = f.puzzle.getShape(id);
    v->setState(rng() % sx, rng() % sy, rng() % sz, voxel_c::FILLED);
    for (unsigned int z = 0; z < sz; z++)
      for (unsigned int y = 0; y < sy; y++)
        for (unsigned int x = 0; x < sx; x++) {
          // Of the ten equally likely values, 0 to 3 fill the cell, 4 makes it variable and 5 to 9
          // leave it as it was.
          const int r = roll(rng);
          if (r < 4) v->setState(x, y, z, voxel_c::FILLED);
          if (r == 4) v->setState(x, y, z, voxel_c::VARIABLE);
        }
    // One piece per part makes piece and part numbers equal. The comparison test relies on this
    // when it uses the same number for getPartShape and for the cache.
    f.part(id, 1);
  }
}

struct gridCase {
  const char* name;
  gridType_c::gridType grid;
  unsigned int sx, sy, sz;
};

void PrintTo(const gridCase& g, std::ostream* os) { *os << g.name; }

class CacheAgainstBruteForce : public ::testing::TestWithParam<gridCase> {};

}  // namespace

TEST_P(CacheAgainstBruteForce, EveryAnswerAgreesOverAllTransformations) {
  const gridCase& g = GetParam();
  puzzleFixture f(g.grid);
  // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
  std::mt19937 rng(20261231);
  const unsigned int shapes = 5;
  addRandomShapes(f, rng, shapes, g.sx, g.sy, g.sz);
  std::unique_ptr<movementCache_c> cache = f.puzzle.getGridType()->getMovementCache(f.problem());
  // Has to be fatal, as the loop below dereferences the cache.
  ASSERT_TRUE(cache);
  const bool prism = g.grid == gridType_c::GRID_PRISMS;
  const unsigned int trans = f.puzzle.getGridType()->getSymmetries()->getNumTransformations();
  std::uniform_int_distribution<int> offset(-5, 5);

  unsigned int checked = 0;
  std::vector<bool> transformationSeen(trans, false);
  while (checked < 400) {
    // Both numbers may be equal, so a shape is also tried against itself.
    const unsigned int p1 = rng() % shapes, p2 = rng() % shapes;
    const unsigned char t1 = (unsigned char)(rng() % trans), t2 = (unsigned char)(rng() % trans);
    const turnedShape a = turned(f.problem().getPartShape(p1), t1);
    const turnedShape b = turned(f.problem().getPartShape(p2), t2);
    // On the prism grid dx may still be raised by one to make the shift even, so it can reach 6.
    int dx = offset(rng), dy = offset(rng), dz = offset(rng);
    // On the prism grid only shifts with an even x + y keep the triangles'
    // orientations.
    if (prism && ((b.hx - a.hx - dx) + (b.hy - a.hy - dy)) % 2 != 0) dx++;
    bool overlap;
    const std::vector<unsigned int> expected =
        prism ? prismBruteForce(a, b, dx, dy, dz, &overlap) : cubeBruteForce(a, b, dx, dy, dz, &overlap);
    // Overlapping placements are drawn again without being counted, so the loop ends only after
    // 400 real comparisons.
    if (overlap) continue;
    EXPECT_EQ(ask(*cache, dx, dy, dz, p1, p2, t1, t2), expected)
        << "pieces " << p1 << "," << p2 << " transformations " << int(t1) << "," << int(t2) << " offset " << dx
        << "," << dy << "," << dz;
    // The second answer comes from the table.
    EXPECT_EQ(ask(*cache, dx, dy, dz, p1, p2, t1, t2), expected);
    transformationSeen[t1] = transformationSeen[t2] = true;
    checked++;
  }
  // Guards the random choice itself: if a transformation never came up in the 400 comparisons, the
  // agreement above would say nothing about it.
  for (unsigned int t = 0; t < trans; t++) EXPECT_TRUE(transformationSeen[t]) << "transformation " << t;
}

INSTANTIATE_TEST_SUITE_P(Grids, CacheAgainstBruteForce,
                         ::testing::Values(gridCase{"cubes", gridType_c::GRID_CUBES, 3, 3, 2},
                                           gridCase{"prisms", gridType_c::GRID_PRISMS, 4, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovementCache0, UnitCubes) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  f.part(f.shape({"##"}), 1);
  // The variable cell is at x = 0 and the filled one at x = 1. Pieces are numbered in the order of
  // the parts: 0 and 1 are cubes, 2 is the bar and 3 is this shape.
  f.part(f.shape({"+#"}), 1);
  movementCache_0_c cache(f.problem());
  EXPECT_EQ(cache.numDirections(), 3u);

  struct cubeCase {
    const char* what;
    int dx, dy, dz;
    unsigned int piece1, piece2;
    std::vector<unsigned int> expected;
  };
  // For the bar moving onto a cube at x = 3, the bar's front cell starts at 1, so one step to 2 is
  // free. A cube moving towards piece 3 at offset 1 meets its variable cell at 1 and its filled
  // cell at 2, which again leaves one step.
  const cubeCase cases[] = {
      {"neighbour along +x", 1, 0, 0, 0, 1, {0, never, never}},
      {"two cells apart along +x", 3, 0, 0, 0, 1, {2, never, never}},
      {"behind along x", -2, 0, 0, 0, 1, {never, never, never}},
      {"neighbour along +y", 0, 1, 0, 0, 1, {never, 0, never}},
      {"four cells up", 0, 0, 5, 0, 1, {never, never, 4}},
      {"no common line with a bar", 3, 1, 0, 2, 0, {never, never, never}},
      {"bar moving onto a cube", 3, 0, 0, 2, 0, {1, never, never}},
      {"variable cells are air", 1, 0, 0, 0, 3, {1, never, never}},
      {"a moving piece's variable cells are air", 0, 1, 0, 3, 0, {never, never, never}},
  };
  for (const cubeCase& c : cases) EXPECT_EQ(ask(cache, c.dx, c.dy, c.dz, c.piece1, c.piece2), c.expected) << c.what;
}

TEST(MovementCache0, PiecesOfTheSamePartsShareAnswers) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  f.part(f.shape({"##"}), 2);
  movementCache_0_c cache(f.problem());
  // Pieces 0 and 1 are cubes and 2 and 3 are bars, so the questions that follow with other piece
  // numbers name the same two parts and must not add an entry.
  const auto first = ask(cache, 3, 0, 0, 0, 2);
  const uint64_t used = cache.entriesInUse();
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(ask(cache, 3, 0, 0, 1, 3), first);
  EXPECT_EQ(ask(cache, 3, 0, 0, 1, 2), first);
  EXPECT_EQ(cache.entriesInUse(), used);
  // The other order of the parts is another question.
  EXPECT_EQ(ask(cache, 3, 0, 0, 2, 0), (std::vector<unsigned int>{1, never, never}));
  EXPECT_EQ(cache.entriesInUse(), used + 1);
}

TEST(MovementCache0, TableDoublesAtSevenTenths) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  movementCache_0_c cache(f.problem());
  EXPECT_EQ(cache.tableSize(), 1024u);
  // Each distance is a new question and adds one entry. Seven tenths of 1024 is 716.8, so 716
  // entries still fit and the 717th makes the table double.
  for (int k = 1; k <= 716; k++) ask(cache, k, 0, 0, 0, 1);
  EXPECT_EQ(cache.entriesInUse(), 716u);
  EXPECT_EQ(cache.tableSize(), 1024u);
  ask(cache, 717, 0, 0, 0, 1);
  EXPECT_EQ(cache.tableSize(), 2048u);
  // Every answer survives the move into the new table.
  for (int k = 1; k <= 717; k++)
    EXPECT_EQ(ask(cache, k, 0, 0, 0, 1), (std::vector<unsigned int>{unsigned(k - 1), never, never}));
  // Asking for all the distances again added nothing, so the entries were found in the new table
  // and not computed anew.
  EXPECT_EQ(cache.entriesInUse(), 717u);

  cache.rehashMoTable(8192);
  EXPECT_EQ(cache.tableSize(), 8192u);
  EXPECT_EQ(ask(cache, 300, 0, 0, 0, 1)[0], 299u);
  EXPECT_EQ(cache.entriesInUse(), 717u);
  // Any failed check will do here, as failedCheck returns an empty text only when none failed. The
  // size 512 is below the 717 entries held, and 3000 is no power of two.
  EXPECT_NE(failedCheck([&] { cache.rehashMoTable(512); }), "");
  EXPECT_NE(failedCheck([&] { cache.rehashMoTable(3000); }), "");
}

TEST(MovementCache0, RangeChecksAndDirections) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  movementCache_0_c cache(f.problem());
  unsigned int out[3];
  // With two pieces the valid numbers are 0 and 1, so 2 is the first one out of range. Likewise 24
  // is the first invalid transformation, as a cube has 24 rotations.
  EXPECT_NE(failedCheck([&] { cache.getMoValue(1, 0, 0, 0, 0, 0, 2, out); }), "");
  EXPECT_NE(failedCheck([&] { cache.getMoValue(1, 0, 0, 0, 0, 7, 0, out); }), "");
  EXPECT_NE(failedCheck([&] { cache.getMoValue(1, 0, 0, 24, 0, 0, 1, out); }), "");
  // Both cubes belong to one part, so index 1 fails here although a piece 1 exists: the shapes are
  // looked up by part.
  EXPECT_NE(failedCheck([&] { cache.getTransformedShape(1, 0); }), "");
  // The refused requests must leave no entry behind.
  EXPECT_EQ(cache.entriesInUse(), 0u);

  const int expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (unsigned int d = 0; d < 3; d++) {
    int x, y, z;
    cache.getDirection(d, &x, &y, &z);
    EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{expected[d][0], expected[d][1], expected[d][2]}));
  }
  int x, y, z;
  EXPECT_EQ(failedCheck([&] { cache.getDirection(3, &x, &y, &z); }), "0");
}

TEST(MovementCache0, TransformedShapesAreMadeOnce) {
  puzzleFixture f;
  f.part(f.shape({"##/#."}), 1);
  movementCache_0_c cache(f.problem());
  // Compares pointers: transformation 0 hands out the part's own shape, not a copy.
  EXPECT_EQ(cache.getTransformedShape(0, 0), f.problem().getPartShape(0));
  const voxel_c* t5 = cache.getTransformedShape(0, 5);
  EXPECT_EQ(cache.getTransformedShape(0, 5), t5);
  const turnedShape expected = turned(f.problem().getPartShape(0), 5);
  // Compares the contents with a shape turned independently of the cache.
  EXPECT_TRUE(*t5 == *expected.shape);
}

TEST(MovementCache1, SweptCellsAndDirections) {
  puzzleFixture f(gridType_c::GRID_PRISMS);
  f.part(f.shape({"#"}), 1);   // piece 0: an even cell
  f.part(f.shape({".#"}), 1);  // piece 1: an odd cell
  f.part(f.shape({"#"}), 1);   // piece 2: the blocker
  f.part(f.shape({"+"}), 1);   // piece 3: a variable cell
  movementCache_1_c cache(f.problem());
  EXPECT_EQ(cache.numDirections(), 4u);

  struct prismCase {
    const char* what;
    unsigned int piece1, piece2;
    int dx, dy, dz;
    // Only the entry of this direction is compared; the other three are not looked at.
    unsigned int dir;
    unsigned int expected;
  };
  // The moving cell is (0, 0) for piece 0 and (1, 0) for piece 1. In direction 3 an even cell goes
  // to (-1, 1) and then to (-2, 2), so a blocker at (-2, 2) leaves one free step.
  const prismCase cases[] = {
      {"direction 1, blocker one cell to the right", 0, 2, 1, 0, 0, 1, 0},
      {"direction 1, blocker three cells to the right", 0, 2, 3, 0, 0, 1, 1},
      {"direction 1, blocker four cells to the right", 0, 2, 4, 0, 0, 1, 1},
      {"direction 1, blocker five cells to the right", 0, 2, 5, 0, 0, 1, 2},
      {"direction 0, blocker above", 0, 2, 0, 0, 1, 0, 0},
      {"direction 0, blocker three above", 0, 2, 0, 0, 3, 0, 2},
      {"direction 2 from an even cell passes (1, 0, 0)", 0, 2, 1, 0, 0, 2, 0},
      {"direction 2 from an even cell ends on (1, 1, 0)", 0, 2, 1, 1, 0, 2, 0},
      {"direction 2 from an even cell misses (0, 1, 0)", 0, 2, 0, 1, 0, 2, never},
      {"direction 2 from an odd cell passes (0, 1, 0)", 1, 2, 1, 1, 0, 2, 0},
      {"direction 2 from an odd cell ends on (1, 1, 0)", 1, 2, 2, 1, 0, 2, 0},
      {"direction 2 from an odd cell misses (1, 0, 0)", 1, 2, 2, 0, 0, 2, never},
      {"direction 3 from an even cell passes (-1, 0, 0)", 0, 2, -1, 0, 0, 3, 0},
      {"direction 3 from an odd cell passes (0, 1, 0)", 1, 2, 1, 1, 0, 3, 0},
      {"direction 3, two steps away", 0, 2, -2, 2, 0, 3, 1},
      {"a variable cell does not block", 0, 3, 1, 0, 0, 1, never},
      {"a variable cell moves and is blocked", 3, 2, 1, 0, 0, 1, 0},
  };
  for (const prismCase& c : cases)
    EXPECT_EQ(ask(cache, c.dx, c.dy, c.dz, c.piece1, c.piece2)[c.dir], c.expected) << c.what;

  // The same vectors in the same order as in prismSteps, which the brute force depends on.
  const int expected[4][3] = {{0, 0, 1}, {2, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
  for (unsigned int d = 0; d < 4; d++) {
    int x, y, z;
    cache.getDirection(d, &x, &y, &z);
    EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{expected[d][0], expected[d][1], expected[d][2]}));
  }
  int x, y, z;
  EXPECT_EQ(failedCheck([&] { cache.getDirection(4, &x, &y, &z); }), "dir < NUM_DIRECTIONS");
}

TEST(MovementCache1, OverlappingPiecesFailTheCheck) {
  puzzleFixture f(gridType_c::GRID_PRISMS);
  f.part(f.shape({"##"}), 1);
  f.part(f.shape({"#+"}), 1);
  movementCache_1_c cache(f.problem());
  unsigned int out[4];
  // Piece 1 covers the cells 0 and 1. At offset 1 the filled cell of piece 2 lies on cell 1; at
  // offset -1 its variable cell lies on cell 0.
  EXPECT_EQ(failedCheck([&] { cache.getMoValue(1, 0, 0, 0, 0, 0, 1, out); }), "sh2->isEmpty2(xp, yp, zp)");
  // A variable cell counts as well.
  EXPECT_EQ(failedCheck([&] { cache.getMoValue(-1, 0, 0, 0, 0, 0, 1, out); }), "sh2->isEmpty2(xp, yp, zp)");
  // The check fails before an answer is stored, so a bad placement leaves nothing in the table.
  EXPECT_EQ(cache.entriesInUse(), 0u);
}

TEST(MovementCacheFactory, OnlyCubeAndPrismGridsHaveACache) {
  const struct {
    gridType_c::gridType grid;
    bool hasCache;
  } grids[] = {
      {gridType_c::GRID_CUBES, true},         {gridType_c::GRID_PRISMS, true},
      {gridType_c::GRID_SPHERES, false},      {gridType_c::GRID_TETRA_24, false},
      {gridType_c::GRID_TETRA_5, false},
  };
  for (const auto& g : grids) {
    puzzleFixture f(g.grid);
    // A grid without a cache gives a null pointer and not a failed check.
    const std::unique_ptr<movementCache_c> cache = f.puzzle.getGridType()->getMovementCache(f.problem());
    EXPECT_EQ(bool(cache), g.hasCache) << "grid " << g.grid;
  }
  puzzleFixture cubes;
  // The cache is a temporary that lives until the end of this statement, which is enough because
  // the cast pointer is only compared with null.
  EXPECT_NE(dynamic_cast<movementCache_0_c*>(cubes.puzzle.getGridType()->getMovementCache(cubes.problem()).get()),
            nullptr);
  puzzleFixture prisms(gridType_c::GRID_PRISMS);
  EXPECT_NE(dynamic_cast<movementCache_1_c*>(prisms.puzzle.getGridType()->getMovementCache(prisms.problem()).get()),
            nullptr);
}
