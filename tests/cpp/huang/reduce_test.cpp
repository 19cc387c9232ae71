/* Matrix reduction: the three rules on small cases, the line on standard
 * error, and the hole count of merged variable cells.
 */

#include "huang_fixtures.h"

using namespace huangtest;

namespace {

/* A solver with a built matrix; createMatrix's output is swallowed. */
struct Built {
  ScopedEnv linkedOnly{"ZARVIX_NO_SIMD", "1"};
  Probe solver;

  explicit Built(const problem_c& problem) : solver(problem) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
    testing::internal::GetCapturedStderr();
    solver.setNumThreads(1);
  }
  std::string reduce() {
    testing::internal::CaptureStderr();
    solver.reduce();
    return testing::internal::GetCapturedStderr();
  }
  /* The x coordinates of the rows left in a part's column. */
  std::vector<int> rowsAt(uint32_t part) const {
    std::vector<int> xs;
    for (const auto& r : solver.rowsOfPart(part)) xs.push_back(r.x);
    return xs;
  }
};

TEST(Reduce, NothingToRemove) {
  Puzzle p;
  p.result(box(2, 1, 1));
  p.part(monomino(), 0, 2);
  Built b(*p.problem);
  const auto before = b.solver.links();
  EXPECT_EQ(b.reduce(), "removed 0 rows and 0 columns\n");
  EXPECT_EQ(b.solver.links(), before);
}

TEST(Reduce, RequiredPartClaimsTheCellAllItsPlacementsCover) {
  // Both domino placements cover the middle cell: the monomino there goes.
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 1, 1);
  p.part(monomino(), 0, 3);
  Built b(*p.problem);
  EXPECT_EQ(b.solver.removeDominatedRows(), 1u);
  EXPECT_EQ(b.rowsAt(1), (std::vector<int>{0, 2}));
  EXPECT_EQ(b.rowsAt(0).size(), 2u);
}

TEST(Reduce, CellOnlyOnePartCanCoverClaimsThatPart) {
  // Only the tromino may lie on the red cell: its other placements go.
  Puzzle p;
  p.puzzle->addColor(255, 0, 0);
  p.puzzle->addColor(0, 0, 255);
  Cells cells = box(5, 1, 1, coloured(2));
  cells[0].value = coloured(1);
  p.result(cells);
  p.part(trominoI(), 0, 1);
  p.part({{0, 0, 0, coloured(2)}, {1, 0, 0, coloured(2)}}, 0, 2);
  p.problem->allowPlacement(2, 2);
  Built b(*p.problem);
  ASSERT_EQ(b.rowsAt(0).size(), 3u);
  EXPECT_GT(b.solver.removeDominatedRows(), 0u);
  ASSERT_EQ(b.rowsAt(0).size(), 1u);
  EXPECT_EQ(b.solver.rowsOfPart(0)[0].x, b.solver.piecePositions[0].x);
  testing::internal::CaptureStderr();
  EXPECT_EQ(solve(*p.problem, {.reduce = true}).size(), 1u);
  EXPECT_EQ(solve(*p.problem).size(), 1u);
  testing::internal::GetCapturedStderr();
}

