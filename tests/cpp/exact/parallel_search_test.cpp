// The parallel subtree search and the bitset search against the linked
// serial search: the same assemblies, none twice, on every road.

#include "parallel_support.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <thread>

using namespace zxtest;

namespace {

const Road kRoads[] = {
    {"bitset_1", 1, false}, {"bitset_2", 2, false}, {"bitset_4", 4, false}, {"bitset_all", 0, false},
    {"linked_2", 2, true},  {"linked_4", 4, true},  {"linked_all", 0, true},
};

// One puzzle of the comparison; `count` is the expected number of assemblies under default flags,
// and `large` marks a search that instrumented builds skip.
struct Puzzle {
  const char* name;
  TestPuzzle (*make)();
  size_t count;
  bool large;
};

const Puzzle kPuzzles[] = {
    {"soma", somaCube, 240, false},
    {"pentominoes_3x20", [] { return pentominoes(3, 20); }, 2, false},
    {"pentominoes_6x10", [] { return pentominoes(6, 10); }, 2339, true},
};

/* The linked serial search's assemblies, found once per puzzle. */
const std::set<Placements>& serialAssemblies(const Puzzle& puzzle) {
  // Keyed by puzzle name, so names must be unique. References into a std::map stay valid when
  // later entries are added, which the returned reference relies on.
  static std::map<std::string, std::set<Placements>> found;
  auto it = found.find(puzzle.name);
  if (it == found.end()) {
    TestPuzzle t = puzzle.make();
    it = found.emplace(puzzle.name, asSet(solveSerial(*t.problem))).first;
  }
  return it->second;
}

class EveryRoad : public ::testing::TestWithParam<std::tuple<Puzzle, Road>> {};

TEST_P(EveryRoad, FindsTheSerialAssembliesOnce) {
  const auto& [puzzle, road] = GetParam();
  if (puzzle.large) ZX_SKIP_LARGE_WHEN_INSTRUMENTED();
  TestPuzzle t = puzzle.make();
  const std::set<Placements>& serial = serialAssemblies(puzzle);
  // The reference is checked first, since a serial search and a parallel one that miss the same
  // assemblies would otherwise agree.
  ASSERT_EQ(serial.size(), puzzle.count);

  auto solver = makeSolver(*t.problem);
  const std::vector<Placements> found = runOn(*solver, road);
  // The length alone would let a duplicate hide a missing assembly, and the set alone would hide
  // duplicates; only both checks together prove that each one came once.
  EXPECT_EQ(found.size(), puzzle.count) << "missing or reported twice";
  EXPECT_EQ(asSet(found), serial);
  EXPECT_TRUE(solver->finished);
  EXPECT_FLOAT_EQ(solver->getFinished(), 1.0f);
  // A complete search leaves pos one past the number of pieces, whereas a stopped parallel search
  // and a dead root leave it at 0.
  EXPECT_EQ(solver->pos, solver->pieces + 1);
  EXPECT_TRUE(solver->stopped());
  EXPECT_GT(solver->getIterations(), 0u);
  // Saved tasks and report hashes are what a stopped parallel run keeps for going on, so a
  // finished run must leave neither. Asking for at least one finished task keeps 0 == 0 from
  // passing as success.
  if (solver->getEffectiveThreads() > 1) {
    EXPECT_TRUE(solver->savedTasks.empty());
    EXPECT_TRUE(solver->reportedHashes.empty());
    EXPECT_GE(solver->done(), 1u);
    EXPECT_EQ(solver->done(), solver->total());
  }
}

// Three puzzles on seven roads give 21 tests, with names such as soma_bitset_1.
INSTANTIATE_TEST_SUITE_P(Roads, EveryRoad, ::testing::Combine(::testing::ValuesIn(kPuzzles), ::testing::ValuesIn(kRoads)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(ParallelSearch, FlagsOfTheSearchAreKept) {
  // Mirror images counted apart, rotations kept, and a reduced matrix.
  const SolveOptions cases[] = {{.dropMirror = true}, {.keepRotations = true}, {.reduce = true}};
  for (const SolveOptions& options : cases) {
    TestPuzzle t = somaCube();
    // The reference uses the same options as the parallel runs, because each flag may change which
    // assemblies are reported.
    const std::set<Placements> serial = asSet(solveSerial(*t.problem, options));
    for (const Road& road : {Road{"bitset", 3, false}, Road{"linked", 3, true}}) {
      SCOPED_TRACE(road.name);
      auto solver = makeSolver(*t.problem, options);
      const std::vector<Placements> found = runOn(*solver, road);
      EXPECT_EQ(found.size(), serial.size());
      EXPECT_EQ(asSet(found), serial);
    }
  }
}

TEST(ParallelSearch, ThreadCountFromTheEnvironment) {
  struct Case {
    const char* value;
    size_t threads;  // 0: a serial search
  };
  // hardware_concurrency may return 0 when the number is unknown, which becomes 1 here; more than
  // 256 is cut to 256.
  const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 256u));
  // Leading digits are enough, so "2x" means two threads. "0", text without a number and an unset
  // variable all mean one thread per core, which on a single core is a serial search and so
  // expects 0.
  const Case cases[] = {{"3", 3}, {"2x", 2}, {"1", 0}, {"0", cores > 1 ? cores : 0},
                        {"abc", cores > 1 ? cores : 0}, {nullptr, cores > 1 ? cores : 0}};
  TestPuzzle t = somaCube();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    const ScopedEnv env("ZARVIX_THREADS", c.value);
    auto solver = makeSolver(*t.problem);
    // Starting at 99 instead of 0 keeps a run without any report from looking like a serial
    // search.
    size_t seen = 99;
    solver->assemble([&](std::unique_ptr<assembly_c>) {
      // The records have to be read while the search runs, hence inside the callback.
      // runningThreads locks progressMutex, so assemble must not hold that mutex when it reports.
      seen = solver->runningThreads();
      return false;
    });
    EXPECT_EQ(seen, c.threads);
    EXPECT_EQ(solver->stoppedParallel, true);
  }
}

