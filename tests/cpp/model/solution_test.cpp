/*
 * Checks how a problem keeps, numbers, sorts and drops its solutions, how it takes on a solver
 * with or without a saved position, and how one solution is converted, written and read. The tests
 * build on a small two-piece puzzle and on separations with a chosen number of states, so move
 * counts can be predicted as states minus one. Solutions are added only while the problem is in
 * the solving state, and removeAllSolutions puts it back to unsolved, so a test that refills the
 * list must set the state again. Broken preconditions are compared as the text that errorOf
 * returns, which is "no error" when nothing was raised.
 */
#include <gtest/gtest.h>

#include "model_test_support.h"
#include "solution.h"

using namespace modeltest;

namespace {

// Shape 0, the 2x1x1 box, is the result, and shape 1, the unit cube, is asked for twice, which
// gives the two pieces. The puzzle owns the problem, so prob is valid only as long as this fixture
// lives. Patterns have one character per piece: "10" places the first piece and leaves the second
// out.
struct TwoPieces {
  std::unique_ptr<puzzle_c> puzzle = cubePuzzle();
  problem_c* prob;
  TwoPieces() {
    addBox(*puzzle, 2, 1, 1);
    addBox(*puzzle, 1, 1, 1);
    prob = puzzle->getProblem(puzzle->addProblem());
    prob->setResultId(0);
    prob->setShapeMinimum(1, 2);
  }
  assembly_c* assembly(const std::string& pattern = "11") const { return patternAssembly(*puzzle, pattern); }
};

// A separation of pieces 0 and 1 with `states` states.
separation_c* tree(unsigned states) {
  // Each state is made for two pieces, matching the piece list {0, 1}. A separation with n states
  // stands for n - 1 moves, which the sort tests and the sumMoves check count on. The caller must
  // hand the returned pointer to an owner.
  auto* s = new separation_c(nullptr, nullptr, {0, 1});
  for (unsigned i = 0; i < states; i++) s->addstate(new state_c(2));
  return s;
}

// Assembly numbers identify the solutions in list order, so one vector comparison checks both
// content and positions.
std::vector<unsigned> asmNums(const problem_c& p) {
  std::vector<unsigned> r;
  for (const auto& s : p.solutions) r.push_back(s->assemblyNum);
  return r;
}

}  // namespace

TEST(ProblemSolutions, AddSolutionNeedsASolvingProblem) {
  TwoPieces s;
  // The pointer stays the owner because both calls are expected to fail before taking the assembly
  // over. If a failing call kept or freed it, it would be released twice.
  std::unique_ptr<assembly_c> a(s.assembly());
  EXPECT_EQ(errorOf([&] { s.prob->addSolution(a.get()); }), "solveState == SS_SOLVING");
  // The cast picks the overload for full separations, as a bare nullptr would also fit the one for
  // compact records.
  EXPECT_EQ(errorOf([&] { s.prob->addSolution(a.get(), static_cast<separation_c*>(nullptr), 0); }),
            "solveState == SS_SOLVING");
  EXPECT_TRUE(s.prob->solutions.empty());
  s.prob->solveState = problem_c::SS_SOLVING;
  EXPECT_EQ(errorOf([&] { s.prob->addSolution(nullptr); }), "assm");
  EXPECT_TRUE(s.prob->solutions.empty());
}

