// Shape core: construction, cells, bounding box, caches and whole-box edits,
// on the cube grid.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <stdexcept>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"

namespace {

using cubetest::assertionOf;
using cubetest::box;
using cubetest::bytes;
using cubetest::hotspot;
using cubetest::size;
using Box = std::array<unsigned, 6>;  // min x, max x, min y, max y, min z, max z

class VoxelCore : public ::testing::Test {
protected:
  // Shapes keep a pointer to this grid (getGridType() returns &gt), so it has to outlive them. As
  // a member it is destroyed after the locals of the test body.
  gridType_c gt{gridType_c::GRID_CUBES};

  // getVoxel returns a raw pointer that the caller owns, so it is wrapped at once.
  std::unique_ptr<voxel_c> make(unsigned x, unsigned y, unsigned z, voxel_type fill = 0) {
    return std::unique_ptr<voxel_c>(gt.getVoxel(x, y, z, fill));
  }

  // Every cached entry reads "not computed": a fresh query of any
  // transformation computes it from the current cells.
  static std::array<int, 9> entry(const voxel_c& v, unsigned t) {
    std::array<int, 9> e{};
    v.getHotspot(t, &e[0], &e[1], &e[2]);
    v.getBoundingBox(t, &e[3], &e[5], &e[7], &e[4], &e[6], &e[8]);
    return e;
  }
};

TEST_F(VoxelCore, NewShapeDefaults) {
  auto v = make(3, 2, 1);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{3, 2, 1}));
  EXPECT_EQ(v->getXYZ(), 6u);
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(v->getName(), "");
  EXPECT_EQ(v->getWeight(), 1);
  EXPECT_EQ(v->getGridType(), &gt);
  for (unsigned p = 0; p < 6; p++) EXPECT_EQ(v->get(p), 0);
}

TEST_F(VoxelCore, NewShapeBoundingBoxDependsOnTheWholeFillByte) {
  // The initial box follows the fill byte as a whole, not its state bits. Colour sits above the
  // two state bits, so 5 << 2 = 20 has state 0 but is non-zero, and the box covers the full 3 × 2
  // × 1.
  struct Case {
    voxel_type fill;
    Box expected;
  } cases[] = {
      {0, {2, 0, 1, 0, 0, 0}},                          // inverted: min = size-1, max = 0
      {voxel_c::FILLED, {0, 2, 0, 1, 0, 0}},             // the whole box
      {voxel_type(5 << 2), {0, 2, 0, 1, 0, 0}},          // colour only, state EMPTY: still whole
  };
  for (const Case& c : cases) {
    auto v = make(3, 2, 1, c.fill);
    EXPECT_EQ(box(*v), c.expected) << int(c.fill);
    for (unsigned p = 0; p < v->getXYZ(); p++) EXPECT_EQ(v->get(p), c.fill) << "fill bytes are not cleared";
  }
}

TEST_F(VoxelCore, NullGridTypeIsRefused) {
  // The only way to pass a null grid type is a class built on voxel_c.
  struct bare : voxel_c {
    bare() : voxel_c(1, 1, 1, nullptr, 0) {}
    // With these overrides bare can be instantiated. While the voxel_c constructor runs, virtual
    // calls do not reach them, so their bodies play no part in the result.
    bool getNeighbor(unsigned, unsigned, int, int, int, int*, int*, int*) const override { return false; }
    void transformPoint(int*, int*, int*, unsigned) const override {}
    void getTransformMatrix(unsigned, double*) const override {}
    void resizeInclude(int&, int&, int&) override {}
    bool transform(unsigned) override { return true; }
    bool validCoordinate(int, int, int) const override { return true; }
    bool onGrid(int, int, int) const override { return true; }
  };
  // The expected strings here and below repeat the text of the failed condition, so rewording a
  // check in the library means updating them too.
  EXPECT_EQ(assertionOf([] { bare b; }), "gt");
}

