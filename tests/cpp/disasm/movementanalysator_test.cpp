// The move generator: successors, their order, weights, groups and
// combinations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "disasm_fixtures.h"
#include "disassemblernode.h"
#include "movementanalysator.h"

using namespace disasm_test;

namespace {

// Owns the references of the nodes a test collects.
class nodeList {
public:
  ~nodeList() {
    for (disassemblerNode_c* n : nodes) disassemblerNode_c::release(n);
  }
  disassemblerNode_c* add(disassemblerNode_c* n) {
    if (n) nodes.push_back(n);
    return n;
  }
  std::vector<disassemblerNode_c*> nodes;
};

std::vector<unsigned int> allPieces(const problem_c& p) {
  std::vector<unsigned int> v;
  for (unsigned int i = 0; i < p.getNumberOfPieces(); i++) v.push_back(i);
  return v;
}

// Which pieces a successor moved, relative to the node it came from, and by
// how much: "i:+x2" for piece i moved two steps along +x, "i:out-y" for a
// piece that left along -y.
std::string moveText(const disassemblerNode_c* n) {
  const disassemblerNode_c* from = n->getComefrom();
  std::ostringstream out;
  for (unsigned int i = 0; i < n->getPiecenumber(); i++) {
    const int v[3] = {n->getX(i), n->getY(i), n->getZ(i)};
    const int d[3] = {v[0] - from->getX(i), v[1] - from->getY(i), v[2] - from->getZ(i)};
    const bool removed = n->is_piece_removed(i);
    if (!removed && d[0] == 0 && d[1] == 0 && d[2] == 0) continue;
    const int* w = removed ? v : d;
    for (unsigned int a = 0; a < 3; a++)
      if (w[a] != 0) {
        out << i << ":" << (removed ? "out" : "") << (w[a] > 0 ? "+" : "-") << "xyz"[a];
        if (!removed) out << std::abs(w[a]);
        out << " ";
      }
  }
  return out.str();
}

// The moves of the first successor of the assembly with every piece taking
// part, or "none".
std::string firstMove(puzzleFixture& f, const assembly_c* a) {
  // The analysator keeps referring to the piece list while it searches.
  const std::vector<unsigned int> pieces = allPieces(f.problem());
  movementAnalysator_c m(f.problem());
  nodeList held;
  m.init_find(held.add(new disassemblerNode_c(a)), pieces);
  const disassemblerNode_c* first = held.add(m.find());
  return first ? moveText(first) : "none";
}

// Every successor's move text until `stop` says so or none is left.
template <class Stop>
std::vector<std::string> successors(movementAnalysator_c& m, Stop stop) {
  std::vector<std::string> texts;
  while (disassemblerNode_c* n = m.find()) {
    const bool last = stop(n);
    if (!last) texts.push_back(moveText(n));
    disassemblerNode_c::release(n);
    if (last) break;
  }
  return texts;
}

std::vector<std::string> allSuccessors(movementAnalysator_c& m) {
  return successors(m, [](const disassemblerNode_c*) { return false; });
}

// A closed box with a tunnel of cells x = 1 .. length at y = z = 1.
unsigned int tunnelBox(puzzleFixture& f, int length) {
  std::vector<cell> tunnel;
  for (int x = 1; x <= length; x++) tunnel.push_back({x, 1, 1});
  return f.block(unsigned(length + 2), 3, 3, tunnel);
}

// Piece 0 a closed box with a tunnel, then unit cubes in the tunnel at the
// given x.
struct tunnelPuzzle {
  tunnelPuzzle(int length, const std::vector<int>& cubesAt) {
    f.part(tunnelBox(f, length), 1);
    f.part(f.cube(), unsigned(cubesAt.size()));
    std::vector<place> places = {{0, 0, 0}};
    for (int x : cubesAt) places.push_back({x, 1, 1});
    assembly = makeAssembly(f, places);
    pieces = allPieces(f.problem());
  }
  puzzleFixture f;
  std::unique_ptr<assembly_c> assembly;
  std::vector<unsigned int> pieces;
};

}  // namespace

TEST(MovementAnalysator, FindBeforeInitFindGivesNothing) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  movementAnalysator_c m(f.problem());
  EXPECT_EQ(m.find(), nullptr);
}

TEST(MovementAnalysator, NoCacheForTheSphereGrid) {
  puzzleFixture f(gridType_c::GRID_SPHERES);
  f.part(f.shape({"#"}), 2);
  EXPECT_EQ(failedCheck([&] { movementAnalysator_c m(f.problem()); }), "cache");
}

