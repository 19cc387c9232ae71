// Search nodes and the two node sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "disasm_fixtures.h"
#include "disassemblerhashes.h"
#include "disassemblernode.h"

using namespace disasm_test;

namespace {

struct pieceAt {
  int x, y, z;
  unsigned int trans;
};

// A start node with the given pieces; the caller owns its reference.
disassemblerNode_c* startNode(const std::vector<pieceAt>& pieces) {
  // The new node already counts one reference: wrap it in a holder or release it by hand, never
  // both.
  auto n = new disassemblerNode_c(unsigned(pieces.size()));
  for (unsigned int i = 0; i < pieces.size(); i++) n->set(i, pieces[i].x, pieces[i].y, pieces[i].z, pieces[i].trans);
  return n;
}

// A successor of `from` with every piece shifted by its own vector.
disassemblerNode_c* shifted(disassemblerNode_c* from, const std::vector<cell>& shifts, int step = 1) {
  // Creating the successor also adds a reference to `from`, so `from` outlives a release by the
  // test. `step` is added to the move count of `from`, and `shifts` needs one entry for each piece
  // of `from`, because positions are computed from it index by index.
  auto n = new disassemblerNode_c(unsigned(shifts.size()), from, 0, 1, step);
  for (unsigned int i = 0; i < shifts.size(); i++) n->set(i, shifts[i].x, shifts[i].y, shifts[i].z);
  return n;
}

// Drops every reference the test holds at the end of its scope.
struct holder {
  // Each entry stands for one reference, so a node registered here must not also be released by
  // hand.
  std::vector<disassemblerNode_c*> nodes;
  // Returns its argument, so that a node can be registered in the expression that creates it.
  disassemblerNode_c* operator()(disassemblerNode_c* n) {
    nodes.push_back(n);
    return n;
  }
  // Releases in creation order, predecessors first. That works because a successor holds its own
  // reference to its predecessor.
  ~holder() {
    for (disassemblerNode_c* n : nodes) disassemblerNode_c::release(n);
  }
};

}  // namespace

TEST(DisassemblerNode, EqualityAndHashIgnoreACommonShift) {
  holder h;
  auto a = h(startNode({{0, 0, 0, 0}, {2, 1, 0, 3}, {-1, 4, 2, 7}}));
  // Every piece of `a` moved by (5, -2, 1): (2, 1, 0) becomes (7, -1, 1) and (-1, 4, 2) becomes
  // (4, 2, 3).
  auto b = h(startNode({{5, -2, 1, 0}, {7, -1, 1, 3}, {4, 2, 3, 7}}));
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->hash(), b->hash());

  // Each variant differs from `b` in a single value, so a comparison or hash that skipped that
  // value would show up under its name.
  struct variant {
    const char* what;
    std::vector<pieceAt> pieces;
  };
  const variant unequal[] = {
      {"another transformation of piece 0", {{5, -2, 1, 1}, {7, -1, 1, 3}, {4, 2, 3, 7}}},
      {"another transformation of piece 2", {{5, -2, 1, 0}, {7, -1, 1, 3}, {4, 2, 3, 8}}},
      {"piece 1 shifted alone", {{5, -2, 1, 0}, {8, -1, 1, 3}, {4, 2, 3, 7}}},
      {"piece 2 shifted along z alone", {{5, -2, 1, 0}, {7, -1, 1, 3}, {4, 2, 4, 7}}},
  };
  for (const variant& v : unequal) {
    auto c = h(startNode(v.pieces));
    EXPECT_FALSE(*a == *c) << v.what;
    EXPECT_NE(a->hash(), c->hash()) << v.what;
  }
}