TEST_F(VoxelCore, SetStateShrinksTheInvertedBox) {
  auto v = make(3, 2, 1);
  // The inverted start is neutral for minimum and maximum: taking in x = 1 gives min(2, 1) = 1 and
  // max(0, 1) = 1, and y ends at 1 to 1 in the same way.
  v->setState(1, 1, 0, voxel_c::FILLED);
  EXPECT_EQ(box(*v), (Box{1, 1, 1, 1, 0, 0}));
}

TEST_F(VoxelCore, SettersKeepOtherBitsAndCheckArguments) {
  auto v = make(2, 2, 2);
  // The byte is 7 * 4 + 2 = 30. setState replaces the low two bits, giving 29, and setColor the
  // upper six, giving 63 * 4 + 1 = 253.
  v->set(1, 0, 1, voxel_type(7 << 2 | voxel_c::VARIABLE));
  EXPECT_EQ(v->getState(1, 0, 1), voxel_c::VARIABLE);
  EXPECT_EQ(v->getColor(1, 0, 1), 7u);
  v->setState(1, 0, 1, voxel_c::FILLED);
  EXPECT_EQ(v->get(1, 0, 1), voxel_type(7 << 2 | voxel_c::FILLED));
  v->setColor(1, 0, 1, 63);
  EXPECT_EQ(v->get(1, 0, 1), voxel_type(63 << 2 | voxel_c::FILLED));
  // The linear index is x + sx * (y + sy * z), here 5, with x running fastest. The byte lists
  // expected in later tests follow this order.
  EXPECT_EQ(v->get(1 + 2 * (0 + 2 * 1)), v->get(1, 0, 1));

  const std::vector<voxel_type> before = bytes(*v);
  // 63 is the largest colour six bits can hold; 64 << 2 = 256 no longer fits in the byte. The
  // other calls go one past the end of an axis or of the 8 cells.
  EXPECT_EQ(assertionOf([&] { v->setColor(0, 0, 0, 64); }), "color < 64");
  EXPECT_EQ(assertionOf([&] { v->set(2, 0, 0, 1); }), "(x<sx)&&(y<sy)&&(z<sz)");
  EXPECT_EQ(assertionOf([&] { v->setState(0, 2, 0, 1); }), "(x<sx)&&(y<sy)&&(z<sz)");
  EXPECT_EQ(assertionOf([&] { v->setColor(0, 0, 2, 1); }), "(x<sx)&&(y<sy)&&(z<sz)");
  EXPECT_EQ(assertionOf([&] { v->get(8); }), "p<voxels");
  EXPECT_EQ(assertionOf([&] { v->getState(0, 0, 2); }), "(x<sx)&&(y<sy)&&(z<sz)");
  EXPECT_EQ(bytes(*v), before) << "a failed check changes nothing";
}

TEST_F(VoxelCore, EmptyCellsLoseTheirColourWhileRecalculating) {
  auto v = make(2, 1, 1);
  // The byte 20 has state EMPTY, so the recalculation after the edit resets it to 0. A colour
  // lasts only on a cell whose state is not empty.
  v->setColor(0, 0, 0, 5);
  EXPECT_EQ(v->get(0, 0, 0), 0) << "cleared by the recalculation";

  v->setAutoRecalc(false);
  v->setColor(0, 0, 0, 5);
  EXPECT_EQ(v->get(0, 0, 0), voxel_type(5 << 2)) << "kept while suspended";
  // Switching recalculation back on runs it at once, without a further edit.
  v->setAutoRecalc(true);
  EXPECT_EQ(v->get(0, 0, 0), 0);
}

TEST_F(VoxelCore, RecalcBoundingBox) {
  auto v = make(4, 3, 2);
  // An explicit recalculation replaces the inverted box of a new empty shape by zeros. A single
  // cell at the origin gives the same box, so zeros alone do not prove that a shape is empty.
  v->recalcBoundingBox();
  EXPECT_EQ(box(*v), (Box{0, 0, 0, 0, 0, 0})) << "no non-empty cell: all bounds 0";
  v->set(3, 0, 1, voxel_c::VARIABLE);
  v->set(1, 2, 0, voxel_c::FILLED);
  EXPECT_EQ(box(*v), (Box{1, 3, 0, 2, 0, 1}));
}

