/* The parallel and bitset searches of the bounded cover solver against its
 * serial linked-matrix search: the same assemblies on every path, stops and
 * resumes, failures on worker threads, the engine's selection and loading.
 */
#include "parallel_fixtures.h"
#include "assembler_1_worker.h"
#include "simd_huang_cover.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace huangtest {
namespace {

struct PathCase {
  Case problem;
  bool reduce;
};

class FourPaths : public ::testing::TestWithParam<PathCase> {};

// Runs one search to its end and checks what must hold on any path. A refused matrix gives an
// empty list, which the caller has to tell from a result.
std::vector<Assembly> runPath(const problem_c& problem, Path path, bool reduce, const Case& c) {
  // The variables must stay set until the run is over, because the choice of engine reads them
  // when it is made, not when the solver is constructed.
  const PathEnv env(path);
  auto s = prepared(problem, path, reduce);
  if (!s) return {};
  // Where the bitset engine is kept out by the problem, a bitset path falls back to the linked
  // matrix and must still give the same assemblies.
  EXPECT_EQ(s->canUseSimd(), PathEnv::bitset(path) && c.bitsetAllowed) << pathName(path);
  EXPECT_EQ(s->getRunThreads(), PathEnv::threadsFor(path)) << pathName(path);
  // A limit of 0 means that the callback never declines.
  Reports r{{}, 0, &problem};
  s->assemble(r.callback());
  EXPECT_EQ(r.distinct().size(), r.found.size()) << pathName(path) << " reported an assembly twice";
  EXPECT_TRUE(s->searchFinished.load()) << pathName(path);
  EXPECT_FLOAT_EQ(s->getFinished(), 1.0f) << pathName(path);
  EXPECT_TRUE(s->reportedHashes.empty()) << pathName(path);
  EXPECT_TRUE(s->stopped());
  return r.found;
}

TEST_P(FourPaths, SameAssembliesOnEveryPath) {
  const PathCase& pc = GetParam();
  Puzzle p;
  pc.problem.build(p);
  const std::vector<Assembly> serial = runPath(*p.problem, Path::SerialLinked, pc.reduce, pc.problem);
  ASSERT_FALSE(serial.empty());
  // Threads report in varying order, so the paths are compared as sets. That loses nothing, as
  // runPath has already looked for duplicates.
  const std::set<Assembly> expected(serial.begin(), serial.end());
  for (Path path : {Path::SerialBitset, Path::ParallelLinked, Path::ParallelBitset}) {
    const std::vector<Assembly> found = runPath(*p.problem, path, pc.reduce, pc.problem);
    EXPECT_EQ(std::set<Assembly>(found.begin(), found.end()), expected) << pathName(path);
  }
}

std::vector<PathCase> pathCases() {
  std::vector<PathCase> cases;
  for (const Case& c : searchCases())
    for (bool reduce : {false, true}) cases.push_back({c, reduce});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FourPaths, ::testing::ValuesIn(pathCases()),
                         [](const auto& info) { return info.param.problem.name + (info.param.reduce ? "_Reduced" : ""); });

class StopAndResume : public ::testing::TestWithParam<Path> {};

/* The callback declines after a few assemblies; a second run of the same
 * solver reports exactly the ones missing.
 */
TEST_P(StopAndResume, SecondRunReportsTheRest) {
  const Path path = GetParam();
  Puzzle p;
  largeRanged(p);
  const PathEnv env(path);
  Reports full{{}, 0, p.problem};
  prepared(*p.problem, path, false)->assemble(full.callback());
  // Enough assemblies must remain after the stop at 7, or the second run would have little to
  // prove.
  ASSERT_GT(full.found.size(), 20u);

  auto s = prepared(*p.problem, path, false);
  Reports first{{}, 7, p.problem};
  s->assemble(first.callback());
  // The declined report is the last: no other thread may deliver an eighth after it.
  EXPECT_EQ(first.found.size(), 7u);
  EXPECT_FALSE(s->searchFinished.load());
  // The serial linked search keeps its place in its own stacks. On the other paths the stacks do
  // not describe where the search stopped and are marked stale.
  EXPECT_TRUE(s->stacksStale || path == Path::SerialLinked);
  if (path == Path::SerialBitset) {
    // The engine keeps no position: no rows of the last solution stay behind.
    EXPECT_TRUE(s->rowStack.empty());
    EXPECT_FALSE(s->bitsetSearchDone.load());
  }
  if (path == Path::ParallelLinked) {
    // Each parallel search keeps its unfinished work in its own form: the linked one as tasks, the
    // bitset one as prefixes.
    EXPECT_FALSE(s->savedTasks.empty());
  }
  if (path == Path::ParallelBitset) {
    EXPECT_FALSE(s->savedPrefixes.empty());
  }

  Reports second{{}, 0, p.problem};
  s->assemble(second.callback());
  EXPECT_TRUE(s->searchFinished.load());
  // A multiset keeps repeats, so an assembly reported in both runs fails here just as a lost one
  // does. This matters most for the serial bitset path, which has no position to go on from.
  std::multiset<Assembly> both(first.found.begin(), first.found.end());
  both.insert(second.found.begin(), second.found.end());
  EXPECT_EQ(both, std::multiset<Assembly>(full.found.begin(), full.found.end()));
}

INSTANTIATE_TEST_SUITE_P(Paths, StopAndResume,
                         ::testing::Values(Path::SerialLinked, Path::SerialBitset, Path::ParallelLinked,
                                           Path::ParallelBitset),
                         [](const auto& info) {
                           std::string n = pathName(info.param);
                           // Test names may not contain spaces, so "serial linked" becomes
                           // "serial_linked".
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

class WorkerFailure : public ::testing::TestWithParam<Path> {};

TEST_P(WorkerFailure, FirstExceptionReachesTheCaller) {
  Puzzle p;
  largeRanged(p);
  const PathEnv env(GetParam());
  auto s = prepared(*p.problem, GetParam(), false);
  // The count is atomic because the callback can run on different worker threads; exactly one call
  // sees the value 3 and throws.
  std::atomic<int> calls{0};
  // An exception that left a thread's function would end the program through std::terminate. It
  // has to be caught on the worker and thrown again from assemble.
  EXPECT_THROW(s->assemble([&](std::unique_ptr<assembly_c>) -> bool {
    if (++calls == 3) throw std::runtime_error("callback failed");
    return true;
  }),
               std::runtime_error);
  EXPECT_TRUE(s->stopped());
  // A failed run leaves no tasks behind for a later run to pick up.
  EXPECT_TRUE(s->savedTasks.empty());
}

INSTANTIATE_TEST_SUITE_P(Parallel, WorkerFailure, ::testing::Values(Path::ParallelLinked, Path::ParallelBitset),
                         [](const auto& info) { return info.param == Path::ParallelLinked ? "Linked" : "Bitset"; });

TEST(ParallelStop, StopFromAnotherThreadKeepsTheWork) {
  for (Path path : {Path::ParallelLinked, Path::ParallelBitset}) {
    Puzzle p;
    largeRanged(p);
    const PathEnv env(path);
    auto s = prepared(*p.problem, path, false);
    Reports r{{}, 0, p.problem};
    std::atomic<bool> first{false}, stopIssued{false};
    // Waits for the first report, stops the solver, then releases the callback. The two flags
    // place the stop in the middle of the search whatever the timing.
    std::jthread stopper([&] {
      while (!first.load()) std::this_thread::yield();
      s->stop();
      stopIssued = true;
    });
    s->assemble([&](std::unique_ptr<assembly_c> a) {
      // The vector has no lock, so this relies on assemble running its callbacks one at a time.
      r.found.push_back(placedPieces(*p.problem, *a));
      first = true;
      // The search cannot end before the stop has come.
      while (!stopIssued.load()) std::this_thread::yield();
      return true;
    });
    stopper.join();
    EXPECT_FALSE(s->searchFinished.load()) << pathName(path);
    // Work that was stopped must not push the progress past its total.
    EXPECT_LE(s->finishedTasks.load(), s->totalTasks.load());
    EXPECT_LE(s->getFinished(), 1.0f);
    EXPECT_EQ(r.distinct().size(), r.found.size());
  }
}

TEST(TaskGeneration, LinkedTasksAreColumnChoicePoints) {
  Puzzle p;
  largeRanged(p);
  const ScopedEnv noSimd("ZARVIX_NO_SIMD", "1");
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  s.setNumThreads(1);
  s.assemble(nullptr);  // a whole serial run, which takes the start links
  std::vector<assembler_1_c::SubtreeTask_1> tasks;
  s.generateSubtreeTasks(tasks, 16, 3);
  ASSERT_GE(tasks.size(), 16u);
  for (const auto& t : tasks) {
    ASSERT_FALSE(t.stateStack.empty());
    // State 0 on top, with node 0, is the point where a column has yet to be chosen. A worker can
    // therefore start a task without a half-tried row.
    EXPECT_EQ(t.stateStack.back(), 0u);
    EXPECT_EQ(t.nodeStack.back(), 0u);
    EXPECT_EQ(t.stateStack.size(), t.nodeStack.size());
  }
  std::vector<assembler_1_c::SubtreeTask_1> shallow;
  s.generateTasksAtDepth(1, shallow);
  EXPECT_LT(shallow.size(), tasks.size());
  // Each task must lie below the root, shown by a placed row or by a second entry on the state
  // stack.
  for (const auto& t : shallow) EXPECT_TRUE(!t.rowStack.empty() || t.stateStack.size() > 1);
  // The solver's own stacks are back at the root.
  EXPECT_EQ(s.stateStack, std::vector<uint32_t>{0});
  EXPECT_TRUE(s.rowStack.empty());
}

TEST(SubtreeWorker, RootTaskSearchesTheWholeTree) {
  Puzzle p;
  largeRanged(p);
  const ScopedEnv noSimd("ZARVIX_NO_SIMD", "1");
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  s.setNumThreads(1);
  s.assemble(nullptr);  // a whole serial run, which takes the start links
  const uint64_t serialSteps = s.getIterations();

  assemblerWorker_1 w(s, std::stop_token());
  assembler_1_c::WorkerProgress record;
  // A single 0 on the state and node stacks, with the other lists empty, describes the root of the
  // tree.
  w.searchSubtree({{0}, {0}, {}, {}, {}}, &record);
  // The worker's steps reach the solver's total only through this call, so it must come before
  // getIterations. The total keeps growing: one serial run and one worker run give twice the
  // steps.
  w.flushIterations();
  // The worker makes the serial search's steps, and its share ends complete.
  EXPECT_EQ(s.getIterations(), 2 * serialSteps);
  // The share is a floating-point value, so it is compared with a tolerance.
  EXPECT_NEAR(record.fraction.load(), 1.0f, 1e-4);

  // Without a record the search runs the same.
  w.searchSubtree({{0}, {0}, {}, {}, {}}, nullptr);
  w.flushIterations();
  EXPECT_EQ(s.getIterations(), 3 * serialSteps);

  // A stopped token ends the task before its first step.
  std::stop_source stopped;
  stopped.request_stop();
  assemblerWorker_1 idle(s, stopped.get_token());
  idle.searchSubtree({{0}, {0}, {}, {}, {}}, &record);
  idle.flushIterations();
  EXPECT_EQ(s.getIterations(), 3 * serialSteps);

  try {
    // The 4 lies below the top of the stack, so it is met while the way down to the task is
    // replayed. No such state exists there, and the assertion's text is just "false".
    w.searchSubtree({{4, 0}, {0, 0}, {}, {}, {}}, nullptr);
    ADD_FAILURE() << "replayed a state 4";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "false");
  }
}

TEST(MemoryBudget, TiersAndTheEnvironment) {
  // Upper ends belong to their tier: 512 columns still take 192 bytes, 513 take 256. The sizes fit
  // one bit per column up to the tier's end plus 128 bytes, as in 512 / 8 + 128 = 192.
  const std::vector<std::pair<uint32_t, uint64_t>> tiers = {{1, 192},     {512, 192},   {513, 256},
                                                            {1024, 256},  {2048, 384},  {4096, 640},
                                                            {4097, 1152}, {16384, 2176}, {16385, 4224}};
  for (const auto& [cols, bytes] : tiers) EXPECT_EQ(huang_memory::tierRowBytes(cols), bytes) << cols;
  // The value is in MiB. Trailing characters make it invalid and bring back the default of 256
  // MiB, a leading space is accepted, and 0 is a real budget of nothing.
  const std::vector<std::pair<const char*, uint64_t>> budgets = {
      {nullptr, 268435456}, {"1", 1048576}, {"1x", 268435456}, {"", 268435456}, {" 2", 2097152}, {"0", 0}};
  for (const auto& [value, bytes] : budgets) {
    const ScopedEnv env("ZARVIX_HUANG_MEM_MB", value);
    EXPECT_EQ(huang_memory::budgetBytes(), bytes) << (value ? value : "absent");
  }
  const ScopedEnv env("ZARVIX_HUANG_MEM_MB", "1");
  // With the other two arguments unchanged, the second one alone moves the estimate across the
  // limit of 1,048,576 bytes.
  EXPECT_TRUE(huang_memory::fitsMemoryBudget(600, 1000, 5000));  // 496,000 bytes
  EXPECT_FALSE(huang_memory::fitsMemoryBudget(600, 4000, 5000));
}

TEST(EngineSelection, SwitchesBudgetAndVariableCells) {
  Puzzle p;
  largeRanged(p);
  const PathEnv clean(Path::SerialBitset);
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  EXPECT_TRUE(s.canUseSimd());
  {
    // The inner scope restores the variable at its end, so each switch is tried alone.
    const ScopedEnv off("ZARVIX_NO_SIMD", "");
    EXPECT_FALSE(s.canUseSimd());
  }
  {
    const ScopedEnv none("ZARVIX_HUANG_MEM_MB", "0");
    EXPECT_FALSE(s.canUseSimd());
  }
  // A row on the stack means that a linked search is under way, and the engine cannot take over
  // its position.
  s.rowStack.push_back(s.firstRowNode);
  EXPECT_FALSE(s.canUseSimd());

  // Variable cells with a ranged part go to the linked matrix; without them the engine is used.
  for (bool variable : {true, false}) {
    Puzzle q;
    Cells cells = box(3, 2, 1);
    if (variable) cells[5].value = voxel_c::VARIABLE;
    q.result(cells);
    q.part(domino(), 1, 2);
    q.part(monomino(), 0, 6);
    RunProbe t(*q.problem);
    ASSERT_EQ(t.createMatrix(false, false, false), assembler_c::ERR_NONE);
    EXPECT_EQ(t.canUseSimd(), !variable);
  }
}

TEST(EngineSelection, LoadedEngineMirrorsTheMatrix) {
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 0, 1);
  p.part(monomino(), 1, 1);
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  auto engine = s.createSimdSolver();
  // The cast succeeds only for this bitset width, so it also pins the width chosen for 6 columns.
  auto* e = dynamic_cast<SimdHuangCover<SimdBitset<4>>*>(engine.get());
  ASSERT_NE(e, nullptr);
  const uint32_t columns = s.firstRowNode - 1;
  // Columns 1 and 2 are the parts, 3 to 5 the cells, and 6 the range.
  ASSERT_EQ(columns, 2u + 3u + 1u);
  EXPECT_TRUE(e->has_range);
  EXPECT_EQ(e->range_column, columns);
  EXPECT_TRUE(e->bounds[1].is_piece);
  EXPECT_TRUE(e->bounds[3].is_voxel);
  EXPECT_FALSE(e->bounds[columns].is_voxel);
  // The domino has 2 places in the line and the monomino 3.
  ASSERT_EQ(e->getNumRows(), 2u + 3u);
  for (uint32_t r = 0; r < e->getNumRows(); r++) {
    const auto& row = e->rows[r];
    EXPECT_EQ(row.rangeWeight, row.pieceIndex == 0 ? 2u : 0u);  // the fixed part has no range node
    // The order key numbers the rows within their part: rows 0 and 1 get 0 and 1, rows 2 to 4
    // start again at 0.
    EXPECT_EQ(row.orderKey, row.pieceIndex == 0 ? r : r - 2);
    // A row's nodes are numbered in sequence from its first, and each of them must map back to the
    // row.
    for (uint32_t n = row.node; n < row.node + row.columns.size(); n++) EXPECT_EQ(e->node_rows.at(n), r);
  }
}


/* The tasks of a parallel bitset run, counted at the run's start. */
uint64_t bitsetRunTasks(const problem_c& problem, unsigned threads, const char* budgetMb) {
  const PathEnv env(Path::ParallelBitset);
  // Has to follow PathEnv, which clears the same variable; in the opposite order the chosen budget
  // would be lost.
  const ScopedEnv budget("ZARVIX_HUANG_MEM_MB", budgetMb);
  auto s = prepared(problem, Path::ParallelBitset, false);
  // Replaces the thread count that prepared has set for the path.
  s->setNumThreads(threads);
  EXPECT_TRUE(s->canUseSimd());
  // Declining the first report ends the run early. The number of tasks is fixed by then, so the
  // full search is not needed.
  Reports r{{}, 1, &problem};
  s->assemble(r.callback());
  EXPECT_EQ(r.found.size(), 1u);
  return s->totalTasks.load();
}

TEST(MemoryBudget, TaskCopiesShareTheBudgetWithTheEngine) {
  // About 360 kB of engine; the second level of tasks needs more than the
  // rest of 1 MiB, the first level fits.
  Puzzle p;
  // The result has 4 * 5 * 4 = 80 cells, and the many places for the four-cell part make the
  // engine large.
  p.result(box(4, 5, 4));
  p.part({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0, 30);
  p.part(monomino(), 0, 80);
  const uint64_t firstLevel = bitsetRunTasks(*p.problem, 4, nullptr);  // 16 wanted: one level is enough
  const uint64_t secondLevel = bitsetRunTasks(*p.problem, 16, nullptr);
  // Without a second level in the run with the default budget, the comparison below would hold
  // trivially.
  ASSERT_GT(secondLevel, firstLevel);
  // The engine itself still fits into 1 MiB, so the run stays on the bitset path and gives up only
  // the finer split.
  EXPECT_EQ(bitsetRunTasks(*p.problem, 16, "1"), firstLevel);
}

}  // namespace
}  // namespace huangtest
