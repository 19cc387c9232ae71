// Classifying cube-grid shapes into their self-symmetry groups.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"

namespace {

using cubetest::assertionOf;
using cubetest::Cell;

// The orientation count is tied to the symmetry group: 24 divided by the number of rotations that
// map the shape onto itself. The corner piece P of kSoma has three such rotations, about its
// diagonal, hence 8.
struct Named {
  const char* name;
  std::vector<Cell> cells;
  unsigned orientations;  // distinct orientations under the 24 rotations
};

// Tests pick entries by index: 1 is used as a flat piece, 4 and 5 as the mirror-image pair. Keep
// the order when adding shapes.
const Named kSoma[] = {
    {"V", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 12},
    {"L", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 24},
    {"T", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, 12},
    {"Z", {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 12},
    {"A", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, 12},
    {"B", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, 12},
    {"P", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 8},
};

// Pentominoes lie flat; turning them over is a rotation in space.
const Named kPentominoes[] = {
    {"F", {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}}, 24},
    {"I", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 3},
    {"L", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}}, 24},
    {"N", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}}, 24},
    {"P", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, 24},
    {"T", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 12},
    {"U", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, 12},
    {"V", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 12},
    {"W", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, 12},
    {"X", {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 3},
    {"Y", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}}, 24},
    {"Z", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}}, 12},
};

// Compares the group number a shape reports with what turning the shape really does. The helpers
// count group members and distinct turned copies, and checkFamily() ties the two together for a
// table of shapes.
class CubeClassification : public ::testing::Test {
protected:
  // Must stay declared before sym, whose initializer calls it; members are initialized in
  // declaration order.
  gridType_c gt{gridType_c::GRID_CUBES};
  const symmetries_c& sym = *gt.getSymmetries();

  // Counts the transformations in [from, to) that belong to group s. The range 0 to 24 covers the
  // rotations; 24 to 48 adds the mirrored ones.
  unsigned members(symmetries_t s, unsigned from, unsigned to) const {
    unsigned n = 0;
    for (unsigned t = from; t < to; t++) n += sym.symmetrieContainsTransformation(s, t);
    return n;
  }

  // Number of different shapes that the transformations 0 .. count-1 make,
  // each moved to the corner of its box.
  unsigned distinctOrientations(const voxel_c& v, unsigned count) const {
    // The size is part of the key because the cell values alone are ambiguous: a full 3x1x1 bar
    // and a full 1x3x1 bar both give three equal values.
    std::set<std::pair<std::array<unsigned, 3>, std::vector<voxel_type>>> seen;
    for (unsigned t = 0; t < count; t++) {
      // transform() changes the shape in place, so each transformation starts from a fresh copy.
      std::unique_ptr<voxel_c> w(gt.getVoxel(v));
      w->transform(t);
      w->minimizePiece();
      seen.insert({cubetest::size(*w), cubetest::bytes(*w)});
    }
    return unsigned(seen.size());
  }

  // Checks each shape in two ways: the group must have the right size, and it must hold exactly
  // the right transformations.
  void checkFamily(const Named* shapes, size_t count) {
    for (size_t i = 0; i < count; i++) {
      const Named& n = shapes[i];
      auto v = cubetest::piece(gt, n.cells);
      const symmetries_t s = v->selfSymmetries();
      EXPECT_TRUE(sym.symmetryKnown(v.get())) << n.name;
      EXPECT_EQ(distinctOrientations(*v, 24), n.orientations) << n.name;
      // Group size times number of orientations is 24. The V tromino has 2 rotations onto itself,
      // so 24 / 2 = 12. The identity is in each group, which keeps the divisor above 0.
      EXPECT_EQ(24 / members(s, 0, 24), n.orientations) << n.name;
      // The same relation with mirrors included. V has 4 of the 48, giving 12 again; the screw A
      // has only its 2 rotations, giving 24, since its mirror image is a different shape.
      EXPECT_EQ(48 / members(s, 0, 48), distinctOrientations(*v, 48)) << n.name;
      for (unsigned t = 0; t < 48; t++) {
        std::unique_ptr<voxel_c> w(gt.getVoxel(*v));
        w->transform(t);
        // Compares membership one transformation at a time, so a group of the right size but with
        // the wrong members fails here.
        EXPECT_EQ(sym.symmetrieContainsTransformation(s, t), v->identicalInBB(w.get(), true)) << n.name << " " << t;
      }
    }
  }
};

TEST_F(CubeClassification, SomaPieces) { checkFamily(kSoma, std::size(kSoma)); }

TEST_F(CubeClassification, Pentominoes) { checkFamily(kPentominoes, std::size(kPentominoes)); }

