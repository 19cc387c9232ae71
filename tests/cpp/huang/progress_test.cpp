/* Progress reports, placement browsing and stepped debug runs. */

#include "huang_fixtures.h"

#include <atomic>
#include <thread>

using namespace huangtest;

namespace {

/* Opens the progress records of a run as well. */
class ProgressProbe : public Probe {
public:
  using Probe::Probe;
  using assembler_1_c::finishedTasks;
  using assembler_1_c::parallelRun;
  using assembler_1_c::totalTasks;
  using assembler_1_c::workerProgress;
};

/* A solver with a built matrix; createMatrix's output is swallowed. */
struct Built {
  // Members are built in this order and destroyed in reverse, so the variable is set before the
  // solver exists and outlives it.
  ScopedEnv linkedOnly{"ZARVIX_NO_SIMD", "1"};
  ProgressProbe solver;

  // GoogleTest allows one stderr capture at a time, so this one is closed before step opens its
  // own. A single thread keeps the runs on the serial search, whose stacks position() reads.
  explicit Built(const problem_c& problem, bool keepRotations = false) : solver(problem) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(solver.createMatrix(false, keepRotations, false), assembler_c::ERR_NONE);
    testing::internal::GetCapturedStderr();
    solver.setNumThreads(1);
  }
  /* A stepped debug run, returning its trace. */
  std::string step(unsigned long steps) {
    testing::internal::CaptureStderr();
    solver.debug_step(steps);
    return testing::internal::GetCapturedStderr();
  }
  /* Where the search stands. */
  auto position() const {
    // make_tuple copies the stacks, so a held position does not change when the solver goes on.
    // The iteration count is left out, as it depends on how a run is cut into steps.
    return std::make_tuple(solver.stateStack, solver.nodeStack, solver.rowStack, solver.links());
  }
};

/* One filled cell and a monomino used 0 or 1 times: small enough to follow by hand. */
Puzzle singleCell() {
  Puzzle p;
  p.result(box(1, 1, 1));
  p.part(monomino(), 0, 1);
  return p;
}

/* Dominoes tiling a 4 x 3 box: no range column, eleven tilings. */
Puzzle dominoBox() {
  // Six dominoes at two cells each fill the 4 * 3 = 12 cells exactly, and minimum and maximum are
  // both 6.
  Puzzle p;
  p.result(box(4, 3, 1));
  p.part(domino(), 6, 6);
  return p;
}

TEST(Finished, ExactlyOneAfterACompleteRun) {
  Puzzle p = dominoBox();
  Built b(*p.problem, true);
  EXPECT_EQ(b.solver.getFinished(), 0.0f) << "no progress level yet";
  size_t count = 0;
  // The comma expression counts the assembly and then returns true, which lets the search go on.
  b.solver.assemble([&](std::unique_ptr<assembly_c>) { return ++count, true; });
  EXPECT_EQ(count, 11u);
  EXPECT_EQ(b.solver.getFinished(), 1.0f);
}

TEST(Finished, SerialMeasureIsAMixedRadixNumber) {
  struct Row {
    std::vector<uint32_t> pos, count;
    float expected;
  };
  // The first level weighs most and each deeper one divides the share of the level above: {1, 1}
  // of {4, 2} gives (1 + 1/2) / 4 = 0.375, and the last row gives (2 + 0.1) / 3 = 0.7.
  const std::vector<Row> table = {
      {{0}, {3}, 0.0f},
      {{1}, {3}, 1.0f / 3},
      {{1, 1}, {4, 2}, 0.375f},
      {{2, 0, 1}, {3, 5, 2}, (2 + (0 + 0.5f) / 5) / 3},
  };
  Puzzle p = dominoBox();
  Built b(*p.problem);
  for (const Row& row : table) {
    b.solver.progressPos = row.pos;
    b.solver.progressCount = row.count;
    EXPECT_FLOAT_EQ(b.solver.getFinished(), row.expected);
  }
}

// Four finished tasks and the fractions of two running ones give (4 + 0.5 + 0.25) / 16 = 0.296875;
// the null entry adds nothing. The values are exact binary fractions, so plain equality holds.
// Without tasks the answer is 0.
TEST(Finished, ParallelMeasureIsTheTaskRatio) {
  Puzzle p = dominoBox();
  Built b(*p.problem);
  b.solver.parallelRun = true;
  EXPECT_EQ(b.solver.getFinished(), 0.0f) << "no tasks";
  b.solver.totalTasks = 16;
  b.solver.finishedTasks = 4;
  for (const float f : {0.5f, 0.25f}) {
    b.solver.workerProgress.push_back(std::make_unique<assembler_1_c::WorkerProgress>());
    b.solver.workerProgress.back()->fraction = f;
  }
  b.solver.workerProgress.push_back(nullptr);
  EXPECT_EQ(b.solver.getFinished(), 0.296875f);
}