TEST_F(VoxelCore, SuspendedRecalcLeavesBoxAndCacheUntilResumed) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  int x1, x2;
  // Transformation 24 reverses x within the box, x becoming sx - 1 - x, so the cell at 0 lands at
  // 3 - 1 - 0 = 2. The query also fills the cache examined below.
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  EXPECT_EQ(x1, 2);
  v->setAutoRecalc(false);
  v->set(0, 0, 0, 0);
  v->set(1, 0, 0, voxel_c::FILLED);
  EXPECT_EQ(box(*v), (Box{0, 0, 0, 0, 0, 0})) << "box not recalculated while suspended";
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  EXPECT_EQ(x1, 2) << "cache not cleared while suspended";
  // Resuming has to refresh both: the box moves to x = 1, and the cached 2 is dropped, so the next
  // query gives 3 - 1 - 1 = 1.
  v->setAutoRecalc(true);
  EXPECT_EQ(box(*v), (Box{1, 1, 0, 0, 0, 0}));
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  EXPECT_EQ(x1, 1);
}

TEST_F(VoxelCore, CountAndCountState) {
  auto v = make(4, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  v->set(1, 0, 0, voxel_type(3 << 2 | voxel_c::FILLED));
  v->set(2, 0, 0, voxel_c::VARIABLE);
  // count compares full bytes and misses the coloured cell, 3 << 2 | 1 = 13. countState looks at
  // the state bits and finds both 1 and 13.
  EXPECT_EQ(v->count(voxel_c::FILLED), 1u) << "whole bytes";
  EXPECT_EQ(v->countState(voxel_c::FILLED), 2u);
  EXPECT_EQ(v->countState(voxel_c::VARIABLE), 1u);
  EXPECT_EQ(v->countState(voxel_c::EMPTY), 1u);
  EXPECT_EQ(v->count(0), 1u);
}

TEST_F(VoxelCore, IndexToXYZ) {
  auto v = make(3, 2, 4);
  unsigned x, y, z;
  EXPECT_TRUE(v->indexToXYZ(2 + 3 * (1 + 2 * 1), &x, &y, &z));
  EXPECT_EQ((std::array<unsigned, 3>{x, y, z}), (std::array<unsigned, 3>{2, 1, 1}));
  EXPECT_TRUE(v->indexToXYZ(v->getXYZ() - 1, &x, &y, &z));
  // Index 24 is one past the end and yields z = 24 / (3 * 2) = 4, a layer outside the box. Callers
  // must go by the return value, not by the coordinates.
  EXPECT_FALSE(v->indexToXYZ(v->getXYZ(), &x, &y, &z));
  EXPECT_EQ(z, 4u) << "outputs written in either case";
  auto empty = make(0, 3, 3);
  EXPECT_FALSE(empty->indexToXYZ(0, &x, &y, &z)) << "a box without cells has no index";
}

TEST_F(VoxelCore, HotspotAndBoxPerTransformation) {
  auto v = make(3, 2, 1);
  v->set(2, 0, 0, voxel_c::FILLED);
  v->set(2, 1, 0, voxel_c::FILLED);
  v->setHotspot(1, 1, 0);
  int x, y, z, x1, y1, z1, x2, y2, z2;
  // Transformation 16 maps (x, y, z) to (-y, x, z): the 3 × 2 box becomes
  // 2 × 3 with a shift of 1 in x.
  ASSERT_TRUE(v->getHotspot(16, &x, &y, &z));
  EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{0, 1, 0}));
  ASSERT_TRUE(v->getBoundingBox(16, &x1, &y1, &z1, &x2, &y2, &z2));
  // Cell (2, 0, 0) maps to (0, 2, 0) and, shifted, to (1, 2, 0); (2, 1, 0) maps to (-1, 2, 0) and
  // then (0, 2, 0). So x spans 0 to 1 and y stays at 2.
  EXPECT_EQ((std::array<int, 6>{x1, x2, y1, y2, z1, z2}), (std::array<int, 6>{0, 1, 2, 2, 0, 0}));
  ASSERT_TRUE(v->getBoundingBox(16, nullptr, nullptr, nullptr, nullptr, &y2, nullptr)) << "null outputs skipped";
  EXPECT_EQ(y2, 2);
  ASSERT_TRUE(v->getHotspot(0, &x, &y, &z));
  EXPECT_EQ((std::array<int, 3>{x, y, z}), hotspot(*v));
  EXPECT_EQ(box(*v), (Box{2, 2, 0, 1, 0, 0})) << "queries leave the shape itself alone";

  // The cube grid has 48 transformations including the mirrored ones, numbered from 0, so 48 is
  // the first invalid number.
  EXPECT_EQ(assertionOf([&] { v->getHotspot(48, &x, &y, &z); }),
            "trans < gt->getSymmetries()->getNumTransformationsMirror()");
  EXPECT_EQ(assertionOf([&] { v->getBoundingBox(48, &x1, &y1, &z1, &x2, &y2, &z2); }),
            "trans < gt->getSymmetries()->getNumTransformationsMirror()");
  EXPECT_EQ(assertionOf([&] { v->getHotspot(1, &x, nullptr, &z); }), "x && y && z");
}