TEST(DisassemblerNode, HashValues) {
  holder h;
  // A single piece has no offset to another one, so its position (3, 4, 5) leaves no trace in the
  // hash.
  EXPECT_EQ(h(startNode({{3, 4, 5, 7}}))->hash(), 7u + 402537276u);

  // Two pieces: piece 1 lies (2, -1, 3) from piece 0.
  uint32_t expected = 5u + 402537276u;
  // The offset is (12 - 10, 9 - 10, 13 - 10) = (2, -1, 3), followed by transformation 9. The
  // arithmetic must stay in uint32_t: -1 wraps modulo 2^32, and so do the products.
  expected = (((((expected + 2u) * 1343u) + uint32_t(-1)) * 923u + 3u) * 113u + 9u) * 23u;
  EXPECT_EQ(h(startNode({{10, 10, 10, 5}, {12, 9, 13, 9}}))->hash(), expected);

  // A removed piece takes part with its direction vector; transformation -1
  // is sign-extended.
  auto r = h(startNode({{0, 0, 0, 0}, {0, 0, 0, 0}}));
  // Piece 0 stands at the origin, so the direction (0, 1, 0) enters the expected value unchanged.
  r->setRemove(1, 0, 1, 0);
  expected = 0u + 402537276u;
  expected = (((((expected + 0u) * 1343u) + 1u) * 923u + 0u) * 113u + uint32_t(-1)) * 23u;
  EXPECT_EQ(r->hash(), expected);
}

TEST(DisassemblerNode, StoresRecomputeTheHash) {
  holder h;
  auto a = h(startNode({{0, 0, 0, 0}, {1, 0, 0, 0}}));
  // Reading the hash before each store matters: a stored value that was not refreshed would be
  // returned again below.
  const unsigned int before = a->hash();
  a->set(1, 2, 0, 0, 0);
  EXPECT_NE(a->hash(), before);
  a->set(1, 1, 0, 0, 0);
  EXPECT_EQ(a->hash(), before);
  // The direction equals the position piece 1 already has, so only the transformation, now -1, can
  // change the hash.
  a->setRemove(1, 1, 0, 0);
  EXPECT_NE(a->hash(), before);
}

TEST(DisassemblerNode, SuccessorShiftsItsPredecessor) {
  holder h;
  auto s = h(startNode({{1, 2, 3, 4}, {-5, 6, 7, 8}}));
  // Piece 1 goes from (-5, 6, 7) to (-3, 5, 7) and inherits transformation 8; the move count is 0
  // + 3.
  auto n = h(shifted(s, {{0, 0, 0}, {2, -1, 0}}, 3));
  EXPECT_EQ(n->getComefrom(), s);
  EXPECT_EQ(s->getRefCount(), 2);
  EXPECT_EQ(n->getMoveCount(), 3);
  EXPECT_EQ(n->getX(1), -3);
  EXPECT_EQ(n->getY(1), 5);
  EXPECT_EQ(n->getZ(1), 7);
  EXPECT_EQ(n->getTransformation(1), 8);
  EXPECT_EQ(n->getX(0), 1);
  EXPECT_FALSE(n->is_separation());

  auto m = h(shifted(n, {{0, 0, 0}, {0, 0, 0}}, 1));
  EXPECT_EQ(m->getMoveCount(), 4);
  // The direction overwrites the position, so getX(0) gives -1 afterwards instead of 1. One
  // removed piece is enough to make the node a separation.
  m->setRemove(0, -1, 0, 0);
  EXPECT_TRUE(m->is_piece_removed(0));
  EXPECT_FALSE(m->is_piece_removed(1));
  EXPECT_TRUE(m->is_separation());
  EXPECT_EQ(m->getX(0), -1);
}