TEST_F(CubeClassification, ChiralPiecesHaveNoMirrorSymmetry) {
  for (const Named* screw : {&kSoma[4], &kSoma[5]}) {
    auto v = cubetest::piece(gt, screw->cells);
    EXPECT_FALSE(sym.symmetryContainsMirror(v->selfSymmetries())) << screw->name;
  }
  auto a = cubetest::piece(gt, kSoma[4].cells), b = cubetest::piece(gt, kSoma[5].cells);
  // The second argument admits mirrored orientations: without it the two screws differ, with it
  // they match.
  EXPECT_FALSE(a->identicalWithRots(b.get(), false, true)) << "the screws are mirror images";
  EXPECT_TRUE(a->identicalWithRots(b.get(), true, true));
  auto flat = cubetest::piece(gt, kSoma[1].cells);  // every flat piece is its own mirror image
  EXPECT_TRUE(sym.symmetryContainsMirror(flat->selfSymmetries()));
}

TEST_F(CubeClassification, SimpleShapes) {
  struct Case {
    const char* what;
    std::unique_ptr<voxel_c> shape;
    unsigned members;
  };
  // Filled with push_back because an initializer list would have to copy the cases, and unique_ptr
  // cannot be copied.
  std::vector<Case> cases;
  cases.push_back({"new empty shape", std::unique_ptr<voxel_c>(gt.getVoxel(3, 2, 1, 0)), 48});
  auto recalculated = std::unique_ptr<voxel_c>(gt.getVoxel(3, 2, 1, 0));
  recalculated->recalcBoundingBox();
  cases.push_back({"recalculated empty shape", std::move(recalculated), 48});
  cases.push_back({"zero cells", std::unique_ptr<voxel_c>(gt.getVoxel(0, 0, 0, 0)), 48});
  cases.push_back({"single cube", cubetest::piece(gt, {{0, 0, 0}}), 48});
  // Empty cells around the contents must not count; the 4x3x2 box itself has far fewer symmetries
  // than the 48 expected.
  cases.push_back({"single cube in a larger box", cubetest::shape(gt, 4, 3, 2, {{3, 1, 0}}), 48});
  // The bar's square cross-section allows 8 mappings, and swapping the two ends doubles them to
  // 16. Where colour or state tells the ends apart, as in later cases, only the 8 remain.
  cases.push_back({"bar of two", cubetest::piece(gt, {{0, 0, 0}, {1, 0, 0}}), 16});
  auto coloured = cubetest::piece(gt, {{0, 0, 0}, {1, 0, 0}});
  coloured->setColor(0, 0, 0, 1);
  coloured->setColor(1, 0, 0, 2);
  cases.push_back({"bar of two colours", std::move(coloured), 8});
  auto sameColour = cubetest::piece(gt, {{0, 0, 0}, {1, 0, 0}});
  sameColour->setColor(0, 0, 0, 3);
  sameColour->setColor(1, 0, 0, 3);
  cases.push_back({"bar of one colour", std::move(sameColour), 16});
  cases.push_back({"single variable cell", cubetest::shape(gt, 2, 1, 1, {{0, 0, 0}}, voxel_c::VARIABLE), 48});
  auto mixed = cubetest::piece(gt, {{0, 0, 0}, {1, 0, 0}});
  mixed->setState(1, 0, 0, voxel_c::VARIABLE);
  cases.push_back({"filled and variable", std::move(mixed), 8});
  cases.push_back({"cube 2x2x2", std::unique_ptr<voxel_c>(gt.getVoxel(2, 2, 2, voxel_c::FILLED)), 48});
  for (const Case& c : cases) {
    const symmetries_t s = c.shape->selfSymmetries();
    EXPECT_EQ(members(s, 0, 48), c.members) << c.what;
    // An implication: only shapes with all 48 members must have group number 97.
    EXPECT_TRUE(c.members != 48 || s == 97) << c.what << ": the last group holds everything";
  }
}

TEST_F(CubeClassification, GroupIsCachedUntilAnEdit) {
  auto v = cubetest::piece(gt, {{0, 0, 0}, {1, 0, 0}});
  const symmetries_t bar = v->selfSymmetries();
  EXPECT_EQ(v->selfSymmetries(), bar);
  // Emptying the second cell leaves a lone cube, so a stale answer would still be the bar's group
  // instead of 97.
  v->set(1, 0, 0, 0);
  EXPECT_EQ(v->selfSymmetries(), 97) << "a single cube after set";
  v->setState(1, 0, 0, voxel_c::FILLED);
  EXPECT_EQ(v->selfSymmetries(), bar);
  v->setColor(1, 0, 0, 4);
  EXPECT_NE(v->selfSymmetries(), bar);

  // While the recalculation is suspended the group is still forgotten.
  v->setAutoRecalc(false);
  // The call before this cached the group of the two-coloured bar. Removing the colour must drop
  // that entry even with recalculation off, or the last check would get the old group.
  v->setColor(1, 0, 0, 0);
  v->setAutoRecalc(true);
  EXPECT_EQ(v->selfSymmetries(), bar);
}

TEST_F(CubeClassification, TranslatedContentsKeepTheirGroup) {
  auto a = cubetest::piece(gt, kSoma[4].cells);
  // The cells of kSoma[4] moved by (2, 1, 2) into a box with empty space around them.
  auto b = cubetest::shape(gt, 5, 4, 4, {{2, 1, 2}, {3, 1, 2}, {3, 2, 2}, {3, 2, 3}});
  EXPECT_EQ(a->selfSymmetries(), b->selfSymmetries());
}

}  // namespace