// The caches are observed by resizing while the recalculation is
// suspended: the edit does not clear them, so a cached answer still
// reflects the old size and a recomputed one the new size.
TEST_F(VoxelCore, CachedAnswersAreReusedUntilAnEditClearsThem) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  int x, y, z;
  // Stored at width 3 as 3 - 1 - 0 = 2. At width 5 the answer is 4, so the number shows whether it
  // was stored or computed anew.
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 2);
  v->setAutoRecalc(false);
  v->resize(5, 1, 1, 0);
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 2) << "cached";
  v->setAutoRecalc(true);
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 4) << "recomputed after the recalculation";
}

// Moving the hotspot leaves the cells in place, so cached boxes stay valid and need not be
// dropped.
TEST_F(VoxelCore, SetHotspotForgetsHotspotsButKeepsBoxes) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  int x, y, z, x1, x2;
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(x, 2);

  v->setAutoRecalc(false);
  v->resize(5, 1, 1, 0);
  // Width 5 and hotspot 1 give 5 - 1 - 1 = 3. Had the box been dropped as well, the cell at 0
  // would now read 4 instead of the stored 2.
  v->setHotspot(1, 0, 0);
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 3) << "hotspot recomputed after setHotspot";
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  EXPECT_EQ(x1, 2) << "box still the cached one";
  v->initHotspot();
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{0, 0, 0}));
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 4) << "initHotspot also forgets the hotspots";
}

TEST_F(VoxelCore, EachQueryFillsOnlyItsOwnPart) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  int x, y, z, x1, x2;
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  v->setAutoRecalc(false);
  v->resize(5, 1, 1, 0);
  // First computed here, at width 5, as 5 - 1 - 0 = 4. A hotspot query that also stored the box
  // would have fixed it at 2.
  ASSERT_TRUE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
  EXPECT_EQ(x1, 4) << "the box part was not filled by the hotspot query";
}