TEST(DisassemblerNode, StartNodeFromAssemblyTakesPlacedPiecesOnly) {
  puzzleFixture f;
  const unsigned int c = f.cube();
  f.part(c, 3);
  // The unplaced piece is skipped and the later ones close up, so piece 1 of the node is piece 2
  // of the assembly.
  auto a = makeAssembly(f, {{4, 5, 6}, unplaced(), {-7, 8, 9}});
  holder h;
  auto n = h(new disassemblerNode_c(a.get()));
  ASSERT_EQ(n->getPiecenumber(), 2u);
  EXPECT_EQ(n->getX(1), -7);
  EXPECT_EQ(n->getZ(0), 6);
  EXPECT_EQ(n->getMoveCount(), 0);
  EXPECT_EQ(n->getComefrom(), nullptr);

  // 32766 is still accepted as a coordinate; it is the -32767 of the last piece that fails, the
  // limit being exclusive on both sides.
  auto far = makeAssembly(f, {{0, 0, 0}, {32766, 0, 0}, {0, 0, -32767}});
  EXPECT_EQ(failedCheck([&] { delete new disassemblerNode_c(far.get()); }),
            "abs(assm->getX(j)) < maxMove && abs(assm->getY(j)) < maxMove && abs(assm->getZ(j)) < maxMove");
}

TEST(DisassemblerNode, FailedChecks) {
  holder h;
  auto s = h(startNode({{0, 0, 0, 0}, {32765, 0, 0, 0}}));
  EXPECT_EQ(failedCheck([&] { s->set(0, 1, 1, 1); }), "comefrom");
  EXPECT_EQ(failedCheck([&] { delete new disassemblerNode_c(1, nullptr, 0, 1, 1); }), "comefrom");

  auto n = h(new disassemblerNode_c(2, s, 0, 1, 1));
  // 32765 + 1 = 32766 is the largest coordinate allowed. The empty string means that no check
  // failed.
  EXPECT_EQ(failedCheck([&] { n->set(1, 1, 0, 0); }), "");
  EXPECT_EQ(n->getX(1), 32766);
  // A shift counts from the predecessor and not from the value stored just before: 32765 + 2 =
  // 32767 is refused.
  EXPECT_EQ(failedCheck([&] { n->set(1, 2, 0, 0); }),
            "abs(comefrom->dat[4*i+0]+tx) < maxMove && abs(comefrom->dat[4*i+1]+ty) < maxMove && "
            "abs(comefrom->dat[4*i+2]+tz) < maxMove");
  EXPECT_EQ(failedCheck([&] { n->set(0, 0, -32767, 0); }),
            "abs(comefrom->dat[4*i+0]+tx) < maxMove && abs(comefrom->dat[4*i+1]+ty) < maxMove && "
            "abs(comefrom->dat[4*i+2]+tz) < maxMove");
  EXPECT_EQ(failedCheck([&] { n->set(2, 0, 0, 0); }), "i < piecenumber");
  EXPECT_EQ(failedCheck([&] { s->set(0, 0, 0, 32767, 0); }), "abs(x) < maxMove && abs(y) < maxMove && abs(z) < maxMove");
  EXPECT_EQ(failedCheck([&] { s->setRemove(0, -32767, 0, 0); }),
            "abs(x) < maxMove && abs(y) < maxMove && abs(z) < maxMove");
  EXPECT_EQ(failedCheck([&] { s->setRemove(5, 1, 0, 0); }), "i < piecenumber");
  EXPECT_EQ(failedCheck([&] { (void)s->getX(2); }), "nr < piecenumber");
  EXPECT_EQ(failedCheck([&] { (void)s->getTransformation(2); }), "nr < piecenumber");

  // Kept out of the holder because its count is brought to 0 by hand. decRefCount reports reaching
  // 0 but leaves the node alive, so it is deleted directly.
  auto lone = new disassemblerNode_c(1);
  EXPECT_TRUE(lone->decRefCount());
  EXPECT_EQ(failedCheck([&] { lone->decRefCount(); }), "refcount > 0");
  delete lone;
}

