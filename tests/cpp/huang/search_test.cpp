/* The serial search: known answers, reporting and duplicate hashes, stop
 * and continue, and the run entry's edge cases.
 */

#include "assembler_0.h"
#include "huang_fixtures.h"
#include "threadbudget.h"

#include <atomic>
#include <thread>

using namespace huangtest;

namespace {

/* A serial solver over a built matrix. */
struct Solver {
  // Members are built in declaration order, so the variable is set before the Probe below is
  // constructed and stays set until after the Probe is destroyed. Swapping the two members would
  // let the solver start without it.
  ScopedEnv linkedOnly{"ZARVIX_NO_SIMD", "1"};
  Probe solver;

  // The matrix is checked with EXPECT because the fatal ASSERT macros return from their function
  // and cannot be used in a constructor.
  explicit Solver(const problem_c& problem, bool keepRotations = false) : solver(problem) {
    EXPECT_EQ(solver.createMatrix(false, keepRotations, false), assembler_c::ERR_NONE);
    // One thread keeps the reporting order repeatable and lets run() append to its vector without
    // a lock.
    solver.setNumThreads(1);
  }
  /* One run; the callback answers `answer` for every assembly. */
  std::vector<Assembly> run(const problem_c& problem, bool answer = true) {
    // With answer false the search stops after its first report, so the vector holds at most one
    // assembly. The solver keeps its position, and a later call returns the assemblies that
    // follow.
    std::vector<Assembly> found;
    solver.assemble([&](std::unique_ptr<assembly_c> a) {
      found.push_back(placedPieces(problem, *a));
      return answer;
    });
    return found;
  }
};

// Each of the twelve pieces is optional, but 12 * 5 = 60 cells just fill the 20 * 3 box. That is
// why the expected line reads min 60, max 60, although the parts' own minimums add up to 0.
TEST(KnownAnswers, TwelvePentominoesWithRangesInA3x20Box) {
  Puzzle p;
  p.result(box(20, 3, 1));
  for (const Cells& c : pentominoes()) p.part(c, 0, 1);
  ASSERT_FALSE(assembler_0_c::canHandle(*p.problem));
  testing::internal::CaptureStderr();
  EXPECT_EQ(solve(*p.problem).size(), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "range optimisation used min 60, max 60\n");
}

// Mirrored tilings count separately here, hence keepRotations: for n = 3 the three are 1+1+1, 1+2
// and 2+1.
TEST(KnownAnswers, StripOfMonominoesAndDominoesGivesFibonacci) {
  // Tilings of a 1 x n strip by pieces of length 1 and 2: F(n + 1).
  const std::vector<std::pair<int, size_t>> table = {{1, 1}, {2, 2}, {3, 3}, {5, 8}, {10, 89}, {14, 610}};
  for (const auto& [n, count] : table) {
    Puzzle p = strip(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(solve(*p.problem, {.keepRotations = true}).size(), count) << "n = " << n;
    testing::internal::GetCapturedStderr();
  }
}

TEST(SearchEdges, EmptyAssemblyWhenNothingFitsAndHolesAreFree) {
  // Two variable cells, a part that fits nowhere: the only assembly places nothing.
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  for (const int maxHoles : {-1, 2, 1, 0}) {
    Puzzle p;
    p.result({{0, 0, 0, voxel_c::VARIABLE}, {1, 0, 0, voxel_c::VARIABLE}});
    p.part(trominoI(), 0, 1);
    p.part(monomino(), 0, 0);
    p.problem->maxHoles = maxHoles;
    std::vector<std::unique_ptr<assembly_c>> found;
    assembler_1_c solver(*p.problem);
    testing::internal::CaptureStderr();
    ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
    testing::internal::GetCapturedStderr();
    solver.setNumThreads(1);
    solver.assemble([&](std::unique_ptr<assembly_c> a) {
      found.push_back(std::move(a));
      return true;
    });
    // A limit of -1 stands for no limit. Both cells stay empty in the only candidate, so a limit
    // of 2 admits it while 1 and 0 do not.
    const bool allowed = maxHoles == -1 || maxHoles >= 2;
    ASSERT_EQ(found.size(), allowed ? 1u : 0u) << "maxHoles " << maxHoles;
    if (allowed) {
      // One entry, not two: the monomino part has a maximum of 0 and gets no slot, and the tromino
      // has one slot that stays unplaced.
      ASSERT_EQ(found[0]->placementCount(), 1u);
      EXPECT_FALSE(found[0]->isPlaced(0));
    }
  }
}

// The cells lie at x = 0, 2, 4 and 5, so 4 and 5 are the only neighbours and give the single
// placement. The cells are variable, so it is the part's minimum of 2 that rules out a solution.
TEST(SearchEdges, PartNeedingMoreRowsThanItHasFindsNothing) {
  // Only one domino placement exists, two dominoes are required.
  Puzzle p;
  p.result({{0, 0, 0, voxel_c::VARIABLE}, {2, 0, 0, voxel_c::VARIABLE}, {4, 0, 0, voxel_c::VARIABLE},
            {5, 0, 0, voxel_c::VARIABLE}});
  p.part(domino(), 2, 2);
  EXPECT_TRUE(solve(*p.problem).empty());
}

// The domino must take x = 0 and 1. No cell exists at x = 2, so the variable cell has no partner
// and always costs one hole: a limit of 0 gives no assembly, a limit of 1 gives one.
TEST(SearchEdges, UncoverableVariableCellCountsAsHole) {
  // The variable cell at x = 3 can never be covered.
  for (const auto& [maxHoles, count] : std::vector<std::pair<int, size_t>>{{0, 0}, {1, 1}}) {
    Puzzle p;
    p.result({{0, 0, 0}, {1, 0, 0}, {3, 0, 0, voxel_c::VARIABLE}});
    p.part(domino(), 1, 2);
    p.problem->maxHoles = maxHoles;
    testing::internal::CaptureStderr();
    EXPECT_EQ(solve(*p.problem).size(), count) << "maxHoles " << maxHoles;
    testing::internal::GetCapturedStderr();
  }
}

TEST(Reporting, PlacedPiecesSortedAndUnplacedLastWithinEachPart) {
  Puzzle p;
  p.result(box(3, 2, 1));
  p.part(monomino(), 0, 4);
  p.part(domino(), 0, 3);
  Solver s(*p.problem, true);
  size_t count = 0;
  s.solver.assemble([&](std::unique_ptr<assembly_c> a) {
    count++;
    // Piece numbers run on across the parts: part 0 owns pieces 0 to 3 and part 1 owns 4 to 6. The
    // inner loop therefore advances piece together with k, also when it continues early.
    unsigned piece = 0;
    for (unsigned part = 0; part < p.problem->parts.size(); part++) {
      bool unplacedSeen = false;
      for (unsigned k = 0; k < p.problem->getPartMaximum(part); k++, piece++) {
        if (!a->isPlaced(piece)) {
          unplacedSeen = true;
          continue;
        }
        EXPECT_FALSE(unplacedSeen) << "placed piece behind an unplaced one";
        // The first piece of a part has no predecessor in that part. The test of k also comes
        // first so that piece - 1 is not evaluated for piece 0, where it would wrap around.
        if (k == 0 || !a->isPlaced(piece - 1)) continue;
        const auto key = [&](unsigned i) {
          return std::make_tuple(a->getTransformation(i), a->getX(i), a->getY(i), a->getZ(i));
        };
        // The comparison is strict because two pieces of one part cannot share a placement, so
        // equal keys would mean that a placement was reported twice.
        EXPECT_LT(key(piece - 1), key(piece));
      }
    }
    return true;
  });
  EXPECT_EQ(count, Oracle(*p.problem).all().size());
}

// The three slots include an unplaced piece and a negative coordinate. The fixed constant pins the
// result, so any change to the values hashed or to their order shows up here.
TEST(Reporting, AssemblyHashIsFnv1aOverWholeValues) {
  Puzzle p;
  assembly_c a(p.puzzle->getGridType()->getSymmetries());
  a.addPlacement(1, 2, 3, 4);
  a.addNonPlacement();
  a.addPlacement(0, -1, 0, 7);
  EXPECT_EQ(assembler_1_c::assemblyHash(a, 3), 0xfdd3016928e94196ULL);
  // Only the first pieces placements count.
  EXPECT_NE(assembler_1_c::assemblyHash(a, 2), assembler_1_c::assemblyHash(a, 3));
}

TEST(Reporting, RecordedHashesAreNotReportedAgain) {
  Puzzle p = strip(6);
  std::vector<std::unique_ptr<assembly_c>> all;
  {
    // The block ends the first solver and its environment setting before the second solver is
    // built.
    Solver s(*p.problem, true);
    s.solver.assemble([&](std::unique_ptr<assembly_c> a) {
      all.push_back(std::move(a));
      return true;
    });
  }
  ASSERT_EQ(all.size(), 13u);
  Solver s(*p.problem, true);
  const uint32_t pieces = p.problem->getNumberOfPieces();
  // The hashes must be taken over the same piece count that the solver uses, because the count
  // changes the hash.
  const std::unordered_set<uint64_t> recorded = {assembler_1_c::assemblyHash(*all[0], pieces),
                                                 assembler_1_c::assemblyHash(*all[5], pieces)};
  s.solver.reportedHashes = recorded;
  s.solver.checkReportedHashes = true;
  // A stopped run keeps the hashes for its continuation.
  std::vector<Assembly> found = s.run(*p.problem, false);
  ASSERT_EQ(found.size(), 1u);
  // The two recorded hashes plus that of the one assembly just reported.
  EXPECT_EQ(s.solver.reportedHashes.size(), 3u);
  EXPECT_TRUE(s.solver.checkReportedHashes);
  const std::vector<Assembly> rest = s.run(*p.problem);
  found.insert(found.end(), rest.begin(), rest.end());
  // 13 tilings less the 2 recorded ones: 1 from the stopped run and 10 from its continuation.
  EXPECT_EQ(found.size(), 11u);
  for (const Assembly& a : found) {
    EXPECT_NE(a, placedPieces(*p.problem, *all[0]));
    EXPECT_NE(a, placedPieces(*p.problem, *all[5]));
  }
  // A run searched to its end forgets the hashes.
  EXPECT_TRUE(s.solver.reportedHashes.empty());
  EXPECT_FALSE(s.solver.checkReportedHashes);
}

TEST(StopAndContinue, DecliningCallbackStopsAfterEachAssemblyAndRunsContinue) {
  Puzzle p = strip(7);
  const std::vector<Assembly> whole = Solver(*p.problem, true).run(*p.problem);
  ASSERT_EQ(whole.size(), 21u);

  Solver s(*p.problem, true);
  std::vector<Assembly> pieces;
  // The limit of 100 runs ends the test if the search makes no progress; 21 assemblies need far
  // fewer.
  for (int run = 0; run < 100 && s.solver.getFinished() < 1; run++) {
    const std::vector<Assembly> found = s.run(*p.problem, false);
    ASSERT_LE(found.size(), 1u);
    // The last run may find nothing more and merely reach the end of the search. It is then
    // finished, so the checks for a stopped search below would not apply.
    if (found.empty()) continue;
    pieces.push_back(found[0]);
    EXPECT_FALSE(s.solver.searchFinished);
    EXPECT_FALSE(s.solver.stateStack.empty());
    const uint32_t top = s.solver.stateStack.back();
    EXPECT_TRUE(top == 1 || top == 2 || top == 5) << "stopped in state " << top;
  }
  // Comparing the vectors in order shows that stopping neither loses, repeats nor reorders an
  // assembly.
  EXPECT_EQ(pieces, whole);
  EXPECT_TRUE(s.run(*p.problem).empty());
}

// The 4181 tilings of an 18-cell strip leave the run plenty to do when the stop arrives after
// about 50 reports.
TEST(StopAndContinue, StopFromAnotherThreadEndsTheRunAndTheNextRunFinishes) {
  Puzzle p = strip(18);
  const std::vector<Assembly> whole = Solver(*p.problem, true).run(*p.problem);
  ASSERT_EQ(whole.size(), 4181u);

  Solver s(*p.problem, true);
  std::atomic<size_t> reported{0};
  // The runner thread alone writes this vector while the search runs, and the test reads it after
  // the join. The atomic counter is the only value both threads use at the same time.
  std::vector<Assembly> first;
  std::thread runner([&] {
    s.solver.assemble([&](std::unique_ptr<assembly_c> a) {
      first.push_back(placedPieces(*p.problem, *a));
      reported++;
      return true;
    });
  });
  while (reported < 50) std::this_thread::yield();
  EXPECT_FALSE(s.solver.stopped()) << "the run is under way";
  s.solver.stop();
  runner.join();
  ASSERT_LT(first.size(), whole.size()) << "the stop did not end the run";
  EXPECT_TRUE(s.solver.stopped());
  std::vector<Assembly> both = first;
  const std::vector<Assembly> rest = s.run(*p.problem);
  both.insert(both.end(), rest.begin(), rest.end());
  EXPECT_EQ(both, whole);
  EXPECT_EQ(s.solver.getFinished(), 1.0f);
}

// A run starts with a fresh stop state, so the earlier request is dropped and all 8 tilings are
// found.
TEST(StopAndContinue, StopRequestedBeforeTheRunDoesNotStopIt) {
  Puzzle p = strip(5);
  Solver s(*p.problem, true);
  s.solver.stop();
  EXPECT_EQ(s.run(*p.problem).size(), 8u);
}

// One monomino cannot fill three required cells. The refused matrix must still allow a call to
// assemble, which returns without a report.
TEST(RunEntry, RefusedMatrixReportsNothing) {
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(monomino(), 0, 1);
  assembler_1_c solver(*p.problem);
  testing::internal::CaptureStderr();
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_TOO_FEW_UNITS);
  testing::internal::GetCapturedStderr();
  size_t count = 0;
  solver.assemble([&](std::unique_ptr<assembly_c>) { return ++count, true; });
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(solver.stopped());
}

TEST(RunEntry, CompletedSearchReportsNothingAgain) {
  Puzzle p = strip(4);
  Solver s(*p.problem, true);
  EXPECT_EQ(s.run(*p.problem).size(), 5u);
  EXPECT_TRUE(s.run(*p.problem).empty());
  EXPECT_TRUE(s.solver.stopped());
}

TEST(RunEntry, NullCallbackSearchesWithoutReporting) {
  Puzzle p = strip(4);
  Solver s(*p.problem, true);
  // The cast selects the overload that takes a callback pointer. The search still runs to its end,
  // so the run after it has nothing left to report.
  s.solver.assemble(static_cast<assembler_cb*>(nullptr));
  EXPECT_GT(s.solver.getIterations(), 0u);
  EXPECT_EQ(s.solver.getFinished(), 1.0f);
  EXPECT_TRUE(s.run(*p.problem).empty());
}

// The exception passes through assemble to the caller, and stopped() must not go on answering as
// if the run were under way.
TEST(RunEntry, ExceptionFromTheCallbackLeavesTheSolverStopped) {
  Puzzle p = strip(4);
  Solver s(*p.problem, true);
  EXPECT_THROW(s.solver.assemble([](std::unique_ptr<assembly_c>) -> bool { throw std::runtime_error("full"); }),
               std::runtime_error);
  EXPECT_TRUE(s.solver.stopped());
}

TEST(RunEntry, StoppedWhileRunningIsFalseDuringARun) {
  Puzzle p = strip(4);
  Solver s(*p.problem, true);
  EXPECT_TRUE(s.solver.stopped());
  bool seenRunning = false;
  s.solver.assemble([&](std::unique_ptr<assembly_c>) {
    seenRunning = !s.solver.stopped();
    return true;
  });
  EXPECT_TRUE(seenRunning);
  EXPECT_TRUE(s.solver.stopped());
}

TEST(RunEntry, ThreadCountsAndSerialRun) {
  Puzzle p = strip(3);
  Solver s(*p.problem, true);
  // Counts above 256 are cut to 256, and 0 is stored as it is.
  const std::vector<std::pair<unsigned, unsigned>> table = {{0, 0}, {1, 1}, {7, 7}, {256, 256}, {300, 256}};
  for (const auto& [set, stored] : table) {
    s.solver.setNumThreads(set);
    EXPECT_EQ(s.solver.getNumThreads(), stored);
  }
  s.solver.setNumThreads(1);
  EXPECT_EQ(s.solver.getRunThreads(), 1u);
  s.solver.setNumThreads(4);
  EXPECT_EQ(s.solver.getRunThreads(), 4u) << "at the root";
  // A serial run stopped below the root continues serially whatever the thread count.
  s.solver.setNumThreads(1);
  ASSERT_EQ(s.run(*p.problem, false).size(), 1u);
  s.solver.setNumThreads(4);
  EXPECT_EQ(s.solver.getRunThreads(), 1u);
  EXPECT_FALSE(s.solver.willRunParallel(4));
  // The strip of 3 has 3 tilings and the stopped run reported 1 of them.
  EXPECT_EQ(s.run(*p.problem).size(), 2u) << "the rest, serially";
}

/* A callback whose thread budget has no free slot. */
class budgetedCallback : public assembler_cb {
public:
  explicit budgetedCallback(uint32_t slots) : budget(slots) {}
  bool assembly(std::unique_ptr<assembly_c>) override { return ++count, true; }
  ThreadBudget* threadBudget() override { return &budget; }