// The measure is read inside the callback, while the search still stands on an assembly, so even
// the eleventh value is below 1. It becomes 1 only once assemble has returned.
TEST(Finished, RisesFromZeroToOneDuringARun) {
  Puzzle p = dominoBox();
  Built b(*p.problem, true);
  std::vector<float> seen;
  b.solver.assemble([&](std::unique_ptr<assembly_c>) {
    seen.push_back(b.solver.getFinished());
    return true;
  });
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_LT(seen.front(), 0.5f);
  EXPECT_GT(seen.back(), seen.front());
  for (const float f : seen) {
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
  EXPECT_EQ(b.solver.getFinished(), 1.0f);
}

// The runner may finish before the first read and leave seen empty; then only the last check
// counts. The thread refers to locals of the test, so it must be joined before they go.
TEST(Finished, ReadFromAnotherThreadWhileTheSearchRuns) {
  Puzzle p = strip(18);
  Built b(*p.problem, true);
  std::atomic<bool> done{false};
  std::thread runner([&] {
    b.solver.assemble([](std::unique_ptr<assembly_c>) { return true; });
    done = true;
  });
  std::vector<float> seen;
  while (!done) {
    seen.push_back(b.solver.getFinished());
    std::this_thread::yield();
  }
  runner.join();
  for (const float f : seen) {
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(b.solver.getFinished(), 1.0f);
}

// Pieces are numbered through the parts by maximum count: 0 and 1 are monominoes, 2 to 4 dominoes,
// so 5 is the first number without a part. A domino has 8 - 1 = 7 places.
TEST(Browsing, PlacementCountOfEveryPieceOfAPart) {
  Puzzle p;
  p.result(box(8, 1, 1, voxel_c::VARIABLE));
  p.part(monomino(), 0, 2);
  p.part(domino(), 0, 3);
  Built b(*p.problem);
  for (unsigned piece = 0; piece <= 1; piece++) EXPECT_EQ(b.solver.getPiecePlacementCount(piece), 8u);
  for (unsigned piece = 2; piece <= 4; piece++) EXPECT_EQ(b.solver.getPiecePlacementCount(piece), 7u);
  try {
    b.solver.getPiecePlacementCount(5);
    FAIL() << "no exception";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "partID < parts.size()");
  }
}

TEST(Browsing, StepThroughThePlacementsOfAPiece) {
  Puzzle p;
  p.result(box(8, 1, 1, voxel_c::VARIABLE));
  p.part(monomino(), 0, 1);
  p.part(domino(), 0, 2);
  Built b(*p.problem);
  const auto rows = b.solver.rowsOfPart(1);
  ASSERT_EQ(rows.size(), 7u);
  unsigned char trans;
  int x, y, z;
  // Node 0 with delta 0 gives the first placement. Pieces 1 and 2 are both dominoes, so a node
  // obtained for one serves the other. The loop takes no step after the last row, because that
  // would throw.
  uint32_t node = b.solver.getPiecePlacement(0, 0, 2, &trans, &x, &y, &z);
  for (size_t i = 0; i < rows.size(); i++) {
    EXPECT_EQ(node, rows[i].node);
    EXPECT_EQ(std::make_tuple(trans, x, y, z), std::make_tuple(rows[i].transformation, rows[i].x, rows[i].y, rows[i].z));
    if (i + 1 < rows.size()) node = b.solver.getPiecePlacement(node, 1, 1, &trans, &x, &y, &z);
  }
  EXPECT_EQ(b.solver.getPiecePlacement(node, -1, 1, &trans, &x, &y, &z), rows[5].node);
  EXPECT_EQ(b.solver.getPiecePlacement(rows[0].node, 3, 1, &trans, &x, &y, &z), rows[3].node);

  const auto fails = [&](uint32_t from, int delta, unsigned piece, const char* message) {
    try {
      b.solver.getPiecePlacement(from, delta, piece, &trans, &x, &y, &z);
      ADD_FAILURE() << "no exception for " << message;
    } catch (const assert_exception& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  fails(rows.back().node, 1, 1, "getPieceInformation: no piece position for node");
  fails(rows.front().node, -1, 1, "getPieceInformation: no piece position for node");
  // The node is a domino row, but piece 0 is the monomino.
  fails(rows.front().node, 0, 0, "p == shape");
}

// 0x7fffffff is the largest count that stays positive as a signed 32-bit number, so the run
// reaches its end. getFinished answers 1 from the empty stacks, although searchFinished stays
// false.
TEST(DebugStep, TraceOfASearchFollowedByHand) {
  Puzzle p = singleCell();
  Built b(*p.problem);
  EXPECT_EQ(b.step(0x7fffffff),
            "found column 1 with count 1\n"
            "column 1 condition fulfilled, recurse\n"
            "add row 4 for columns 1\n"
            "recurse because columns 1 condition fulfilled\n"
            "found column 3 with count 0\n"
            "found column 2 with count 0\n"
            "reinserting column 2\n"
            "reinserting column 3\n"
            "remove row 4\n"
            "reinserting column 1\n");
  EXPECT_EQ(b.solver.getIterations(), 10u);
  EXPECT_TRUE(b.solver.stateStack.empty());
  EXPECT_FALSE(b.solver.searchFinished) << "a debug run never marks the search finished";
  EXPECT_EQ(b.solver.getFinished(), 1.0f);
}

// step(0) runs up to the first return point, and a second step(0) stays there. step(1) passes that
// point and stops before the next one.
TEST(DebugStep, StopsBeforeTheFirstReturnPointAndThenAfterEachOne) {
  Puzzle p = singleCell();
  Built b(*p.problem);
  EXPECT_EQ(b.step(0), "found column 1 with count 1\ncolumn 1 condition fulfilled, recurse\n");
  EXPECT_EQ(b.solver.stateStack, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(b.solver.getIterations(), 3u);
  const auto held = b.position();
  EXPECT_EQ(b.step(0), "") << "no return point passed";
  EXPECT_EQ(b.position(), held);
  EXPECT_EQ(b.step(1),
            "add row 4 for columns 1\n"
            "recurse because columns 1 condition fulfilled\n"
            "found column 3 with count 0\n"
            "found column 2 with count 0\n");
  EXPECT_EQ(b.step(1), "reinserting column 2\n");
}

TEST(DebugStep, PiecewiseSteppingWalksTheStepsOfOneRun) {
  Puzzle p = strip(6);
  Built whole(*p.problem, true);
  const std::string trace = whole.step(0x7fffffff);
  EXPECT_TRUE(whole.solver.stateStack.empty());

  Built ordinary(*p.problem, true);
  ordinary.solver.assemble([](std::unique_ptr<assembly_c>) { return true; });
  EXPECT_EQ(ordinary.solver.getIterations(), whole.solver.getIterations());

  Built pieces(*p.problem, true);
  std::string steps;
  uint64_t calls = 0;
  // The bound on calls ends the loop if a step ever stops advancing; the comparisons below would
  // then fail.
  while (!pieces.solver.stateStack.empty() && calls < 100000) {
    steps += pieces.step(1);
    calls++;
  }
  EXPECT_EQ(steps, trace);
  // Each call after the first counts one iteration more than the unbroken run, so n calls add n -
  // 1.
  EXPECT_EQ(pieces.solver.getIterations(), whole.solver.getIterations() + calls - 1);

  Built three(*p.problem, true);
  three.step(3);
  Built oneByOne(*p.problem, true);
  // This call passes no return point, so the three single steps after it add up to step(3).
  oneByOne.step(0);
  for (int i = 0; i < 3; i++) oneByOne.step(1);
  EXPECT_EQ(three.position(), oneByOne.position());
}

TEST(DebugStep, TraceNamesAColumnThatCanNoLongerMeetItsBounds) {
  // The added row leaves its column unable to reach its bounds: no descent, the row goes at once.
  Puzzle p = strip(4);
  Built b(*p.problem, true);
  EXPECT_NE(b.step(0x7fffffff).find("add row 12 for columns 4\n"
                                    "no recurse because columns 4 condition fulfillable\n"
                                    "remove row 12\n"),
            std::string::npos);
}

// The first run stops after one assembly, and the debug run then moves the same stacks on without
// a callback. Were nothing lost, the total would reach 13; it stays below because assemble
// continues behind what the debug run passed.
TEST(DebugStep, ReportsNothingAndAssembleContinuesFromItsPosition) {
  Puzzle p = strip(6);
  Built b(*p.problem, true);
  size_t reported = 0;
  b.solver.assemble([&](std::unique_ptr<assembly_c>) { return ++reported, false; });
  ASSERT_EQ(reported, 1u);
  b.step(20);
  EXPECT_EQ(reported, 1u) << "a debug run reports nothing";
  b.solver.assemble([&](std::unique_ptr<assembly_c>) { return ++reported, true; });
  EXPECT_GT(reported, 1u);
  EXPECT_LT(reported, 13u) << "what the debug run found is not reported later";
  EXPECT_EQ(b.solver.getFinished(), 1.0f);
}

// Where unsigned long has only 32 bits, 0x100000001 already becomes 1 at the call, so that half
// tests the conversion inside debug_step only with a 64-bit type.
TEST(DebugStep, StepCountIsTakenAsASigned32BitNumber) {
  // 2^32 + 1 is one step; 2^32 - 1 is negative: no return point is passed.
  Puzzle p = singleCell();
  Built one(*p.problem);
  one.step(0x100000001UL);
  Built reference(*p.problem);
  reference.step(1);
  EXPECT_EQ(one.position(), reference.position());
  Built none(*p.problem);
  none.step(0xffffffffUL);
  Built zero(*p.problem);
  zero.step(0);
  EXPECT_EQ(none.position(), zero.position());
}

}  // namespace