TEST(DisassemblerNode, ReplaceNodeTakesContentAndPath) {
  holder h;
  auto s1 = h(startNode({{0, 0, 0, 0}, {1, 0, 0, 0}}));
  auto s2 = h(startNode({{9, 9, 9, 0}, {10, 9, 9, 0}}));
  auto a = h(shifted(s1, {{0, 0, 0}, {1, 0, 0}}, 3));
  auto b = h(shifted(s2, {{0, 0, 0}, {1, 0, 0}}, 1));
  // In both nodes piece 1 lies (2, 0, 0) from piece 0, although they stand at different places and
  // have different predecessors.
  ASSERT_TRUE(*a == *b);
  (void)a->hash();
  (void)b->hash();
  // The check inside compares the stored hash values, which is why both hashes are computed first.
  a->replaceNode(b);
  EXPECT_EQ(a->getComefrom(), s2);
  EXPECT_EQ(a->getMoveCount(), 1);
  EXPECT_EQ(a->getX(0), 9);
  EXPECT_EQ(s1->getRefCount(), 1);
  // Held by the test, by `b` and now by `a`. The reference `a` had on `s1` is gone, and its own
  // count is untouched.
  EXPECT_EQ(s2->getRefCount(), 3);
  EXPECT_EQ(a->getRefCount(), 1);

  auto other = h(startNode({{0, 0, 0, 0}}));
  EXPECT_EQ(failedCheck([&] { a->replaceNode(other); }), "piecenumber == n->piecenumber");
  auto unlike = h(startNode({{0, 0, 0, 0}, {5, 0, 0, 0}}));
  (void)unlike->hash();
  EXPECT_EQ(failedCheck([&] { a->replaceNode(unlike); }), "hashValue == n->hashValue");
}

TEST(DisassemblerNode, LastReferenceDestroysTheChainBackToAHeldNode) {
  auto start = startNode({{0, 0, 0, 0}, {1, 0, 0, 0}});
  disassemblerNode_c* held = nullptr;
  disassemblerNode_c* end = start;
  // The first release in the loop consumes this extra reference, so the test keeps its own on
  // `start`.
  end->incRefCount();
  // Long enough that a recursive destruction would exhaust the stack.
  for (int k = 0; k < 200000; k++) {
    // The alternating shift keeps piece 1 at x = 0 or 1, so the long chain never reaches the
    // coordinate limit.
    disassemblerNode_c* next = shifted(end, {{0, 0, 0}, {k % 2 ? 1 : -1, 0, 0}});
    // From here on the successor alone keeps this node alive, unless the test holds it too.
    disassemblerNode_c::release(end);
    end = next;
    if (k == 1000) {
      held = end;
      held->incRefCount();
    }
  }
  EXPECT_EQ(held->getRefCount(), 2);
  EXPECT_EQ(start->getRefCount(), 2);
  // Destroys the nodes after `held` and stops there, since `held` still has the test's reference.
  // The nodes before it survive, so the count of `start` does not change.
  disassemblerNode_c::release(end);
  EXPECT_EQ(held->getRefCount(), 1);
  EXPECT_EQ(start->getRefCount(), 2);
  disassemblerNode_c::release(held);
  EXPECT_EQ(start->getRefCount(), 1);
  disassemblerNode_c::release(start);
}

