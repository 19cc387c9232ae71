#include "cube_oracle.h"

#include <gtest/gtest.h>

#include <random>

#include "symmetries.h"

using namespace zxtest;

namespace {

/* The duplicate test as defined: every variant fully built, dropped and
 * compared. The solver's test decides most variants from the pivot alone
 * and must answer the same.
 */
bool smallerVariantBuilt(const assembly_c& a, const problem_c& problem, unsigned pivot, const mirrorInfo_c* mir) {
  const symmetries_c* sym = problem.puzzle.getGridType()->getSymmetries();
  const unsigned n = sym->getNumTransformations();
  const unsigned count = mir ? sym->getNumTransformationsMirror() : n;
  const symmetries_t resultSym = getResultShape(problem)->selfSymmetries();
  for (unsigned t = 0; t < count; t++) {
    if (!sym->symmetrieContainsTransformation(resultSym, t)) continue;
    assembly_c variant(&a);
    EXPECT_TRUE(variant.transform(t, problem, mir)) << "t " << t;
    if (t >= n && (variant.containsMirroredPieces() || !variant.validSolution(problem))) continue;
    if (variant.compare(a, pivot)) return true;
  }
  return false;
}

assembly_c assemblyFrom(const problem_c& problem, const Placements& placements) {
  assembly_c a(problem.puzzle.getGridType()->getSymmetries());
  for (const auto& p : placements) {
    if (p[0] < 0)
      a.addNonPlacement();
    else
      a.addPlacement(p[0], p[1], p[2], p[3]);
  }
  return a;
}

struct SymmetricCase {
  const char* name;
  gridType_c::gridType type;
  unsigned x, y, z, pieces, seed;
};

/* A box (every cell on the grid) cut at random into connected pieces. */
TestPuzzle cutBox(const SymmetricCase& c) {
  std::mt19937 rng(c.seed);
  std::set<Cell> space;
  for (unsigned k = 0; k < c.z; k++)
    for (unsigned j = 0; j < c.y; j++)
      for (unsigned i = 0; i < c.x; i++)
        if (c.type != gridType_c::GRID_SPHERES || (i + j + k) % 2 == 0) space.insert({int(i), int(j), int(k)});
  const std::vector<Cell> sphereSteps = {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, 0, 1},  {1, 0, -1},
                                         {-1, 0, 1}, {-1, 0, -1}, {0, 1, 1}, {0, 1, -1}, {0, -1, 1}, {0, -1, -1}};
  while (true) {
    const std::vector<CellSet> blocks =
        cutIntoBlocks(rng, space, c.pieces, c.type == gridType_c::GRID_SPHERES ? sphereSteps : faceSteps());
    if (blocks.empty()) continue;
    TestPuzzle t(c.type);
    const unsigned r = t.puzzle->addShape(c.x, c.y, c.z);
    for (const Cell& cell : space) t.puzzle->getShape(r)->setState(cell[0], cell[1], cell[2], voxel_c::FILLED);
    t.problem->setResultId(r);
    for (const CellSet& block : blocks) {
      const unsigned p = t.puzzle->addShape(c.x, c.y, c.z);
      for (const Cell& cell : block) t.puzzle->getShape(p)->setState(cell[0], cell[1], cell[2], voxel_c::FILLED);
      t.problem->setShapeMinimum(p, 1);
    }
    for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
    return t;
  }
}

/* Every pivot, with and without the solver's mirror list, on every variant
 * the solver finds with keepRotations, and on the same assemblies with one
 * piece taken out (so a mirror partner may be unplaced). The answers are
 * asked of `asked`, which may group the same pieces into other parts.
 */