TEST(Reduce, TrialPlacementRemovesRowsThatStarveAnotherPart) {
  // A monomino on either middle cell leaves the tromino no place.
  Puzzle p;
  p.result(box(4, 1, 1, voxel_c::VARIABLE));
  p.part(trominoI(), 1, 1);
  p.part(monomino(), 0, 1);
  Built b(*p.problem);
  ASSERT_EQ(b.rowsAt(1), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(b.solver.trialPlacementPass(), 2u);
  EXPECT_EQ(b.rowsAt(1), (std::vector<int>{0, 3}));
  EXPECT_EQ(b.rowsAt(0).size(), 2u);
  EXPECT_EQ(b.solver.trialPlacementPass(), 0u);
}

TEST(Reduce, TrialPlacementRepeatsUntilNothingFails) {
  // Coloured monominoes: w fits only cell 1, z cells 0 and 1, r cells 0 and 2.
  // z on cell 1 starves w (first pass); r on cell 0 then starves z (second pass).
  Puzzle p;
  for (int c = 1; c <= 5; c++) p.puzzle->addColor(c, c, c);
  p.result({{0, 0, 0, coloured(1, voxel_c::VARIABLE)}, {1, 0, 0, coloured(2, voxel_c::VARIABLE)},
            {2, 0, 0, coloured(5, voxel_c::VARIABLE)}});
  p.part({{0, 0, 0, coloured(2)}}, 1, 1);
  p.part({{0, 0, 0, coloured(3)}}, 1, 1);
  p.part({{0, 0, 0, coloured(4)}}, 0, 1);
  for (const auto& [piece, cell] : std::vector<std::pair<int, int>>{{2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 5}})
    p.problem->allowPlacement(piece, cell);
  Built b(*p.problem);
  ASSERT_EQ(b.rowsAt(1), (std::vector<int>{0, 1}));
  ASSERT_EQ(b.rowsAt(2), (std::vector<int>{0, 2}));
  EXPECT_EQ(b.solver.trialPlacementPass(), 1u);
  EXPECT_EQ(b.rowsAt(1), (std::vector<int>{0}));
  EXPECT_EQ(b.rowsAt(2), (std::vector<int>{0, 2}));
  EXPECT_EQ(b.solver.trialPlacementPass(), 1u);
  EXPECT_EQ(b.rowsAt(2), (std::vector<int>{2}));
  EXPECT_EQ(b.solver.trialPlacementPass(), 0u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(solve(*p.problem, {.reduce = true}).size(), 2u);
  EXPECT_EQ(solve(*p.problem).size(), 2u);
  testing::internal::GetCapturedStderr();
}

TEST(Reduce, MergedVariableTwinsStillCountAsTwoHoles) {
  // The two variable cells are covered by the same single placement and
  // one hole is allowed: leaving both empty must stay forbidden.
  Puzzle p;
  p.result({{0, 0, 0}, {1, 0, 0}, {0, 2, 0, voxel_c::VARIABLE}, {1, 2, 0, voxel_c::VARIABLE}});
  p.part(domino(), 1, 2);
  p.problem->maxHoles = 1;
  Built b(*p.problem);
  EXPECT_EQ(b.reduce(), "removed 0 rows and 2 columns\n");
  ASSERT_EQ(b.solver.holeColumns.size(), 2u);
  EXPECT_EQ(b.solver.holeColumns[0], b.solver.holeColumns[1]);
  size_t found = 0;
  b.solver.assemble([&](std::unique_ptr<assembly_c> a) {
    EXPECT_TRUE(a->isPlaced(0) && a->isPlaced(1));
    return ++found, true;
  });
  EXPECT_EQ(found, 1u);
}

TEST(Reduce, RequiredCellWithoutRowsEmptiesTheMatrix) {
  Puzzle p;
  p.result({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
  p.part(domino(), 1, 2);
  Built b(*p.problem);
  EXPECT_EQ(b.reduce(), "removed 1 rows and 2 columns\n");
  EXPECT_TRUE(b.rowsAt(0).empty());
  size_t found = 0;
  b.solver.assemble([&](std::unique_ptr<assembly_c>) { return ++found, true; });
  EXPECT_EQ(found, 0u);
}

TEST(Reduce, WholeReductionCountsEveryRule) {
  // Domination takes the middle monomino; the middle cell's column then
  // matches the domino part's column and merges into it.
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 1, 1);
  p.part(monomino(), 0, 3);
  Built b(*p.problem);
  EXPECT_EQ(b.reduce(), "removed 1 rows and 1 columns\n");
  EXPECT_EQ(b.rowsAt(1), (std::vector<int>{0, 2}));
  EXPECT_EQ(b.solver.getPiecePlacementCount(1), 2u);
  EXPECT_EQ(b.solver.trialPlacementPass(), 0u) << "reduction ends when a pass removes nothing";
}

TEST(Reduce, RefusedMatrixWithoutHeaderRemovesNothing) {
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 2, 2);
  Probe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_TOO_MANY_UNITS);
  testing::internal::CaptureStderr();
  s.reduce();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "removed 0 rows and 0 columns\n");
}

}  // namespace
