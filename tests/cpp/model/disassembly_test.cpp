/*
 * Tests the tree of move sequences by which a puzzle comes apart, from number parsing up to whole
 * XML elements. separation_c nodes own state_c positions and up to two branches, and
 * separationInfo_c is a flat list of state counts built from such a tree or read from text. Small
 * builders make the trees, and several tests ask tree and flat list the same questions to keep
 * their answers in step. Failures are compared as message text through errorOf, which gives "no
 * error" when nothing is thrown. The tests share no objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "disassembly.h"
#include "model_test_support.h"

using namespace modeltest;

namespace {

// A separation of the given pieces with `states` states; piece i of the
// last state is moved away when removed[i] is set.
std::unique_ptr<separation_c> sep(unsigned states, std::unique_ptr<separation_c> removed = nullptr,
                                  std::unique_ptr<separation_c> left = nullptr,
                                  std::vector<unsigned> pieces = {0, 1}) {
  // The removed branch comes before the left one in this argument list, while lengths and move
  // texts are listed left branch first. A sequence of n states stands for n - 1 moves, so sep(1)
  // has none and sep(6) has five.
  auto s = std::make_unique<separation_c>(std::move(removed), std::move(left), pieces);
  for (unsigned i = 0; i < states; i++) {
    auto st = std::make_unique<state_c>(static_cast<unsigned>(pieces.size()));
    // x is the state's index and y the piece's, so no piece counts as removed: even in sep(10001)
    // the largest x is 10000, which is still within the limit.
    for (unsigned p = 0; p < pieces.size(); p++) st->set(p, int(i), int(p), 0);
    s->addstate(std::move(st));
  }
  return s;
}

// A chain of `depth` separations, each the left branch of the one before.
std::unique_ptr<separation_c> leftChain(unsigned depth, unsigned states) {
  std::unique_ptr<separation_c> s;
  // Each round moves the chain built so far into the left branch of a new separation, so the one
  // made last is the root. A depth of 0 gives a null pointer.
  for (unsigned i = 0; i < depth; i++) s = sep(states, nullptr, std::move(s));
  return s;
}

// Repeats a part with dots between, without one at either end: "2" three times gives "2.2.2", and
// a count of 0 gives an empty text.
std::string joined(const std::string& part, unsigned count) {
  std::string r;
  for (unsigned i = 0; i < count; i++) r += (i ? "." : "") + part;
  return r;
}

std::string numbersError(const std::string& text, unsigned slots, bool neg, std::vector<int>* out = nullptr) {
  // The slots start at 99, a value the table does not use, so a slot the parser left unwritten
  // cannot pass for a parsed 0.
  std::vector<int> v(slots, 99);
  const std::string e = errorOf([&] { getNumbers(text, v.begin(), v.end(), neg); });
  if (out) *out = v;
  return e;
}

}  // namespace

TEST(DisassemblyNumbers, GetNumbersTable) {
  // One parser call: the text, the number of slots to fill, whether '-' is accepted, and the
  // outcome. The values are compared for successful cases only, so the failing rows leave them
  // empty.
  struct Case {
    std::string text;
    unsigned slots;
    bool neg;
    std::string error;
    std::vector<int> values;
  };
  // The slots must be filled exactly, and runs of spaces count as one separator. A '-' is legal
  // only in front of its digits: "1-" is refused as one sign too many and "- 1" as a sign without
  // a number. In "1 -" the lone sign comes after the single slot has been filled and is accepted.
  // Without neg, '-' is just another character that is not allowed.
  const std::vector<Case> cases = {
      {"1 -2 3", 3, true, "no error", {1, -2, 3}},
      {"1 -2 3", 3, false, "not allowed character in disassembly", {}},
      {"1  2", 2, true, "no error", {1, 2}},
      {"  7 ", 1, false, "no error", {7}},
      {"1 2 3", 2, true, "too many numbers in disassembly", {}},
      {"1", 2, true, "too few number in disassembly", {}},
      {"", 1, true, "too few number in disassembly", {}},
      {"--1", 1, true, "too many '-' signs in disassembly number", {}},
      {"1-", 1, true, "too many '-' signs in disassembly number", {}},
      {"- 1", 1, true, "only '-' encountered in disassembly", {}},
      {"1 -", 1, true, "no error", {1}},
      {"1,2", 2, true, "not allowed character in disassembly", {}},
      {"-2147483648 2147483647", 2, true, "no error", {-2147483648, 2147483647}},
      {"2147483648", 1, true, "number too large in disassembly", {}},
      {"-2147483649", 1, true, "number too large in disassembly", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> values;
    EXPECT_EQ(numbersError(c.text, c.slots, c.neg, &values), c.error) << c.text;
    if (c.error == "no error") {
      EXPECT_EQ(values, c.values) << c.text;
    }
  }
  // The range follows the type of the slots, not a fixed limit: 2147483648 is too large for the
  // int slots above, while unsigned slots take values up to 4294967295 and refuse the next one.
  std::vector<unsigned> pieces(1);
  EXPECT_EQ(errorOf([&] { getNumbers("4294967295", pieces.begin(), pieces.end(), false); }), "no error");
  EXPECT_EQ(pieces[0], 4294967295u);
  EXPECT_EQ(errorOf([&] { getNumbers("4294967296", pieces.begin(), pieces.end(), false); }),
            "number too large in disassembly");
}

TEST(DisassemblyNumbers, ErrorsCarryNoPosition) {
  std::vector<int> v(1);
  try {
    getNumbers("x", v.begin(), v.end(), true);
    // Reached only if getNumbers accepted the text, as a test without this line would then pass
    // unnoticed.
    FAIL();
  } catch (const xmlParserException_c& e) {
    // The full what() text is compared here because the tables above hold the bare message without
    // its prefix. A position appended to the message would break the equality.
    EXPECT_STREQ(e.what(), "Xml Parser Exception : not allowed character in disassembly");
  }
}

// A piece counts as removed as soon as one coordinate lies strictly beyond 10000 in either
// direction, so 10000 itself stays and 10001 is gone. Piece 4 has x = 0 and z = -20000, which
// shows that x alone does not decide.
TEST(DisassemblyState, RemovedBeyondTenThousand) {
  state_c s(6);
  const int values[] = {10000, -10000, 10001, -10001, 0, 5};
  for (unsigned i = 0; i < 6; i++) s.set(i, i == 4 ? 0 : values[i], 0, i == 4 ? -20000 : 0);
  const bool removed[] = {false, false, true, true, true, false};
  for (unsigned i = 0; i < 6; i++) EXPECT_EQ(s.pieceRemoved(i), removed[i]) << i;
  // Index 6 is one past the last of the six pieces. Reading, writing and copying with a wrong
  // piece count each stop at a check, whose condition is the text compared.
  EXPECT_EQ(errorOf([&] { s.pieceRemoved(6); }), "i < dx.size()");
  EXPECT_EQ(errorOf([&] { s.set(6, 0, 0, 0); }), "piece < dx.size()");
  EXPECT_EQ(errorOf([&] { state_c copy(&s, 5); }), "dx.size() == pn && dy.size() == pn && dz.size() == pn");
}

TEST(DisassemblyState, ElementRoundTripAndErrors) {
  // Piece 1 is not set on purpose: its zeros in the saved text show that a new state starts with
  // all pieces at the origin.
  state_c s(3);
  s.set(0, -1, 2, 3);
  s.set(2, 20000, 0, -7);
  const std::string text = xmlOf([&](xmlWriter_c& xml) { s.save(xml, 3); });
  EXPECT_EQ(text, "<state>\n <dx>-1 0 20000</dx>\n <dy>2 0 0</dy>\n <dz>3 0 -7</dz>\n</state>\n");
  Reader r(text);
  state_c back(*r, 3);
  EXPECT_EQ(back.dx, s.dx);
  EXPECT_EQ(back.dy, s.dy);
  EXPECT_EQ(back.dz, s.dz);

  struct Case {
    std::string xml;
    std::string error;
  };
  // Each state is read for one piece, so "1 2" is one number too many, and an empty dz or one
  // holding only an element is one too few. A wrong tag in place of dz is reported differently
  // from a dz that is absent, and nothing may follow once the three are read.
  const std::vector<Case> cases = {
      {"<state><dx>1</dx><dy>2</dy></state>", "disassembly state needs dx, dy and dz subnode"},
      {"<state><dx>1</dx><dy>2</dy><dz>1 2</dz></state>", "too many numbers in disassembly"},
      {"<state><dx>1</dx><dy>2</dy><dz></dz></state>", "too few number in disassembly"},
      {"<state><dx>1</dx><dy>2</dy><dz><q/></dz></state>", "too few number in disassembly"},
      {"<state><dx>1</dx><dy>2</dy><dq>3</dq></state>", "unexpected type"},
      {"<state><dx>1</dx><dy>2</dy><dz>3</dz><dq/></state>", "expected: END_TAGstate"},
      {"<state><dx>1</dx><dx>4</dx><dy>2</dy><dz>3</dz></state>", "no error"},
  };
  for (const Case& c : cases) {
    Reader rc(c.xml);
    EXPECT_EQ(errorOf([&] { state_c st(*rc, 1); }), c.error) << c.xml;
  }
}

TEST(DisassemblyMoves, MovesTextBranchRules) {
  // The sum of moves covers the whole tree, while the text leaves out branches without a
  // multi-move sequence.
  struct Case {
    std::string name;
    std::unique_ptr<separation_c> tree;
    std::string text;
    unsigned moves;
  };
  std::vector<Case> cases;
  cases.push_back({"single state", sep(1), "0", 0});
  // root of 5 moves; its left branch needs 1 move and has a removed branch
  // of 3 moves; the root's removed branch holds only single moves
  cases.push_back({"5.1.3", sep(6, sep(2, sep(2)), sep(2, sep(4))), "5.1.3", 5 + 1 + 1 + 1 + 3});
  // All four sequences below the root are single moves, so the text stops at "7" although the sum
  // is 7 + 1 + 1 + 1 + 1 = 11.
  cases.push_back({"single moves below", sep(8, sep(2, sep(2)), sep(2, nullptr, sep(2))), "7", 11});
  // The left branch itself needs one move, but it is listed because a sequence of two moves lies
  // below it. The removed branch has a single move and is left out.
  cases.push_back({"multi move deep in the left branch", sep(8, sep(2), sep(2, nullptr, sep(3))), "7.1.2", 11});
  // The left branch needs one move and is skipped, so the 3 belongs to the removed branch. The sum
  // still counts the skipped move: 2 + 3 + 1 = 6.
  cases.push_back({"removed branch only", sep(3, sep(4), sep(2)), "2.3", 6});
  cases.push_back({"both branches", sep(3, sep(4), sep(5)), "2.4.3", 9});
  for (const Case& c : cases) {
    EXPECT_EQ(c.tree->movesText(), c.text) << c.name;
    EXPECT_EQ(c.tree->sumMoves(), c.moves) << c.name;
    const separationInfo_c info(c.tree.get());
    EXPECT_EQ(info.movesText(), c.text) << c.name;
    EXPECT_EQ(info.sumMoves(), c.moves) << c.name;
    // The flat list writes a 0 for every absent branch. A binary tree of n nodes has n + 1 absent
    // branches, which makes 2n + 1 entries, for example 3 for a single separation.
    EXPECT_EQ(info.getNumSequences(), 2 * c.tree->getNumSequences() + 1) << c.name;
  }
}

TEST(DisassemblyMoves, TextStopsWhenFewerThanFiveCharactersRemain) {
  // 2 moves per separation: "2" and "." per level; the room rule ends the
  // text after 127 numbers (253 characters)
  const auto deep = leftChain(200, 3);
  const std::string expected = joined("2", 127);
  EXPECT_EQ(deep->movesText(), expected);
  EXPECT_EQ(separationInfo_c(deep.get()).movesText(), expected);

  // a number that does not fit is cut to the room
  const auto wide = sep(10001);
  char buf[8];
  // 10001 states are 10000 moves. The room of 4 includes the terminating zero, so three digits are
  // kept, and the returned length counts the characters written, not the five digits of the full
  // number.
  EXPECT_EQ(wide->movesText2(buf, 4), 3);
  EXPECT_STREQ(buf, "100");
  EXPECT_EQ(separationInfo_c(wide.get()).movesText2(buf, 4, 0), 3);
  EXPECT_STREQ(buf, "100");
}

TEST(DisassemblyMoves, MissingStatesFailTheChecks) {
  // Pieces without any state are a legal object but not one that can be measured, since the number
  // of moves is the number of states less one.
  separation_c empty(nullptr, nullptr, {0, 1});
  EXPECT_EQ(errorOf([&] { empty.sumMoves(); }), "states.size()");
  EXPECT_EQ(errorOf([&] { empty.movesText(); }), "states.size() > 0");
  EXPECT_EQ(errorOf([&] { empty.addstate(new state_c(3)); }), "st->getPiecenumber() == pieces.size()");
  // The refused state of three pieces must not have been stored in the separation of two.
  EXPECT_TRUE(empty.states.empty());
}

TEST(DisassemblySequences, PreOrderCountsOfBothRecords) {
  // root(4) with left(3, its removed 5) and removed(2)
  const auto tree = sep(4, sep(2), sep(3, sep(5)));
  EXPECT_EQ(tree->getNumSequences(), 4u);
  // Pre-order with the left branch first: root 4, left 3, the removed branch of left 5, then the
  // root's removed branch 2. The index 4 is past the end and gives 0, not an error.
  const unsigned lengths[] = {4, 3, 5, 2, 0};
  for (unsigned i = 0; i < 5; i++) EXPECT_EQ(tree->getSequenceLength(i), lengths[i]) << i;

  const separationInfo_c info(tree.get());
  // Each node writes its count, then its left branch, then its removed branch, with 0 for an
  // absent one. So 3, 0, 5, 0, 0 is the left branch: no left of its own, and a removed leaf of 5
  // states.
  EXPECT_EQ(info.values, (std::vector<uint32_t>{4, 3, 0, 5, 0, 0, 2, 0, 0}));
  EXPECT_EQ(info.getSequenceLength(2), 0u);
  EXPECT_EQ(info.getSequenceLength(9), 0u);
  // The argument is an index into the values. Index 6 is the root's removed branch with 2 states,
  // a single move.
  EXPECT_TRUE(info.containsMultiMoves(0));
  EXPECT_FALSE(info.containsMultiMoves(6));
  EXPECT_TRUE(tree->containsMultiMoves());
  EXPECT_FALSE(sep(2, sep(2))->containsMultiMoves());

  // The temporary tree is destroyed at the end of this statement, so the record has to keep its
  // own numbers and no pointer to the tree.
  const separationInfo_c single(sep(1).get());
  EXPECT_EQ(single.values, (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_EQ(single.getNumSequences(), 3u);
}

TEST(DisassemblySequences, CompareByTheFirstDifferingSequence) {
  // In pre-order the three trees read 4 3 2, 4 2 2 and 4 3. The second loses to the first at 2
  // against 3, the third where it has ended and a 2 is still to come.
  const auto a = sep(4, sep(2), sep(3));
  const auto fewer = sep(4, sep(2), sep(2));
  const auto shorter = sep(4, nullptr, sep(3));
  EXPECT_EQ(a->compare(a.get()), 0);
  EXPECT_EQ(fewer->compare(a.get()), -1);
  EXPECT_EQ(a->compare(fewer.get()), 1);
  EXPECT_EQ(shorter->compare(a.get()), -1);
  const separationInfo_c info(a.get());
  EXPECT_EQ(info.compare(&info), 0);
  // the compact record also counts its 0 markers
  EXPECT_NE(info.compare(a.get()), 0);
}

TEST(DisassemblyRenumbering, WholeTreeIsRenumbered) {
  auto tree = sep(2, sep(2, nullptr, nullptr, {5}), sep(2, nullptr, nullptr, {1, 3}), {1, 3, 5});
  // Swapping 1 and 5 has to reach both branches as well, because each separation keeps its own
  // list of piece numbers.
  tree->exchangeShape(1, 5);
  EXPECT_EQ(tree->pieces, (std::vector<unsigned>{5, 3, 1}));
  EXPECT_EQ(tree->removed->pieces, (std::vector<unsigned>{1}));
  EXPECT_EQ(tree->left->pieces, (std::vector<unsigned>{5, 3}));

  // Numbers from 3 upwards move up by 2 to make room, so 5, 3, 1 becomes 7, 5, 1.
  tree->addNonPlacedPieces(3, 2);
  EXPECT_EQ(tree->pieces, (std::vector<unsigned>{7, 5, 1}));
  // The range 0 to 1 contains piece 1, which is still in use. The root's list is compared again
  // afterwards to show that the refused call left it as it was.
  EXPECT_EQ(errorOf([&] { tree->removePieces(0, 2); }), "pieces[i] < from || pieces[i] >= from+cnt");
  EXPECT_EQ(tree->pieces, (std::vector<unsigned>{7, 5, 1}));
  // Numbers 2 and 3 are unused here, so the call only closes the gap: 7 and 5 drop by 2, and 1
  // lies below the range and stays.
  tree->removePieces(2, 2);
  EXPECT_EQ(tree->pieces, (std::vector<unsigned>{5, 3, 1}));
  EXPECT_EQ(tree->left->pieces, (std::vector<unsigned>{5, 3}));
  EXPECT_EQ(tree->removed->pieces, (std::vector<unsigned>{1}));
}

// ----------------------------------------------------------- file elements

namespace {

// Root of pieces 0, 1, 2 whose last state moves piece 2 away; the removed
// branch holds piece 2 alone, the left branch pieces 0 and 1.
std::unique_ptr<separation_c> fileTree() {
  auto left = sep(3, sep(1, nullptr, nullptr, {1}), sep(1, nullptr, nullptr, {0}), {0, 1});
  // Beyond the limit in y, this takes piece 1 away from the left branch's pieces, so its own
  // branches hold piece 1 and piece 0.
  left->states.back()->set(1, 0, 20000, 0);
  auto root = std::make_unique<separation_c>(sep(1, nullptr, nullptr, {2}), std::move(left),
                                             std::vector<unsigned>{0, 1, 2});
  auto last = std::make_unique<state_c>(3);
  last->set(2, -20000, 0, 0);
  // The end state is added before the start state. In the opposite order the state without a
  // removed piece would be last, and the reader refuses branches below such a state.
  root->addstate(std::move(last));
  root->addstate(std::make_unique<state_c>(3));
  return root;
}

std::string stateXml(const std::string& dx, const std::string& dy, const std::string& dz) {
  return "<state><dx>" + dx + "</dx><dy>" + dy + "</dy><dz>" + dz + "</dz></state>";
}

}  // namespace

TEST(DisassemblyElements, SeparationRoundTrip) {
  const auto tree = fileTree();
  const std::string text = xmlOf([&](xmlWriter_c& xml) { tree->save(xml, 0); });
  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind("<separation>\n <pieces count=\"3\">0 1 2</pieces>\n", 0), 0u);
  EXPECT_NE(text.find("<separation type=\"removed\">"), std::string::npos);
  // The file holds the removed branch before the left one, the reverse of the pre-order used for
  // lengths.
  EXPECT_LT(text.find("type=\"removed\""), text.find("type=\"left\""));

  Reader r(text);
  separation_c back(*r, 3);
  EXPECT_EQ(back.getNumSequences(), tree->getNumSequences());
  EXPECT_EQ(back.movesText(), tree->movesText());
  EXPECT_EQ(back.left->pieces, tree->left->pieces);
  // Comparing the saved texts covers all states and both branches in one go, for the tree read
  // back and for the deep copy below.
  EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { back.save(xml, 0); }), text);

  const separation_c copy(tree.get());
  EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { copy.save(xml, 0); }), text);
}

TEST(DisassemblyElements, SeparationReaderErrors) {
  const std::string pieces2 = "<pieces count=\"2\">0 1</pieces>";
  const std::string still = stateXml("0 0", "0 0", "0 0");
  // Piece 1 at x = 30000 is beyond the limit, so this state splits the two pieces into one for
  // each branch, matching left1 and removed1.
  const std::string apart = stateXml("0 30000", "0 0", "0 0");
  const std::string left1 = "<separation type=\"left\"><pieces count=\"1\">0</pieces>" + stateXml("0", "0", "0") +
                            "</separation>";
  const std::string removed1 = "<separation type=\"removed\"><pieces count=\"1\">1</pieces>" +
                               stateXml("0", "0", "0") + "</separation>";
  struct Case {
    std::string body;
    std::string error;
  };
  // The order is pieces, states, then branches, with at most one branch of each type. The last
  // state decides what the branches hold, so a branch after the still state fails because no piece
  // was moved away. Unknown elements are skipped.
  const std::vector<Case> cases = {
      {pieces2 + still + apart + removed1 + left1, "no error"},
      {pieces2 + still + "<unknown><x/></unknown>", "no error"},
      {still + pieces2, "there must be a pieces array before the states"},
      {pieces2 + apart + left1 + still, "there are states behind the sub separations"},
      {pieces2 + apart + left1 + left1, "more than one left branch in disassembly"},
      {pieces2 + apart + removed1 + removed1, "more than one removed branch in disassembly"},
      {"<pieces>0 1</pieces>", "pieces node needs a 'count' attribute"},
      {"<pieces count=\"3\">0 1 2</pieces>", "the number of pieces in the count array is not as expected"},
      {pieces2, "there are no state nodes in the separation"},
      {pieces2 + apart + "<separation><pieces count=\"1\">1</pieces></separation>",
       "sub-sepatations need to have a type field"},
      {pieces2 + apart + "<separation type=\"up\"/>", "subnodes must have either left or removed type"},
      {pieces2 + still + removed1, "there need to be pieces in both parts of the tree"},
      {pieces2 + removed1, "a sub separation needs a state before it"},
      {"<pieces count=\"2\">1 1</pieces>", "the pieces of a separation must be distinct"},
      {"<pieces count=\"2\">0 -1</pieces>", "not allowed character in disassembly"},
      {pieces2 + stateXml("0 1", "0", "0 0"), "too few number in disassembly"},
  };
  for (const Case& c : cases) {
    Reader r("<separation>" + c.body + "</separation>");
    EXPECT_EQ(errorOf([&] { separation_c s(*r, 2); }), c.error) << c.body;
  }
}

TEST(DisassemblyElements, SeparationInfoReader) {
  struct Case {
    std::string text;
    std::string error;
    std::vector<uint32_t> values;
  };
  // Reading needs at least one complete tree: "3 0" ends before the removed branch, while "0"
  // alone is a complete, empty one. Two spaces in a row yield a 0 between them, so "3  0" is read
  // as 3 0 0, and a letter after the digits is dropped.
  const std::vector<Case> cases = {
      {"3 0 0", "no error", {3, 0, 0}},
      {"3 0", "the tree in the disassemblyInformation tag is incomplete", {}},
      {"3 0 0 7", "no error", {3, 0, 0, 7}},
      {"3  0", "no error", {3, 0, 0}},
      {"4a 0 0", "no error", {4, 0, 0}},
      {"0", "no error", {0}},
      {"4294967295 0 0", "no error", {4294967295u, 0, 0}},
      {"4294967296 0 0", "number too large in the disassemblyInformation tag", {}},
  };
  for (const Case& c : cases) {
    Reader r("<separationInfo>" + c.text + "</separationInfo>");
    std::vector<uint32_t> values;
    EXPECT_EQ(errorOf([&] { values = separationInfo_c(*r).values; }), c.error) << c.text;
    if (c.error == "no error") {
      EXPECT_EQ(values, c.values) << c.text;
    }
  }

  Reader extra("<separationInfo>3 0 0 7</separationInfo>");
  const separationInfo_c withExtra(*extra);
  // The value behind the complete tree is kept and counted, but the walk from the root does not
  // reach it: 3 states give "2".
  EXPECT_EQ(withExtra.getNumSequences(), 4u);
  EXPECT_EQ(withExtra.movesText(), "2");

  Reader empty("<separationInfo>0</separationInfo>");
  const separationInfo_c emptyTree(*empty);
  // The lone 0 marks an absent root, which gives an empty text and no moves, unlike a separation_c
  // without states, which fails its checks.
  EXPECT_EQ(emptyTree.movesText(), "");
  EXPECT_EQ(emptyTree.sumMoves(), 0u);

  const separationInfo_c info(fileTree().get());
  const std::string text = xmlOf([&](xmlWriter_c& xml) { info.save(xml); });
  // Five separations give 11 entries: root 2, left 3 with its two leaves 1 0 0, then the root's
  // removed leaf 1 0 0.
  EXPECT_EQ(text, "<separationInfo>2 3 1 0 0 1 0 0 1 0 0</separationInfo>\n");
  Reader back(text);
  EXPECT_EQ(separationInfo_c(*back).values, info.values);
}