TEST(MovementAnalysator, HeavierSideStays) {
  struct weightCase {
    int weightA, weightB;
    const char* first;
  };
  // A at x = 0, B at x = 1: A cannot leave along +x, B can.
  const weightCase cases[] = {
      {1, 1, "1:out+x "},
      {2, 1, "1:out+x "},
      {1, 2, "0:out-x "},
      {0, 0, "1:out+x "},
      // Both maxima start from 0, so negative weights count as 0.
      {-3, -1, "1:out+x "},
  };
  for (const weightCase& c : cases) {
    puzzleFixture f;
    f.part(f.shape({"#"}, c.weightA), 1);
    f.part(f.shape({"#"}, c.weightB), 1);
    auto a = makeAssembly(f, {{0, 0, 0}, {1, 0, 0}});
    const std::vector<unsigned int> pieces = allPieces(f.problem());
    movementAnalysator_c m(f.problem());
    nodeList held;
    auto start = held.add(new disassemblerNode_c(a.get()));
    m.init_find(start, pieces);
    auto first = held.add(m.find());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(moveText(first), c.first) << "weights " << c.weightA << ", " << c.weightB;
    EXPECT_EQ(first->getDirection(), c.first[0] == '0' ? 1 : 0);
    EXPECT_EQ(first->getAmount(), 30000);
    EXPECT_EQ(first->getMoveCount(), 1);
  }
}

TEST(MovementAnalysator, WeightsBelongToPieceNumbers) {
  // Piece 0 weighs 3, pieces 1 and 2 weigh 1. The list {2, 0} puts piece 2
  // at x = 0 and piece 0 at x = 1: piece 0 could leave along +x, but it is
  // the heavier one, so piece 2 leaves along -x instead.
  puzzleFixture f;
  f.part(f.shape({"#"}, 3), 1);
  f.part(f.shape({"#"}, 1), 2);
  movementAnalysator_c m(f.problem());
  const std::vector<unsigned int> pieces = {2, 0};
  nodeList held;
  auto start = held.add(new disassemblerNode_c(2));
  start->set(0, 0, 0, 0, 0);
  start->set(1, 1, 0, 0, 0);
  m.init_find(start, pieces);
  auto first = held.add(m.find());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(moveText(first), "0:out-x ");
}

TEST(MovementAnalysator, AHeavyFreePieceStaysAndTheOthersLeave) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  f.part(f.shape({"#"}, 5), 1);
  auto a = makeAssembly(f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(firstMove(f, a.get()), "0:out-x 1:out-x ");
}

TEST(MovementAnalysator, SlidingMovesByOneTwoThreeStepsThenTheNextPiece) {
  // Box, P at x = 1 and Q at x = 5 in a tunnel of five cells: P slides 1 to
  // 3 steps along +x, at 4 it would push Q; Q slides back the same way.
  tunnelPuzzle t(5, {1, 5});
  movementAnalysator_c m(t.f.problem());
  nodeList held;
  m.init_find(held.add(new disassemblerNode_c(t.assembly.get())), t.pieces);
  EXPECT_EQ(allSuccessors(m),
            (std::vector<std::string>{"1:+x1 ", "1:+x2 ", "1:+x3 ", "2:-x1 ", "2:-x2 ", "2:-x3 "}));
  EXPECT_EQ(m.find(), nullptr);
}

TEST(MovementAnalysator, EqualLengthMovesOfOneDirectionAreCombined) {
  // P at x = 1 and Q at x = 4 in a tunnel of seven cells: along +x P slides
  // up to 2 steps, Q up to 3; each new move is followed by its combinations
  // with the earlier moves of the same length.
  tunnelPuzzle t(7, {1, 4});
  movementAnalysator_c m(t.f.problem());
  nodeList held;
  m.init_find(held.add(new disassemblerNode_c(t.assembly.get())), t.pieces);
  const std::vector<std::string> plusX =
      successors(m, [](const disassemblerNode_c* n) { return n->getDirection() != 0; });
  EXPECT_EQ(plusX, (std::vector<std::string>{"1:+x1 ", "1:+x2 ", "2:+x1 ", "1:+x1 2:+x1 ", "2:+x2 ",
                                             "1:+x2 2:+x2 ", "2:+x3 "}));
}

