// Task generation of the parallel search and the per-thread worker: the
// task frontier and its weights, splitting, searching one subtree, and the
// progress fraction.

#include "assembler_0_links.h"
#include "assembler_0_worker.h"
#include "parallel_support.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zxtest;

namespace {

/* Collects what the solver reports while its worker is driven directly. */
class collector : public assembler_cb {
public:
  // Keeps repeats, so the size shows an assembly that was reported twice.
  std::vector<Placements> found;
  bool assembly(std::unique_ptr<assembly_c> a) override {
    found.push_back(placementsOf(*a));
    return true;
  }
};

/* A solver whose reports go to `cb` without a search running. */
class workerProbe : public runProbe {
public:
  using runProbe::runProbe;
  // The pointer is only borrowed: the collector must be alive whenever a worker of this solver
  // reports.
  void reportTo(assembler_cb* cb) { callback = cb; }
};

// The matrix must exist before tasks are generated or a worker is built on the solver. The check
// is an EXPECT because a fatal assertion cannot return from a function with a result.
std::unique_ptr<workerProbe> makeWorkerProbe(const problem_c& problem) {
  auto solver = std::make_unique<workerProbe>(problem);
  EXPECT_EQ(solver->createMatrix(false, false, false), assembler_c::ERR_NONE);
  return solver;
}

float weightOf(const std::vector<assembler_0_c::SubtreeTask>& tasks) {
  float sum = 0;
  for (const auto& t : tasks) sum += t.weight;
  return sum;
}

TEST(TaskGeneration, FrontierCoversTheTree) {
  TestPuzzle t = pentominoes(6, 10);
  auto solver = makeWorkerProbe(*t.problem);
  const auto before = solver->links();
  struct Case {
    unsigned target, maxDepth;
  };
  // Generation stops at the first level with enough tasks or at the depth limit. Target 16 with
  // depth 1 allows a single level, whatever its size.
  for (const Case c : {Case{32, 5}, Case{4096, 5}, Case{16, 1}, Case{100000, 2}}) {
    SCOPED_TRACE(c.target);
    std::vector<assembler_0_c::SubtreeTask> tasks;
    // The start value of -1 would spoil the sum of weights below if the call added to it instead
    // of setting it.
    float dead = -1;
    solver->generateSubtreeTasks(tasks, c.target, c.maxDepth, dead);
    EXPECT_EQ(solver->links(), before) << "generation leaves the matrix as it was";
    ASSERT_FALSE(tasks.empty());
    const size_t depth = tasks[0].prefix.size();
    EXPECT_LE(depth, c.maxDepth);
    EXPECT_TRUE(tasks.size() >= c.target || depth == c.maxDepth);
    for (const auto& task : tasks) EXPECT_EQ(task.prefix.size(), depth) << "a level is finished completely";
    // Weight is neither lost nor created: a task passes its share on to its children, and the
    // share of dead ends is collected in `dead`. The tolerance covers rounding over many float
    // additions.
    EXPECT_NEAR(weightOf(tasks) + dead, 1.0f, 1e-4);
  }
}

TEST(TaskGeneration, OnePieceGivesTheRowsOfItsColumn) {
  TestPuzzle t;
  t.resultBox(4, 1, 1);
  // With the last cell variable, the bar may lie on cells 0 to 2 or 1 to 3. Only the first covers
  // the fixed cell 0.
  getResultShape(*t.problem)->setState(3, 0, 0, voxel_c::VARIABLE);
  t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  auto solver = makeWorkerProbe(*t.problem);
  std::vector<assembler_0_c::SubtreeTask> tasks;
  float dead = 0;
  solver->generateSubtreeTasks(tasks, 32, 1, dead);
  // Column choice: the first cell has one row, fewer than the piece's two.
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].prefix.size(), 1u);
  // An only child takes the full weight of the root.
  EXPECT_FLOAT_EQ(tasks[0].weight, 1.0f);
}

