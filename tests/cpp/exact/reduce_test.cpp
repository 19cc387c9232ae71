#include "test_puzzles.h"

#include <gtest/gtest.h>

using namespace zxtest;

namespace {

/* Builds the matrix, reduces it and returns the line written to standard error. */
std::string reduceAndReport(assembler_0_c& solver) {
  EXPECT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  ::testing::internal::CaptureStderr();
  solver.reduce();
  return ::testing::internal::GetCapturedStderr();
}

/* The required columns still linked into the list from the root. */
std::vector<uint32_t> requiredColumns(const matrixProbe& solver) {
  std::vector<uint32_t> list;
  for (uint32_t c = solver.right[0]; c != 0; c = solver.right[c]) list.push_back(c);
  return list;
}

TEST(Reduce, NothingToRemoveLeavesEveryLink) {
  // Two monominoes in a 2x1x1 box: no row or column can go.
  TestPuzzle t;
  t.resultBox(2, 1, 1);
  t.piece({{0, 0, 0}});
  t.piece({{0, 0, 0}});
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  const auto before = solver.links();
  ::testing::internal::CaptureStderr();
  solver.reduce();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "removed 0 rows and 0 columns\n");
  EXPECT_EQ(solver.links(), before);
}

TEST(Reduce, ReinsertedRowRestoresEveryLink) {
  // A domino and a monomino in a 3x1x1 box: the domino's rows are three nodes wide.
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  t.piece({{0, 0, 0}});
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  const auto before = solver.links();
  const uint32_t row = solver.upDown[2 * 1 + 1];  // the first row of the piece column
  ASSERT_NE(row, 1u);
  solver.remove_row(row);
  EXPECT_NE(solver.links(), before);
  solver.reinsert_row(row);
  EXPECT_EQ(solver.links(), before);
}