TEST(MovementAnalysator, GroupsHoldAtMostHalfThePieces) {
  // A box and four cubes in a tunnel of six cells: five pieces, so groups of
  // at most two move.
  tunnelPuzzle t(6, {1, 2, 3, 4});
  movementAnalysator_c m(t.f.problem());
  nodeList held;
  m.init_find(held.add(new disassemblerNode_c(t.assembly.get())), t.pieces);
  const std::vector<std::string> all = allSuccessors(m);
  std::set<std::string> seen(all.begin(), all.end());
  for (const std::string& s : all) {
    const auto moved = std::count(s.begin(), s.end(), ' ');
    EXPECT_GE(moved, 1) << s;
    EXPECT_LE(moved, 2) << s;
    EXPECT_EQ(s.find("out"), std::string::npos) << s;
  }
  // The last two cubes move together, the last three never do.
  EXPECT_TRUE(seen.count("3:+x1 4:+x1 ")) << ::testing::PrintToString(all);
  EXPECT_TRUE(seen.count("3:+x2 4:+x2 "));
  EXPECT_TRUE(seen.count("4:+x2 "));
  EXPECT_FALSE(seen.count("2:+x1 3:+x1 4:+x1 "));
}

namespace {

// n unit cubes in a row along x.
struct rowPuzzle {
  explicit rowPuzzle(unsigned int n) {
    f.part(f.cube(), n);
    std::vector<place> places;
    for (unsigned int i = 0; i < n; i++) places.push_back({int(i), 0, 0});
    assembly = makeAssembly(f, places);
    pieces = allPieces(f.problem());
  }
  puzzleFixture f;
  std::unique_ptr<assembly_c> assembly;
  std::vector<unsigned int> pieces;
};

std::string removal(unsigned int from, unsigned int to, const char* dir) {
  std::string s;
  for (unsigned int i = from; i <= to; i++) s += std::to_string(i) + ":out" + dir + " ";
  return s;
}

class LongLists : public ::testing::TestWithParam<unsigned int> {};

}  // namespace

TEST_P(LongLists, RemovalsOfSinglePiecesThenOfGroups) {
  const unsigned int n = GetParam();
  rowPuzzle r(n);
  movementAnalysator_c m(r.f.problem());
  nodeList held;
  m.init_find(held.add(new disassemblerNode_c(r.assembly.get())), r.pieces);
  const std::vector<std::string> removals =
      successors(m, [](const disassemblerNode_c* s) { return !s->is_separation(); });

  std::vector<std::string> expected;
  const char* sideways[] = {"+y", "-y", "+z", "-z"};
  // Single pieces: the ends of the row along x, every piece sideways.
  expected.push_back(removal(n - 1, n - 1, "+x"));
  expected.push_back(removal(0, 0, "-x"));
  for (const char* d : sideways)
    for (unsigned int i = 0; i < n; i++) expected.push_back(removal(i, i, d));
  // Groups: a piece takes every piece in its way along, up to n / 2 pieces.
  for (unsigned int k = n - n / 2; k < n; k++) expected.push_back(removal(k, n - 1, "+x"));
  for (unsigned int k = 0; k < n / 2; k++) expected.push_back(removal(0, k, "-x"));
  for (const char* d : sideways)
    for (unsigned int i = 0; i < n; i++) expected.push_back(removal(i, i, d));
  EXPECT_EQ(removals, expected);
}

INSTANTIATE_TEST_SUITE_P(MaskAndFlags, LongLists, ::testing::Values(5u, 64u, 65u, 70u));

TEST(MovementAnalysator, IncrementalPreparationEqualsAFullOne) {
  tunnelPuzzle t(7, {1, 4});
  movementAnalysator_c chained(t.f.problem());
  movementAnalysator_c fresh(t.f.problem());
  nodeList held;
  auto start = held.add(new disassemblerNode_c(t.assembly.get()));
  chained.init_find(start, t.pieces);
  // Along every one of these moves the matrix of the successor is updated
  // from the start node's.
  for (int k = 0; k < 4; k++) {
    chained.init_find(start, t.pieces);
    for (int skip = 0; skip < k; skip++) disassemblerNode_c::release(chained.find());
    auto next = held.add(chained.find());
    ASSERT_NE(next, nullptr);
    chained.init_find(next, t.pieces);
    fresh.init_find(next, t.pieces);
    EXPECT_EQ(allSuccessors(chained), allSuccessors(fresh)) << moveText(next);
  }
}