TEST_F(VoxelCore, CopyConstructorDoesNotTakeOverCachedAnswers) {
  auto v = make(3, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  int x, y, z;
  ASSERT_TRUE(v->getHotspot(24, &x, &y, &z));
  v->setAutoRecalc(false);
  v->resize(5, 1, 1, 0);
  // The source still holds the 2 stored at width 3; the copy has width 5 and must work out 4 from
  // its own contents.
  std::unique_ptr<voxel_c> c(gt.getVoxel(v.get()));
  ASSERT_TRUE(c->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 4);
}

TEST_F(VoxelCore, CopiesCopyContentsButNoCaches) {
  auto v = make(2, 2, 1);
  v->set(1, 0, 0, voxel_type(2 << 2 | voxel_c::FILLED));
  v->setHotspot(-1, 2, 3);
  v->setName("piece");
  v->setWeight(7);
  {
    // Copying by reference and by pointer must give the same shape. Unlike copy(), these take over
    // the hotspot and the name.
    std::unique_ptr<voxel_c> a(gt.getVoxel(*v)), b(gt.getVoxel(v.get()));
    for (const voxel_c* c : {a.get(), b.get()}) {
      EXPECT_EQ(bytes(*c), bytes(*v));
      EXPECT_EQ(size(*c), size(*v));
      EXPECT_EQ(box(*c), box(*v));
      EXPECT_EQ(hotspot(*c), hotspot(*v));
      EXPECT_EQ(c->getName(), "piece");
      EXPECT_EQ(c->getWeight(), 7);
      EXPECT_EQ(c->getGridType(), &gt);
      EXPECT_EQ(c->selfSymmetries(), v->selfSymmetries());
    }
  }
}

TEST_F(VoxelCore, CopyTakesOverContentsKeepsHotspotDropsName) {
  auto src = make(2, 1, 1);
  src->set(0, 0, 0, voxel_c::FILLED);
  src->setWeight(4);
  src->setName("source");
  auto dst = make(3, 3, 3, voxel_c::FILLED);
  dst->setHotspot(1, 2, 3);
  dst->setName("target");
  dst->copy(src.get());
  EXPECT_EQ(bytes(*dst), bytes(*src));
  EXPECT_EQ(size(*dst), size(*src));
  EXPECT_EQ(box(*dst), box(*src));
  EXPECT_EQ(dst->getWeight(), 4);
  EXPECT_EQ(dst->getName(), "");
  EXPECT_EQ(hotspot(*dst), (std::array<int, 3>{1, 2, 3}));
  int x, y, z;
  // With the copied width 2 this is 2 - 1 - 1 = 0; the old width 3 would give 1.
  ASSERT_TRUE(dst->getHotspot(24, &x, &y, &z));
  EXPECT_EQ(x, 0) << "hotspot after turning follows the new size";

  // Source and target are one object here, so copy must not discard the target's cells before
  // reading the source's.
  dst->copy(dst.get());
  EXPECT_EQ(bytes(*dst), bytes(*src)) << "copying itself keeps the bytes";
}

TEST_F(VoxelCore, ResizeKeepsCellsAtTheirCoordinates) {
  auto v = make(2, 2, 1);
  v->set(1, 1, 0, voxel_c::FILLED);
  v->set(0, 1, 0, voxel_c::VARIABLE);
  v->setHotspot(1, 1, 0);
  // Cells keep coordinates, not indices: (1, 1, 0) goes from index 1 + 2 * 1 = 3 to 1 + 3 * 1 = 4.
  // Copying the bytes as one block would shift the rows.
  v->resize(3, 3, 2, voxel_type(4 << 2 | voxel_c::FILLED));
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{3, 3, 2}));
  EXPECT_EQ(v->getXYZ(), 18u);
  EXPECT_EQ(v->get(1, 1, 0), voxel_c::FILLED);
  EXPECT_EQ(v->get(0, 1, 0), voxel_c::VARIABLE);
  EXPECT_EQ(v->get(0, 0, 0), 0) << "old empty cell";
  EXPECT_EQ(v->get(2, 2, 1), voxel_type(4 << 2 | voxel_c::FILLED)) << "new cells take the fill";
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{1, 1, 0}));
  EXPECT_EQ(box(*v), (Box{0, 2, 0, 2, 0, 1}));

  v->resize(1, 2, 1, 0);
  EXPECT_EQ(bytes(*v), (std::vector<voxel_type>{0, voxel_c::VARIABLE})) << "cells beyond the box are lost";
}

