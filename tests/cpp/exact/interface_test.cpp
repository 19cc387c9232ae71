/*
 * Pins down the behaviour a solver inherits when it overrides nothing but getAssembly, and the
 * services the base class offers to real solvers. A stub subclass shows the neutral answers, the
 * refusal of saved positions, and how a thread request, the environment and the processor count
 * combine. Reports, through a function or a callback object, are checked with assembler_0_c on the
 * Soma cube, where createMatrix has to succeed before assemble is called. The last tests cover
 * shape caches shared between threads and fixed values of the assembly hash.
 */
#include "test_puzzles.h"
#include "xmlwriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace zxtest;

namespace {

/* The solver interface with nothing but its base behaviour. */
class baseSolver : public assembler_c {
public:
  std::unique_ptr<assembly_c> getAssembly() override { return nullptr; }
};

TEST(SolverInterface, BaseOperationsDoNothing) {
  baseSolver solver;
  EXPECT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  EXPECT_EQ(solver.getErrorsParam(), 0u);
  EXPECT_EQ(solver.getReducePiece(), 0u);
  EXPECT_EQ(solver.getRunThreads(), 1u);
  EXPECT_EQ(solver.getIterations(), 0u);
  EXPECT_EQ(solver.getFinished(), 0.0f);
  EXPECT_FALSE(solver.stopped());
  EXPECT_FALSE(solver.getPiecePlacementSupported());
  EXPECT_EQ(solver.getPiecePlacementCount(0), 0u);
  // Distinct start values show that a refused query leaves its output arguments untouched.
  unsigned char tran = 7;
  int x = 1, y = 2, z = 3;
  EXPECT_EQ(solver.getPiecePlacement(0, 1, 0, &tran, &x, &y, &z), 0u);
  EXPECT_EQ(std::make_tuple(tran, x, y, z), std::make_tuple((unsigned char)7, 1, 2, 3));
  // A solver without resume support refuses every saved position.
  EXPECT_EQ(solver.setPosition("anything", "1.6"), assembler_c::ERR_RESTORE_FORMAT);
  // Null arguments get the same refusal as text, so the base must not read them.
  EXPECT_EQ(solver.setPosition(nullptr, nullptr), assembler_c::ERR_RESTORE_FORMAT);
  bool called = false;
  // The lambda sets the flag and returns true in one expression, so a single report would be
  // noticed.
  solver.assemble([&](std::unique_ptr<assembly_c>) { return called = true; });
  EXPECT_FALSE(called);
}

TEST(SolverInterface, BaseSaveWritesAnEmptyAssemblerElement) {
  std::ostringstream saved, expected;
  {
    // The writer has its own block, so it is destroyed before the two strings are compared.
    xmlWriter_c xml(saved);
    baseSolver().save(xml);
  }
  {
    xmlWriter_c xml(expected);
    xml.newTag("assembler");
    xml.endTag("assembler");
  }
  EXPECT_EQ(saved.str(), expected.str());
}

TEST(SolverInterface, ThreadRequestsAreCapped) {
  baseSolver solver;
  EXPECT_EQ(solver.getNumThreads(), 0u);
  // The final 0 follows a stored 5, which shows that asking for 0 clears an earlier request
  // instead of being ignored.
  for (const auto& [asked, stored] : {std::pair{1000u, 256u}, {256u, 256u}, {5u, 5u}, {0u, 0u}}) {
    solver.setNumThreads(asked);
    EXPECT_EQ(solver.getNumThreads(), stored) << asked;
  }
}

TEST(SolverInterface, EffectiveThreadsFollowRequestThenEnvironmentThenProcessors) {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown, which counts as one processor
  // here.
  const unsigned processors = cores == 0 ? 1 : std::min(cores, 256u);
  struct Case {
    const char* env;
    unsigned expected;
  };
  // The number is read from the front of the text: "4x" gives 4 and " 6" gives 6. Text without a
  // positive number falls back to the processor count, and 300 is cut to 256.
  const Case cases[] = {{"8", 8},          {"300", 256},       {"0", processors},  {"-3", processors},
                        {"abc", processors}, {"", processors}, {"4x", 4},          {" 6", 6},
                        {nullptr, processors}};
  // No request is made before the loop, so the stored 0 lets the variable decide.
  baseSolver solver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    const ScopedEnv env("ZARVIX_THREADS", c.env);
    EXPECT_EQ(solver.getEffectiveThreads(), c.expected);
  }
  // A request wins over the variable.
  const ScopedEnv env("ZARVIX_THREADS", "8");
  solver.setNumThreads(3);
  EXPECT_EQ(solver.getEffectiveThreads(), 3u);
}