// The six-cell piece fills the 3x2x1 box, which leaves one assembly and hardly any work to divide
// among four threads.
TEST(ParallelSearch, SinglePieceProblem) {
  TestPuzzle t;
  t.resultBox(3, 2, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  for (const Road& road : {Road{"bitset", 4, false}, Road{"linked", 4, true}}) {
    SCOPED_TRACE(road.name);
    auto solver = makeSolver(*t.problem);
    const std::vector<Placements> found = runOn(*solver, road);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(solver->finished);
  }
}

TEST(ParallelSearch, ProblemWithoutPieces) {
  // Only variable cells and nothing to place: the linked workers report the
  // empty assembly as the serial search does, the engine reports nothing.
  TestPuzzle t;
  t.resultBox(2, 1, 1, voxel_c::VARIABLE);
  const size_t serial = solveSerial(*t.problem).size();
  auto linked = makeSolver(*t.problem);
  EXPECT_EQ(runOn(*linked, {"linked", 2, true}).size(), serial);
  EXPECT_TRUE(linked->finished);
  auto bitset = makeSolver(*t.problem);
  EXPECT_TRUE(runOn(*bitset, {"bitset", 2, false}).empty());
  EXPECT_TRUE(bitset->finished);
}

// Two dominoes have exactly the four cells of the result, so the volumes agree and only the lone
// cell at x = 0 rules out an assembly.
TEST(ParallelSearch, EverySubtreeDeadStartsNoThread) {
  // Cell (0,0) lies apart, where no domino reaches: the root is a dead end.
  TestPuzzle t;
  t.result({{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  t.piece({{0, 0, 0}, {1, 0, 0}});
  t.piece({{0, 0, 0}, {1, 0, 0}});
  auto solver = makeSolver(*t.problem);
  EXPECT_TRUE(runOn(*solver, {"bitset", 4, false}).empty());
  EXPECT_TRUE(solver->finished);
  // finished is set although pos stays at 0, so pos alone does not tell a completed search from
  // one that was stopped.
  EXPECT_EQ(solver->pos, 0u);
  EXPECT_NEAR(solver->finishedFraction.load(), 1.0, 1e-6);
  EXPECT_EQ(solver->total(), 0u);
  EXPECT_FLOAT_EQ(solver->getFinished(), 1.0f);
}

TEST(ParallelSearch, WorkerExceptionSurfacesOnce) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked" : "bitset");
    TestPuzzle t = pentominoes(6, 10);
    auto solver = makeSolver(*t.problem);
    const ScopedEnv simd("ZARVIX_NO_SIMD", linked ? "1" : nullptr);
    solver->setNumThreads(4);
    // Reports that come in before the stop is requested throw as well;
    // only one exception leaves assemble.
    int reports = 0;
    try {
      solver->assemble([&](std::unique_ptr<assembly_c>) {
        // The first two reports go through and the third throws. The counter is a plain int, so
        // the test depends on reports being delivered one at a time.
        if (++reports >= 3) throw std::runtime_error("callback failed");
        return true;
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "callback failed");
    }
    EXPECT_GE(reports, 3);
    // The 6x10 puzzle has 2339 assemblies, so staying below 100 shows that the exception ended the
    // search early.
    EXPECT_LT(reports, 100);
    EXPECT_TRUE(solver->stopSourceStopped());
    EXPECT_TRUE(solver->stopped());
    // Unlike a stop through the callback's return value, an exception leaves no tasks from which
    // the search could go on.
    EXPECT_TRUE(solver->savedTasks.empty());
    EXPECT_FALSE(solver->finished);
  }
}

TEST(ParallelSearch, StopKeepsTheUnfinishedTasksAndTheirShare) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked" : "bitset");
    TestPuzzle t = somaCube();
    auto solver = makeSolver(*t.problem);
    std::vector<float> progress;
    const ScopedEnv simd("ZARVIX_NO_SIMD", linked ? "1" : nullptr);
    solver->setNumThreads(4);
    std::vector<Placements> first;
    solver->assemble([&](std::unique_ptr<assembly_c> a) {
      progress.push_back(solver->getFinished());
      first.push_back(placementsOf(*a));
      // The hundredth report returns false, and the count of exactly 100 below means that no
      // report may be delivered after that.
      return first.size() < 100;
    });
    EXPECT_EQ(first.size(), 100u);
    EXPECT_TRUE(solver->stoppedParallel);
    EXPECT_FALSE(solver->finished);
    EXPECT_EQ(solver->pos, 0u);
    ASSERT_FALSE(solver->savedTasks.empty());
    // Each part of the search is either finished or still in a saved task, so both shares add up
    // to 1, with a tolerance for summing floats.
    EXPECT_NEAR(solver->savedWeight() + solver->finishedFraction.load(), 1.0, 1e-4);
    for (float f : progress) {
      EXPECT_GE(f, 0.0f);
      EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(solver->reportedHashes.size(), 100u);

    // The same solver goes on from its tasks, and nothing comes twice.
    std::vector<Placements> rest;
    // The variable set by `simd` is still in force, so the second run uses the same engine as the
    // first.
    solver->assemble([&](std::unique_ptr<assembly_c> a) {
      rest.push_back(placementsOf(*a));
      return true;
    });
    std::set<Placements> all = asSet(first);
    // The set starts with the 100 assemblies of the first run, so a repeat from either run is
    // noticed. Reaching 240 takes exactly 140 new ones.
    for (const Placements& p : rest) EXPECT_TRUE(all.insert(p).second) << "reported twice";
    EXPECT_EQ(all.size(), 240u);
    EXPECT_TRUE(solver->finished);
  }
}

}  // namespace