TEST(SubtreeWorker, SplitGivesTheRowsOfTheChosenColumn) {
  TestPuzzle t = somaCube();
  auto solver = makeWorkerProbe(*t.problem);
  assemblerWorker_c worker(*solver, {});
  const assembler_0_c::SubtreeTask root;
  const auto children = worker.splitPrefix(root);
  ASSERT_GE(children.size(), 2u);
  // A prefix entry packs two numbers: the column in the low 32 bits, the row node in the high 32
  // bits.
  const uint32_t column = static_cast<uint32_t>(children[0].prefix[0]);
  // upDown holds two links per node n, up at 2 * n and down at 2 * n + 1. The column number is
  // also the node of its header, so this is the topmost row.
  uint32_t row = solver->upDown[2 * column + 1];
  for (const auto& child : children) {
    ASSERT_EQ(child.prefix.size(), 1u);
    EXPECT_EQ(child.prefix[0], column | (uint64_t(row) << 32)) << "top to bottom";
    row = solver->upDown[2 * row + 1];
  }
  // The ring has come back to the header, so no row of the column was left out.
  EXPECT_EQ(row, column) << "every row of the column";
  EXPECT_NEAR(weightOf(children), 1.0f, 1e-5);

  const auto grandchildren = worker.splitPrefix(children[1]);
  ASSERT_GE(grandchildren.size(), 2u);
  // The children of a task share its weight, not the full 1 of the root.
  EXPECT_NEAR(weightOf(grandchildren), children[1].weight, 1e-6);
  for (const auto& g : grandchildren) EXPECT_EQ(g.prefix[0], children[1].prefix[0]);
}