TEST(ProblemSolutions, NumbersAndPositions) {
  TwoPieces s;
  s.prob->solveState = problem_c::SS_SOLVING;
  // Starting at 9 makes the solution number distinguishable from the assembly number and from the
  // 0 given to solutions without a record.
  s.prob->numSolutions = 9;
  for (unsigned i = 1; i <= 3; i++) {
    s.prob->numAssemblies = i;
    s.prob->addSolution(s.assembly());
  }
  EXPECT_EQ(s.prob->solutions[0]->solutionNum, 0u);
  s.prob->numAssemblies = 4;
  // Position 7 lies beyond the three entries, so the solution goes to the end. The next one goes
  // to position 0, giving 5 1 2 3 4, and the last to position 2, giving 5 1 6 2 3 4.
  s.prob->addSolution(s.assembly(), tree(2), 7);
  s.prob->numAssemblies = 5;
  s.prob->addSolution(s.assembly(), new separationInfo_c(std::unique_ptr<separation_c>(tree(3)).get()), 0);
  s.prob->numAssemblies = 6;
  s.prob->addSolution(s.assembly(), tree(2), 2);
  EXPECT_EQ(asmNums(*s.prob), (std::vector<unsigned>{5, 1, 6, 2, 3, 4}));
  EXPECT_EQ(s.prob->solutions[0]->solutionNum, 9u);
  EXPECT_TRUE(s.prob->solutions[0]->separationInfo);
  EXPECT_FALSE(s.prob->solutions[0]->separation);
  EXPECT_TRUE(s.prob->solutions[5]->separation);

  s.prob->removeSolution(1);
  EXPECT_EQ(asmNums(*s.prob), (std::vector<unsigned>{5, 6, 2, 3, 4}));
  // Five solutions are left, so index 5 is the first invalid one. The failed call must leave the
  // list alone and give the mutex back.
  EXPECT_EQ(errorOf([&] { s.prob->removeSolution(5); }), "sol < solutions.size()");
  // the mutex was released on the way out
  EXPECT_TRUE(s.prob->solutionsMutex.try_lock());
  s.prob->solutionsMutex.unlock();

  std::vector<std::unique_ptr<assembly_c>> stash;
  stash.emplace_back(s.assembly("10"));
  s.prob->stashAssemblies(std::move(stash));
  // An empty batch must not replace what is already stashed: one assembly is still expected below.
  s.prob->stashAssemblies({});
  s.prob->assemblerPosition = "p";
  s.prob->usedTime = 3;
  s.prob->removeAllSolutions();
  EXPECT_TRUE(s.prob->solutions.empty());
  EXPECT_EQ(s.prob->solveState, problem_c::SS_UNSOLVED);
  EXPECT_EQ(s.prob->numAssemblies, 0u);
  EXPECT_EQ(s.prob->numSolutions, 0u);
  EXPECT_EQ(s.prob->usedTime, 0u);
  EXPECT_EQ(s.prob->assemblerPosition, "");
  // The stash survives removeAllSolutions, while the counters, the used time and the saved
  // position are reset. Taking the stash is what empties it.
  ASSERT_EQ(s.prob->stashedAssemblies.size(), 1u);

  auto taken = s.prob->takeStashedAssemblies();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(patternOf(*taken[0]), "10");
  EXPECT_TRUE(s.prob->stashedAssemblies.empty());
}

