// Comparing shapes, connectivity and bulk edits, on the cube grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"

namespace {

using cubetest::assertionOf;
using cubetest::box;
using cubetest::bytes;
using cubetest::Cell;
using cubetest::piece;
using cubetest::shape;
using cubetest::size;

// Compares small shapes on the cube grid, where the expected answers can be checked by hand. Tests
// build shapes through make() or the shared helpers, change single cells, and look at the answer
// or the raw cell bytes. A cell byte holds the state in its two low bits and the colour above
// them, which is why some calls see colours and others do not.
class VoxelCompare : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_CUBES};
  std::unique_ptr<voxel_c> make(unsigned x, unsigned y, unsigned z, voxel_type fill = 0) {
    return std::unique_ptr<voxel_c>(gt.getVoxel(x, y, z, fill));
  }
  // Works on a copy, so the shape passed in can be compared with the result.
  std::unique_ptr<voxel_c> turned(const voxel_c& v, unsigned t) {
    std::unique_ptr<voxel_c> w(gt.getVoxel(v));
    w->transform(t);
    return w;
  }
};

// The single cube sits at different places in boxes of different size; what counts is the part
// around the filled cells.
TEST_F(VoxelCompare, IdenticalInBBIgnoresThePositionOfTheBox) {
  auto a = piece(gt, {{0, 0, 0}});
  auto b = shape(gt, 5, 5, 5, {{3, 2, 1}});
  EXPECT_TRUE(a->identicalInBB(b.get(), true));
  EXPECT_TRUE(b->identicalInBB(a.get(), true));
}

TEST_F(VoxelCompare, IdenticalInBBCases) {
  // Two shapes with the answers expected without and with colours. The struct owns its shapes
  // through unique_ptr and can be moved but not copied, so shapes held in variables are handed
  // over with std::move.
  struct Case {
    const char* what;
    std::unique_ptr<voxel_c> a, b;
    bool plain, withColours;
  };
  std::vector<Case> cases;
  auto red = piece(gt, {{0, 0, 0}, {1, 0, 0}}), blue = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  red->setColor(1, 0, 0, 1);
  blue->setColor(1, 0, 0, 2);
  cases.push_back({"colours differ", std::move(red), std::move(blue), true, false});
  cases.push_back({"extent differs", piece(gt, {{0, 0, 0}, {1, 0, 0}}), piece(gt, {{0, 0, 0}, {0, 1, 0}}), false,
                   false});
  cases.push_back({"same extent, other cells", piece(gt, {{0, 0, 0}, {1, 1, 0}}), piece(gt, {{1, 0, 0}, {0, 1, 0}}),
                   false, false});
  auto variable = piece(gt, {{0, 0, 0}});
  variable->setState(0, 0, 0, voxel_c::VARIABLE);
  cases.push_back({"state differs", piece(gt, {{0, 0, 0}}), std::move(variable), false, false});
  // Empty shapes are equal whatever the size of their boxes, and also when one became empty
  // through set().
  cases.push_back({"two new empty shapes", make(3, 2, 1), make(2, 2, 2), true, true});
  auto emptied = piece(gt, {{0, 0, 0}});
  emptied->set(0, 0, 0, 0);
  cases.push_back({"new and recalculated empty shapes", make(3, 2, 1), std::move(emptied), true, true});
  cases.push_back({"empty and single cube", make(3, 2, 1), piece(gt, {{0, 0, 0}}), false, false});
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->identicalInBB(c.b.get(), false), c.plain) << c.what;
    EXPECT_EQ(c.a->identicalInBB(c.b.get(), true), c.withColours) << c.what;
    // The comparison must not depend on which shape is asked.
    EXPECT_EQ(c.b->identicalInBB(c.a.get(), true), c.withColours) << c.what << ", other way";
  }
}

