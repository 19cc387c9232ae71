/*
 * Runs the single-threaded search on small puzzles with known answers and checks its reports, its
 * state and its behaviour when it is interrupted. Most tests build a puzzle, require createMatrix
 * to return ERR_NONE and then run assemble, directly or through collect or solveSerial. A solver
 * keeps its search position between calls, so running the same solver again continues where the
 * last run ended; several tests depend on that. Reported placements are compared as sets or
 * checked cell by cell against the result shape.
 */
#include "test_puzzles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

using namespace zxtest;

namespace {

/* The result cells the placed pieces cover: cell index -> times covered. */
std::map<unsigned, unsigned> coverage(const problem_c& problem, const Placements& p) {
  // A cell no piece covers gets no entry, while an overlap shows as a count of 2 or more, so the
  // caller can tell both from a proper cover.
  std::map<unsigned, unsigned> covered;
  for (const auto& cells : coverSetsOf(problem, p))
    for (unsigned cell : cells) covered[cell]++;
  return covered;
}

/* Every filled result cell covered once, variable cells at most once, and
 * exactly `holes` variable cells left empty.
 */
void expectExactCover(const problem_c& problem, const Placements& p, unsigned holes) {
  const voxel_c* result = getResultShape(problem);
  const std::map<unsigned, unsigned> covered = coverage(problem, p);
  unsigned empty = 0;
  for (unsigned i = 0; i < result->getXYZ(); i++) {
    // The low two bits hold the cell's state and colour bits lie above them; without the mask a
    // coloured cell would match none of the three states and go unchecked.
    const int state = result->get(i) & 3;
    const auto it = covered.find(i);
    const unsigned times = it == covered.end() ? 0 : it->second;
    if (state == voxel_c::EMPTY) {
      EXPECT_EQ(times, 0u) << "cell " << i;
    }
    if (state == voxel_c::FILLED) {
      EXPECT_EQ(times, 1u) << "cell " << i;
    }
    if (state == voxel_c::VARIABLE) {
      EXPECT_LE(times, 1u) << "cell " << i;
      if (times == 0) empty++;
    }
  }
  EXPECT_EQ(empty, holes);
}

// One puzzle with its search options and the exact number of assemblies expected. The puzzle is
// held as a function so that each test builds its own; large entries are skipped under the thread
// sanitizer.
struct KnownCount {
  const char* name;
  TestPuzzle (*make)();
  SolveOptions options;
  size_t count;
  bool large = false;
};

class KnownCounts : public ::testing::TestWithParam<KnownCount> {};

TEST_P(KnownCounts, SerialSearchFindsEachAssemblyOnce) {
  if (GetParam().large && underThreadSanitizer) GTEST_SKIP() << "single-threaded search too slow here";
  TestPuzzle t = GetParam().make();
  const std::vector<Placements> found = solveSerial(*t.problem, GetParam().options);
  EXPECT_EQ(found.size(), GetParam().count);
  // The set drops equal entries, so a repeated assembly makes it smaller than the list. This
  // catches a repeat that a missing assembly would hide from the plain count.
  EXPECT_EQ(asSet(found).size(), found.size()) << "an assembly was reported twice";
  for (const Placements& p : found) expectExactCover(*t.problem, p, 0);
}

// With dropMirror set the soma count doubles, from 240 to 480.
INSTANTIATE_TEST_SUITE_P(
    Cube, KnownCounts,
    ::testing::Values(KnownCount{"soma", somaCube, {}, 240},
                      KnownCount{"soma_keep_mirror", somaCube, {.dropMirror = true}, 480},
                      KnownCount{"pentominoes_6x10", [] { return pentominoes(6, 10); }, {}, 2339, true},
                      KnownCount{"pentominoes_3x20", [] { return pentominoes(3, 20); }, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialSearch, VariableCellsLeaveExactlyTheHolesEmpty) {
  TestPuzzle t = lineWithVariableCells();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Domino and monomino cover three of the four cells, which leaves one hole.
  EXPECT_EQ(solver.holes, 1u);
  const std::vector<Placements> found = collect(solver);
  // Domino on 0-1 with the monomino on 2 or 3, or domino on 1-2 with the monomino on 0.
  EXPECT_EQ(found.size(), 3u);
  for (const Placements& p : found) expectExactCover(*t.problem, p, 1);
}

TEST(SerialSearch, FalseAnswerStopsAfterThatReport) {
  TestPuzzle t = somaCube();
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_0_c solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(1);
  int calls = 0;
  solver.assemble([&](std::unique_ptr<assembly_c>) {
    calls++;
    return false;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(solver.stopped());
}

TEST(SerialSearch, StopFromAnotherThreadEndsTheSearch) {
  TestPuzzle t = pentominoes(6, 10);
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(1);
  // Atomic because the searching thread writes it while the test thread polls it.
  std::atomic<int> calls{0};
  std::thread searcher([&] {
    solver.assemble([&](std::unique_ptr<assembly_c>) {
      calls++;
      return true;
    });
  });
  while (calls.load() == 0) std::this_thread::yield();
  solver.stop();
  // A report already under way may still finish; none starts after the stop.
  const int atStop = calls.load();
  // The join must come before the checks below, so that the counter and the solver's state no
  // longer change while they are read.
  searcher.join();
  EXPECT_LE(calls.load(), atStop + 1);
  // Fewer than the full 2339 reports shows that the stop cut the search short.
  EXPECT_LT(calls.load(), 2339);
  EXPECT_TRUE(solver.stopped());
  EXPECT_FALSE(solver.finished);
}

TEST(SerialSearch, StoppedSearchResumesWithoutRepeats) {
  TestPuzzle t = somaCube();
  const std::set<Placements> all = asSet(solveSerial(*t.problem));
  // Stops at the first report, in between, and one short of the full 240, so the resumed run has
  // 239, 223 and 1 assemblies left to find.
  for (int stopAfter : {1, 17, 239}) {
    SCOPED_TRACE(stopAfter);
    const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
    matrixProbe solver(*t.problem);
    ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
    solver.setNumThreads(1);
    std::vector<Placements> found;
    solver.assemble([&](std::unique_ptr<assembly_c> a) {
      found.push_back(placementsOf(*a));
      // The current report is already stored, so with stopAfter 17 the seventeenth call is the
      // first to answer false.
      return int(found.size()) < stopAfter;
    });
    ASSERT_EQ(found.size(), size_t(stopAfter));
    EXPECT_FALSE(solver.finished);
    // The stack of the stopped search is what getAssembly shows.
    const Placements current = placementsOf(*solver.getAssembly());
    unsigned placed = 0;
    for (const auto& p : current) placed += p[0] >= 0;
    // At the stop, pos equals the number of pieces on the stack; unplaced pieces carry a negative
    // transformation and are not counted.
    EXPECT_EQ(placed, solver.pos);

    const std::vector<Placements> rest = collect(solver);
    EXPECT_TRUE(solver.finished);
    found.insert(found.end(), rest.begin(), rest.end());
    // Size and set together rule out both errors: a repeat would raise the total above 240, and a
    // lost assembly would be missing from the set.
    EXPECT_EQ(found.size(), all.size());
    EXPECT_EQ(asSet(found), all);
  }
}

TEST(SerialSearch, ExhaustedSearchRestoresTheMatrix) {
  TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Snapshot of all links, compared after the search to show that every removal made on the way
  // down was undone.
  const auto before = solver.links();
  collect(solver);
  EXPECT_TRUE(solver.finished);
  // A position beyond the number of pieces marks the exhausted search, as opposed to one stopped
  // on a report.
  EXPECT_GT(solver.pos, solver.pieces);
  EXPECT_EQ(solver.links(), before);
  // A second search on an exhausted solver ends at once.
  const uint64_t iterations = solver.getIterations();
  EXPECT_TRUE(collect(solver).empty());
  EXPECT_EQ(solver.getIterations(), iterations);
  // After the search every piece is reported unplaced.
  for (const auto& p : placementsOf(*solver.getAssembly())) EXPECT_EQ(p[0], -1);
}

TEST(SerialSearch, DebugStepsWalkTheSameSearch) {
  TestPuzzle t = somaCube();
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_0_c whole(*t.problem);
  ASSERT_EQ(whole.createMatrix(false, false, false), assembler_c::ERR_NONE);
  collect(whole);
  const uint64_t total = whole.getIterations();
  ASSERT_GT(total, 0u);

  matrixProbe stepped(*t.problem);
  ASSERT_EQ(stepped.createMatrix(false, false, false), assembler_c::ERR_NONE);
  stepped.debug_step(0);
  EXPECT_EQ(stepped.getIterations(), 0u);
  uint64_t last = 0;
  // Ends when a whole call adds no iteration. A total of 20, for example, would be reached as 7,
  // 14, 20, and the fourth call would leave it at 20.
  do {
    last = stepped.getIterations();
    stepped.debug_step(7);
    EXPECT_LE(stepped.getIterations() - last, 7u);
  } while (stepped.getIterations() != last);
  EXPECT_EQ(stepped.getIterations(), total);
  EXPECT_FALSE(stepped.finished) << "debug steps never finish the search";
}

TEST(SerialSearch, CallbackExceptionLeavesThroughAssembleAndReleasesTheLock) {
  TestPuzzle t = somaCube();
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_0_c solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(1);
  // The lambda needs its explicit bool return type, since a body that only throws would deduce
  // void. The assembly handed to the throwing call counts as reported, so 239 of the 240 remain.
  EXPECT_THROW(solver.assemble([](std::unique_ptr<assembly_c>) -> bool { throw std::runtime_error("boom"); }),
               std::runtime_error);
  // The report lock was released: the search goes on and reports the rest.
  EXPECT_EQ(collect(solver).size(), 239u);
}

TEST(SerialSearch, ProblemWithoutPiecesReportsTheEmptyAssembly) {
  TestPuzzle t;
  t.resultBox(2, 1, 1, voxel_c::VARIABLE);
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // With no piece to place, both variable cells must stay empty, and the one solution is an
  // assembly without placements.
  EXPECT_EQ(solver.holes, 2u);
  const std::vector<Placements> found = collect(solver);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].empty());
  EXPECT_TRUE(solver.finished);
}

TEST(SerialSearch, QueriesBeforeAndAfterTheMatrix) {
  TestPuzzle t = somaCube();
  assembler_0_c solver(*t.problem);
  // Without a matrix there is nothing to search.
  EXPECT_TRUE(collect(solver).empty());
  EXPECT_TRUE(solver.stopped());
  EXPECT_TRUE(solver.getPiecePlacementSupported());
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(3);
  EXPECT_EQ(solver.getRunThreads(), 3u);
  // The argument matters as well as the thread setting: with three threads set, 2 gives a parallel
  // run and 1 does not.
  EXPECT_TRUE(solver.willRunParallel(2));
  EXPECT_FALSE(solver.willRunParallel(1));
}

}  // namespace

namespace {

TEST(SerialSearch, CompleteFlagAlsoFoldsShiftedAssemblies) {
  // A monomino in a row of three variable cells: the end cells are mirror
  // images of each other, and with `complete` every cell is a shift of another.
  TestPuzzle t;
  // The cells must be variable, because a single monomino leaves two of the three empty.
  t.resultBox(3, 1, 1, voxel_c::VARIABLE);
  t.piece({{0, 0, 0}});
  // Two remain: one for the end cells, which mirror each other, and one for the middle.
  EXPECT_EQ(solveSerial(*t.problem).size(), 2u);
  EXPECT_EQ(solveSerial(*t.problem, {.complete = true}).size(), 1u);
  // keepRotations wins over complete here, so all three positions are reported.
  EXPECT_EQ(solveSerial(*t.problem, {.keepRotations = true, .complete = true}).size(), 3u);
}

}  // namespace
