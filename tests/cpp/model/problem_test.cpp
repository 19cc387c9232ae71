/*
 * Exercises the edit operations of a problem and checks that its parts, stored solutions,
 * separation trees, counters and solve state still agree afterwards. Many tests start from
 * Solving, which fills a problem's public fields directly, then call one edit and compare flat
 * copies of the parts, the placed patterns and the solution numbers. The solve state is part of
 * nearly every check: edits that change what is to be solved are expected to turn it stale or
 * unsolved, while renumbering leaves it alone. Refused calls are compared by the text of the
 * condition they break, so rewording a condition in the model changes the strings expected here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "model_test_support.h"

using namespace modeltest;

namespace {

// A part as plain values, in the order shape, minimum, maximum. The problem holds its parts
// through pointers, which would compare by address; the defaulted operator compares the three
// numbers instead.
struct PartEntry {
  unsigned shape, min, max;
  bool operator==(const PartEntry&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print a mismatch.
// Without it a failure would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PartEntry& p) {
  return out << "{" << p.shape << " " << p.min << " " << p.max << "}";
}

// A puzzle with shapes 0 (the result) to 4 and one problem in SS_SOLVING
// with the given parts and stored solutions.
struct Solving {
  // Owns the problem that prob points to, so prob is valid only as long as this member lives.
  std::unique_ptr<puzzle_c> puzzle = cubePuzzle();
  problem_c* prob;

  // The parts are pushed straight into the list instead of going through the setters, so a row can
  // hold combinations such as {1, 0, 0} or the same shape twice.
  Solving(const std::vector<PartEntry>& parts, const std::vector<std::string>& patterns) {
    // Five shapes make 0 to 4 the valid ids; 5 is the first one that the range checks refuse.
    for (unsigned i = 0; i < 5; i++) addBox(*puzzle, 1, 1, 1);
    prob = puzzle->getProblem(puzzle->addProblem());
    // This has to come before the state and the solutions are filled in, because changing the
    // result deletes the solutions and sets the state back to SS_UNSOLVED.
    prob->setResultId(0);
    for (const PartEntry& p : parts) prob->parts.push_back(std::make_unique<part_c>(p.shape, p.min, p.max));
    prob->solveState = problem_c::SS_SOLVING;
    for (size_t i = 0; i < patterns.size(); i++) {
      // A stored solution takes its assemblyNum from this counter when it is added, so pattern i
      // gets the tag i + 1. With four patterns the tags are 1, 2, 3 and 4, which lets a test name
      // the survivors of an edit.
      prob->numAssemblies = i + 1;
      prob->addSolution(patternAssembly(*puzzle, patterns[i]));
    }
    // Any value other than 0 would do: it makes a reset of the counters visible, and edits that
    // count as no change must leave it at 7.
    prob->numAssemblies = 7;
  }

  // Copied in part order, so a comparison also notices parts that changed places.
  std::vector<PartEntry> parts() const {
    std::vector<PartEntry> r;
    for (const auto& p : prob->parts) r.push_back({p->shapeId, p->min, p->max});
    return r;
  }
  std::vector<unsigned> tags() const {
    std::vector<unsigned> r;
    for (const auto& s : prob->solutions) r.push_back(s->assemblyNum);
    return r;
  }
};

}  // namespace

// A part takes as many consecutive piece slots as its maximum, used or not, and patterns list the
// slots in part order. A count edit therefore has to add or cut slots at the end of that part's
// run in each stored solution, and drop solutions whose number of placed pieces no longer fits.
TEST(ProblemCounts, EditsRepairTheStoredSolutions) {
  struct Case {
    std::string name;
    std::vector<PartEntry> parts;
    std::vector<std::string> solutions;
    std::function<void(problem_c&)> edit;
    std::vector<PartEntry> partsAfter;
    std::vector<std::string> solutionsAfter;
    // The tags of the solutions that survive, where a tag is the position in the solutions list
    // counted from 1.
    std::vector<unsigned> kept;
    // Whether the edit turns the state to SS_STALE and zeroes the assembly counter. Setting a
    // maximum to the value it already has does not, but setting a minimum of 0 for a shape without
    // a part does.
    bool stale;
  };
  using P = problem_c&;
  // In the first row shape 1 goes from four slots to two: "1100 1" becomes "111" and "0000 1"
  // becomes "001", while the solutions with three and four placed pieces go, leaving tags 1 and 4.
  // Raising a maximum from 2 to 3 turns "11 1" into "1101", the new slot standing empty before the
  // next part. Minimum and maximum pull each other along, so a minimum of 3 on {1, 1, 2} gives {1,
  // 3, 3}. In the last row 65538 wraps to 2, as 65536 is lost in 16 bits.
  const std::vector<Case> cases = {
      {"maximum 4 to 2",
       {{1, 0, 4}, {2, 1, 1}},
       {"1100 1", "1110 1", "1111 1", "0000 1"},
       [](P p) { p.setShapeMaximum(1, 2); },
       {{1, 0, 2}, {2, 1, 1}},
       {"111", "001"},
       {1, 4},
       true},
      {"maximum raised",
       {{1, 1, 2}, {2, 1, 1}},
       {"11 1", "10 1"},
       [](P p) { p.setShapeMaximum(1, 3); },
       {{1, 1, 3}, {2, 1, 1}},
       {"1101", "1001"},
       {1, 2},
       true},
      {"maximum 0 removes the part",
       {{1, 1, 1}, {2, 0, 2}, {3, 1, 1}},
       {"1 00 1", "1 10 1"},
       [](P p) { p.setShapeMaximum(2, 0); },
       {{1, 1, 1}, {3, 1, 1}},
       {"11"},
       {1},
       true},
      {"maximum unchanged",
       {{1, 1, 2}},
       {"10"},
       [](P p) { p.setShapeMaximum(1, 2); },
       {{1, 1, 2}},
       {"10"},
       {1},
       false},
      {"maximum 0 of a shape without part",
       {{1, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMaximum(2, 0); },
       {{1, 1, 1}},
       {"1"},
       {1},
       false},
      {"maximum below the minimum lowers it",
       {{1, 2, 3}},
       {"100", "110"},
       [](P p) { p.setShapeMaximum(1, 1); },
       {{1, 1, 1}},
       {"1"},
       {1},
       true},
      {"new part through the maximum",
       {{1, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMaximum(2, 2); },
       {{1, 1, 1}, {2, 0, 2}},
       {"100"},
       {1},
       true},
      {"minimum above the maximum",
       {{1, 1, 2}},
       {"11", "10"},
       [](P p) { p.setShapeMinimum(1, 3); },
       {{1, 3, 3}},
       {},
       {},
       true},
      {"minimum raised within the maximum",
       {{1, 0, 3}},
       {"110", "111", "000"},
       [](P p) { p.setShapeMinimum(1, 2); },
       {{1, 2, 3}},
       {"110", "111"},
       {1, 2},
       true},
      {"minimum 0",
       {{1, 2, 3}},
       {"000"},
       [](P p) { p.setShapeMinimum(1, 0); },
       {{1, 0, 3}},
       {"000"},
       {1},
       true},
      {"new part through the minimum",
       {{1, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMinimum(2, 2); },
       {{1, 1, 1}, {2, 2, 2}},
       {"100"},
       {1},
       true},
      {"minimum 0 of a shape without part still resets",
       {{1, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMinimum(2, 0); },
       {{1, 1, 1}},
       {"1"},
       {1},
       true},
      // a run with a gap, as only a file can give: the solution that places
      // a piece to go is dropped instead of failing half way
      {"lowering past a placed piece behind a gap",
       {{1, 0, 3}},
       {"101", "100"},
       [](P p) { p.setShapeMaximum(1, 1); },
       {{1, 0, 1}},
       {"1"},
       {2},
       true},
      // parts as only a file can give them: a part without pieces, a shape in two parts
      {"maximum 0 of a part without pieces",
       {{1, 0, 0}, {2, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMaximum(1, 0); },
       {{2, 1, 1}},
       {"1"},
       {1},
       true},
      {"a shape in two parts edits the first",
       {{1, 1, 1}, {1, 1, 1}},
       {"01", "11"},
       [](P p) { p.setShapeMaximum(1, 0); },
       {{1, 1, 1}},
       {"1"},
       {1},
       true},
      {"counts are 16 bits wide",
       {{1, 1, 1}},
       {"1"},
       [](P p) { p.setShapeMaximum(1, 65536 + 2); },
       {{1, 1, 2}},
       {"10"},
       {1},
       true},
  };
  for (const Case& c : cases) {
    Solving s(c.parts, c.solutions);
    c.edit(*s.prob);
    EXPECT_EQ(s.parts(), c.partsAfter) << c.name;
    EXPECT_EQ(storedPatterns(*s.prob), c.solutionsAfter) << c.name;
    // The patterns alone can't tell which solution was kept: in the row with the gap, both "101"
    // and "100" would be cut to "1", and only the tag 2 shows that the second one survived.
    EXPECT_EQ(s.tags(), c.kept) << c.name;
    EXPECT_EQ(s.prob->solveState, c.stale ? problem_c::SS_STALE : problem_c::SS_SOLVING) << c.name;
    EXPECT_EQ(s.prob->numAssemblies, c.stale ? 0u : 7u) << c.name;
  }
}

TEST(ProblemCounts, SeparationsFollowThePieceEdits) {
  // Shape 1 owns slots 0 to 3 and shape 2 owns slot 4, so the tree below names two pieces of the
  // first part and the one of the second.
  Solving s({{1, 0, 4}, {2, 1, 1}}, {});
  auto* tree = new separation_c(nullptr, nullptr, {0, 1, 4});
  tree->addstate(new state_c(3));
  s.prob->addSolution(patternAssembly(*s.puzzle, "1100 1"), tree, 0);
  s.prob->setShapeMaximum(1, 2);
  // Cutting slots 2 and 3 moves the piece of shape 2 from number 4 down to 2, and the tree must
  // follow the assembly. Raising the maximum to 3 afterwards moves it up again, to 3.
  EXPECT_EQ(s.prob->solutions[0]->separation->pieces, (std::vector<unsigned>{0, 1, 2}));
  s.prob->setShapeMaximum(1, 3);
  EXPECT_EQ(s.prob->solutions[0]->separation->pieces, (std::vector<unsigned>{0, 1, 3}));
  EXPECT_EQ(patternOf(*s.prob->solutions[0]->assembly), "1101");
}

TEST(ProblemCounts, GettersAndPieceNumbering) {
  // Maxima of 2 and 3 give five pieces: 0 and 1 belong to part 0, and 2 to 4 to part 1. Minima
  // play no role in the numbering.
  Solving s({{1, 1, 2}, {3, 0, 3}}, {});
  EXPECT_EQ(s.prob->getNumberOfPieces(), 5u);
  EXPECT_EQ(s.prob->getShapeMinimum(1), 1u);
  EXPECT_EQ(s.prob->getShapeMaximum(3), 3u);
  // A shape without a part has the maximum 0 here, whereas asking for its part id further down is
  // an error.
  EXPECT_EQ(s.prob->getShapeMaximum(2), 0u);
  EXPECT_EQ(s.prob->getShapeIdOfPart(1), 3u);
  EXPECT_EQ(s.prob->getPartIdForShape(3), 1u);
  EXPECT_EQ(s.prob->getPartMinimum(0), 1u);
  EXPECT_EQ(s.prob->getPartMaximum(1), 3u);
  EXPECT_EQ(s.prob->getPartShape(1), s.puzzle->getShape(3));
  // Shape 0 counts as used although no part has it, because it is the result.
  EXPECT_TRUE(s.prob->usesShape(0));
  EXPECT_TRUE(s.prob->usesShape(3));
  EXPECT_FALSE(s.prob->usesShape(2));
  // Both tables are indexed by piece number; piece 3, for example, is in part 1 at index 1.
  const unsigned parts[] = {0, 0, 1, 1, 1}, indices[] = {0, 1, 0, 1, 2};
  for (unsigned piece = 0; piece < 5; piece++) {
    EXPECT_EQ(s.prob->getPartIdToPieceId(piece), parts[piece]);
    EXPECT_EQ(s.prob->getPartIndexToPieceId(piece), indices[piece]);
  }
  EXPECT_EQ(errorOf([&] { s.prob->getPartIdToPieceId(5); }), "shape < parts.size()");
  EXPECT_EQ(errorOf([&] { s.prob->getPartIndexToPieceId(5); }), "shape < parts.size()");
  EXPECT_EQ(errorOf([&] { s.prob->getShapeIdOfPart(2); }), "shapeID < parts.size()");
  // Shape 2 is a valid shape that no part uses, and the message is just "0"; shape 5 fails the
  // range check before that and gives a different text.
  EXPECT_EQ(errorOf([&] { s.prob->getPartIdForShape(2); }), "0");
  EXPECT_EQ(errorOf([&] { s.prob->getPartIdForShape(5); }), "shapeId < puzzle.getNumberOfShapes()");
  EXPECT_EQ(errorOf([&] { s.prob->getShapeMinimum(5); }), "shape < puzzle.getNumberOfShapes()");
  EXPECT_EQ(errorOf([&] { s.prob->setShapeMaximum(5, 1); }), "shape < puzzle.getNumberOfShapes()");
  EXPECT_EQ(errorOf([&] { s.prob->setShapeMinimum(5, 1); }), "shape < puzzle.getNumberOfShapes()");
  EXPECT_EQ(errorOf([&] { s.prob->getPartShape(2); }), "partID < parts.size()");
  EXPECT_EQ(errorOf([&] { s.prob->getPartMaximum(2); }), "partID < parts.size()");
  // Neither the getters nor the refused setter calls may touch the solve state.
  EXPECT_EQ(s.prob->solveState, problem_c::SS_SOLVING);
}

TEST(ProblemParts, ExchangeMovesTheSecondPartsPiecesInFront) {
  // The first two parts have different lengths, so swapping them must move whole runs of pieces
  // and not single slots.
  Solving s({{1, 1, 2}, {2, 1, 1}, {3, 1, 1}}, {});
  // pieces A0 A1 B0 C0 placed at x = 0 .. 3; the tree names them all
  auto* tree = new separation_c(nullptr, nullptr, {0, 1, 2, 3});
  tree->addstate(new state_c(4));
  s.prob->addSolution(patternAssembly(*s.puzzle, "11 1 1"), tree, 0);

  // The two parts may be given in either order as long as they are neighbours.
  s.prob->exchangeParts(1, 0);
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{2, 1, 1}, {1, 1, 2}, {3, 1, 1}}));
  std::vector<int> xs;
  for (const placement_c& p : s.prob->solutions[0]->assembly->placements) xs.push_back(p.x);
  // The pieces now stand as B0 A0 A1 C0, and since each kept its place their x values read 2, 0,
  // 1, 3.
  EXPECT_EQ(xs, (std::vector<int>{2, 0, 1, 3}));
  // The tree's entries keep their order and only change numbers: A0 goes from 0 to 1, A1 from 1 to
  // 2, B0 from 2 to 0, and C0 stays 3.
  EXPECT_EQ(s.prob->solutions[0]->separation->pieces, (std::vector<unsigned>{1, 2, 0, 3}));
  EXPECT_EQ(s.prob->solveState, problem_c::SS_SOLVING);

  s.prob->exchangeParts(2, 2);
  // After the swap part 0 ends at piece 1 while part 2 starts at piece 3, so they aren't
  // neighbours. Exchanging a part with itself, as above, is accepted and does nothing.
  EXPECT_EQ(errorOf([&] { s.prob->exchangeParts(0, 2); }), "p1Start+p1Count == p2Start");
  EXPECT_EQ(errorOf([&] { s.prob->exchangeParts(3, 0); }), "partId1 < parts.size()");
  EXPECT_EQ(errorOf([&] { s.prob->exchangeParts(0, 3); }), "partId2 < parts.size()");
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{2, 1, 1}, {1, 1, 2}, {3, 1, 1}}));
}

TEST(ProblemParts, RemovedShapesRenumberTheParts) {
  Solving s({{0 + 1, 1, 1}}, {});
  s.prob->parts.clear();
  for (unsigned shape : {0u, 2u, 3u}) s.prob->parts.push_back(std::make_unique<part_c>(shape, 1, 1));
  // Moving the result from 0 to 4 sets the state back to unsolved, which is why SS_SOLVING has to
  // be assigned again afterwards.
  s.prob->setResultId(4);
  s.prob->solveState = problem_c::SS_SOLVING;
  // No part uses shape 1 and it isn't the result, so only ids above it move down by one: parts 0,
  // 2, 3 become 0, 1, 2 and the result goes from 4 to 3.
  s.puzzle->removeShape(1);
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{0, 1, 1}, {1, 1, 1}, {2, 1, 1}}));
  EXPECT_EQ(s.prob->getResultId(), 3u);
  EXPECT_EQ(s.prob->solveState, problem_c::SS_SOLVING);

  // Shape 3 is the result by now. Losing it leaves the marker UINT32_MAX, and the state turns
  // stale.
  s.puzzle->removeShape(3);
  EXPECT_FALSE(s.prob->resultValid());
  EXPECT_EQ(s.prob->result, UINT32_MAX);
  EXPECT_EQ(s.prob->solveState, problem_c::SS_STALE);

  // The part of shape 0 goes with its shape and the others move down. The marker for no result is
  // larger than any id but must not be lowered with them.
  s.puzzle->removeShape(0);
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{0, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(s.prob->result, UINT32_MAX);
}

TEST(ProblemParts, ExchangedShapesSwapTheirIds) {
  Solving s({{0, 1, 1}}, {"1"});
  // Written directly because setResultId would delete the stored solution that is checked below.
  s.prob->result = 1;
  // Result and part swap ids in opposite directions, 1 to 0 and 0 to 1, so an update that replaced
  // one id after the other would merge them.
  s.puzzle->exchangeShapes(0, 1);
  EXPECT_EQ(s.prob->getResultId(), 0u);
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{1, 1, 1}}));
  EXPECT_EQ(storedPatterns(*s.prob), (std::vector<std::string>{"1"}));
  s.puzzle->exchangeShapes(2, 2);
  s.puzzle->exchangeShapes(0, 1);
  s.puzzle->exchangeShapes(0, 1);
  EXPECT_EQ(s.prob->getResultId(), 0u);
  EXPECT_EQ(s.parts(), (std::vector<PartEntry>{{1, 1, 1}}));
}

TEST(ProblemResult, ResultEditsAndTheEditReset) {
  auto puzzle = cubePuzzle();
  addBox(*puzzle, 1, 1, 1);
  addBox(*puzzle, 2, 1, 1);
  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  EXPECT_FALSE(p.resultValid());
  EXPECT_EQ(errorOf([&] { p.getResultId(); }), "result < puzzle.getNumberOfShapes()");
  EXPECT_EQ(errorOf([&] { getResultShape(p); }), "problem.resultValid()");
  EXPECT_EQ(errorOf([&] { p.setResultId(2); }), "shape < puzzle.getNumberOfShapes()");

  p.setResultId(1);
  EXPECT_EQ(getResultShape(std::as_const(p)), puzzle->getShape(1));
  bool destroyed = false;
  ASSERT_EQ(p.setAssembler(std::make_unique<FakeSolver>(assembler_c::ERR_NONE, &destroyed)), assembler_c::ERR_NONE);
  p.addSolution(patternAssembly(*puzzle, ""));
  p.numAssemblies = 3;
  // Setting the result it already has counts as no change, so the solution and the state stay.
  p.setResultId(1);
  EXPECT_EQ(p.solutions.size(), 1u);
  EXPECT_EQ(p.solveState, problem_c::SS_SOLVING);

  // the edit reset keeps solutions but drops the solver, the saved position and the counters
  p.assemblerPosition = "pos";
  p.assemblerVersion = "1.6";
  p.numSolutions = 2;
  p.usedTime = 9;
  p.editProblem();
  EXPECT_EQ(p.solveState, problem_c::SS_STALE);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(p.assembler);
  EXPECT_EQ(p.assemblerPosition, "");
  EXPECT_EQ(p.assemblerVersion, "");
  EXPECT_EQ(p.numAssemblies, 0u);
  EXPECT_EQ(p.numSolutions, 0u);
  EXPECT_EQ(p.usedTime, 0u);
  EXPECT_EQ(p.solutions.size(), 1u);

  p.editProblem();
  EXPECT_EQ(p.solveState, problem_c::SS_STALE);
  p.solveState = problem_c::SS_UNSOLVED;
  // A problem that was never solved has nothing to go stale, so the edit leaves it unsolved;
  // makeUnknown, in contrast, turns even this state to SS_STALE.
  p.editProblem();
  EXPECT_EQ(p.solveState, problem_c::SS_UNSOLVED);
  p.makeUnknown();
  EXPECT_EQ(p.solveState, problem_c::SS_STALE);
  p.solveState = problem_c::SS_FINISHED;
  p.editProblem();
  EXPECT_EQ(p.solveState, problem_c::SS_STALE);

  // another result deletes the solutions and starts afresh
  p.numAssemblies = 4;
  p.setResultId(0);
  EXPECT_TRUE(p.solutions.empty());
  EXPECT_EQ(p.solveState, problem_c::SS_UNSOLVED);
  EXPECT_EQ(p.numAssemblies, 0u);
  p.solveState = problem_c::SS_STALE;
  p.clearResult();
  EXPECT_FALSE(p.resultValid());
  EXPECT_EQ(p.solveState, problem_c::SS_UNSOLVED);
}

TEST(ProblemColours, PairsAreKeyedByPieceThenResultColour) {
  auto puzzle = cubePuzzle();
  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  EXPECT_TRUE(p.placementAllowed(0, 0));
  // Colour numbers run from 0 for neutral up to and including the table size, so with an empty
  // table only 0 is accepted.
  EXPECT_EQ(errorOf([&] { p.allowPlacement(1, 0); }), "pc <= puzzle.colorNumber()");
  for (int i = 0; i < 3; i++) puzzle->addColor(i, i, i);
  // without pairs nothing but the neutral colour fits
  EXPECT_FALSE(p.placementAllowed(2, 3));
  EXPECT_TRUE(p.placementAllowed(0, 3));
  EXPECT_TRUE(p.placementAllowed(2, 0));
  p.allowPlacement(2, 3);
  p.allowPlacement(2, 3);
  p.allowPlacement(0, 1);
  // The key holds the piece colour less one in the upper 16 bits and the result colour less one
  // below: piece 2 and result 3 give (1 << 16) | 2. The repeated pair is stored once, and the pair
  // with neutral isn't stored, as it fits anyway.
  EXPECT_EQ(p.colorConstraints, (std::set<uint32_t>{(1u << 16) | 2}));
  EXPECT_TRUE(p.placementAllowed(2, 3));
  // Pairs have a direction: allowing piece colour 2 in result colour 3 says nothing about 3 in 2.
  EXPECT_FALSE(p.placementAllowed(3, 2));
  p.disallowPlacement(2, 3);
  EXPECT_TRUE(p.colorConstraints.empty());
  EXPECT_EQ(errorOf([&] { p.placementAllowed(4, 1); }), "pc <= puzzle.colorNumber()");
  EXPECT_EQ(errorOf([&] { p.disallowPlacement(1, 4); }), "res <= puzzle.colorNumber()");
}

TEST(ProblemGroups, SetPartGroupEditsTheFirstEntry) {
  Solving s({{1, 1, 3}}, {});
  s.prob->setPartGroup(0, 2, 1);
  s.prob->setPartGroup(0, 5, 2);
  s.prob->setPartGroup(0, 0, 3);
  s.prob->setPartGroup(0, 7, 0);
  // Group 0 and a count of 0 add no entry, so only groups 2 and 5 are there.
  ASSERT_EQ(s.prob->getNumberOfPartGroups(0), 2);
  s.prob->setPartGroup(0, 2, 3);
  EXPECT_EQ(s.prob->getPartGroupId(0, 0), 2);
  EXPECT_EQ(s.prob->getPartGroupCount(0, 0), 3);
  // A count of 0 removes an existing entry, and group 5 moves up to index 0.
  s.prob->setPartGroup(0, 2, 0);
  ASSERT_EQ(s.prob->getNumberOfPartGroups(0), 1);
  EXPECT_EQ(s.prob->getPartGroupId(0, 0), 5);
  EXPECT_EQ(s.prob->getPartGroupCount(0, 0), 2);
  EXPECT_EQ(errorOf([&] { s.prob->getPartGroupId(0, 1); }), "groupId < parts[partId]->groups.size()");
  EXPECT_EQ(errorOf([&] { s.prob->setPartGroup(1, 1, 1); }), "partId < parts.size()");
  EXPECT_EQ(errorOf([&] { s.prob->getNumberOfPartGroups(1); }), "partId < parts.size()");
  EXPECT_EQ(s.prob->solveState, problem_c::SS_SOLVING);
}

TEST(ProblemCopy, CopiesTheDefinitionOnly) {
  Solving s({{1, 1, 2}}, {"10"});
  s.puzzle->addColor(1, 2, 3);
  s.prob->allowPlacement(1, 1);
  s.prob->setPartGroup(0, 4, 2);
  s.prob->maxHoles = 3;
  s.prob->name = "named";
  s.prob->assemblerPosition = "pos";

  auto other = cubePuzzle();
  // The target has fewer shapes than the source but enough for the ids in use, 0 and 1. It has no
  // colours, and the colour pairs are copied all the same.
  for (unsigned i = 0; i < 3; i++) addBox(*other, 1, 1, 1);
  problem_c& copy = *other->getProblem(other->addProblem(s.prob));
  EXPECT_EQ(&copy.puzzle, other.get());
  EXPECT_EQ(copy.result, 0u);
  EXPECT_EQ(copy.colorConstraints, s.prob->colorConstraints);
  ASSERT_EQ(copy.parts.size(), 1u);
  EXPECT_EQ(copy.parts[0]->max, 2);
  EXPECT_EQ(copy.getPartGroupId(0, 0), 4);
  EXPECT_EQ(copy.maxHoles, 3);
  // The name, the solutions, the solve state and the saved position stay behind, although the
  // source has them set.
  EXPECT_EQ(copy.name, "");
  EXPECT_TRUE(copy.solutions.empty());
  EXPECT_EQ(copy.solveState, problem_c::SS_UNSOLVED);
  EXPECT_EQ(copy.assemblerPosition, "");
}