void expectSameAnswers(const TestPuzzle& t, const problem_c* asked = nullptr) {
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  const mirrorInfo_c* solverMirrors = solver.avoidTransformedMirror.get();
  const std::vector<Placements> found = solveSerial(*t.problem, {.keepRotations = true});
  ASSERT_FALSE(found.empty());
  const problem_c& problem = asked ? *asked : *t.problem;

  const unsigned pieces = problem.getNumberOfPieces();
  std::vector<unsigned> pivots = {solver.avoidTransformedPivot, pieces + 10};
  for (unsigned p = 0; p < pieces; p++) pivots.push_back(p);
  mirrorInfo_c none;
  std::vector<const mirrorInfo_c*> mirrorLists = {nullptr, &none};
  if (solverMirrors) mirrorLists.push_back(solverMirrors);
  unsigned smaller = 0, checked = 0;
  const size_t stride = found.size() / 150 + 1;
  for (size_t i = 0; i < found.size(); i += stride) {
    for (int removed = -1; removed < int(pieces); removed++) {
      Placements placements = found[i];
      if (removed >= 0) placements[removed] = {-1, 0, 0, 0};
      const assembly_c a = assemblyFrom(problem, placements);
      for (const mirrorInfo_c* mir : mirrorLists) {
        for (unsigned pivot : pivots) {
          const bool expected = smallerVariantBuilt(a, problem, pivot, mir);
          ASSERT_EQ(a.smallerRotationExists(problem, pivot, mir, false), expected)
              << "assembly " << i << " without " << removed << " pivot " << pivot << " mirrors " << (mir != nullptr);
          smaller += expected;
          checked++;
        }
      }
    }
  }
  // both answers must occur, or the comparison shows little
  EXPECT_GT(smaller, 0u);
  EXPECT_LT(smaller, checked);
}

TEST(RotationDuplicates, PivotShortcutAnswersAsTheBuiltVariantsOnTheSomaCube) {
  const TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  ASSERT_NE(solver.avoidTransformedMirror, nullptr) << "the screws should form a mirror pair";
  expectSameAnswers(t);
}

// Two pieces of one shape form one part of two pieces, whose run is sorted
// when turned: the pivot shortcut must leave such pivots to the built variants.
TEST(RotationDuplicates, PivotShortcutAnswersAsTheBuiltVariantsWithAPartOfTwoPieces) {
  TestPuzzle t;
  t.resultBox(4, 2, 1);
  const unsigned domino = t.piece({{0, 0, 0}, {1, 0, 0}});
  t.piece({{0, 0, 0}, {1, 0, 0}});
  const unsigned ell = t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
  for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
  problem_c* twins = t.puzzle->getProblem(t.puzzle->addProblem());
  twins->setResultId(t.problem->getResultId());
  twins->setShapeMaximum(domino, 2);
  twins->setShapeMinimum(domino, 2);
  twins->setShapeMinimum(ell, 1);
  ASSERT_EQ(twins->getPartMaximum(0), 2u);
  expectSameAnswers(t, twins);
}

// A result whose only symmetry is a mirror plane, x -> 3 - x, cut into
// pieces on one side of the plane and their mirror images on the other:
// every variant but the identity is a mirrored one, and chiral pieces have
// mirror partners, so the answers hang on how partners swap places.
TEST(RotationDuplicates, PivotShortcutAnswersAsTheBuiltVariantsUnderAMirrorPlaneOnly) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::set<Cell> half;
    for (int z = 0; z < 2; z++)
      for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2; x++)
          if (x + y + z != 0) half.insert({x, y, z});
    std::vector<CellSet> blocks;
    while (blocks.empty()) blocks = cutIntoBlocks(rng, half, 3);
    TestPuzzle t;
    Cells result;
    for (const Cell& c : half) {
      result.push_back({unsigned(c[0]), unsigned(c[1]), unsigned(c[2])});
      result.push_back({unsigned(3 - c[0]), unsigned(c[1]), unsigned(c[2])});
    }
    t.result(result);
    for (const CellSet& block : blocks)
      for (bool mirrored : {false, true}) {
        Cells cells;
        for (const Cell& c : block)
          cells.push_back({unsigned(mirrored ? 3 - c[0] : c[0]), unsigned(c[1]), unsigned(c[2])});
        t.piece(cells);
      }
    for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
    expectSameAnswers(t);
  }
}

class RotationDuplicateGrids : public ::testing::TestWithParam<SymmetricCase> {};

TEST_P(RotationDuplicateGrids, PivotShortcutAnswersAsTheBuiltVariants) { expectSameAnswers(cutBox(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Grids, RotationDuplicateGrids,
                         ::testing::Values(SymmetricCase{"cubes", gridType_c::GRID_CUBES, 3, 3, 2, 4, 7},
                                           SymmetricCase{"cubes_flat", gridType_c::GRID_CUBES, 4, 3, 1, 4, 2},
                                           SymmetricCase{"prisms", gridType_c::GRID_PRISMS, 4, 4, 1, 6, 5},
                                           SymmetricCase{"prisms_other_cut", gridType_c::GRID_PRISMS, 4, 4, 1, 6, 6},
                                           SymmetricCase{"spheres", gridType_c::GRID_SPHERES, 3, 3, 3, 5, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