TEST(SolverInterface, EmptyFunctionThrowsAtTheFirstReport) {
  TestPuzzle t = somaCube();
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_0_c solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(1);
  // Calling an empty std::function throws std::bad_function_call. The search must let that
  // exception out to its caller.
  EXPECT_THROW(solver.assemble(std::function<bool(std::unique_ptr<assembly_c>)>()), std::bad_function_call);
}

/* A callback object that counts its reports and may stop the search. */
class countingCallback : public assembler_cb {
public:
  explicit countingCallback(int stopAt) : stopAt(stopAt) {}
  bool assembly(std::unique_ptr<assembly_c> a) override {
    EXPECT_NE(a, nullptr);
    // The count goes up before the comparison, so stopAt is the number of the report that ends the
    // search: with 2, the first report returns true and the second false.
    return ++calls != stopAt;
  }
  int calls = 0;
  int stopAt;
};

TEST(SolverInterface, CallbackObjectReceivesEveryAssembly) {
  TestPuzzle t = somaCube();
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_0_c solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  solver.setNumThreads(1);
  // The count starts at 0 and rises, so it does not meet -1 and the search runs to its end.
  countingCallback all(-1);
  EXPECT_EQ(all.threadBudget(), nullptr);
  solver.assemble(&all);
  // 240 is the known number of Soma cube solutions when rotated and mirrored ones count as one.
  EXPECT_EQ(all.calls, 240);
}

/* Every cached answer of a shape: its group, then per transformation the hotspot and box. */
std::vector<int> cachedAnswers(const voxel_c* shape) {
  // Braces make a vector holding this one value; parentheses would take it as a length.
  std::vector<int> answers{shape->selfSymmetries()};
  for (unsigned trans = 0; trans < 48; trans++) {
    // Slots 0 to 3 take the hotspot call's result and point, slots 4 to 10 the box call's result
    // and six bounds.
    int v[11];
    v[0] = shape->getHotspot(trans, &v[1], &v[2], &v[3]);
    v[4] = shape->getBoundingBox(trans, &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
    answers.insert(answers.end(), v, v + 11);
  }
  return answers;
}

TEST(SolverInterface, PrewarmedShapesCanBeReadFromManyThreads) {
  TestPuzzle t = somaCube();
  // Fresh copies give the answers to expect without touching the puzzle's caches.
  std::vector<std::vector<int>> expected;
  for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) {
    std::unique_ptr<voxel_c> copy(t.puzzle->getGridType()->getVoxel(t.puzzle->getShape(s)));
    expected.push_back(cachedAnswers(copy.get()));
  }
  // This has to come before the threads start, since they read the puzzle's own shapes without a
  // lock.
  assembler_c::prewarmSharedShapeCaches(*t.problem);
  // Unfilled caches would be written here by several threads at once.
  std::vector<std::thread> readers;
  // The outer vector has its full size before the threads run, and each thread appends to its own
  // entry, so the results need no lock either.
  std::vector<std::vector<std::vector<int>>> seen(4);
  for (unsigned r = 0; r < 4; r++)
    readers.emplace_back([&, r] {
      for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) seen[r].push_back(cachedAnswers(t.puzzle->getShape(s)));
    });
  for (std::thread& r : readers) r.join();
  for (const auto& answers : seen) EXPECT_EQ(answers, expected);
}

TEST(SolverInterface, AssemblyHashTakesEachValueWhole) {
  TestPuzzle t;
  const symmetries_c* sym = t.puzzle->getGridType()->getSymmetries();
  assembly_c empty(sym), mixed(sym), negative(sym);
  mixed.addPlacement(1, 2, 3, 4);
  mixed.addNonPlacement();
  negative.addPlacement(0, -1, 0, 5);
  EXPECT_EQ(assembler_c::assemblyHash(empty, 0), 0xcbf29ce484222325ULL);
  // The second argument counts the unplaced entry too: one placement and one non-placement make 2.
  EXPECT_EQ(assembler_c::assemblyHash(mixed, 2), 0x0f6726bf4f6bfb46ULL);
  // A negative coordinate enters as its unsigned 32-bit value.
  EXPECT_EQ(assembler_c::assemblyHash(negative, 1), 0xe922c5b35d49f5dfULL);
}

}  // namespace