  ThreadBudget budget;
  std::atomic<size_t> count{0};
};

TEST(RunEntry, SerialRunWaitsForABudgetSlotAndAStopEndsTheWait) {
  Puzzle p = strip(4);
  Solver s(*p.problem, true);
  // With no slot the run has to wait before its first step, so ending it by a stop leaves both the
  // report count and the iteration count at 0.
  budgetedCallback none(0);
  std::atomic<bool> done{false};
  std::thread runner([&] {
    s.solver.assemble(&none);
    done = true;
  });
  // A stop before the run has replaced its stop source does not reach it: repeat until it ends.
  while (!done) {
    s.solver.stop();
    std::this_thread::yield();
  }
  runner.join();
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(s.solver.getIterations(), 0u);

  budgetedCallback one(1);
  // The same solver now finds all 5 tilings: the run that ended while waiting did not use up the
  // search.
  s.solver.assemble(&one);
  EXPECT_EQ(one.count, 5u);
  EXPECT_EQ(one.budget.freeSlots, 1u) << "slot given back";
}

}  // namespace

namespace {

// The smallest product of count and room wins. For the first row 4 * 1 is compared with 2 * 1, so
// column 2 is taken. 65537 * 65537 is 4295098369; cut to 32 bits it would be 131073 and wrongly
// beat 200000.
TEST(ColumnChoice, FewestAlternativesPerRoomWithoutOverflow) {
  // Two open columns with chosen counts and room; the products may exceed 32 bits.
  struct Row {
    uint32_t count1, room1, count2, room2, expected;
  };
  const std::vector<Row> table = {
      {4, 1, 2, 1, 2},
      {2, 1, 4, 1, 1},
      {3, 2, 2, 3, 1},               // equal products keep the earlier column
      {65537, 65537, 200000, 1, 2},  // 65537 * 65537 does not fit 32 bits
      {200000, 1, 65537, 65537, 1},
      {7, 3, 0, 1, 2},               // an empty column after the first is taken at once
      {0, 1, 7, 3, 1},               // the first column is never taken early
  };
  Puzzle p;
  p.result(box(2, 1, 1));
  p.part(monomino(), 0, 2);
  Probe s(*p.problem);
  testing::internal::CaptureStderr();
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  testing::internal::GetCapturedStderr();
  // Leave columns 1 and 2 in the header row.
  s.cover_column_only(3);
  s.cover_column_only(4);
  for (const Row& row : table) {
    // The counts are overwritten without touching the rows, so they no longer describe the matrix.
    // That is harmless here because the column choice is the only search step called.
    s.colCount[1] = row.count1;
    s.colMax[1] = row.room1;
    s.colCount[2] = row.count2;
    s.colMax[2] = row.room2;
    // Equal weights leave the decision to the products.
    s.weight[1] = s.weight[2] = 0;
    EXPECT_EQ(s.find_best_unclosed_column(), row.expected)
        << row.count1 << "x" << row.room1 << " against " << row.count2 << "x" << row.room2;
  }
  s.cover_column_only(1);
  s.cover_column_only(2);
  EXPECT_EQ(s.find_best_unclosed_column(), 0xffffffffu) << "empty header row";
}

}  // namespace