TEST_F(VoxelCore, ResizeToTheSameSizeChangesNothing) {
  auto v = make(3, 1, 1);
  v->set(1, 0, 0, voxel_c::FILLED);
  v->resize(3, 1, 1, voxel_type(9 << 2 | voxel_c::FILLED));
  EXPECT_EQ(bytes(*v), (std::vector<voxel_type>{0, voxel_c::FILLED, 0}));
  EXPECT_EQ(box(*v), (Box{1, 1, 0, 0, 0, 0}));
}

TEST_F(VoxelCore, TranslateMovesCellsAndHotspot) {
  auto v = make(2, 1, 1);
  v->set(0, 0, 0, voxel_c::FILLED);
  v->set(1, 0, 0, voxel_c::VARIABLE);
  // The size stays at 2: FILLED moves from x = 0 to 1, VARIABLE would land at 2 and is dropped,
  // and the freed cell gets the fill 0.
  v->translate(1, 0, 0, 0);
  EXPECT_EQ(bytes(*v), (std::vector<voxel_type>{0, voxel_c::FILLED})) << "column x = 1 lost";
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(box(*v), (Box{1, 1, 0, 0, 0, 0}));

  auto w = make(2, 2, 1);
  w->set(1, 1, 0, voxel_c::FILLED);
  // Cell (1, 1, 0) moves to (0, 0, 0); the other three have no source inside the old box and get
  // VARIABLE, which is 2. The hotspot may leave the box.
  w->translate(-1, -1, 0, voxel_c::VARIABLE);
  EXPECT_EQ(bytes(*w), (std::vector<voxel_type>{voxel_c::FILLED, 2, 2, 2})) << "uncovered cells get the fill";
  EXPECT_EQ(hotspot(*w), (std::array<int, 3>{-1, -1, 0}));

  auto e = make(2, 1, 1);
  e->set(1, 0, 0, voxel_c::FILLED);
  e->translate(1, 0, 0, voxel_c::VARIABLE);
  EXPECT_EQ(bytes(*e), (std::vector<voxel_type>{voxel_c::VARIABLE, 0})) << "empty cells are moved too";
}

TEST_F(VoxelCore, EditsThatCutOffCellsForgetTheSymmetryGroup) {
  // A 2 × 1 × 1 bar has a larger group than the single cube left after
  // cutting the second cell off.
  for (int edit = 0; edit < 2; edit++) {
    auto v = make(2, 1, 1, voxel_c::FILLED);
    // The group is asked for before the edit so that a remembered answer could go stale.
    const symmetries_t bar = v->selfSymmetries();
    if (edit == 0)
      v->resize(1, 1, 1, 0);
    else
      v->translate(1, 0, 0, 0);
    auto single = make(1, 1, 1, voxel_c::FILLED);
    // Were the two groups equal, the next check would pass even with a stale one. After translate
    // the size is still 2 × 1 × 1, so the group follows the cells, not the box.
    EXPECT_NE(bar, single->selfSymmetries());
    EXPECT_EQ(v->selfSymmetries(), single->selfSymmetries()) << (edit == 0 ? "resize" : "translate");
  }
}

