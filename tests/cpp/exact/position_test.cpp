// Progress, the resume text and restoring a saved position: the exact
// texts, the answer codes, corrupt texts, and stop-save-resume round trips.

#include "parallel_support.h"

#include <gtest/gtest.h>

#include <climits>

using namespace zxtest;

namespace {

/* Three monominoes in a bar of three cells. */
TestPuzzle threeCells() {
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  for (int i = 0; i < 3; i++) t.piece({{0, 0, 0}});
  return t;
}

TEST(ResumeText, ExactTexts) {
  TestPuzzle t = threeCells();
  // Each setUp writes the solver's fields directly, so the text is checked without running a
  // search. The order is stopped-parallel flag, depth, iterations, (row column) pairs, saved
  // tasks, finished fraction and hashes; tasks and hashes are each preceded by their count.
  struct Case {
    const char* name;
    void (*setUp)(runProbe&);
    const char* text;
  };
  const Case cases[] = {
      {"fresh solver", [](runProbe&) {}, "0 0 0 (0 0) 0 0 0 "},
      {"serial stopped at depth 1",
       [](runProbe& s) {
         // Depth 1 writes the pairs of depths 0 and 1, row before column: (7 2) (19 5).
         s.pos = 1;
         s.iterations = 42;
         s.rows = {7, 19, 0};
         s.columns = {2, 5, 0};
       },
       "0 1 42 (7 2) (19 5) 0 0 0 "},
      {"serial run to its end",
       [](runProbe& s) {
         // UINT_MAX marks a serial search that has ended. No pairs follow, which leaves two spaces
         // after the iterations.
         s.pos = UINT_MAX;
         s.iterations = 42;
       },
       "0 4294967295 42  0 0 0 "},
      {"finished parallel or bitset run",
       [](runProbe& s) {
         // One more than the number of pieces, 3 + 1, also means finished and writes no pairs.
         s.pos = 4;
         s.iterations = 7;
       },
       "0 4 7  0 0 0 "},
      {"stopped right after placing the last piece",
       [](runProbe& s) {
         // At depth 3 there are only three pieces, so three pairs are written and not depth + 1 =
         // 4.
         s.pos = 3;
         s.rows = {10, 11, 12};
         s.columns = {1, 2, 3};
       },
       "0 3 0 (10 1) (11 2) (12 3) 0 0 0 "},
      {"stopped parallel run with tasks and hashes",
       [](runProbe& s) {
         s.stoppedParallel = true;
         s.iterations = 99;
         s.savedTasks.push_back({{}, 1.0f});
         // A prefix entry packs the column into the low 32 bits and the row into the high 32, and
         // is written in that order: 4 | (20 << 32) becomes "4 20". The task reads as its length
         // 2, two such pairs and its weight. The weight has 9 digits and the fraction 17, enough
         // to read float and double back exactly.
         s.savedTasks.push_back({{4 | (uint64_t(20) << 32), 5 | (uint64_t(31) << 32)}, 1.0f / 3});
         s.finishedFraction = 0.1;
         // The set has no order of its own, so the text lists the hashes ascending to stay
         // reproducible.
         s.reportedHashes = {18446744073709551615ull, 5, 12};
       },
       "1 0 99 (0 0) 2 0 1 2 4 20 5 31 0.333333343 0.10000000000000001 3 5 12 18446744073709551615 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto solver = makeSolver(*t.problem);
    c.setUp(*solver);
    EXPECT_EQ(resumeText(*solver), c.text);
  }
}

TEST(ResumeText, SaveLeavesTheStreamPrecision) {
  TestPuzzle t = threeCells();
  auto solver = makeSolver(*t.problem);
  solver->savedTasks.push_back({{}, 0.5f});
  std::ostringstream out;
  // The weights need more digits than this, so save() has to change the precision and put the
  // caller's 4 back.
  out.precision(4);
  {
    xmlWriter_c xml(out);
    solver->save(xml);
  }
  EXPECT_EQ(out.precision(), 4);
}

/* Node numbers of the three-cell matrix: its first rows and its size. */
struct Nodes {
  unsigned count, rowOfPiece0, secondRowOfPiece0, rowOfPiece1;
};

Nodes nodesOf(const runProbe& s) {
  // upDown holds two links per node, and the odd index leads downwards. From column header 1 it
  // reaches piece 0's first row, from there the second, and from header 2 piece 1's first row.
  const unsigned r0 = s.upDown[2 * 1 + 1];
  // Nodes are numbered from 0, so the size is the smallest number that names no node; the tests
  // use it as an out-of-range value.
  return {unsigned(s.left.size()), r0, s.upDown[2 * r0 + 1], s.upDown[2 * 2 + 1]};
}

// Patterns may use fewer than three numbers, since snprintf ignores surplus arguments. Results
// must fit into 255 characters.
std::string fmt(const char* pattern, unsigned a = 0, unsigned b = 0, unsigned c = 0) {
  char buffer[256];
  snprintf(buffer, sizeof buffer, pattern, a, b, c);
  return buffer;
}

TEST(SetPosition, AnswerCodes) {
  TestPuzzle t = threeCells();
  const Nodes n = nodesOf(*makeSolver(*t.problem));
  struct Case {
    std::string text;
    // May be null, which stands for a saved position without a version.
    const char* version;
    assembler_c::errState code;
  };
  // The version must match exactly and is checked before the flag: the same "1 0 5" text gives the
  // multicore answer under 1.6 but the format answer under 1.5. A number cut off by the end of the
  // text can be corrupt where the same text with a trailing space is accepted, as the two "2 17"
  // cases show.
  const Case cases[] = {
      {"0 0 0 (0 0) 0 0 0 ", "1.6", assembler_c::ERR_NONE},
      {"1 0 5 (0 0) 0 0.25 0 ", "1.6", assembler_c::ERR_RESTORE_MULTICORE},
      {"1 0 5 (0 0) 0 0.25 0 ", "1.5", assembler_c::ERR_RESTORE_FORMAT},
      {"0 0 0 (0 0) 0 0 0 ", nullptr, assembler_c::ERR_RESTORE_FORMAT},
      {"0 0 0 (0 0) 0 0 0 ", "1.6 ", assembler_c::ERR_RESTORE_FORMAT},
      {"0 0 5 (0 0)", "1.6", assembler_c::ERR_RESTORE_CORRUPT},
      {fmt("0 0 0 (%u 1) 0 0 0 ", n.count), "1.6", assembler_c::ERR_RESTORE_CORRUPT},
      {fmt("0 0 0 (0 %u) 0 0 0 ", n.count), "1.6", assembler_c::ERR_RESTORE_CORRUPT},
      {"0 0 0 (0 0) 0 0 2 17", "1.6", assembler_c::ERR_RESTORE_CORRUPT},
      // A value that does not convert reads as 0 where text is left.
      {"0 0 0 (0 0) 0 0 2 17 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (x 0) 0 0 0 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) x 0 0 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 0 x 0 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 0 0 x ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 1 0 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 1 0 x 0 0 ", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 2 0 1 0 0 ", "1.6", assembler_c::ERR_NONE},
      // pos 5 with three pieces is a finished search: no pairs, then tasks.
      {"0 5 0 x", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 0 0 2 17 18", "1.6", assembler_c::ERR_NONE},
      {"0 0 0 (0 0) 0 0 0", "1.6", assembler_c::ERR_NONE},
  };
  for (const Case& c : cases) {
    // A null version is replaced here because appending a null pointer to a std::string is
    // undefined.
    SCOPED_TRACE(c.text + " / " + (c.version ? c.version : "null"));
    auto solver = makeSolver(*t.problem);
    EXPECT_EQ(solver->setPosition(c.text.c_str(), c.version), c.code);
  }
}

// Malformed texts, and texts whose numbers name no live part of the matrix:
// all of them are corrupt, none may crash, loop or allocate without bound.
TEST(SetPosition, CorruptTextsAnswerFive) {
  TestPuzzle t = threeCells();
  // Node numbers come from a separate solver of the same puzzle, which builds the same matrix.
  const Nodes n = nodesOf(*makeSolver(*t.problem));
  // The first texts break off ever later; then come counts far beyond the text's length and
  // fractions that are not finite. The last group is well formed but names nodes that do not fit,
  // such as piece 0's row paired with column 2 when it belongs to column 1.
  const std::vector<std::string> texts = {
      "",
      " ",
      "x",
      "0",
      "0 0",
      "0 0 0",
      "0 0 0 ",
      "0 0 0 (",
      "0 0 0 (0",
      "0 0 0 (0 0",
      "0 0 0 (0 0)",
      "0 0 0 (0 0) 4294967295 0 0 ",
      "0 0 0 (0 0) 99999999999999999999 0 0 ",
      "0 0 0 (0 0) -1 0 0 ",
      "0 0 0 (0 0) 0 nan 0 ",
      "0 0 0 (0 0) 0 inf 0 ",
      "0 0 0 (0 0) 0 0 -2 1 2 ",
      "0 0 0 (0 0) 0 0 4000000000 1 ",
      "0 0 0 (0 0) 1 0 0.5",
      "0 0 0 (0 0) 1 0 nan 0 0 ",
      "0 0 0 (0 0) 1 9 1 2 0.5 0 0 ",
      "0 0 0 (0 0) 1 1 1 ",
      "0 0 0 (0 0) 1 4 1 2 3 4 5 6 7 8 0.5 0 0 ",
      // A depth below the current one without a row.
      fmt("0 1 0 (0 0) (%u 1) 0 0 0 ", n.rowOfPiece0),
      // A row that is not in its column, a column that is not a column.
      fmt("0 0 0 (%u 2) 0 0 0 ", n.rowOfPiece0),
      fmt("0 0 0 (%u %u) 0 0 0 ", n.rowOfPiece0, n.rowOfPiece0),
      fmt("0 0 0 (%u 0) 0 0 0 ", n.rowOfPiece0),
      // Two depths on the same column, or on rows that overlap.
      fmt("0 1 0 (%u 1) (%u 1) 0 0 0 ", n.rowOfPiece0, n.secondRowOfPiece0),
      // The same in tasks: column first, then row.
      fmt("0 0 0 (0 0) 1 1 2 %u 1 0 0 ", n.rowOfPiece0),
      fmt("0 0 0 (0 0) 1 1 %u %u 1 0 0 ", n.rowOfPiece0, n.rowOfPiece0),
      fmt("0 0 0 (0 0) 1 2 1 %u 1 %u 1 0 0 ", n.rowOfPiece0, n.secondRowOfPiece0),
      fmt("0 0 0 (0 0) 1 1 4 %u 1 0 0 ", n.count - 1),
      fmt("0 0 0 (0 0) 1 1 %u 1 1 0 0 ", n.count),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    auto solver = makeSolver(*t.problem);
    // All links are compared afterwards, so a text refused halfway through must not leave columns
    // or rows covered.
    const auto before = solver->links();
    EXPECT_EQ(solver->setPosition(text.c_str(), "1.6"), assembler_c::ERR_RESTORE_CORRUPT);
    EXPECT_EQ(solver->links(), before) << "a refused text changed the matrix";
    EXPECT_TRUE(solver->savedTasks.empty());
    EXPECT_TRUE(solver->reportedHashes.empty());
  }
}

TEST(SetPosition, LiveTasksAndStacksAreTaken) {
  TestPuzzle t = threeCells();
  auto probe = makeSolver(*t.problem);
  const Nodes n = nodesOf(*probe);
  // Reads as depth 0, 3 iterations, an empty pair, one task with the single pair column 1 and
  // piece 0's first row, its weight, a finished fraction of 0.25 and one hash, 9.
  const std::string task = fmt("0 0 3 (0 0) 1 1 1 %u 0.333333343 0.25 1 9 ", n.rowOfPiece0);
  auto solver = makeSolver(*t.problem);
  ASSERT_EQ(solver->setPosition(task.c_str(), "1.6"), assembler_c::ERR_NONE);
  ASSERT_EQ(solver->savedTasks.size(), 1u);
  EXPECT_EQ(solver->savedTasks[0].prefix, (std::vector<uint64_t>{1 | (uint64_t(n.rowOfPiece0) << 32)}));
  EXPECT_FLOAT_EQ(solver->savedTasks[0].weight, 1.0f / 3);
  EXPECT_EQ(solver->getIterations(), 3u);
  EXPECT_EQ(solver->reportedHashes, (std::unordered_set<uint64_t>{9}));
  EXPECT_EQ(solver->total(), 1u);
  EXPECT_FLOAT_EQ(solver->getFinished(), 0.25f);
  EXPECT_EQ(solver->links(), probe->links()) << "tasks leave the matrix at its root";

  // A serial stack covers its columns and rows as the saved search had them.
  const std::string stack = fmt("0 1 3 (%u 1) (0 0) 0 0 0 ", n.rowOfPiece0);
  auto serial = makeSolver(*t.problem);
  ASSERT_EQ(serial->setPosition(stack.c_str(), "1.6"), assembler_c::ERR_NONE);
  EXPECT_EQ(serial->pos, 1u);
  // The links are compared exactly, so the reference solver repeats the restored step by hand: the
  // column first, then the row. The pair (0 0) at depth 1 has placed nothing yet and adds no step.
  probe->cover(1);
  probe->cover_row(n.rowOfPiece0);
  EXPECT_EQ(serial->links(), probe->links());
}

TEST(SetPosition, RequiresAFreshSearch) {
  TestPuzzle t = threeCells();
  auto solver = makeSolver(*t.problem);
  // Pretends that a search is under way. The text below is valid for a fresh solver, so only this
  // depth can cause the refusal.
  solver->pos = 2;
  try {
    solver->setPosition("0 0 0 (0 0) 0 0 0 ", "1.6");
    FAIL() << "no check";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "pos == 0");
  }
}

TEST(Progress, SerialFractionFollowsTheStack) {
  TestPuzzle t = threeCells();
  auto solver = makeSolver(*t.problem);
  EXPECT_EQ(solver->getFinished(), 0.0f);
  const Nodes n = nodesOf(*solver);
  // Depth 0 on the second of piece 0's three rows: a third is done.
  const std::string text = fmt("0 1 3 (%u 1) (0 0) 0 0 0 ", n.secondRowOfPiece0);
  ASSERT_EQ(solver->setPosition(text.c_str(), "1.6"), assembler_c::ERR_NONE);
  // The first of the three rows is finished and the second is in progress, giving 1/3; depth 1 has
  // no row yet and adds nothing.
  EXPECT_FLOAT_EQ(solver->getFinished(), 1.0f / 3);
  // The end mark alone must give 1, whatever rows are still on the stack.
  solver->pos = UINT_MAX;
  EXPECT_EQ(solver->getFinished(), 1.0f);
}

/* The union of a stopped run and its resumption, each assembly once. */
void expectUnionOnce(const std::vector<Placements>& first, const std::vector<Placements>& rest,
                     const std::set<Placements>& all) {
  // The set drops duplicates, so a smaller size than the list shows that the first run reported an
  // assembly twice.
  std::set<Placements> seen = asSet(first);
  EXPECT_EQ(seen.size(), first.size());
  // The insert fails both for an assembly from the first run and for one repeated within the
  // resumed run.
  for (const Placements& p : rest) EXPECT_TRUE(seen.insert(p).second) << "reported twice";
  EXPECT_EQ(seen, all);
}

struct RoundTrip {
  const char* name;
  Road stopRoad, resumeRoad;
  // Numbers of assemblies after which the first run is stopped; each one makes a round trip of its
  // own.
  std::vector<size_t> stops;
};

TEST(SavedPosition, StopSaveRestoreResume) {
  TestPuzzle t = somaCube();
  const std::set<Placements> all = asSet(solveSerial(*t.problem));
  // Later checks compare against this serial result, so it is first tied to the known 240
  // solutions of the Soma cube.
  ASSERT_EQ(all.size(), 240u);
  // The stops reach from the first assembly to 239 of 240, where a single one is left for the
  // resumed run.
  const RoundTrip trips[] = {
      {"serial stack, resumed serially", {"", 1, true}, {"", 1, true}, {1, 17, 120, 239}},
      {"serial stack, resumed with threads", {"", 1, true}, {"", 4, false}, {5, 200}},
      {"parallel tasks on the bitset engine", {"", 4, false}, {"", 4, false}, {1, 40, 150}},
      {"parallel tasks on linked workers", {"", 3, true}, {"", 2, true}, {1, 40, 150}},
      {"parallel tasks, resumed on one thread", {"", 4, false}, {"", 1, false}, {60}},
  };
  for (const RoundTrip& trip : trips)
    for (size_t k : trip.stops) {
      SCOPED_TRACE(std::string(trip.name) + ", stop after " + std::to_string(k));
      auto first = makeSolver(*t.problem);
      const std::vector<Placements> before = runOn(*first, trip.stopRoad, k);
      ASSERT_EQ(before.size(), k);
      const std::string text = resumeText(*first);

      auto second = makeSolver(*t.problem);
      ASSERT_EQ(second->setPosition(text.c_str(), "1.6"), assembler_c::ERR_NONE) << text;
      EXPECT_FALSE(second->stoppedParallel);
      EXPECT_EQ(second->getIterations(), first->getIterations());
      // A parallel stop is saved as tasks, and these make its text resumable although the flag is
      // 1; with no tasks the same flag gives the multicore answer. Restoring clears the flag, so
      // the new text starts with 0 and only that character is replaced before comparing.
      if (trip.stopRoad.threads > 1) {
        EXPECT_FALSE(second->savedTasks.empty());
        EXPECT_FLOAT_EQ(second->getFinished(), first->getFinished());
        // Read back, the text is the same but for the flag.
        EXPECT_EQ("1" + resumeText(*second).substr(1), text);
      } else {
        EXPECT_EQ(resumeText(*second), text);
      }
      // The second run has no stop count and goes to its end, so together both runs must cover all
      // assemblies.
      expectUnionOnce(before, runOn(*second, trip.resumeRoad), all);
    }
}

TEST(SavedPosition, StoppedBitsetSearchCannotBeContinued) {
  TestPuzzle t = somaCube();
  auto first = makeSolver(*t.problem);
  // One thread on the bitset engine: the stop still sets stoppedParallel, but the saved text is
  // then refused.
  ASSERT_EQ(runOn(*first, {"", 1, false}, 10).size(), 10u);
  EXPECT_TRUE(first->stoppedParallel);
  EXPECT_FALSE(first->finished);
  const std::string text = resumeText(*first);
  EXPECT_EQ(text.substr(0, 2), "1 ");
  auto second = makeSolver(*t.problem);
  EXPECT_EQ(second->setPosition(text.c_str(), "1.6"), assembler_c::ERR_RESTORE_MULTICORE);
}

// A serial search that stepped back to depth 0 saves pos 0 with the row of
// depth 0 still placed; it must go on on the linked matrix, whatever the
// thread count, and report complete assemblies only.
TEST(SavedPosition, SerialStackAtDepthZeroResumesSerially) {
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  t.piece({{0, 0, 0}});
  t.piece({{0, 0, 0}, {1, 0, 0}});
  // The single cell can lie at either end of the bar, and the two assemblies are rotations of each
  // other. Keeping rotations leaves one to find after the stop.
  const SolveOptions options{.keepRotations = true};
  const std::set<Placements> all = asSet(solveSerial(*t.problem, options));
  ASSERT_EQ(all.size(), 2u);

  auto first = makeSolver(*t.problem, options);
  const std::vector<Placements> before = runOn(*first, {"", 1, true}, 1);
  // The depth alone looks like a fresh search. Only the nonzero row at depth 0 tells that a piece
  // is still placed.
  ASSERT_EQ(first->pos, 0u);
  ASSERT_NE(first->rows[0], 0u);
  const std::string text = resumeText(*first);

  for (const Road& road : {Road{"bitset", 2, false}, Road{"linked", 2, true}, Road{"one", 1, false}}) {
    SCOPED_TRACE(road.name);
    auto second = makeSolver(*t.problem, options);
    ASSERT_EQ(second->setPosition(text.c_str(), "1.6"), assembler_c::ERR_NONE);
    // Both are checked before running: the restored stack itself must rule out threads and the
    // bitset engine, whichever road is asked for.
    EXPECT_EQ(second->getRunThreads(), 1u);
    EXPECT_FALSE(second->canUseSimd());
    expectUnionOnce(before, runOn(*second, road), all);
  }
}

TEST(SavedPosition, FinishedSearchStaysFinished) {
  TestPuzzle t = somaCube();
  auto first = makeSolver(*t.problem);
  ASSERT_EQ(runOn(*first, {"", 4, false}).size(), 240u);
  auto second = makeSolver(*t.problem);
  ASSERT_EQ(second->setPosition(resumeText(*first).c_str(), "1.6"), assembler_c::ERR_NONE);
  EXPECT_EQ(second->getFinished(), 1.0f);
  // A finished position must not be taken for a fresh one, or all 240 assemblies would be reported
  // again.
  EXPECT_TRUE(runOn(*second, {"", 4, false}).empty());
  EXPECT_EQ(second->getFinished(), 1.0f);
}

}  // namespace
