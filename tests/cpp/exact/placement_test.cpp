/*
 * Tests placementFinder_c, which lists the translations at which a piece fits into the result
 * shape. A slow search that tries each translation in a fixed range serves as the reference for
 * random shapes on three grids, and both sides deliver a Found that must match in content and
 * order. The remaining tests use small hand-made shapes to pin single rules: size, missing filled
 * cells, order of the list, colour rules and colours outside the puzzle's table.
 */
#include "placementfinder.h"
#include "test_puzzles.h"

#include <gtest/gtest.h>

#include <random>

using namespace zxtest;

namespace {

// What the finder returns for one piece. `positions` is a flat list with three numbers, x, y and
// z, per translation. Comparing vectors makes the order count as well as the content.
struct Found {
  std::vector<long> offsets;
  std::vector<int> positions;
  bool operator==(const Found&) const = default;
};

// The finder is built anew on each call, so changes to shapes or colour rules between two calls
// take effect. An exception from the constructor reaches the caller just like one from the search.
Found find(const problem_c& problem, const voxel_c* piece) {
  const placementFinder_c finder(problem, getResultShape(problem));
  Found f;
  finder.find(piece, f.offsets, f.positions);
  return f;
}

/* The definition, tried on every translation near the result: the piece's
 * bounding box inside the result's, every filled cell on a non-empty cell,
 * every coloured cell on an allowed colour, and the grid's own rule.
 */
Found bruteForce(const problem_c& problem, const voxel_c* piece) {
  const voxel_c* result = getResultShape(problem);
  const bool colours = problem.puzzle.colorNumber() > 0;
  const int rsx = result->getX(), rsy = result->getY(), rsz = result->getZ();
  Found f;
  // Both sides leave out the usual + 1 of a box size, which cancels in the comparison.
  const bool boxesFit = piece->bbMaxX() - piece->bbMinX() <= result->bbMaxX() - result->bbMinX() &&
                        piece->bbMaxY() - piece->bbMinY() <= result->bbMaxY() - result->bbMinY() &&
                        piece->bbMaxZ() - piece->bbMinZ() <= result->bbMaxZ() - result->bbMinZ();
  if (!boxesFit) return f;
  // An offset is the index the cell would have in the result at translation zero. Adding the index
  // of a translation gives the cell it covers: in a 4x4x2 result, offset 5 moved by (1,1,0) is 5 +
  // 1 + 4 = 10, the cell (2,2,0).
  for (unsigned z = piece->bbMinZ(); z <= piece->bbMaxZ(); z++)
    for (unsigned y = piece->bbMinY(); y <= piece->bbMaxY(); y++)
      for (unsigned x = piece->bbMinX(); x <= piece->bbMaxX(); x++)
        if (piece->getState(x, y, z) == voxel_c::FILLED) f.offsets.push_back(long(x) + rsx * (long(y) + rsy * long(z)));
  // A piece with nothing but variable cells ends here, without any position.
  if (f.offsets.empty()) return f;

  // The random results measure at most 5 cells along an axis and the pieces at most 3, so
  // translations run from -2 to 4. Larger shapes would need a larger reach.
  const int reach = 8;
  // With x outermost and z innermost the positions come out sorted by x, then y, then z as signed
  // numbers, which is the order the finder has to deliver.
  for (int tx = -reach; tx <= reach; tx++)
    for (int ty = -reach; ty <= reach; ty++)
      for (int tz = -reach; tz <= reach; tz++) {
        // The casts keep the sums signed; a negative translation added to an unsigned coordinate
        // would wrap to a huge value.
        if (int(piece->bbMinX()) + tx < int(result->bbMinX()) || int(piece->bbMaxX()) + tx > int(result->bbMaxX()) ||
            int(piece->bbMinY()) + ty < int(result->bbMinY()) || int(piece->bbMaxY()) + ty > int(result->bbMaxY()) ||
            int(piece->bbMinZ()) + tz < int(result->bbMinZ()) || int(piece->bbMaxZ()) + tz > int(result->bbMaxZ()))
          continue;
        if (!piece->onGrid(tx, ty, tz)) continue;
        bool fits = true;
        for (unsigned z = 0; z < piece->getZ() && fits; z++)
          for (unsigned y = 0; y < piece->getY() && fits; y++)
            for (unsigned x = 0; x < piece->getX() && fits; x++) {
              // The low two bits hold the state and the bits above them the colour, so FILLED | 1
              // << 2 is a filled cell of colour 1.
              const voxel_type v = piece->get(x, y, z);
              if (v == 0) continue;
              const int rx = int(x) + tx, ry = int(y) + ty, rz = int(z) + tz;
              const bool inside = rx >= 0 && ry >= 0 && rz >= 0 && rx < rsx && ry < rsy && rz < rsz;
              // A cell outside the result reads as 0, the value for empty and without colour, and
              // this also avoids reading beyond the shape.
              const voxel_type r = inside ? result->get(rx, ry, rz) : 0;
              // Only filled piece cells need something beneath them, and a variable result cell is
              // enough. The colour check below also applies to variable piece cells.
              if ((v & 3) == voxel_c::FILLED && (r & 3) == voxel_c::EMPTY) fits = false;
              if (colours && !problem.placementAllowed(v >> 2, r >> 2)) fits = false;
            }
        if (fits) f.positions.insert(f.positions.end(), {tx, ty, tz});
      }
  return f;
}

/* Random states and colours; `colours` is the number of colours in use. */
void fillRandomly(voxel_c* shape, std::mt19937& rng, unsigned colours, unsigned emptyPercent) {
  for (unsigned z = 0; z < shape->getZ(); z++)
    for (unsigned y = 0; y < shape->getY(); y++)
      for (unsigned x = 0; x < shape->getX(); x++) {
        const unsigned roll = rng() % 100;
        // With emptyPercent at 50, half of the cells are empty, 30 percent filled and 20 percent
        // variable. The callers stay below 70, so filled cells keep a share.
        const int state = roll < emptyPercent ? voxel_c::EMPTY : roll < 80 ? voxel_c::FILLED : voxel_c::VARIABLE;
        // Colour 0 is the neutral one, so the draw covers 0 up to and including `colours`.
        const unsigned colour = colours == 0 ? 0 : rng() % (colours + 1);
        // Empty cells get no colour, which makes their value plain 0.
        shape->set(x, y, z, voxel_type(state | (state == voxel_c::EMPTY ? 0 : colour << 2)));
      }
}

class RandomShapes : public ::testing::TestWithParam<gridType_c::gridType> {};

TEST_P(RandomShapes, FinderAgreesWithTheDefinition) {
  // The fixed seed, different for each grid, lets a failing round, whose number is in the trace,
  // come back when the same build runs again.
  std::mt19937 rng(1234 + GetParam());
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE(round);
    TestPuzzle t(GetParam());
    const unsigned colours = rng() % 4;
    for (unsigned c = 0; c < colours; c++) t.puzzle->addColor(10 * c, 0, 0);
    // Each pair of a piece colour and a result colour is allowed with a chance of one half. Colour
    // 0 gets no rule.
    for (unsigned pc = 1; pc <= colours; pc++)
      for (unsigned rc = 1; rc <= colours; rc++)
        if (rng() % 2) t.problem->allowPlacement(pc, rc);

    const unsigned result = t.puzzle->addShape(1 + rng() % 5, 1 + rng() % 5, 1 + rng() % 4);
    fillRandomly(t.puzzle->getShape(result), rng, colours, 20 + rng() % 50);
    t.problem->setResultId(result);
    // A result without any cells has nothing to put a bounding box around, so such a round is left
    // out and the number of comparisons can be below 300.
    if (t.puzzle->getShape(result)->countState(voxel_c::EMPTY) == t.puzzle->getShape(result)->getXYZ()) continue;

    // The piece is made by the grid type but never added to the puzzle, so the test owns it and
    // frees it at the end of the round.
    std::unique_ptr<voxel_c> piece(t.puzzle->getGridType()->getVoxel(1 + rng() % 3, 1 + rng() % 3, 1 + rng() % 2, 0));
    fillRandomly(piece.get(), rng, colours, 10 + rng() % 40);
    const Found expected = bruteForce(*t.problem, piece.get());
    EXPECT_EQ(find(*t.problem, piece.get()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, RandomShapes,
                         ::testing::Values(gridType_c::GRID_CUBES, gridType_c::GRID_PRISMS, gridType_c::GRID_SPHERES),
                         [](const auto& info) { return "grid" + std::to_string(int(info.param)); });

TEST(PlacementFinder, PieceLargerThanTheResultHasNoPosition) {
  TestPuzzle t;
  t.resultBox(3, 2, 2);
  // Each piece is one cell too long along a single axis: 4 against 3 in x, then 3 against 2 in y
  // and in z.
  for (const Cells& cells : {Cells{{0, 0, 0}, {3, 0, 0}}, Cells{{0, 0, 0}, {0, 2, 0}}, Cells{{0, 0, 0}, {0, 0, 2}}}) {
    const Found f = find(*t.problem, t.puzzle->getShape(addShape(*t.puzzle, cells)));
    EXPECT_TRUE(f.positions.empty());
    EXPECT_TRUE(f.offsets.empty());
  }
}

TEST(PlacementFinder, PieceWithoutFilledCellsHasNoPosition) {
  TestPuzzle t;
  t.resultBox(3, 3, 1);
  const voxel_c* piece = t.puzzle->getShape(addShape(*t.puzzle, {{0, 0, 0}, {1, 0, 0}}, voxel_c::VARIABLE));
  const Found f = find(*t.problem, piece);
  EXPECT_TRUE(f.positions.empty());
  EXPECT_TRUE(f.offsets.empty());
}

TEST(PlacementFinder, ExactMatchHasOnePositionOntoTheResultsBox) {
  TestPuzzle t;
  t.result({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 3, 1}});
  // Emptying the far corner keeps the shape at 4x4x2 while its cells span only a 2x2x1 box, so the
  // test tells the bounding box apart from the shape's size.
  t.puzzle->getShape(0)->setState(3, 3, 1, voxel_c::EMPTY);
  const voxel_c* piece = t.puzzle->getShape(addShape(*t.puzzle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  const Found f = find(*t.problem, piece);
  EXPECT_EQ(f.positions, (std::vector<int>{1, 1, 0}));
  // Offsets are the piece cells' indices in the result's 4x4x2 box.
  EXPECT_EQ(f.offsets, (std::vector<long>{0, 1, 4, 5}));
}

// The only filled cell sits at x = 2 and can reach cells 0, 1 and 2 through -2, -1 and 0. Sorted
// as unsigned numbers, the negative ones would come last.
TEST(PlacementFinder, NegativeTranslationsAreListedInSignedOrder) {
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  const voxel_c* piece = t.puzzle->getShape(addShape(*t.puzzle, {{2, 0, 0}}));
  EXPECT_EQ(find(*t.problem, piece).positions, (std::vector<int>{-2, 0, 0, -1, 0, 0, 0, 0, 0}));
}

/* A 3x1x1 result of colours 1, 2 and 0 and a domino whose first cell is
 * the cell under test, its second a neutral filled cell.
 */
struct ColourCase {
  const char* name;
  unsigned puzzleColours;
  voxel_type pieceCell;
  // Pairs of a piece colour and the result colour it may lie on, in that order.
  std::vector<std::pair<unsigned, unsigned>> allowed;
  std::vector<int> positions;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, PiecesGoWhereTheirColourIsAllowed) {
  const ColourCase& c = GetParam();
  TestPuzzle t;
  for (unsigned i = 0; i < c.puzzleColours; i++) t.puzzle->addColor(i, i, i);
  const unsigned r = t.resultBox(3, 1, 1);
  t.puzzle->getShape(r)->setColor(0, 0, 0, 1);
  t.puzzle->getShape(r)->setColor(1, 0, 0, 2);
  for (const auto& [pc, rc] : c.allowed) t.problem->allowPlacement(pc, rc);
  const unsigned p = addShape(*t.puzzle, {{0, 0, 0}, {1, 0, 0}});
  // set replaces state and colour together, while the second cell of the domino stays filled and
  // neutral.
  t.puzzle->getShape(p)->set(0, 0, 0, c.pieceCell);
  EXPECT_EQ(find(*t.problem, t.puzzle->getShape(p)).positions, c.positions);
}

// The domino can only go to x = 0 or x = 1. Equal colours are not allowed by themselves: without a
// rule, colour 1 is refused even on colour 1. With the pair (2,1), a cell of colour 2 fits at x =
// 0 but not on colour 2 at x = 1.
INSTANTIATE_TEST_SUITE_P(
    PlacementFinder, Colours,
    ::testing::Values(
        // Without colours in the puzzle the colour bits are ignored.
        ColourCase{"no_puzzle_colours", 0, voxel_type(voxel_c::FILLED | 1 << 2), {}, {0, 0, 0, 1, 0, 0}},
        // The tested cell lands on colour 1 at x = 0 and on colour 2 at x = 1.
        ColourCase{"rule_missing", 2, voxel_type(voxel_c::FILLED | 1 << 2), {}, {}},
        ColourCase{"rule_for_own_colour", 2, voxel_type(voxel_c::FILLED | 1 << 2), {{1, 1}}, {0, 0, 0}},
        ColourCase{"rule_for_other_colour", 2, voxel_type(voxel_c::FILLED | 1 << 2), {{1, 2}}, {1, 0, 0}},
        ColourCase{"neutral_piece_fits_all", 2, voxel_type(voxel_c::FILLED), {}, {0, 0, 0, 1, 0, 0}},
        // A coloured variable cell needs no cell beneath but an allowed pair where it lies.
        ColourCase{"variable_cell_checked", 2, voxel_type(voxel_c::VARIABLE | 2 << 2), {}, {}},
        ColourCase{"variable_cell_allowed", 2, voxel_type(voxel_c::VARIABLE | 2 << 2), {{2, 1}}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// No rule is given at all, so colour 1 over the coloured result cells would be refused. Over the
// empty middle cell it meets colour 0 and passes.
TEST(PlacementFinder, VariablePieceCellOverAnEmptyCellNeedsNoRule) {
  TestPuzzle t;
  t.puzzle->addColor(1, 1, 1);
  const unsigned r = t.result({{0, 0, 0}, {2, 0, 0}});
  t.puzzle->getShape(r)->setColor(0, 0, 0, 1);
  t.puzzle->getShape(r)->setColor(2, 0, 0, 1);
  const unsigned p = addShape(*t.puzzle, {{0, 0, 0}, {1, 0, 0}});
  t.puzzle->getShape(p)->set(1, 0, 0, voxel_type(voxel_c::VARIABLE | 1 << 2));
  // At x = 0 the coloured variable cell lies on the empty middle cell; at x = 1 the filled cell would.
  EXPECT_EQ(find(*t.problem, t.puzzle->getShape(p)).positions, (std::vector<int>{0, 0, 0}));
}

TEST(PlacementFinder, ColourBeyondThePuzzlesTableIsRefused) {
  TestPuzzle t;
  t.puzzle->addColor(1, 1, 1);
  const unsigned r = t.resultBox(2, 1, 1);
  const unsigned p = addShape(*t.puzzle, {{0, 0, 0}});
  t.puzzle->getShape(p)->setColor(0, 0, 0, 5);
  EXPECT_THROW(find(*t.problem, t.puzzle->getShape(p)), assert_exception);
  // Giving the piece a valid colour again leaves the result's colour 9 as the only cause for the
  // second exception.
  t.puzzle->getShape(p)->setColor(0, 0, 0, 1);
  t.puzzle->getShape(r)->setColor(1, 0, 0, 9);
  EXPECT_THROW(find(*t.problem, t.puzzle->getShape(p)), assert_exception);
}

}  // namespace