TEST_F(VoxelCore, MinimizePiece) {
  auto v = make(5, 5, 5);
  v->set(2, 3, 4, voxel_c::FILLED);
  // The hotspot moves back by the box minimum (2, 3, 4) together with the cell, which keeps their
  // relative position.
  v->minimizePiece();
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{1, 1, 1}));
  EXPECT_EQ(v->get(0, 0, 0), voxel_c::FILLED);
  EXPECT_EQ(hotspot(*v), (std::array<int, 3>{-2, -3, -4}));

  auto empty = make(3, 2, 1);
  empty->setHotspot(1, 1, 1);
  empty->minimizePiece();
  EXPECT_EQ(size(*empty), (std::array<unsigned, 3>{3, 2, 1}));
  EXPECT_EQ(hotspot(*empty), (std::array<int, 3>{1, 1, 1}));

  auto full = make(2, 2, 2, voxel_c::VARIABLE);
  full->setHotspot(1, 0, 0);
  full->minimizePiece();
  EXPECT_EQ(size(*full), (std::array<unsigned, 3>{2, 2, 2}));
  EXPECT_EQ(hotspot(*full), (std::array<int, 3>{1, 0, 0}));

  auto two = make(4, 3, 3);
  two->set(1, 1, 1, voxel_c::FILLED);
  two->set(3, 1, 2, voxel_c::VARIABLE);
  // The bounds x 1 to 3, y 1 to 1 and z 1 to 2 give size 3 × 1 × 2, and the cell (3, 1, 2) moves
  // to (2, 0, 1).
  two->minimizePiece();
  EXPECT_EQ(size(*two), (std::array<unsigned, 3>{3, 1, 2}));
  EXPECT_EQ(two->get(0, 0, 0), voxel_c::FILLED);
  EXPECT_EQ(two->get(2, 0, 1), voxel_c::VARIABLE);
  EXPECT_EQ(hotspot(*two), (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(VoxelCore, CellCountsBeyond32BitsAreRefused) {
  const unsigned big = 1u << 16;
  // The count 2^16 * 2^16 * 2 = 2^33 wraps to 0 in 32 bits, so testing the finished unsigned
  // product would not notice it. The resize below reaches 2^32, which wraps to 0 too.
  EXPECT_THROW(make(big, big, 2), std::invalid_argument);
  EXPECT_THROW(make(std::numeric_limits<unsigned>::max(), 2, 1), std::invalid_argument);
  auto v = make(2, 1, 1, voxel_c::FILLED);
  EXPECT_THROW(v->resize(big, big, 1, 0), std::invalid_argument);
  EXPECT_EQ(size(*v), (std::array<unsigned, 3>{2, 1, 1})) << "a refused resize leaves the shape";
  EXPECT_EQ(bytes(*v), (std::vector<voxel_type>{1, 1}));
  // The largest box that fits is accepted by the check itself.
  EXPECT_NO_THROW(make(0, big, big));
}

}  // namespace

namespace {

TEST(VoxelCoreRefusedTurn, HotspotAndBoxOfAnImpossibleTurnAreBothRefused) {
  // Two spheres two steps apart along x: the sphere grid cannot turn this
  // shape by transformation 24, but can by 0.
  gridType_c spheres(gridType_c::GRID_SPHERES);
  // Both orders are tried because the first refusal must not leave the shape in a state where the
  // other query succeeds.
  for (bool hotspotFirst : {true, false}) {
    std::unique_ptr<voxel_c> v(spheres.getVoxel(3, 3, 3, 0));
    v->set(0, 0, 0, voxel_c::FILLED);
    v->set(2, 0, 0, voxel_c::FILLED);
    // 7 lies outside the 3 × 3 × 3 box, so a coordinate written by a refused query would stand
    // out.
    int x = 7, y = 7, z = 7, x1 = 7, x2 = 7;
    if (hotspotFirst) {
      EXPECT_FALSE(v->getHotspot(24, &x, &y, &z));
      EXPECT_FALSE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
    } else {
      EXPECT_FALSE(v->getBoundingBox(24, &x1, nullptr, nullptr, &x2, nullptr, nullptr));
      EXPECT_FALSE(v->getHotspot(24, &x, &y, &z));
    }
    EXPECT_EQ((std::array<int, 5>{x, y, z, x1, x2}), (std::array<int, 5>{7, 7, 7, 7, 7})) << "outputs untouched";
    // The refusal must not spread to other transformations of the same object.
    EXPECT_TRUE(v->getHotspot(0, &x, &y, &z));
  }
}

}  // namespace