TEST_F(VoxelCompare, IdenticalWithRots) {
  auto screw = piece(gt, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
  // Numbers below 24 are plain rotations, from 24 on they include a mirroring. A screw cannot be
  // rotated onto its mirror image, so the mirrored shape matches only when the first flag allows
  // mirroring.
  for (unsigned t : {0u, 5u, 23u}) EXPECT_TRUE(screw->identicalWithRots(turned(*screw, t).get(), false, true)) << t;
  auto mirrored = turned(*screw, 24);
  EXPECT_FALSE(screw->identicalWithRots(mirrored.get(), false, true));
  EXPECT_TRUE(screw->identicalWithRots(mirrored.get(), true, true));

  auto coloured = piece(gt, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
  coloured->setColor(0, 0, 0, 2);
  EXPECT_TRUE(screw->identicalWithRots(turned(*coloured, 7).get(), false, false));
  // The second flag makes colours count, and then no turn can help, since the screw has no cell of
  // colour 2.
  EXPECT_FALSE(screw->identicalWithRots(turned(*coloured, 7).get(), true, true));
  EXPECT_FALSE(screw->identicalWithRots(piece(gt, {{0, 0, 0}}).get(), true, false));
}

TEST_F(VoxelCompare, GetMirrorTransform) {
  auto screw = piece(gt, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
  // The answer is a number from 24 up that turns the first shape into the second, or 0 when there
  // is none. 0 can serve as "none" because it is itself no mirrored transformation.
  EXPECT_EQ(screw->getMirrorTransform(turned(*screw, 24).get()), 24);
  EXPECT_EQ(screw->getMirrorTransform(screw.get()), 0) << "no mirrored transformation keeps a screw";
  auto l = piece(gt, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});
  const unsigned char m = l->getMirrorTransform(l.get());
  EXPECT_GE(m, 24) << "a flat piece is its own mirror image";
  EXPECT_TRUE(l->identicalInBB(turned(*l, m).get(), true));
  // The first fitting mirrored transformation is answered.
  for (unsigned t = 24; t < m; t++) EXPECT_FALSE(turned(*l, t)->identicalInBB(l.get(), true)) << t;
}

TEST_F(VoxelCompare, EqualityComparesSizeAndBytesOnly) {
  auto a = piece(gt, {{0, 0, 0}, {1, 1, 0}}), b = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  // Hotspot, name and weight are changed on one shape only and must not affect the result.
  b->setHotspot(1, 1, 1);
  b->setName("other");
  b->setWeight(3);
  EXPECT_TRUE(*a == *b);
  // The same two cells in a box with one more layer in z.
  auto c = shape(gt, 2, 2, 2, {{0, 0, 0}, {1, 1, 0}});
  EXPECT_FALSE(*a == *c) << "size differs";
  b->setColor(0, 0, 0, 1);
  EXPECT_FALSE(*a == *b) << "whole bytes";
  gridType_c prisms(gridType_c::GRID_PRISMS);
  std::unique_ptr<voxel_c> prism(prisms.getVoxel(2, 2, 1, 0));
  prism->set(0, 0, 0, voxel_c::FILLED);
  prism->set(1, 1, 0, voxel_c::FILLED);
  EXPECT_TRUE(*a == *prism) << "the grid type is not compared";
}

// Kind 0 joins cells across faces, kind 1 also across edges and kind 2 also across corners. The
// pairs differ by one step along one, two or three axes. A shape with no member cells or a single
// one has nothing to join and counts as connected.
TEST_F(VoxelCompare, ConnectedByKind) {
  auto edge = piece(gt, {{0, 0, 0}, {1, 1, 0}});
  EXPECT_FALSE(edge->connected(0, false, 1, true));
  EXPECT_TRUE(edge->connected(1, false, 1, true));
  auto corner = piece(gt, {{0, 0, 0}, {1, 1, 1}});
  EXPECT_FALSE(corner->connected(1, false, 1, true));
  EXPECT_TRUE(corner->connected(2, false, 1, true));
  auto face = piece(gt, {{0, 0, 0}, {0, 0, 1}});
  EXPECT_TRUE(face->connected(0, false, 1, true));
  EXPECT_FALSE(face->connected(-1, false, 1, true)) << "a negative kind connects nothing";
  EXPECT_TRUE(make(3, 3, 3)->connected(0, false, 1, true)) << "no member cell";
  auto single = piece(gt, {{0, 0, 0}});
  EXPECT_TRUE(single->connected(-1, false, 1, true));
}

TEST_F(VoxelCompare, ConnectedCellsWithTheOutside) {
  // Members are the empty cells; the outside is a member too.
  auto ring = make(3, 3, 1, voxel_c::FILLED);
  // The ring is one cell thick, so the centre borders the outside through z alone. The last
  // argument decides whether the z sides of the box lead outside.
  ring->set(1, 1, 0, 0);
  EXPECT_TRUE(ring->connected(0, false, 0, true)) << "the centre reaches the outside through z";
  EXPECT_FALSE(ring->connected(0, false, 0, false)) << "but not when z does not lead outside";
  ring->set(1, 0, 0, 0);
  EXPECT_TRUE(ring->connected(0, false, 0, false)) << "an opening in y joins the outside";

  auto tube = make(3, 3, 3, voxel_c::FILLED);
  for (unsigned z = 0; z < 3; z++) tube->set(1, 1, z, 0);
  EXPECT_TRUE(tube->connected(0, false, 0, true)) << "the tube opens at both z ends";
  EXPECT_FALSE(tube->connected(0, false, 0, false)) << "z ends do not count";

  // Inverse: members are the cells that are not 1.
  auto box = make(3, 3, 3, voxel_c::FILLED);
  // A variable cell is not 1 and so is a member here, as is the outside. The filled shell around
  // it keeps the two apart.
  box->set(1, 1, 1, voxel_c::VARIABLE);
  EXPECT_FALSE(box->connected(0, true, 1, true));
}

TEST_F(VoxelCompare, UnionFindPartition) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  v->set(2, 0, 0, voxel_c::FILLED);
  // One entry per cell and a last one, index 3 here, that stands for everything outside the box.
  std::vector<int> tree(v->getXYZ() + 1);
  // A negative entry marks a root, other entries hold the index of the parent. Two cells are in
  // the same group when they reach the same root.
  auto root = [&](int i) {
    while (tree[i] >= 0) i = tree[i];
    return i;
  };
  // The call has to reset the tree itself: the vector starts as zeros, on which root() would loop
  // forever at entry 0, and the same vector is used again for the next two calls.
  v->unionFind(tree.data(), 0, false, 1, true);
  EXPECT_NE(root(0), root(2));
  EXPECT_EQ(tree[1], -1) << "non-member";
  EXPECT_EQ(tree[3], -1) << "outside is no member for value 1";

  v->unionFind(tree.data(), 0, false, 0, true);
  EXPECT_EQ(root(1), root(3)) << "the empty middle cell touches the outside";

  // The inverse of 0 takes the filled cells as members, and the outside, being empty, is none.
  v->unionFind(tree.data(), 0, true, 0, true);
  EXPECT_NE(root(0), root(2)) << "inverse of 0: the two filled cells, apart";
}

TEST_F(VoxelCompare, FillHoles) {
  // The centre has no way to the outside through other cells that are not filled, so it is filled.
  auto hollow = make(3, 3, 3, voxel_c::FILLED);
  hollow->set(1, 1, 1, 0);
  hollow->fillHoles(0);
  EXPECT_EQ(hollow->get(1, 1, 1), voxel_c::FILLED);

  auto open = make(3, 3, 3, voxel_c::FILLED);
  open->set(1, 1, 1, 0);
  // Opening the cell below the centre joins the hole to the outside in z.
  open->set(1, 1, 0, 0);
  const std::vector<voxel_type> before = bytes(*open);
  open->fillHoles(0);
  EXPECT_EQ(bytes(*open), before) << "a hole that reaches the surface stays";

  // Enclosed cells that are variable or coloured become plain filled.
  auto special = make(4, 3, 3, voxel_c::FILLED);
  special->set(1, 1, 1, voxel_c::VARIABLE);
  special->set(2, 1, 1, voxel_type(3 << 2 | voxel_c::FILLED));
  special->fillHoles(0);
  EXPECT_EQ(special->get(1, 1, 1), voxel_c::FILLED);
  EXPECT_EQ(special->get(2, 1, 1), voxel_c::FILLED);
}

TEST_F(VoxelCompare, FillHolesFollowsTheNeighbourKind) {
  // A hole that reaches the outside only across an edge.
  auto v = make(4, 4, 4, voxel_c::FILLED);
  // The three empty cells form a diagonal and touch at corners only, with (3, 3, 3) on the surface
  // of the box. Across faces each is a hole of its own, so the two inner ones are filled; across
  // corners the chain leads outside and all three stay.
  v->set(1, 1, 1, 0);
  v->set(2, 2, 2, 0);
  v->set(3, 3, 3, 0);
  auto byFaces = std::unique_ptr<voxel_c>(gt.getVoxel(*v)), byCorners = std::unique_ptr<voxel_c>(gt.getVoxel(*v));
  byFaces->fillHoles(0);
  EXPECT_EQ(byFaces->countState(voxel_c::EMPTY), 1u) << "only the corner cell on the surface stays";
  byCorners->fillHoles(2);
  EXPECT_EQ(byCorners->countState(voxel_c::EMPTY), 3u);
}

TEST_F(VoxelCompare, Neighbour) {
  auto v = make(3, 3, 3);
  // The neighbour across the lower z face carries a colour. The search compares the full byte, so
  // asking for a plain filled cell does not find it.
  v->set(1, 1, 0, voxel_type(2 << 2 | voxel_c::FILLED));
  const unsigned centre = v->getIndex(1, 1, 1);
  EXPECT_TRUE(v->neighbour(centre, voxel_type(2 << 2 | voxel_c::FILLED)));
  EXPECT_FALSE(v->neighbour(centre, voxel_c::FILLED)) << "whole bytes";
  EXPECT_FALSE(v->neighbour(v->getIndex(0, 0, 2), voxel_type(2 << 2 | voxel_c::FILLED)));
  // No wrapping at the box's edges: cell (2, 0, 0) is not next to (0, 1, 0).
  auto row = make(3, 2, 1);
  row->set(0, 1, 0, voxel_c::FILLED);
  // In a box 3 wide the cells (2, 0, 0) and (0, 1, 0) have the indices 2 and 3. They follow each
  // other in memory without touching in space.
  EXPECT_FALSE(row->neighbour(row->getIndex(2, 0, 0), voxel_c::FILLED));
  // A 3 by 3 by 3 box has the indices 0 to 26, so 27 is the first one refused.
  EXPECT_EQ(assertionOf([&] { v->neighbour(27, 0); }), "p<voxels");
}

TEST_F(VoxelCompare, ActionOnSpace) {
  // The expected bytes of the centre and of the other 26 cells after one action. All cells start
  // variable with colour 5, so a changed state and a lost colour can be told apart. In this box
  // the centre is the only inner cell; the flag chooses between it and the surface.
  struct Case {
    voxel_c::VoxelAction action;
    bool inside;
    voxel_type centre, surface;
  } cases[] = {
      {voxel_c::ACT_DECOLOR, true, voxel_c::VARIABLE, voxel_type(5 << 2 | voxel_c::VARIABLE)},
      {voxel_c::ACT_DECOLOR, false, voxel_type(5 << 2 | voxel_c::VARIABLE), voxel_c::VARIABLE},
      {voxel_c::ACT_FIXED, true, voxel_type(5 << 2 | voxel_c::FILLED), voxel_type(5 << 2 | voxel_c::VARIABLE)},
      {voxel_c::ACT_FIXED, false, voxel_type(5 << 2 | voxel_c::VARIABLE), voxel_type(5 << 2 | voxel_c::FILLED)},
      {voxel_c::ACT_VARIABLE, false, voxel_type(5 << 2 | voxel_c::VARIABLE), voxel_type(5 << 2 | voxel_c::VARIABLE)},
      {voxel_c::VoxelAction(3), false, voxel_type(5 << 2 | voxel_c::VARIABLE), voxel_type(5 << 2 | voxel_c::VARIABLE)},
  };
  for (const Case& c : cases) {
    auto v = make(3, 3, 3, voxel_type(5 << 2 | voxel_c::VARIABLE));
    v->actionOnSpace(c.action, c.inside);
    EXPECT_EQ(v->get(1, 1, 1), c.centre) << c.action << " " << c.inside;
    // The condition lets the centre pass here, as it was checked just above.
    for (unsigned p = 0; p < v->getXYZ(); p++)
      EXPECT_TRUE(p == v->getIndex(1, 1, 1) || v->get(p) == c.surface) << c.action << " " << c.inside << " " << p;
  }
}

TEST_F(VoxelCompare, ActionOnSpaceSurfaceIncludesCellsNextToEmptyOnes) {
  auto v = make(3, 3, 3, voxel_type(5 << 2 | voxel_c::FILLED));
  v->set(1, 1, 0, 0);
  // Emptying (1, 1, 0) exposes the centre through its lower face. It then counts as surface and
  // loses its colour but not its filled state.
  v->actionOnSpace(voxel_c::ACT_DECOLOR, false);
  EXPECT_EQ(v->get(1, 1, 1), voxel_c::FILLED) << "the centre touches the emptied cell";
}

TEST_F(VoxelCompare, UnionIntersect) {
  auto a = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  auto b = piece(gt, {{0, 0, 0}, {0, 1, 0}});
  // The target starts smaller than needed. It grows to 2 by 2 by 1 to cover both placed pieces,
  // but only the cell filled in both is set, at index 1.
  auto target = make(1, 1, 1);
  // a at (0, 0, 0) and b at (1, 0, 0) share the cell (1, 0, 0).
  ASSERT_TRUE(target->unionintersect(a.get(), 0, 0, 0, b.get(), 1, 0, 0));
  EXPECT_EQ(size(*target), (std::array<unsigned, 3>{2, 2, 1}));
  EXPECT_EQ(bytes(*target), (std::vector<voxel_type>{0, voxel_c::FILLED, 0, 0}));
  EXPECT_EQ(box(*target), (std::array<unsigned, 6>{1, 1, 0, 0, 0, 0}));

  auto apart = make(1, 1, 1);
  // At x = 3 the second piece starts beyond the first, which ends at x = 1, so the call answers
  // false before touching the target.
  EXPECT_FALSE(apart->unionintersect(a.get(), 0, 0, 0, b.get(), 3, 0, 0));
  EXPECT_EQ(size(*apart), (std::array<unsigned, 3>{1, 1, 1})) << "unchanged when the boxes do not overlap";

  // Boxes overlap but no cell is filled in both; variable cells do not count.
  auto variable = piece(gt, {{0, 0, 0}, {1, 0, 0}});
  variable->setState(1, 0, 0, voxel_c::VARIABLE);
  auto none = make(1, 1, 1);
  // The only place the pieces have in common is (1, 0, 0), which is variable in the first. A false
  // answer therefore does not promise an unchanged target: here it has already grown.
  EXPECT_FALSE(none->unionintersect(variable.get(), 0, 0, 0, b.get(), 1, 0, 0));
  EXPECT_EQ(size(*none), (std::array<unsigned, 3>{2, 2, 1})) << "grown all the same";

  // Coloured filled cells give plain filled cells.
  auto coloured = piece(gt, {{0, 0, 0}});
  coloured->setColor(0, 0, 0, 9);
  auto dst = make(3, 3, 3);
  // Cell (2, 2, 2) already fits in the 3 by 3 by 3 target, so its size stays.
  ASSERT_TRUE(dst->unionintersect(coloured.get(), 2, 2, 2, coloured.get(), 2, 2, 2));
  EXPECT_EQ(dst->get(2, 2, 2), voxel_c::FILLED);
  EXPECT_EQ(size(*dst), (std::array<unsigned, 3>{3, 3, 3}));
}

}  // namespace