TEST(NodeHash, InsertKeepsTheShorterPath) {
  holder h;
  auto s1 = h(startNode({{0, 0, 0, 0}, {1, 0, 0, 0}}));
  auto s2 = h(startNode({{4, 4, 4, 0}, {5, 4, 4, 0}}));

  struct insertCase {
    const char* what;
    int memberSteps;
    int offeredSteps;
    bool replaced;
  };
  const insertCase cases[] = {
      {"offered node is shorter", 3, 1, true},
      {"equal move counts", 2, 2, false},
      {"offered node is longer", 1, 4, false},
  };
  for (const insertCase& c : cases) {
    nodeHash set;
    auto member = h(shifted(s1, {{0, 0, 0}, {1, 0, 0}}, c.memberSteps));
    EXPECT_EQ(set.insert(member), nullptr) << c.what;
    EXPECT_EQ(member->getRefCount(), 2) << c.what;

    auto offered = h(shifted(s2, {{0, 0, 0}, {1, 0, 0}}, c.offeredSteps));
    // A duplicate is answered with the member already in the set, and no reference to the offered
    // node is taken. If the offered path is shorter, the member is rewritten in place, so pointers
    // to it stay valid.
    EXPECT_EQ(set.insert(offered), member) << c.what;
    EXPECT_EQ(offered->getRefCount(), 1) << c.what;
    EXPECT_EQ(member->getComefrom(), c.replaced ? s2 : s1) << c.what;
    EXPECT_EQ(member->getMoveCount(), c.replaced ? c.offeredSteps : c.memberSteps) << c.what;
    EXPECT_EQ(member->getX(0), c.replaced ? 4 : 0) << c.what;
    // Lookup goes by content, so the offered node is found although it was never stored.
    EXPECT_TRUE(set.contains(offered)) << c.what;

    set.clear();
    EXPECT_EQ(member->getRefCount(), 1) << c.what;
    EXPECT_FALSE(set.contains(offered)) << c.what;
  }
}

TEST(NodeHash, DestructorDropsTheReferences) {
  holder h;
  auto a = h(startNode({{0, 0, 0, 0}, {1, 0, 0, 0}}));
  auto b = h(startNode({{0, 0, 0, 0}, {2, 0, 0, 0}}));
  {
    nodeHash set;
    set.insert(a);
    set.insert(b);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(b->getRefCount(), 2);
  }
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(b->getRefCount(), 1);
}

TEST(CountingNodeHash, InsertAndScanNewestFirst) {
  holder h;
  countingNodeHash set;
  auto a = h(startNode({{0, 0, 0, 0}, {1, 0, 0, 0}}));
  auto b = h(startNode({{0, 0, 0, 0}, {2, 0, 0, 0}}));
  auto c = h(startNode({{0, 0, 0, 0}, {3, 0, 0, 0}}));
  // Its offset 9 - 7 = 2 matches that of `b`, so insert reports it as present and takes no
  // reference.
  auto copyOfB = h(startNode({{7, 0, 0, 0}, {9, 0, 0, 0}}));
  EXPECT_FALSE(set.insert(a));
  EXPECT_FALSE(set.insert(b));
  EXPECT_FALSE(set.insert(c));
  EXPECT_TRUE(set.insert(copyOfB));
  EXPECT_EQ(copyOfB->getRefCount(), 1);
  EXPECT_EQ(b->getRefCount(), 2);

  for (int round = 0; round < 2; round++) {
    // Allowed in the second round because the nullptr that ended the first scan also made it
    // inactive.
    set.initScan();
    EXPECT_EQ(set.nextScan(), c);
    EXPECT_EQ(set.nextScan(), b);
    EXPECT_EQ(set.nextScan(), a);
    EXPECT_EQ(set.nextScan(), nullptr);
  }

  // A member added during a scan is left to the next one.
  set.initScan();
  EXPECT_EQ(set.nextScan(), c);
  auto d = h(startNode({{0, 0, 0, 0}, {4, 0, 0, 0}}));
  EXPECT_FALSE(set.insert(d));
  EXPECT_EQ(set.nextScan(), b);
  EXPECT_EQ(set.nextScan(), a);
  EXPECT_EQ(set.nextScan(), nullptr);
  set.initScan();
  // Stops after one member on purpose: the scan stays active, which makes the next initScan fail.
  EXPECT_EQ(set.nextScan(), d);

  EXPECT_EQ(failedCheck([&] { set.initScan(); }), "!scanActive");
  // Clearing also ends the active scan, so nextScan fails until initScan is called again, and the
  // new scan over the empty set gives nullptr at once.
  set.clear();
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(d->getRefCount(), 1);
  EXPECT_EQ(failedCheck([&] { set.nextScan(); }), "scanActive");
  set.initScan();
  EXPECT_EQ(set.nextScan(), nullptr);
}