TEST(ProblemSolutions, SortOrders) {
  TwoPieces s;
  s.prob->solveState = problem_c::SS_SOLVING;
  struct Entry {
    unsigned asmNum;
    const char* pattern;
    int states;  // 0: no record; negative: compact record of that many states
  };
  // Insertion order matters here: assembly numbers 3 and 1 and the pattern "11" occur twice, so
  // the expected lists also show how ties are resolved.
  const std::vector<Entry> entries = {{3, "10", 4}, {1, "01", 0}, {3, "11", -2}, {2, "11", 3}, {1, "00", 2}};
  auto fill = [&] {
    s.prob->removeAllSolutions();
    // Clearing the list set the state to unsolved, in which addSolution refuses to work.
    s.prob->solveState = problem_c::SS_SOLVING;
    for (const Entry& e : entries) {
      s.prob->numAssemblies = e.asmNum;
      if (e.states > 0) {
        // Position 99 is beyond the end, so solutions with a record are appended like those
        // without one and the list keeps the order of the entries.
        s.prob->addSolution(s.assembly(e.pattern), tree(e.states), 99);
      } else if (e.states < 0) {
        // The tree is gone once this branch ends, long before sorting reads the record, so the
        // compact record has to carry its own numbers.
        std::unique_ptr<separation_c> t(tree(-e.states));
        s.prob->addSolution(s.assembly(e.pattern), new separationInfo_c(t.get()), 99);
      } else {
        s.prob->addSolution(s.assembly(e.pattern));
      }
    }
  };
  auto order = [&] {
    std::vector<std::string> r;
    for (const auto& sol : s.prob->solutions)
      r.push_back(std::to_string(sol->assemblyNum) + ":" + patternOf(*sol->assembly));
    return r;
  };
  using V = std::vector<std::string>;
  const V unsorted = {"3:10", "1:01", "3:11", "2:11", "1:00"};
  struct Case {
    int by;
    V expected;
  };
  // Order 0 sorts by assembly number, with 1:01 before 1:00 because it was added first. Order 3
  // puts the fullest assemblies first, with 3:11 ahead of 2:11 for the same reason. The values 4
  // and -1 name no order and must leave the list as it is.
  const std::vector<Case> cases = {
      {0, {"1:01", "1:00", "2:11", "3:10", "3:11"}},
      {3, {"3:11", "2:11", "3:10", "1:01", "1:00"}},
      {4, unsorted},
      {-1, unsorted},
  };
  for (const Case& c : cases) {
    fill();
    s.prob->sortSolutions(c.by);
    EXPECT_EQ(order(), c.expected) << "by " << c.by;
  }

  // with a record everywhere both disassembly orders are total: 3:11 has
  // 1 move in a compact record, 1:00 1 move, 2:11 2 moves, 3:10 3 moves
  for (int by : {1, 2}) {
    fill();
    // Index 1 is 1:01, the only entry without a record. Of the two solutions with 1 move, 3:11 was
    // added before 1:00 and stays ahead of it.
    s.prob->solutions.erase(s.prob->solutions.begin() + 1);
    s.prob->sortSolutions(by);
    EXPECT_EQ(order(), (V{"3:11", "1:00", "2:11", "3:10"})) << "by " << by;
  }

  // many equal keys in a list long enough that an unstable sort reorders
  // them: within one key the assembly numbers stay ascending
  for (int by : {1, 2}) {
    s.prob->removeAllSolutions();
    s.prob->solveState = problem_c::SS_SOLVING;
    std::vector<std::pair<unsigned, unsigned>> expected;  // (states, assembly number)
    for (unsigned i = 0; i < 100; i++) {
      // The state counts cycle through 2, 3, 4, so i = 0, 3, 6 and so on share one key. The
      // expected list then starts with 0, 3, 6 and goes on with 1, 4, 7 after all multiples of
      // three.
      const unsigned states = 2 + (i * 7) % 3;
      s.prob->numAssemblies = i;
      s.prob->addSolution(s.assembly(), tree(states), 1000);
      expected.push_back({states, i});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<unsigned> nums;
    for (const auto& e : expected) nums.push_back(e.second);
    s.prob->sortSolutions(by);
    EXPECT_EQ(asmNums(*s.prob), nums) << "by " << by;
  }

  // solutions without a record compare equal to all others: the sort must
  // still keep every solution and stay inside the list
  for (int by : {1, 2}) {
    s.prob->removeAllSolutions();
    s.prob->solveState = problem_c::SS_SOLVING;
    for (unsigned i = 0; i < 200; i++) {
      s.prob->numAssemblies = i;
      if (i % 3 == 0)
        s.prob->addSolution(s.assembly());
      else
        s.prob->addSolution(s.assembly(), tree(2 + (i * 7) % 11), 1000);
    }
    s.prob->sortSolutions(by);
    std::vector<unsigned> nums = asmNums(*s.prob);
    // No order is checked, as none is well defined: solutions with 1 and 3 moves both equal one
    // without a record, yet differ from each other. Sorting the numbers shows just that 0 to 199
    // are each still there once.
    std::sort(nums.begin(), nums.end());
    for (unsigned i = 0; i < 200; i++) EXPECT_EQ(nums[i], i);
  }
}

TEST(ProblemSolver, AttachingWithoutSavedPosition) {
  TwoPieces s;
  ASSERT_EQ(s.prob->setAssembler(std::make_unique<FakeSolver>()), assembler_c::ERR_NONE);
  EXPECT_EQ(s.prob->solveState, problem_c::SS_SOLVING);
  EXPECT_TRUE(s.prob->assembler);
  // With no saved position the problem must be unsolved, and the first solver has already moved it
  // to solving.
  EXPECT_EQ(errorOf([&] { s.prob->setAssembler(std::make_unique<FakeSolver>()); }), "solveState == SS_UNSOLVED");

  for (int state : {problem_c::SS_STALE, problem_c::SS_FINISHED}) {
    s.prob->solveState = state;
    EXPECT_EQ(errorOf([&] { s.prob->setAssembler(std::make_unique<FakeSolver>()); }), "solveState == SS_UNSOLVED");
  }
  s.prob->removeAllSolutions();
  s.prob->numAssemblies = 1;
  EXPECT_EQ(errorOf([&] { s.prob->setAssembler(std::make_unique<FakeSolver>()); }), "numAssemblies == 0");
  // Each counter is put back before the next is set, so that one precondition at a time is broken.
  s.prob->numAssemblies = 0;
  s.prob->numSolutions = 1;
  EXPECT_EQ(errorOf([&] { s.prob->setAssembler(std::make_unique<FakeSolver>()); }), "numSolutions == 0");
  s.prob->numSolutions = 0;
  EXPECT_EQ(s.prob->setAssembler(std::make_unique<FakeSolver>()), assembler_c::ERR_NONE);
}

TEST(ProblemSolver, ResumingASavedPosition) {
  struct Case {
    assembler_c::errState answer;
    int state;
    // solutionsKept covers the solutions, the stash and the assembly counter together, as they are
    // kept or dropped as one.
    bool attached, textKept, versionKept, solutionsKept;
  };
  // Success hands the text to the solver and clears it but keeps the version.
  // ERR_RESTORE_MULTICORE discards the whole progress, leaving a problem that can start afresh.
  // The other two errors keep text, version and results, and only the state falls back to
  // unsolved.
  const std::vector<Case> cases = {
      {assembler_c::ERR_NONE, problem_c::SS_SOLVING, true, false, true, true},
      {assembler_c::ERR_RESTORE_MULTICORE, problem_c::SS_UNSOLVED, false, false, false, false},
      {assembler_c::ERR_RESTORE_CORRUPT, problem_c::SS_UNSOLVED, false, true, true, true},
      {assembler_c::ERR_RESTORE_FORMAT, problem_c::SS_UNSOLVED, false, true, true, true},
  };
  for (const Case& c : cases) {
    TwoPieces s;
    // A saved position is resumed from the solving state with no solver attached, unlike a fresh
    // start, which needs the unsolved state.
    s.prob->solveState = problem_c::SS_SOLVING;
    s.prob->addSolution(s.assembly());
    std::vector<std::unique_ptr<assembly_c>> stash;
    stash.emplace_back(s.assembly());
    s.prob->stashAssemblies(std::move(stash));
    s.prob->numAssemblies = 5;
    s.prob->assemblerPosition = "saved text";
    s.prob->assemblerVersion = "1.6";

    bool destroyed = false;
    auto solver = std::make_unique<FakeSolver>(c.answer, &destroyed);
    // Ownership moves into the problem below, so this pointer may be followed only if the solver
    // was attached; a refused one is already destroyed.
    FakeSolver* seen = solver.get();
    const assembler_c::errState r = s.prob->setAssembler(std::move(solver));
    EXPECT_EQ(r, c.answer);
    EXPECT_EQ(s.prob->solveState, c.state) << c.answer;
    EXPECT_EQ(bool(s.prob->assembler), c.attached) << c.answer;
    EXPECT_EQ(destroyed, !c.attached) << c.answer;
    if (c.attached) {
      EXPECT_EQ(seen->text, "saved text");
      EXPECT_EQ(seen->version, "1.6");
    }
    EXPECT_EQ(s.prob->assemblerPosition, c.textKept ? "saved text" : "") << c.answer;
    EXPECT_EQ(s.prob->assemblerVersion, c.versionKept ? "1.6" : "") << c.answer;
    EXPECT_EQ(s.prob->solutions.size(), c.solutionsKept ? 1u : 0u) << c.answer;
    EXPECT_EQ(s.prob->stashedAssemblies.size(), c.solutionsKept ? 1u : 0u) << c.answer;
    EXPECT_EQ(s.prob->numAssemblies, c.solutionsKept ? 5u : 0u) << c.answer;
    if (c.textKept) {
      // the text stays while the problem is unsolved, so a new attempt fails
      EXPECT_EQ(errorOf([&] { s.prob->setAssembler(std::make_unique<FakeSolver>()); }), "solveState == SS_SOLVING");
    }
  }
}

// --------------------------------------------------------------- solution_c

TEST(Solution, DisassemblyRecords) {
  TwoPieces s;
  solution_c sol(s.assembly(), 4, tree(3), 2);
  EXPECT_EQ(sol.getDisassemblyInfo(), sol.separation.get());
  // Removing the disassembly reduces the full tree to a compact record with the same move count:
  // three states give "2". A second call finds no tree and must keep the very same record.
  sol.removeDisassembly();
  EXPECT_FALSE(sol.separation);
  ASSERT_TRUE(sol.separationInfo);
  EXPECT_EQ(sol.getDisassemblyInfo(), sol.separationInfo.get());
  EXPECT_EQ(sol.getDisassemblyInfo()->movesText(), "2");
  const separationInfo_c* info = sol.separationInfo.get();
  sol.removeDisassembly();
  EXPECT_EQ(sol.separationInfo.get(), info);

  // A new tree replaces the compact record, so the two are not held side by side. Four states give
  // 3 moves.
  sol.setDisassembly(tree(4));
  EXPECT_FALSE(sol.separationInfo);
  EXPECT_EQ(sol.getDisassemblyInfo()->sumMoves(), 3u);

  solution_c bare(std::unique_ptr<assembly_c>(s.assembly()), 1);
  EXPECT_EQ(bare.getDisassemblyInfo(), nullptr);
  EXPECT_EQ(bare.solutionNum, 0u);
  bare = std::move(sol);
  EXPECT_EQ(bare.assemblyNum, 4u);
  EXPECT_EQ(bare.solutionNum, 2u);
  EXPECT_TRUE(bare.separation);
}

TEST(Solution, ElementWriting) {
  TwoPieces s;
  auto xml = [](const solution_c& sol) { return xmlOf([&](xmlWriter_c& x) { sol.save(x); }); };
  // An assembly number of 0 is left out of the element. Each placed piece is written as four
  // numbers, an unplaced one as a single x.
  EXPECT_EQ(xml(solution_c(s.assembly(), 0)), "<solution>\n <assembly>0 0 0 0 1 0 0 0</assembly>\n</solution>\n");
  // without a record the solution number is not stored
  EXPECT_EQ(xml(solution_c(s.assembly("10"), 3, static_cast<separation_c*>(nullptr), 5)),
            "<solution asmNum=\"3\">\n <assembly>0 0 0 0 x</assembly>\n</solution>\n");
  std::unique_ptr<separation_c> t(tree(2));
  EXPECT_EQ(xml(solution_c(s.assembly(), 0, new separationInfo_c(t.get()), 5)),
            "<solution solNum=\"5\">\n <assembly>0 0 0 0 1 0 0 0</assembly>\n"
            " <separationInfo>2 0 0</separationInfo>\n</solution>\n");
  const std::string full = xml(solution_c(s.assembly(), 1, tree(1), 0));
  // rfind with start position 0 tests for a prefix, so the content of the separation is left open.
  // The solution number 0 is not written, even though there is a record.
  EXPECT_EQ(full.rfind("<solution asmNum=\"1\">\n <assembly>0 0 0 0 1 0 0 0</assembly>\n <separation>\n", 0), 0u);
}

TEST(Solution, ElementReading) {
  gridType_c gt;
  const std::string assembly = "<assembly>0 0 0 0 1 0 0 0</assembly>";
  const std::string partial = "<assembly>0 0 0 0 x</assembly>";
  const std::string state = "<state><dx>0 0</dx><dy>0 0</dy><dz>0 0</dz></state>";
  // The state has two values per axis, one for each of the two pieces listed.
  const std::string separation = "<separation><pieces count=\"2\">0 1</pieces>" + state + "</separation>";
  const std::string info = "<separationInfo>3 0 0</separationInfo>";
  struct Case {
    std::string attributes, body, error;
    unsigned asmNum, solNum;
    bool separation, info;
  };
  // A full separation wins over a compact record whichever comes first, and unknown elements are
  // skipped with all their children. If the assembly is given twice, the later one counts: a
  // separation of piece 1 is fine once the second assembly places it, while a later assembly that
  // drops piece 1 makes an earlier separation of 0 and 1 invalid. In rows with an error the
  // remaining columns are not looked at.
  const std::vector<Case> cases = {
      {"", assembly, "no error", 0, 0, false, false},
      {" asmNum=\"4\" solNum=\"3\"", assembly + info, "no error", 4, 3, false, true},
      {" asmNum=\"4294967295\"", assembly, "no error", 4294967295u, 0, false, false},
      {"", assembly + info + separation, "no error", 0, 0, true, false},
      {"", assembly + separation + info, "no error", 0, 0, true, false},
      {"", "<other><assembly/></other>" + assembly, "no error", 0, 0, false, false},
      {"", separation + assembly, "an assembly must always be before a separation in a solution", 0, 0, false, false},
      {"", info, "no assembly in solution", 0, 0, false, false},
      {"", "", "no assembly in solution", 0, 0, false, false},
      // the separation must name placed pieces of the assembly
      {"", "<assembly>0 0 0 0 x</assembly><assembly>x 0 0 0 0</assembly>" +
               std::string("<separation><pieces count=\"1\">1</pieces><state><dx>0</dx><dy>0</dy><dz>0</dz></state>"
                           "</separation>"),
       "no error", 0, 0, true, false},
      {"", partial + "<separation><pieces count=\"1\">1</pieces><state><dx>0</dx><dy>0</dy><dz>0</dz></state>"
                     "</separation>",
       "the pieces of a separation must be placed pieces of the assembly", 0, 0, false, false},
      {"", partial + "<separation><pieces count=\"1\">7</pieces><state><dx>0</dx><dy>0</dy><dz>0</dz></state>"
                     "</separation>",
       "the pieces of a separation must be placed pieces of the assembly", 0, 0, false, false},
      {"", assembly + separation + "<assembly>0 0 0 0 x</assembly>",
       "the pieces of a separation must be placed pieces of the assembly", 0, 0, false, false},
      {"", "<assembly>0 0 0 0</assembly>", "not the right number of placements in assembly", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    // The solution is read for 2 pieces, which is why an assembly with a single placement is
    // refused.
    Reader r("<solution" + c.attributes + ">" + c.body + "</solution>");
    std::unique_ptr<solution_c> sol;
    EXPECT_EQ(errorOf([&] { sol = std::make_unique<solution_c>(*r, 2, &gt); }), c.error) << c.body;
    if (!sol) continue;
    // Reading must stop on the closing tag, also after skipped elements, so that the caller can go
    // on from a known place.
    EXPECT_EQ((*r).getEventType(), xmlParser_c::END_TAG);
    EXPECT_EQ(sol->assemblyNum, c.asmNum) << c.body;
    EXPECT_EQ(sol->solutionNum, c.solNum) << c.body;
    EXPECT_EQ(bool(sol->separation), c.separation) << c.body;
    EXPECT_EQ(bool(sol->separationInfo), c.info) << c.body;
  }
}
