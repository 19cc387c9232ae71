// The solver on its bitset engine: when the engine may run, the width it is
// built with at each column-count boundary, and the row-filter kernels.

#include "parallel_support.h"
#include "simd_exact_cover.h"
#include "vector_kernels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zxtest;

namespace {

/* A result box and one piece that fills it: columns = 1 + cells (+ 1 when
 * the cells are variable).
 */
TestPuzzle boxFilledByOnePiece(unsigned x, unsigned y, voxel_type resultCells) {
  TestPuzzle t;
  t.resultBox(x, y, 1, resultCells);
  Cells cells;
  for (unsigned j = 0; j < y; j++)
    for (unsigned i = 0; i < x; i++) cells.push_back({i, j, 0});
  t.piece(cells);
  return t;
}

unsigned engineWords(const ISimdExactCover* e) {
  if (dynamic_cast<const SimdExactCover<SimdBitset<4>>*>(e)) return 4;
  if (dynamic_cast<const SimdExactCover<SimdBitset<8>>*>(e)) return 8;
  if (dynamic_cast<const SimdExactCover<SimdBitset<16>>*>(e)) return 16;
  if (dynamic_cast<const SimdExactCover<SimdBitset<32>>*>(e)) return 32;
  return 0;
}

TEST(BitsetSearch, WidthAndUseAtColumnCountBoundaries) {
  struct Case {
    const char* name;
    unsigned x, y;
    voxel_type cells;
    bool engine;
    unsigned words;
  };
  const Case cases[] = {
      {"256 columns without variable cells", 15, 17, voxel_c::FILLED, true, 4},
      {"257 columns without variable cells", 16, 16, voxel_c::FILLED, true, 8},
      {"256 columns with variable cells (n = 257)", 15, 17, voxel_c::VARIABLE, true, 8},
      {"2048 columns without variable cells", 23, 89, voxel_c::FILLED, true, 32},
      {"2049 columns without variable cells", 32, 64, voxel_c::FILLED, false, 0},
      {"2047 columns with variable cells (n = 2048)", 2, 1023, voxel_c::VARIABLE, true, 32},
      {"2048 columns with variable cells (n = 2049)", 23, 89, voxel_c::VARIABLE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPuzzle t = boxFilledByOnePiece(c.x, c.y, c.cells);
    auto solver = makeSolver(*t.problem);
    EXPECT_EQ(solver->canUseSimd(), c.engine);
    if (c.engine) {
      const std::unique_ptr<ISimdExactCover> e = solver->createSimdSolver();
      EXPECT_EQ(engineWords(e.get()), c.words);
      EXPECT_EQ(e->getNumPieces(), 1u);
      EXPECT_EQ(e->getNumRows(), solver->getPiecePlacementCount(0));
    }
    EXPECT_EQ(runOn(*solver, {"", 1, false}).size(), 1u);
    EXPECT_TRUE(solver->finished);
  }
}

TEST(BitsetSearch, EngineHoldsTheMatrix) {
  // Required columns in list order, optional ones after, rows named by
  // their piece node and every node of a row known as an alias.
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  getResultShape(*t.problem)->setState(2, 0, 0, voxel_c::VARIABLE);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  auto solver = makeSolver(*t.problem);
  const std::unique_ptr<ISimdExactCover> e = solver->createSimdSolver();
  auto* engine = dynamic_cast<SimdExactCover<SimdBitset<4>>*>(e.get());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->getNumColumns(), 5u);  // piece, two filled cells, one variable, the optional head
  EXPECT_EQ(engine->required_list, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(engine->optional_list, (std::vector<uint32_t>{3}));
  EXPECT_EQ(engine->allowed_holes, 1u);
  ASSERT_EQ(engine->getNumRows(), solver->getPiecePlacementCount(0));
  for (uint32_t r = 0; r < engine->getNumRows(); r++) {
    const uint32_t id = engine->rows[r].id;
    EXPECT_EQ(solver->colCount[id], 1u) << "rows are named by their piece node";
    for (uint32_t n = id; ; ) {
      EXPECT_EQ(engine->node_rows.at(n), r);
      n = solver->right[n];
      if (n == id) break;
    }
  }
}

TEST(BitsetSearch, LinkedSearchWhereTheEngineMayNotRun) {
  TestPuzzle t = somaCube();
  auto solver = makeSolver(*t.problem);
  EXPECT_TRUE(solver->canUseSimd());
  {
    const ScopedEnv off("ZARVIX_NO_SIMD", "");
    EXPECT_FALSE(solver->canUseSimd());
  }
  solver->debug_step(3);
  EXPECT_FALSE(solver->canUseSimd()) << "a step-limited search walks the linked matrix";
  EXPECT_NE(solver->pos, 0u);
}

TEST(BitsetSearch, StopLeavesTheRunUnfinished) {
  TestPuzzle t = somaCube();
  auto solver = makeSolver(*t.problem);
  EXPECT_EQ(runOn(*solver, {"", 1, false}, 3).size(), 3u);
  EXPECT_TRUE(solver->stoppedParallel);
  EXPECT_FALSE(solver->finished);
  EXPECT_EQ(solver->pos, 0u);
}

/* Reports in order with the iteration count, on one thread. */
struct OrderedRun {
  std::vector<Placements> found;
  uint64_t iterations;
};

OrderedRun serialBitset(const problem_c& problem) {
  auto solver = makeSolver(problem);
  OrderedRun run;
  run.found = runOn(*solver, {"", 1, false});
  run.iterations = solver->getIterations();
  return run;
}

TEST(BitsetSearch, ScalarAndAvx2KernelsSearchAlike) {
  if (!processorHasAvx2()) GTEST_SKIP() << "processor without AVX2";
  for (TestPuzzle (*make)() : {somaCube, +[] { return pentominoes(6, 10); }}) {
    if (make != somaCube && kInstrumented) continue;  // too large a search there
    TestPuzzle t = make();
    OrderedRun vector = serialBitset(*t.problem);
    OrderedRun scalar;
    {
      const ScopedEnv off("ZARVIX_NO_AVX2", "");
      scalar = serialBitset(*t.problem);
    }
    EXPECT_GT(vector.found.size(), 0u);
    EXPECT_EQ(vector.found, scalar.found);
    EXPECT_EQ(vector.iterations, scalar.iterations);
  }
}

TEST(BitsetSearch, IterationsGrowWhileNothingIsFound) {
  // Thirteen dominoes in a cube without its centre: the colours of a
  // checkerboard do not add up, so the long search finds nothing. It is
  // stopped as soon as its count is seen to move.
  TestPuzzle t;
  t.resultBox(3, 3, 3);
  getResultShape(*t.problem)->setState(1, 1, 1, voxel_c::EMPTY);
  for (int i = 0; i < 13; i++) t.piece({{0, 0, 0}, {1, 0, 0}});
  auto solver = makeSolver(*t.problem);
  std::atomic<bool> moved{false};
  std::thread watcher([&] {
    for (int i = 0; i < 100000 && !moved; i++) {
      moved = solver->getIterations() > 0;
      if (!moved) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    solver->stop();
  });
  const std::vector<Placements> found = runOn(*solver, {"", 1, false});
  watcher.join();
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(moved.load());
}

}  // namespace
