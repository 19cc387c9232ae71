/*
 * Checks what an assembly does under the symmetries of its result, and how its list of entries is
 * ordered and edited. The fixtures build a puzzle with one problem and give the cells each piece
 * covers, from which assemblyOf makes the assembly. The transform tests turn copies and compare
 * the covered cells with the result; the duplicate tests ask whether a turned, mirrored or shifted
 * variant compares smaller. The last tests write entries directly with listed, so they depend on
 * no geometry.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model_test_support.h"
#include "symmetries.h"

using namespace modeltest;

namespace {

// The path (1,0,0), (0,0,0), (0,1,0), (0,1,1) steps once along each axis, so no rotation turns it
// into its mirror image.
const std::vector<Cell> SCREW = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}};

// The width chooses where the image lands: (1,0,0) goes to (0,0,0) with width 2, which keeps the
// piece in its own box, and to (2,0,0) with width 4, which puts it beside the original.
std::vector<Cell> mirroredX(const std::vector<Cell>& cells, int width) {
  std::vector<Cell> r;
  for (const Cell& c : cells) r.push_back({width - 1 - c[0], c[1], c[2]});
  return r;
}

// A puzzle with one problem; the problem's result is the first shape added.
struct Fixture {
  // The puzzle owns the problem, so prob is valid only as long as this fixture lives.
  std::unique_ptr<puzzle_c> puzzle = cubePuzzle();
  problem_c* prob = nullptr;
  mirrorInfo_c noMirrors;

  Fixture() { prob = puzzle->getProblem(puzzle->addProblem()); }
  const symmetries_c* sym() const { return puzzle->getGridType()->getSymmetries(); }
  const voxel_c* result() const { return getResultShape(*prob); }
  // A shape takes max consecutive entries of the assembly, in the order the parts are added.
  // Entries may stay unplaced as long as min of them are placed, so the order of the calls fixes
  // the piece numbers used in the tests.
  void part(unsigned shape, unsigned min, unsigned max) {
    prob->setShapeMaximum(shape, max);
    prob->setShapeMinimum(shape, min);
  }
};

// 3 x 2 x 1 box of a domino and an L of four.
struct FlatBox : Fixture {
  assembly_c assembly;
  // The base class is built first, so sym() already works here. The assembly starts without
  // entries and is replaced at the end, once the problem knows its result and parts.
  FlatBox() : assembly(sym()) {
    // hotspots away from the origin, so that the turned positions depend on them
    const unsigned box = addBox(*puzzle, 3, 2, 1);
    puzzle->getShape(box)->setHotspot(2, 1, 0);
    prob->setResultId(box);
    const unsigned domino = addPiece(*puzzle, {{0, 0, 0}, {1, 0, 0}});
    puzzle->getShape(domino)->setHotspot(1, 0, 0);
    part(domino, 1, 1);
    const unsigned ell = addPiece(*puzzle, {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    puzzle->getShape(ell)->setHotspot(0, 1, 0);
    part(ell, 1, 1);
    assembly = assemblyOf(*prob, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}});
  }
};

// The same pieces in a block of 3 x 2 x 1 cells that lies inside a bigger,
// otherwise empty box: the turned result must be moved back onto its cells.
struct PaddedFlatBox : Fixture {
  assembly_c assembly;
  PaddedFlatBox() : assembly(sym()) {
    std::vector<Cell> block;
    // The block fills x 1..3 of 0..5 and z 2 of 0..2, so it lies off the middle of the box:
    // mirroring about the box's middle would take x 1..3 to 2..4.
    for (int y = 1; y <= 2; y++)
      for (int x = 1; x <= 3; x++) block.push_back({x, y, 2});
    const unsigned box = addShape(*puzzle, 6, 4, 3, block);
    puzzle->getShape(box)->setHotspot(1, 3, 0);
    prob->setResultId(box);
    part(addPiece(*puzzle, {{0, 0, 0}, {1, 0, 0}}), 1, 1);
    part(addPiece(*puzzle, {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}), 1, 1);
    assembly = assemblyOf(*prob, {{{1, 1, 2}, {2, 1, 2}}, {{3, 1, 2}, {1, 2, 2}, {2, 2, 2}, {3, 2, 2}}});
  }
};

// 2 x 2 x 2 cube of two copies of a chiral piece.
struct ScrewCube : Fixture {
  assembly_c assembly;
  ScrewCube() : assembly(sym()) {
    prob->setResultId(addBox(*puzzle, 2, 2, 2));
    part(addPiece(*puzzle, SCREW), 2, 2);
    // The second copy fills exactly the four cells of the cube that SCREW leaves free, and it is a
    // rotation of SCREW, not a mirror image. One shape with the range 2..2 supplies both entries.
    assembly = assemblyOf(*prob, {SCREW, {{1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}}});
  }
};

// A chiral piece next to its mirror image: 4 x 2 x 2, symmetric under x -> -x.
struct MirrorPair : Fixture {
  assembly_c assembly;
  mirrorInfo_c mirrors;
  MirrorPair() : assembly(sym()) {
    std::vector<Cell> all = SCREW;
    for (const Cell& c : mirroredX(SCREW, 4)) all.push_back(c);
    prob->setResultId(addShape(*puzzle, 4, 2, 2, all));
    const unsigned r = addPiece(*puzzle, SCREW);
    const unsigned l = addPiece(*puzzle, mirroredX(SCREW, 2));
    part(r, 1, 1);
    part(l, 1, 1);
    // Each piece has to name the other. The swap looks up the partner and then checks that the
    // partner's entry leads back, as the test of broken mirror lists shows.
    mirrors.addPieces(0, 1, puzzle->getShape(r)->getMirrorTransform(puzzle->getShape(l)));
    mirrors.addPieces(1, 0, puzzle->getShape(l)->getMirrorTransform(puzzle->getShape(r)));
    assembly = assemblyOf(*prob, {SCREW, mirroredX(SCREW, 4)});
  }
};

// 4 x 2 x 2 box: two right-handed pieces fill one half, two left-handed
// ones the other half, turned a quarter about x so that the assembly is
// not its own mirror image.
struct HandedBlocks : Fixture {
  assembly_c assembly;
  mirrorInfo_c mirrors;
  HandedBlocks() : assembly(sym()) {
    prob->setResultId(addBox(*puzzle, 4, 2, 2));
    const unsigned r = addPiece(*puzzle, SCREW);
    const unsigned l = addPiece(*puzzle, mirroredX(SCREW, 2));
    puzzle->getShape(r)->setHotspot(1, 1, 0);
    puzzle->getShape(l)->setHotspot(0, 1, 1);
    part(r, 2, 2);
    part(l, 2, 2);
    const unsigned char t = puzzle->getShape(r)->getMirrorTransform(puzzle->getShape(l));
    const unsigned char tInv = puzzle->getShape(l)->getMirrorTransform(puzzle->getShape(r));
    // The numbers are places in the assembly, not shape numbers: entries 0 and 1 are the two
    // right-handed pieces, 2 and 3 the left-handed ones. The pairs are 0 with 2 and 1 with 3, each
    // listed in both directions with the matching transformation.
    mirrors.addPieces(0, 2, t);
    mirrors.addPieces(2, 0, tInv);
    mirrors.addPieces(1, 3, t);
    mirrors.addPieces(3, 1, tInv);
    const std::vector<Cell> other = {{1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    // (x, y, z) goes to (x, 1 - z, y), a quarter turn that keeps y and z within 0..1, so the
    // turned pieces still fill the half at x 2..3. For example (3,1,1) becomes (3,0,1).
    auto turned = [](std::vector<Cell> cells) {
      for (Cell& c : cells) c = {c[0], 1 - c[2], c[1]};
      return cells;
    };
    assembly = assemblyOf(*prob, {SCREW, other, turned(mirroredX(SCREW, 4)), turned(mirroredX(other, 4))});
  }
};

// The distinct variants of an assembly under the transformations of the
// result's symmetry group (with the mirrored ones when mir is given) that
// the duplicate test would compare.
std::vector<assembly_c> variants(const Fixture& f, const assembly_c& a, const mirrorInfo_c* mir) {
  // The mirrored transformations are numbered after the rotations, so the larger limit takes in
  // both.
  const unsigned n = mir ? f.sym()->getNumTransformationsMirror() : f.sym()->getNumTransformations();
  std::map<std::vector<std::array<int, 4>>, assembly_c> found;
  for (unsigned t = 0; t < n; t++) {
    if (!f.sym()->symmetrieContainsTransformation(f.result()->selfSymmetries(), t)) continue;
    assembly_c v(&a);
    EXPECT_TRUE(v.transform(t, *f.prob, mir)) << "t " << t;
    // Such a variant would need a piece in a form that rotations cannot reach, so it is no
    // assembly of these pieces and must not be counted.
    if (v.containsMirroredPieces()) continue;
    // The entries are the key, so transformations that lead to the same assembly leave one
    // variant.
    found.emplace(entries(v), v);
  }
  std::vector<assembly_c> r;
  for (auto& [key, v] : found) r.push_back(v);
  return r;
}

// With a true smallest variant the count is 1. The 1000 is beyond the last entry, so no single
// piece is preferred in the comparison.
unsigned variantsWithoutSmallerRotation(const Fixture& f, const std::vector<assembly_c>& vs, const mirrorInfo_c* mir) {
  unsigned count = 0;
  for (const assembly_c& v : vs)
    if (!v.smallerRotationExists(*f.prob, 1000, mir, false)) count++;
  return count;
}

}  // namespace

// ------------------------------------------------------------- transform

TEST(AssemblyTransform, EveryVariantOfTheResultGroupCoversTheResult) {
  FlatBox flat;
  ScrewCube screws;
  MirrorPair pair;
  HandedBlocks blocks;
  PaddedFlatBox padded;
  const std::vector<std::pair<Fixture*, assembly_c*>> cases = {{&flat, &flat.assembly},
                                                               {&screws, &screws.assembly},
                                                               {&pair, &pair.assembly},
                                                               {&blocks, &blocks.assembly},
                                                               {&padded, &padded.assembly}};
  // Runs parallel to cases: the list at index c belongs to the fixture at index c, so a new case
  // needs an entry in both.
  const mirrorInfo_c* mirrors[] = {&flat.noMirrors, &screws.noMirrors, &pair.mirrors, &blocks.mirrors,
                                   &padded.noMirrors};
  for (size_t c = 0; c < cases.size(); c++) {
    Fixture& f = *cases[c].first;
    const std::vector<Cell> resultCells = cellsOf(*f.result());
    // The untouched assembly has to cover the result first, or the checks of its variants would
    // prove nothing.
    ASSERT_EQ(coveredCells(*cases[c].second, *f.prob), resultCells);
    // Both counters guard against a loop that skips everything and still passes. tried has to
    // exceed 1, so more than the identity was tested, and mirroredKept has to stay 0 just for case
    // 1, the screw cube, whose pieces have no partners.
    unsigned tried = 0, mirroredKept = 0;
    for (unsigned t = 0; t < f.sym()->getNumTransformationsMirror(); t++) {
      // Only transformations that map the result onto itself can be expected to give back the same
      // cells.
      if (!f.sym()->symmetrieContainsTransformation(f.result()->selfSymmetries(), t)) continue;
      assembly_c v(cases[c].second);
      ASSERT_TRUE(v.transform(t, *f.prob, mirrors[c])) << "case " << c << " t " << t;
      tried++;
      if (v.containsMirroredPieces()) continue;
      if (t >= f.sym()->getNumTransformations()) mirroredKept++;
      EXPECT_EQ(coveredCells(v, *f.prob), resultCells) << "case " << c << " t " << t;
      // A reflected entry must have been rewritten as a rotation by now, either of the same piece
      // or of its partner.
      for (unsigned i = 0; i < v.placementCount(); i++) {
        if (v.isPlaced(i)) {
          EXPECT_LT(v.getTransformation(i), f.sym()->getNumTransformations());
        }
      }
    }
    EXPECT_GT(tried, 1u) << "case " << c;
    // chiral pieces come back from the mirror only with their partners
    EXPECT_EQ(mirroredKept > 0, c != 1) << "case " << c;
  }
}

TEST(AssemblyTransform, PlanarPiecesLoseTheirMirroredTransformation) {
  FlatBox f;
  // 24 is the reflection x -> -x, a symmetry of the box
  assembly_c v(&f.assembly);
  // A flat piece is its own mirror image in its plane, so a rotation reaches the same cells and no
  // partner is needed: the empty mirror list is enough.
  ASSERT_TRUE(v.transform(24, *f.prob, &f.noMirrors));
  EXPECT_FALSE(v.containsMirroredPieces());
  EXPECT_EQ(coveredCells(v, *f.prob), cellsOf(*f.result()));
}

TEST(AssemblyTransform, ChiralPieceWithoutPartnerKeepsItsMirroredTransformation) {
  ScrewCube f;
  assembly_c v(&f.assembly);
  // The call still returns true. A caller learns of the unusable variant only from
  // containsMirroredPieces, which is why variants asks for it after each transform.
  ASSERT_TRUE(v.transform(24, *f.prob, &f.noMirrors));
  EXPECT_TRUE(v.containsMirroredPieces());
}

TEST(AssemblyTransform, MirrorPartnersSwapPlaces) {
  MirrorPair f;
  assembly_c v(&f.assembly);
  // The reflection carries the piece at x 0..1 to x 2..3 and the other one back. Without the
  // exchange of the two entries each piece would sit there in its mirrored form.
  ASSERT_TRUE(v.transform(24, *f.prob, &f.mirrors));
  EXPECT_FALSE(v.containsMirroredPieces());
  // the pair is its own mirror image, so the variant is the assembly itself
  EXPECT_EQ(entries(v), entries(f.assembly));
}

TEST(AssemblyTransform, UnplacedMirrorPartnerTakesOverTheCells) {
  Fixture f;
  const unsigned r = addPiece(*f.puzzle, SCREW);
  // The first shape serves only as the result; r2 and l are the pieces, each with one entry that
  // may stay unplaced. That freedom is what allows the exchange to leave entry 0 empty.
  f.prob->setResultId(r);
  const unsigned r2 = addPiece(*f.puzzle, SCREW);
  const unsigned l = addPiece(*f.puzzle, mirroredX(SCREW, 2));
  f.part(r2, 0, 1);
  f.part(l, 0, 1);
  mirrorInfo_c mirrors;
  mirrors.addPieces(0, 1, f.puzzle->getShape(r2)->getMirrorTransform(f.puzzle->getShape(l)));
  mirrors.addPieces(1, 0, f.puzzle->getShape(l)->getMirrorTransform(f.puzzle->getShape(r2)));
  assembly_c a = assemblyOf(*f.prob, {SCREW, {}});

  assembly_c v(&a);
  ASSERT_TRUE(v.transform(24, *f.prob, &mirrors));
  EXPECT_FALSE(v.isPlaced(0));
  ASSERT_TRUE(v.isPlaced(1));
  // 24 is the first mirrored number, so the partner has to be placed by a rotation.
  EXPECT_LT(v.getTransformation(1), 24);

  // the variant covers the mirrored result, moved back onto the result's box
  std::unique_ptr<voxel_c> turned(f.puzzle->getGridType()->getVoxel(f.result()));
  // The result is chiral, so 24 does not map it onto itself and its own cells cannot serve as the
  // expected value. They are worked out from a reflected copy instead.
  ASSERT_TRUE(turned->transform(24));
  // The shift that brings the lowest corner of the copy's bounding box back to that of the result.
  const Cell back = {int(f.result()->bbMinX()) - int(turned->bbMinX()), int(f.result()->bbMinY()) - int(turned->bbMinY()),
                     int(f.result()->bbMinZ()) - int(turned->bbMinZ())};
  EXPECT_EQ(coveredCells(v, *f.prob), cellsOf(*turned, back));
}

TEST(AssemblyTransform, BrokenMirrorListsFailTheirChecks) {
  Fixture f;
  const unsigned r = addPiece(*f.puzzle, SCREW);
  f.prob->setResultId(r);
  const unsigned l = addPiece(*f.puzzle, mirroredX(SCREW, 2));
  const unsigned cube = addPiece(*f.puzzle, {{0, 0, 0}});
  f.part(r, 0, 1);
  f.part(l, 0, 1);
  f.part(cube, 0, 1);
  const assembly_c a = assemblyOf(*f.prob, {SCREW, {}, {}});
  const unsigned char t = f.puzzle->getShape(r)->getMirrorTransform(f.puzzle->getShape(l));

  // Entry 0 names 1, but 1 has no entry of its own, so the look-up of the way back fails.
  mirrorInfo_c oneSided;
  oneSided.addPieces(0, 1, t);
  // Here the way back exists but leads from 1 to 2 instead of 0.
  mirrorInfo_c elsewhere;
  elsewhere.addPieces(0, 1, t);
  elsewhere.addPieces(1, 2, t);

  // A copy for each call, so that one that stops half way cannot influence the next.
  assembly_c v1(&a), v2(&a), v3(&a);
  EXPECT_EQ(errorOf([&] { v1.transform(24, *f.prob, &oneSided); }), "piece info could not be found");
  EXPECT_EQ(errorOf([&] { v2.transform(24, *f.prob, &elsewhere); }), "p3 == p");
  // Without a mirror list only rotations are accepted, so 24 is refused at once.
  EXPECT_EQ(errorOf([&] { v3.transform(24, *f.prob, nullptr); }), "(trans < sym->getNumTransformations()) || mir");
}

TEST(AssemblyTransform, IdentityKeepsTheOrderAndOtherTransformationsSort) {
  Fixture f;
  f.prob->setResultId(addBox(*f.puzzle, 3, 1, 1));
  f.part(addPiece(*f.puzzle, {{0, 0, 0}}), 3, 3);
  // The cubes stand at x = 2, 0, 1 on purpose, out of order, so that a sort becomes visible.
  const assembly_c a = assemblyOf(*f.prob, {{{2, 0, 0}}, {{0, 0, 0}}, {{1, 0, 0}}});

  assembly_c same(&a);
  ASSERT_TRUE(same.transform(0, *f.prob, nullptr));
  EXPECT_EQ(entries(same), entries(a));

  // 10 turns half way about z, which maps the box onto itself
  assembly_c turned(&a);
  // x becomes 2 - x, so 2, 0, 1 turn into 0, 2, 1, and the sort makes 0, 1, 2 of them. The
  // transformation is 0 again because a single cube looks the same in every orientation.
  ASSERT_TRUE(turned.transform(10, *f.prob, nullptr));
  EXPECT_EQ(entries(turned), (std::vector<std::array<int, 4>>{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}}));
}

// ------------------------------------------------------ duplicate test

TEST(AssemblySmallerRotation, ExactlyOneVariantOfAnAsymmetricAssemblyIsTheSmallest) {
  // MirrorPair is left out because a reflection gives the same assembly again, so it is not
  // asymmetric.
  FlatBox flat;
  ScrewCube screws;
  HandedBlocks blocks;
  PaddedFlatBox padded;
  struct Case {
    Fixture* f;
    assembly_c* a;
    const mirrorInfo_c* mir;
  };
  // A null list tests rotations only; an empty list also admits reflections, which is enough for
  // pieces that are their own mirror image. For the screws the reflected variants drop out, as no
  // partner is listed.
  const std::vector<Case> cases = {{&flat, &flat.assembly, nullptr},     {&flat, &flat.assembly, &flat.noMirrors},
                                   {&screws, &screws.assembly, nullptr}, {&screws, &screws.assembly, &screws.noMirrors},
                                   {&blocks, &blocks.assembly, nullptr}, {&blocks, &blocks.assembly, &blocks.mirrors},
                                   {&padded, &padded.assembly, &padded.noMirrors}};
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    const std::vector<assembly_c> vs = variants(*c.f, *c.a, c.mir);
    // With a single variant the next check could not tell a working test from one that never finds
    // anything smaller.
    EXPECT_GT(vs.size(), 1u) << "case " << i;
    // A count of 0 would reject every form of the same solution, and 2 would keep a duplicate.
    EXPECT_EQ(variantsWithoutSmallerRotation(*c.f, vs, c.mir), 1u) << "case " << i;
    // and it is the variant that compares smallest
    const assembly_c* smallest = &vs[0];
    // Finds the smallest variant by compare alone, independently of smallerRotationExists, so the
    // two are checked against each other.
    for (const assembly_c& v : vs)
      if (v.compare(*smallest, 1000)) smallest = &v;
    EXPECT_FALSE(smallest->smallerRotationExists(*c.f->prob, 1000, c.mir, false)) << "case " << i;
  }
}

TEST(AssemblySmallerRotation, CompleteSearchShiftsInsideVariableResults) {
  struct Case {
    int x;
    bool colours;
    bool smaller;
  };
  // Without colours a cube at x = 1 or 2 can move down to 0, and only x = 0 has nothing smaller.
  // With colours cell 0 is closed to the cube, so x = 1 is already the smallest place, while x = 2
  // can still move to 1.
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, true}, Case{1, true, false},
                        Case{2, true, true}}) {
    Fixture f;
    if (c.colours) {
      f.puzzle->addColor(255, 0, 0);
      f.puzzle->addColor(0, 255, 0);
    }
    // a row of three variable cells; with colours the first is colour 1 and
    // the others colour 2, and only colour 2 may sit on colour 2
    const unsigned res = addShape(*f.puzzle, 3, 1, 1, {});
    // The colour number sits two bits above the state: cell 0 gets 1 << 2 = 4 and the others 2 <<
    // 2 = 8 on top of VARIABLE. Without colours nothing is added.
    for (int x = 0; x < 3; x++)
      f.puzzle->getShape(res)->set(x, 0, 0, voxel_type(voxel_c::VARIABLE | (c.colours ? (x == 0 ? 1 : 2) << 2 : 0)));
    f.prob->setResultId(res);
    const unsigned cube = addShape(*f.puzzle, 1, 1, 1, {{0, 0, 0}}, voxel_type(voxel_c::FILLED | (c.colours ? 2 << 2 : 0)));
    f.part(cube, 1, 1);
    // Colour 2 on colour 2 is the only pair allowed here, so the cube cannot go onto the first
    // cell.
    if (c.colours) f.prob->allowPlacement(2, 2);

    const assembly_c a = assemblyOf(*f.prob, {{{c.x, 0, 0}}});
    EXPECT_EQ(a.smallerRotationExists(*f.prob, 1000, nullptr, true), c.smaller) << "x " << c.x << " colours " << c.colours;
    // A cube is its own mirror image, so admitting reflections must not change the answer.
    EXPECT_EQ(a.smallerRotationExists(*f.prob, 1000, &f.noMirrors, true), c.smaller) << "x " << c.x;
  }
}

TEST(AssemblySmallerRotation, CompleteSearchKeepsTheGapOffFilledCells) {
  for (bool filledSecondCell : {false, true}) {
    Fixture f;
    // four cells in a row; two single cubes at x = 1 and x = 3 leave a gap
    const unsigned res = addShape(*f.puzzle, 4, 1, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, voxel_c::VARIABLE);
    // A variable cell may stay empty, a filled one may not. The cubes at 1 and 3 satisfy both
    // kinds of result, so the assembly itself is valid in either run.
    if (filledSecondCell) f.puzzle->getShape(res)->set(1, 0, 0, voxel_c::FILLED);
    f.prob->setResultId(res);
    f.part(addPiece(*f.puzzle, {{0, 0, 0}}), 2, 2);
    const assembly_c a = assemblyOf(*f.prob, {{{1, 0, 0}}, {{3, 0, 0}}});
    // the cubes at 0 and 2 would leave the filled cell empty
    EXPECT_EQ(a.smallerRotationExists(*f.prob, 1000, nullptr, true), !filledSecondCell);
  }
}

TEST(AssemblySmallerRotation, CompleteSearchPutsFilledCellsOnResultCellsOnly) {
  for (bool hole : {false, true}) {
    Fixture f;
    // a 2 x 2 square of variable cells, with a hole at (0, 1)
    std::vector<Cell> cells = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // With the fourth cell the domino can move from x = 1 to x = 0 in the same orientation, which
    // compares smaller. Without it that move would put (0,1,0) outside the result.
    if (!hole) cells.push_back({0, 1, 0});
    f.prob->setResultId(addShape(*f.puzzle, 2, 2, 1, cells, voxel_c::VARIABLE));
    f.part(addPiece(*f.puzzle, {{0, 0, 0}, {0, 1, 0}}), 1, 1);
    // a domino along y in the column x = 1; moved to x = 0 it would cover the hole
    const assembly_c a = assemblyOf(*f.prob, {{{1, 0, 0}, {1, 1, 0}}});
    EXPECT_EQ(a.smallerRotationExists(*f.prob, 1000, nullptr, true), !hole);
  }
}

TEST(AssemblySmallerRotation, MirroredVariantsMustStayComplete) {
  Fixture f;
  // Variable cells, so that one piece of four cells is allowed to leave the other half of the cube
  // empty.
  f.prob->setResultId(addBox(*f.puzzle, 2, 2, 2, voxel_c::VARIABLE));
  const unsigned l = addPiece(*f.puzzle, mirroredX(SCREW, 2));
  const unsigned r = addPiece(*f.puzzle, SCREW);
  // The left-handed piece comes first on purpose: a placed entry compares smaller than an unplaced
  // one, so the mirror image would win at entry 0 if it were allowed.
  f.part(l, 0, 1);
  f.part(r, 1, 1);
  mirrorInfo_c mirrors;
  mirrors.addPieces(0, 1, f.puzzle->getShape(l)->getMirrorTransform(f.puzzle->getShape(r)));
  mirrors.addPieces(1, 0, f.puzzle->getShape(r)->getMirrorTransform(f.puzzle->getShape(l)));
  // the right-handed piece in its first orientation: no rotation is smaller,
  // and the mirror image, which places the left-handed piece first, lacks the
  // required right-handed one
  const assembly_c a = assemblyOf(*f.prob, {{}, SCREW});
  EXPECT_FALSE(a.smallerRotationExists(*f.prob, 1000, nullptr, true));
  EXPECT_FALSE(a.smallerRotationExists(*f.prob, 1000, &mirrors, true));
  // Once the right-handed piece may be missing, the mirror image is a complete solution and counts
  // as smaller.
  f.part(r, 0, 1);
  EXPECT_TRUE(a.smallerRotationExists(*f.prob, 1000, &mirrors, true));
}

TEST(AssemblySmallerRotation, IdentityNeverCountsAsSmaller) {
  Fixture f;
  f.prob->setResultId(addBox(*f.puzzle, 1, 1, 1));
  f.part(addPiece(*f.puzzle, {{0, 0, 0}}), 1, 1);
  const assembly_c a = assemblyOf(*f.prob, {{{0, 0, 0}}});
  // Every rotation of a single cube in a single cell gives the same entries, and equal is not
  // smaller. The pivot is 0 here, so the only entry is also the one compared first.
  EXPECT_FALSE(a.smallerRotationExists(*f.prob, 0, nullptr, false));
  EXPECT_FALSE(a.smallerRotationExists(*f.prob, 0, &f.noMirrors, false));
  EXPECT_FALSE(a.smallerRotationExists(*f.prob, 0, nullptr, true));
}

// ---------------------------------------------------------- createSpace

TEST(AssemblyCreateSpace, HoldsThePlacedPiecesLaterPiecesWinning) {
  FlatBox flat;
  const std::unique_ptr<voxel_c> space = flat.assembly.createSpace(*flat.prob);
  EXPECT_EQ(cellsOf(*space), cellsOf(*flat.result()));

  Fixture f;
  f.puzzle->addColor(1, 1, 1);
  f.puzzle->addColor(2, 2, 2);
  f.prob->setResultId(addBox(*f.puzzle, 2, 1, 1));
  f.part(addShape(*f.puzzle, 1, 1, 1, {{0, 0, 0}}, voxel_type(voxel_c::FILLED | 1 << 2)), 1, 1);
  f.part(addShape(*f.puzzle, 1, 1, 1, {{0, 0, 0}}, voxel_type(voxel_c::FILLED | 2 << 2)), 1, 1);
  // Both pieces claim cell 1, which no real solution does; it shows that entry 1 is written after
  // entry 0, so the cell ends with colour 2.
  const assembly_c overlap = assemblyOf(*f.prob, {{{1, 0, 0}}, {{1, 0, 0}}});
  const std::unique_ptr<voxel_c> s = overlap.createSpace(*f.prob);
  // The space has the size of the result even where no piece lies, so cell 0 exists and is empty.
  // Its bounding box follows the pieces and starts at x = 1.
  EXPECT_EQ(s->getX(), 2u);
  EXPECT_EQ(s->getState(0, 0, 0), voxel_c::EMPTY);
  EXPECT_EQ(s->get(1, 0, 0), voxel_type(voxel_c::FILLED | 2 << 2));
  EXPECT_EQ(s->bbMinX(), 1u);
  EXPECT_EQ(s->getHx(), 0);
}

// ------------------------------------------- order, comparison, editing

namespace {

// Entries are written in the order transformation, x, y, z, and nothing is checked against a
// problem, so lists that no solver would produce can be tested. For an unplaced entry the position
// in the list is ignored.
assembly_c listed(const symmetries_c* sym, const std::vector<std::array<int, 4>>& list) {
  assembly_c a(sym);
  for (const auto& e : list) {
    if (e[0] == UNPLACED_TRANS)
      a.addNonPlacement();
    else
      a.addPlacement(static_cast<unsigned char>(e[0]), e[1], e[2], e[3]);
  }
  return a;
}

constexpr int X = UNPLACED_TRANS;

}  // namespace

TEST(AssemblyOrder, CompareFirstDifferenceDecidesPivotFirst) {
  Fixture f;
  struct Case {
    std::vector<std::array<int, 4>> a, b;
    unsigned pivot;
    bool smaller;
  };
  // The transformation outweighs the position: 1 at x = 0 is smaller than 2 at x = -5. Unplaced
  // comes after every rotation, even 23, and equal lists are not smaller. With pivot 1 the second
  // entries decide, 5 against 4, so the list is not smaller although its first entry is; pivot 2
  // is past the end, and the first entries decide.
  const std::vector<Case> cases = {
      {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, 5, false},
      {{{1, 0, 0, 0}}, {{2, -5, 0, 0}}, 5, true},
      {{{2, 0, 0, 0}}, {{1, 9, 9, 9}}, 5, false},
      {{{0, -1, 0, 0}}, {{0, 0, 0, 0}}, 5, true},
      {{{0, 0, 0, 3}}, {{0, 0, 0, 2}}, 5, false},
      {{{0, 0, 0, 0}}, {{X, 0, 0, 0}}, 5, true},
      {{{X, 0, 0, 0}}, {{23, 9, 9, 9}}, 5, false},
      {{{0, 0, 0, 0}, {5, 0, 0, 0}}, {{1, 0, 0, 0}, {4, 0, 0, 0}}, 1, false},
      {{{0, 0, 0, 0}, {5, 0, 0, 0}}, {{1, 0, 0, 0}, {4, 0, 0, 0}}, 2, true},
      {{{1, 0, 0, 0}, {4, 0, 0, 0}}, {{0, 0, 0, 0}, {5, 0, 0, 0}}, 1, true},
  };
  for (size_t i = 0; i < cases.size(); i++)
    EXPECT_EQ(listed(f.sym(), cases[i].a).compare(listed(f.sym(), cases[i].b), cases[i].pivot), cases[i].smaller)
        << "case " << i;
  // Lists of different length have no order; the check fails before anything is compared.
  EXPECT_EQ(errorOf([&] { listed(f.sym(), {{0, 0, 0, 0}}).compare(listed(f.sym(), {}), 0); }),
            "placements.size() == b.placements.size()");
}

TEST(AssemblyOrder, ComparePiecesLooksAtTheFirstPlacedDifference) {
  Fixture f;
  // Entry 0 is placed in both lists, so its different positions do not matter. Entry 1 is placed
  // only in b, which makes a the lesser one; entry 2 would say the opposite but is not reached.
  const assembly_c a = listed(f.sym(), {{0, 0, 0, 0}, {X, 0, 0, 0}, {1, 0, 0, 0}});
  const assembly_c b = listed(f.sym(), {{3, 1, 1, 1}, {2, 0, 0, 0}, {X, 0, 0, 0}});
  EXPECT_EQ(a.comparePieces(&b), -1);
  EXPECT_EQ(b.comparePieces(&a), 1);
  EXPECT_EQ(a.comparePieces(&a), 0);
  const assembly_c shorter = listed(f.sym(), {{0, 0, 0, 0}});
  EXPECT_EQ(errorOf([&] { a.comparePieces(&shorter); }), "placements.size() == b->placements.size()");
}

TEST(AssemblyOrder, SortOrdersTheLeadingPlacedEntriesOfEachRun) {
  Fixture f;
  f.prob->setResultId(addBox(*f.puzzle, 4, 4, 4));
  const unsigned s0 = addPiece(*f.puzzle, {{0, 0, 0}});
  const unsigned s1 = addPiece(*f.puzzle, {{0, 0, 0}, {1, 0, 0}});
  f.part(s0, 0, 4);
  f.part(s1, 0, 2);
  // Entries 0 to 3 belong to s0 and 4 to 5 to s1. In the first run only 3 and 1 change places,
  // because the unplaced entry ends the sorted part and the 0 behind it stays. The second run is
  // sorted by z on its own, so pieces never move to another shape.
  assembly_c a = listed(f.sym(), {{3, 0, 0, 0}, {1, 2, 0, 0}, {X, 0, 0, 0}, {0, 0, 0, 0},
                                  {1, 0, 0, 1}, {1, 0, 0, 0}});
  a.sort(*f.prob);
  EXPECT_EQ(entries(a), (std::vector<std::array<int, 4>>{{1, 2, 0, 0}, {3, 0, 0, 0}, {X, 0, 0, 0}, {0, 0, 0, 0},
                                                          {1, 0, 0, 0}, {1, 0, 0, 1}}));
}

TEST(AssemblyOrder, ValidSolutionCountsOnlyTheLeadingPlacedEntries) {
  Fixture f;
  f.prob->setResultId(addBox(*f.puzzle, 4, 4, 4));
  f.part(addPiece(*f.puzzle, {{0, 0, 0}}), 2, 3);
  f.part(addPiece(*f.puzzle, {{0, 0, 0}, {1, 0, 0}}), 0, 1);
  struct Case {
    std::vector<std::array<int, 4>> list;
    bool valid;
  };
  // Three entries belong to the first shape, which needs two, and the last one to the second. In
  // the second case two cubes are placed, but the count stops at the gap after one, so the list is
  // not valid; in the fourth it stops at 0.
  const std::vector<Case> cases = {
      {{{0, 0, 0, 0}, {0, 1, 0, 0}, {X, 0, 0, 0}, {X, 0, 0, 0}}, true},
      {{{0, 0, 0, 0}, {X, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}}, false},
      {{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}}, true},
      {{{X, 0, 0, 0}, {X, 0, 0, 0}, {X, 0, 0, 0}, {0, 3, 0, 0}}, false},
  };
  for (size_t i = 0; i < cases.size(); i++)
    EXPECT_EQ(listed(f.sym(), cases[i].list).validSolution(*f.prob), cases[i].valid) << "case " << i;
}

TEST(AssemblyEdits, PiecesAreRemovedAndInsertedUnplaced) {
  Fixture f;
  assembly_c a = listed(f.sym(), {{1, 1, 1, 1}, {X, 0, 0, 0}, {X, 0, 0, 0}, {2, 2, 2, 2}});
  // A count of 0 removes nothing, even though entry 1 exists. The next call takes out entries 1
  // and 2, which has to leave both placed pieces untouched.
  a.removePieces(1, 0);
  a.removePieces(1, 2);
  EXPECT_EQ(entries(a), (std::vector<std::array<int, 4>>{{1, 1, 1, 1}, {2, 2, 2, 2}}));
  // Inserting at 2, the size of the list, appends. The place is an index into the list as it is at
  // that call, so the insert at 0 moves all the others up by one. With a count of 0 even place 9
  // is accepted.
  a.addNonPlacedPieces(2, 2);
  a.addNonPlacedPieces(0, 1);
  a.addNonPlacedPieces(9, 0);
  EXPECT_EQ(entries(a), (std::vector<std::array<int, 4>>{{X, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {X, 0, 0, 0},
                                                          {X, 0, 0, 0}}));
  a.exchangeShape(0, 2);
  EXPECT_EQ(entries(a)[0], (std::array<int, 4>{2, 2, 2, 2}));

  // Five entries are left, with the first two placed. So removing from 1 meets a placed piece, 4 +
  // 2 and 6 lie beyond the end, and 5 is the first index that does not exist. None of the refused
  // calls may leave a partial change behind.
  const auto before = entries(a);
  EXPECT_EQ(errorOf([&] { a.removePieces(1, 2); }), "!isPlaced(from+i)");
  EXPECT_EQ(errorOf([&] { a.removePieces(4, 2); }), "from+cnt <= placements.size()");
  EXPECT_EQ(errorOf([&] { a.addNonPlacedPieces(6, 1); }), "from <= placements.size()");
  EXPECT_EQ(errorOf([&] { a.exchangeShape(5, 0); }), "s1 < placements.size()");
  EXPECT_EQ(errorOf([&] { a.exchangeShape(0, 5); }), "s2 < placements.size()");
  EXPECT_EQ(entries(a), before);
}

TEST(AssemblyEdits, PlacementChecks) {
  Fixture f;
  assembly_c a(f.sym());
  // 23 is the last rotation and 24 the first reflection: an entry can be given directly only as a
  // rotation.
  EXPECT_EQ(errorOf([&] { a.addPlacement(24, 0, 0, 0); }), "tran < sym->getNumTransformations()");
  a.addPlacement(23, -1, 2, 3);
  a.addNonPlacement();
  EXPECT_EQ(a.placementCount(), 2u);
  EXPECT_EQ(a.getX(0), -1);
  EXPECT_FALSE(a.isPlaced(1));
  EXPECT_EQ(a.getTransformation(1), UNPLACED_TRANS);
  // An unplaced piece has no position to ask for, but its transformation can be read and serves as
  // the mark. Callers must ask isPlaced before they ask for coordinates.
  EXPECT_EQ(errorOf([&] { a.getX(1); }), "placements[num].getTransformation() != UNPLACED_TRANS");
  EXPECT_EQ(errorOf([&] { a.getTransformation(2); }), "num < placements.size()");
  // The mark for unplaced must not be taken for a mirrored transformation, although it compares
  // above every rotation.
  EXPECT_FALSE(a.containsMirroredPieces());
}

TEST(MirrorInfo, FindsTheFirstEntryOfAPiece) {
  mirrorInfo_c m;
  // The 77s are start values that show whether a failed look-up writes to its outputs; p2 has to
  // stay as it was.
  unsigned p2 = 77;
  unsigned char t = 77;
  EXPECT_FALSE(m.getPieceInfo(0, &p2, &t));
  EXPECT_EQ(p2, 77u);
  // Two entries for piece 3: the one added first, with partner 4, has to be found.
  m.addPieces(3, 4, 30);
  m.addPieces(3, 5, 31);
  ASSERT_TRUE(m.getPieceInfo(3, &p2, &t));
  EXPECT_EQ(p2, 4u);
  EXPECT_EQ(t, 30);
  // Entries work in one direction only. Piece 4 appears as a partner but has no entry, which is
  // why the fixtures add each pair twice.
  EXPECT_FALSE(m.getPieceInfo(4, &p2, &t));
}