TEST(Reduce, CellsAlwaysCoveredTogetherBecomeOneColumn) {
  // The single placement of a domino in a 2x1x1 box covers both cells and the
  // piece column: the two cell columns duplicate the piece column.
  TestPuzzle t;
  t.resultBox(2, 1, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  matrixProbe solver(*t.problem);
  EXPECT_EQ(reduceAndReport(solver), "removed 0 rows and 2 columns\n");
  EXPECT_EQ(requiredColumns(solver), (std::vector<uint32_t>{1}));
  EXPECT_EQ(collect(solver).size(), 1u);
}

TEST(Reduce, RowThatStrandsACellIsRemoved) {
  // Domino and monomino in a 3x1x1 row: the monomino in the middle leaves
  // the end cells to a domino that no longer fits. The middle cell is covered
  // by every domino placement, so its column duplicates the domino's.
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  t.piece({{0, 0, 0}});
  matrixProbe solver(*t.problem);
  EXPECT_EQ(reduceAndReport(solver), "removed 1 rows and 1 columns\n");
  EXPECT_EQ(solver.getPiecePlacementCount(1), 2u);
  EXPECT_EQ(asSet(collect(solver)), asSet(solveSerial(*t.problem)));
}

TEST(Reduce, CellOnlyOnePieceReachesKeepsThatPieceThere) {
  // The red monomino alone may cover the red cell, so its other placements go.
  TestPuzzle t;
  t.puzzle->addColor(255, 0, 0);
  t.puzzle->addColor(0, 0, 255);
  const unsigned r = t.resultBox(3, 1, 1);
  t.puzzle->getShape(r)->setColor(0, 0, 0, 1);
  t.problem->allowPlacement(1, 1);
  for (unsigned colour : {1u, 2u, 2u}) {
    const unsigned p = t.piece({{0, 0, 0}});
    t.puzzle->getShape(p)->setColor(0, 0, 0, colour);
  }
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  EXPECT_EQ(solver.getPiecePlacementCount(0), 3u);
  ::testing::internal::CaptureStderr();
  solver.reduce();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "removed 2 rows and 1 columns\n");
  EXPECT_EQ(solver.getPiecePlacementCount(0), 1u);
  unsigned char tran;
  int x, y, z;
  solver.getPiecePlacement(0, 0, 0, &tran, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(asSet(collect(solver)), asSet(solveSerial(*t.problem)));
}

TEST(Reduce, RowLeavingTooManyHolesIsRemoved) {
  // Only the red monomino reaches the two red variable cells, and one hole is
  // allowed: its placements on the filled cells would leave two holes.
  TestPuzzle t;
  t.puzzle->addColor(255, 0, 0);
  t.puzzle->addColor(0, 0, 255);
  const unsigned r = t.resultBox(4, 1, 1);
  for (unsigned x : {2u, 3u}) t.puzzle->getShape(r)->set(x, 0, 0, voxel_type(voxel_c::VARIABLE | 1 << 2));
  t.problem->allowPlacement(1, 1);
  for (unsigned colour : {1u, 2u, 2u}) {
    const unsigned p = t.piece({{0, 0, 0}});
    t.puzzle->getShape(p)->setColor(0, 0, 0, colour);
  }
  matrixProbe solver(*t.problem);
  EXPECT_EQ(reduceAndReport(solver), "removed 2 rows and 0 columns\n");
  EXPECT_EQ(solver.holes, 1u);
  EXPECT_EQ(solver.getPiecePlacementCount(0), 2u);
  const std::vector<Placements> found = collect(solver);
  EXPECT_FALSE(found.empty());
  EXPECT_EQ(asSet(found), asSet(solveSerial(*t.problem)));
}

TEST(Reduce, UnreachableCellEmptiesTheMatrixAndKeepsTheListIntact) {
  // No piece may cover the red cell, so every row goes and, all columns then
  // being alike, every column but the first.
  TestPuzzle t;
  t.puzzle->addColor(255, 0, 0);
  t.puzzle->addColor(0, 0, 255);
  const unsigned r = t.resultBox(3, 1, 1);
  t.puzzle->getShape(r)->setColor(2, 0, 0, 1);
  for (const Cells& cells : {Cells{{0, 0, 0}, {1, 0, 0}}, Cells{{0, 0, 0}}}) {
    const unsigned p = t.piece(cells);
    for (const auto& c : cells) t.puzzle->getShape(p)->setColor(c[0], c[1], c[2], 2);
  }
  matrixProbe solver(*t.problem);
  EXPECT_EQ(reduceAndReport(solver), "removed 3 rows and 4 columns\n");
  EXPECT_EQ(requiredColumns(solver), (std::vector<uint32_t>{1}));
  EXPECT_EQ(solver.left[0], 1u);
  EXPECT_EQ(solver.left[1], 0u);
  EXPECT_TRUE(collect(solver).empty());
  EXPECT_TRUE(solveSerial(*t.problem).empty());
}

struct KnownPuzzle {
  const char* name;
  TestPuzzle (*make)();
  bool large = false;
};

class ReduceKeepsAssemblies : public ::testing::TestWithParam<KnownPuzzle> {};

TEST_P(ReduceKeepsAssemblies, SameSetWithAndWithoutReduce) {
  if (GetParam().large && underThreadSanitizer) GTEST_SKIP() << "single-threaded search too slow here";
  TestPuzzle t = GetParam().make();
  ::testing::internal::CaptureStderr();
  const std::set<Placements> reduced = asSet(solveSerial(*t.problem, {.reduce = true}));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(reduced.empty());
  EXPECT_EQ(reduced, asSet(solveSerial(*t.problem)));
}

INSTANTIATE_TEST_SUITE_P(Known, ReduceKeepsAssemblies,
                         ::testing::Values(KnownPuzzle{"soma", somaCube},
                                           KnownPuzzle{"pentominoes_3x20", [] { return pentominoes(3, 20); }},
                                           KnownPuzzle{"pentominoes_6x10", [] { return pentominoes(6, 10); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