TEST(SubtreeWorker, NoSplitOfDeepPrefixesDeadEndsAndSingleChildren) {
  // Two pieces: a prefix of one entry is as long as a split may make it.
  TestPuzzle two;
  two.resultBox(3, 1, 1);
  two.piece({{0, 0, 0}});
  two.piece({{0, 0, 0}, {1, 0, 0}});
  auto twoSolver = makeWorkerProbe(*two.problem);
  assemblerWorker_c twoWorker(*twoSolver, {});
  const auto children = twoWorker.splitPrefix({});
  // The piece of two cells lies at the left or the right end, and the single cell takes the rest.
  ASSERT_EQ(children.size(), 2u);
  for (const auto& c : children) EXPECT_TRUE(twoWorker.splitPrefix(c).empty());

  // The separate cell has no row: a dead end at the root.
  TestPuzzle dead;
  dead.result({{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  dead.piece({{0, 0, 0}, {1, 0, 0}});
  dead.piece({{0, 0, 0}, {1, 0, 0}});
  auto deadSolver = makeWorkerProbe(*dead.problem);
  assemblerWorker_c deadWorker(*deadSolver, {});
  EXPECT_TRUE(deadWorker.splitPrefix({}).empty());
  collector cb;
  deadSolver->reportTo(&cb);
  const auto before = deadSolver->links();
  // Progress recording is optional; a null record is accepted.
  deadWorker.searchSubtree({}, nullptr);
  // The worker counts for itself; the solver's total is read only after this flush.
  deadWorker.flushIterations();
  EXPECT_TRUE(cb.found.empty());
  EXPECT_EQ(deadSolver->getIterations(), 1u) << "one step at the dead root";
  EXPECT_EQ(deadSolver->links(), before);

  // The first cell is covered by one placement only: its column, chosen
  // first, would give a single child.
  TestPuzzle single;
  single.resultBox(4, 1, 1);
  getResultShape(*single.problem)->setState(3, 0, 0, voxel_c::VARIABLE);
  single.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  auto singleSolver = makeWorkerProbe(*single.problem);
  assemblerWorker_c singleWorker(*singleSolver, {});
  EXPECT_TRUE(singleWorker.splitPrefix({}).empty());
}

TEST(SubtreeWorker, SubtreesTogetherFindEveryAssemblyOnce) {
  TestPuzzle t = somaCube();
  // The serial search is the reference for both the number and the set of assemblies.
  const std::set<Placements> all = asSet(solveSerial(*t.problem));
  auto solver = makeWorkerProbe(*t.problem);
  collector cb;
  solver->reportTo(&cb);
  std::vector<assembler_0_c::SubtreeTask> tasks;
  float dead = 0;
  solver->generateSubtreeTasks(tasks, 64, 5, dead);
  assemblerWorker_c worker(*solver, {});
  assembler_0_c::WorkerProgress record;
  for (const auto& task : tasks) {
    // The record carries the weight of the task being searched, so it is set anew before each
    // call.
    record.weight = task.weight;
    worker.searchSubtree(task, &record);
    EXPECT_GE(record.fraction.load(), 0.0f);
    EXPECT_LE(record.fraction.load(), 1.0f);
    // Between tasks the worker is back at the root: a new split sees the
    // same children as a fresh worker.
    assemblerWorker_c fresh(*solver, {});
    EXPECT_EQ(worker.splitPrefix(task).size(), fresh.splitPrefix(task).size());
  }
  worker.flushIterations();
  // The count catches an assembly found in two subtrees, which the comparison as sets below would
  // hide.
  EXPECT_EQ(cb.found.size(), all.size());
  EXPECT_EQ(asSet(cb.found), all);
  EXPECT_GT(solver->getIterations(), 0u);
}

TEST(SubtreeWorker, SinglePieceReportsOnce) {
  TestPuzzle t;
  t.resultBox(2, 2, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  auto solver = makeWorkerProbe(*t.problem);
  collector cb;
  solver->reportTo(&cb);
  std::vector<assembler_0_c::SubtreeTask> tasks;
  float dead = 0;
  solver->generateSubtreeTasks(tasks, 16, 1, dead);
  ASSERT_EQ(tasks.size(), 1u);
  assemblerWorker_c worker(*solver, {});
  EXPECT_TRUE(worker.splitPrefix(tasks[0]).empty());
  // The one entry of the prefix already places the only piece, so the subtree is a finished
  // assembly with nothing left to branch on and must still be reported once.
  worker.searchSubtree(tasks[0], nullptr);
  EXPECT_EQ(cb.found.size(), 1u);
}

TEST(SubtreeWorker, StopLeavesTheSubtree) {
  TestPuzzle t = pentominoes(6, 10);
  auto solver = makeWorkerProbe(*t.problem);
  collector cb;
  solver->reportTo(&cb);
  std::stop_source source;
  // Requested before the worker exists, so the search has to notice it before its first step: not
  // even the root is counted.
  source.request_stop();
  assemblerWorker_c worker(*solver, source.get_token());
  worker.searchSubtree({}, nullptr);
  worker.flushIterations();
  EXPECT_TRUE(cb.found.empty());
  EXPECT_EQ(solver->getIterations(), 0u);
}

TEST(SubtreeWorker, LocalFractionIsMixedRadix) {
  // Column 1 with rows 10..13, column 2 with rows 20..22; the stack stands
  // on the second row of each.
  std::vector<uint32_t> upDown(2 * 23, 0), colCount(23, 0);
  // Links the header and its rows into a ring; the modulo joins the last row back to the header.
  // For column 1 the ring is 1, 10, 11, 12, 13 and back to 1.
  auto chain = [&](uint32_t col, std::vector<uint32_t> rows) {
    rows.insert(rows.begin(), col);
    for (size_t i = 0; i < rows.size(); i++) {
      const uint32_t next = rows[(i + 1) % rows.size()];
      upDown[2 * rows[i] + 1] = next;
      upDown[2 * next] = rows[i];
    }
    // The header is part of the ring but not of the count.
    colCount[col] = rows.size() - 1;
  };
  chain(1, {10, 11, 12, 13});
  chain(2, {20, 21, 22});
  const uint32_t rows[] = {11, 21}, columns[] = {1, 2};
  // Row 11 has one of four rows before it, and row 21 has one of three within the current one: (1
  // + 1/3) / 4.
  EXPECT_FLOAT_EQ(linkView::searchedFraction(upDown, colCount, rows, columns, 0, 2), (1 + 1.0f / 3) / 4);
  // Starting at level 1 leaves out the first column, as for a subtree whose prefix has one entry.
  EXPECT_FLOAT_EQ(linkView::searchedFraction(upDown, colCount, rows, columns, 1, 2), 1.0f / 3);
  // An empty range of levels counts as nothing searched.
  EXPECT_EQ(linkView::searchedFraction(upDown, colCount, rows, columns, 2, 2), 0.0f);
  // Row 10 is the first of its column, so nothing lies before it. The 0 is no row of column 2, and
  // that level adds nothing.
  const uint32_t first[] = {10, 0};
  EXPECT_EQ(linkView::searchedFraction(upDown, colCount, first, columns, 0, 2), 0.0f);
}

}  // namespace
