/*
 * Checks two choices made for a problem: which solver findAssembler creates and names on stderr,
 * and which grids supply a movement cache. FactoryPuzzle builds the same tiny puzzle for each
 * test, varying only the grid type and the piece's allowed counts. No test solves it; they look at
 * the type of the object returned and the text written. Stderr is captured for the whole process,
 * so threads that write to it must be joined before the text is read.
 */
#include "assembler_0.h"
#include "assembler_1.h"
#include "gridtype.h"
#include "movementcache.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

/* A puzzle with a 2x1x1 result and one monomino part with the given counts. */
struct FactoryPuzzle {
  // Must stay declared before problem: members are initialised in this order, and problem is
  // fetched from the puzzle.
  std::unique_ptr<puzzle_c> puzzle;
  problem_c* problem;

  FactoryPuzzle(gridType_c::gridType type, unsigned min, unsigned max)
      : puzzle(std::make_unique<puzzle_c>(std::make_unique<gridType_c>(type))),
        problem(puzzle->getProblem(puzzle->addProblem())) {
    const unsigned result = puzzle->addShape(2, 1, 1);
    puzzle->getShape(result)->setState(0, 0, 0, voxel_c::FILLED);
    puzzle->getShape(result)->setState(1, 0, 0, voxel_c::FILLED);
    problem->setResultId(result);
    const unsigned piece = puzzle->addShape(1, 1, 1);
    puzzle->getShape(piece)->setState(0, 0, 0, voxel_c::FILLED);
    problem->setShapeMaximum(piece, max);
    problem->setShapeMinimum(piece, min);
  }
};

// Of the cases below, just the piece used exactly once (min and max 1) gets assembler_0_c. A count
// of two, a range or an optional piece gets assembler_1_c.
struct SolverCase {
  const char* name;
  unsigned min, max;
  bool exactCover;
};

class FindAssembler : public ::testing::TestWithParam<SolverCase> {};

TEST_P(FindAssembler, ChoosesTheSolverAndSaysWhichOnce) {
  const FactoryPuzzle p(gridType_c::GRID_CUBES, GetParam().min, GetParam().max);
  ::testing::internal::CaptureStderr();
  std::unique_ptr<assembler_c> solver = gridType_c::findAssembler(*p.problem);
  const std::string line = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(solver, nullptr);
  if (GetParam().exactCover) {
    // The whole captured text is compared, so a second line or other output also fails.
    EXPECT_EQ(line, "using assembler 0\n");
    EXPECT_NE(dynamic_cast<assembler_0_c*>(solver.get()), nullptr);
  } else {
    EXPECT_EQ(line, "using assembler 1\n");
    EXPECT_NE(dynamic_cast<assembler_1_c*>(solver.get()), nullptr);
  }
  // The matrix is built later, by the caller.
  EXPECT_EQ(solver->getIterations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Factories, FindAssembler,
                         ::testing::Values(SolverCase{"once", 1, 1, true}, SolverCase{"twice", 2, 2, false},
                                           SolverCase{"up_to_twice", 1, 2, false},
                                           SolverCase{"optional", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Factories, ConcurrentCallsEachWriteOneWholeLine) {
  // All four threads read this one const problem at the same time.
  const FactoryPuzzle p(gridType_c::GRID_CUBES, 1, 1);
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; i++)
    callers.emplace_back([&] { EXPECT_NE(gridType_c::findAssembler(*p.problem), nullptr); });
  for (std::thread& c : callers) c.join();
  // Since the four lines are alike, thread order does not matter, but interleaved characters or a
  // missing line do.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "using assembler 0\nusing assembler 0\nusing assembler 0\nusing assembler 0\n");
}

TEST(Factories, MovementCacheOnlyForCubesAndPrisms) {
  for (auto type : {gridType_c::GRID_CUBES, gridType_c::GRID_PRISMS, gridType_c::GRID_SPHERES,
                    gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5}) {
    SCOPED_TRACE(int(type));
    const FactoryPuzzle p(type, 1, 1);
    const bool expected = type == gridType_c::GRID_CUBES || type == gridType_c::GRID_PRISMS;
    EXPECT_EQ(p.puzzle->getGridType()->getMovementCache(*p.problem) != nullptr, expected);
  }
}

}  // namespace