TEST(MovementAnalysator, FindMatching) {
  tunnelPuzzle t(7, {1, 4});
  movementAnalysator_c m(t.f.problem());
  nodeList held;
  auto start = held.add(new disassemblerNode_c(t.assembly.get()));
  auto moved = held.add(m.findMatching(start, t.pieces, 1, 1, 0, 0));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moveText(moved), "1:+x1 ");
  EXPECT_EQ(moveText(held.add(m.findMatching(start, t.pieces, 2, -1, 0, 0))), "2:-x1 ");
  // P against the wall would take the box along: a group of two of three.
  EXPECT_EQ(m.findMatching(start, t.pieces, 1, -1, 0, 0), nullptr);
  EXPECT_EQ(m.findMatching(start, t.pieces, 1, 1, 1, 0), nullptr);
  EXPECT_EQ(m.findMatching(start, t.pieces, 1, 2, 0, 0), nullptr);
  EXPECT_EQ(failedCheck([&] { m.findMatching(start, t.pieces, 7, 1, 0, 0); }), "i < pcs.size()");
}

TEST(MovementAnalysator, CompleteFindGivesEveryDistinctUnitStep) {
  tunnelPuzzle t(7, {1, 4});
  movementAnalysator_c m(t.f.problem());
  nodeList held;
  auto start = held.add(new disassemblerNode_c(t.assembly.get()));
  auto stale = new disassemblerNode_c(3);
  stale->set(0, 0, 0, 0, 0);
  stale->set(1, 0, 0, 0, 0);
  stale->set(2, 0, 0, 0, 0);
  held.add(stale)->incRefCount();

  std::vector<disassemblerNode_c*> nodes = {stale};
  m.completeFind(start, t.pieces, &nodes);
  EXPECT_EQ(stale->getRefCount(), 1);

  // Positions of P and Q in the box: start (1, 4).
  std::set<std::pair<int, int>> found;
  for (disassemblerNode_c* n : nodes) {
    found.insert({n->getX(1) - n->getX(0), n->getX(2) - n->getX(0)});
    EXPECT_EQ(n->getAmount(), 1);
  }
  EXPECT_EQ(nodes.size(), found.size());
  EXPECT_EQ(found, (std::set<std::pair<int, int>>{{2, 4}, {1, 5}, {2, 5}, {1, 3}}));
  for (disassemblerNode_c* n : nodes) disassemblerNode_c::release(n);

  // Afterwards the step limit is gone again.
  m.init_find(start, t.pieces);
  const std::vector<std::string> plusX =
      successors(m, [](const disassemblerNode_c* n) { return n->getDirection() != 0; });
  EXPECT_EQ(plusX.size(), 7u);
}

TEST(MovementAnalysator, PieceListsAreCheckedAgainstTheProblem) {
  puzzleFixture f;
  f.part(f.cube(), 2);
  movementAnalysator_c m(f.problem());
  nodeList held;
  auto node = held.add(new disassemblerNode_c(2));
  node->set(0, 0, 0, 0, 0);
  node->set(1, 1, 0, 0, 0);
  const std::vector<unsigned int> unknownPiece = {0, 2};
  EXPECT_EQ(failedCheck([&] { m.init_find(node, unknownPiece); }), "p < piecenumber");
  const std::vector<unsigned int> tooShort = {0};
  EXPECT_EQ(failedCheck([&] { m.init_find(node, tooShort); }), "n <= piecenumber && searchnode->getPiecenumber() == n");
  const std::vector<unsigned int> good = {1, 0};
  EXPECT_EQ(failedCheck([&] { m.init_find(node, good); }), "");
  // Only the node whose successors were started counts.
  EXPECT_EQ(m.getSearchedNodes(), 1u);
  auto first = held.add(m.find());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(moveText(first), "1:out+x ");
}

TEST(MovementAnalysator, PartsWithoutPiecesTakeNoPieceNumbers) {
  // A part with maximum 0 (as a puzzle file may hold) between the two
  // cubes: piece 1 is the cube of the third part, which weighs 2.
  puzzleFixture f;
  const unsigned int light = f.shape({"#"}, 1), none = f.shape({"#"}, 0), heavy = f.shape({"#"}, 2);
  f.part(light, 1);
  f.problem().parts.push_back(std::make_unique<part_c>(uint16_t(none), 0, 0));
  f.part(heavy, 1);
  ASSERT_EQ(f.problem().getNumberOfPieces(), 2u);
  auto a = makeAssembly(f, {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(firstMove(f, a.get()), "0:out-x ");
}
