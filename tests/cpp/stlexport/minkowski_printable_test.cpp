// The prism and tetrahedral exporters' meshes judged as printable solids by
// CGAL, in the floats they are returned in: pieces that crashed the
// booleans, meshes that came back cutting themselves, gaps far below float
// resolution, erosions that can only empty the solid, and random pieces.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../common/shared_fixtures.h"
#include "export_test_support.h"
#include "face.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "printable_check.h"
#include "stl_0.h"

namespace {

using Cell = std::array<int, 3>;

enum { UNIT, UNIT_Y, UNIT_Z, BEVEL, OFFSET, CHAMFERS };

// The messages with which the Minkowski mesher may refuse a shape.
const std::set<std::string> MESHER_REFUSALS = {
    "a Minkowski step left a fold in the surface, even with the bit turned",
    "the shape's cell faces do not close up into a solid",
    "the Minkowski construction produced an invalid solid",
    "the Minkowski construction left a face without area",
    "nothing is left of the shape after the bevel step (twice the bevel too large for its cells)",
    "nothing is left of the shape after the bevel step (bevel too large for its cells)",
    "nothing is left of the shape after the gap step (gap + bevel too large for its cells)",
    "nothing is left of the shape after the gap step",
};

struct exportCase_s {
  const char* name;
  gridType_c::gridType grid;
  std::array<unsigned, 3> box;
  std::vector<Cell> cells;
  double unit = 10, unitY = 0, unitZ = 0, bevel = 0.3, offset = 0.01;
  bool chamfers = true;
};

std::unique_ptr<voxel_c> shapeOf(const gridType_c& gt, const exportCase_s& c) {
  std::unique_ptr<voxel_c> v(gt.getVoxel(c.box[0], c.box[1], c.box[2], 0));
  for (const Cell& p : c.cells) v->setState(p[0], p[1], p[2], voxel_c::FILLED);
  return v;
}

// The exporter's mesh of the case, or null with the refusal.
std::unique_ptr<Polyhedron> exported(const exportCase_s& c, std::string& refusal) {
  const gridType_c gt(c.grid);
  const std::unique_ptr<voxel_c> shape = shapeOf(gt, c);
  stlExporter_0_c e;
  e.setParameter(UNIT, c.unit);
  e.setParameter(UNIT_Y, c.unitY);
  e.setParameter(UNIT_Z, c.unitZ);
  e.setParameter(BEVEL, c.bevel);
  e.setParameter(OFFSET, c.offset);
  e.setParameter(CHAMFERS, c.chamfers);
  return exporttest::meshOf(e, *shape, refusal);
}

// "" when the exporter gives a printable solid, else the refusal or what is wrong.
std::string exportFault(const exportCase_s& c) {
  std::string refusal;
  const std::unique_ptr<Polyhedron> mesh = exported(c, refusal);
  if (!mesh) return "refused: " + refusal;
  return printabletest::printableProblem(*mesh);
}

const exportCase_s SINGLE_CELL_AT_A_TINY_GAP = {
    "grid 3 cell, offset 1e-9", gridType_c::GRID_TETRA_24, {9, 8, 7}, {{6, 2, 0}}, 10, 0, 0, 0.3, 1e-9};

// Each of these crashed in a boolean, ended in a fold after half a minute,
// or gave a mesh that cuts itself.
TEST(MinkowskiPrintable, PiecesThatBrokeTheBooleansGiveSoundSolids) {
  const exportCase_s cases[] = {
      SINGLE_CELL_AT_A_TINY_GAP,
      {"grid 3 cell in a small box, offset 1e-9", gridType_c::GRID_TETRA_24, {2, 3, 1}, {{1, 2, 0}}, 10, 0, 0, 0.3,
       1e-9},
      {"grid 3 cell, offset 1e-8", gridType_c::GRID_TETRA_24, {2, 3, 1}, {{1, 2, 0}}, 10, 0, 0, 0.3, 1e-8},
      {"prism piece at uneven units",
       gridType_c::GRID_PRISMS,
       {8, 4, 4},
       {{0, 1, 1}, {0, 2, 0}, {0, 2, 1}, {0, 2, 2}, {0, 3, 0}, {1, 2, 0}, {1, 2, 1}, {1, 2, 2}, {1, 3, 0},
        {1, 3, 1}, {1, 3, 2}, {2, 1, 1}, {2, 2, 1}, {2, 2, 2}, {2, 3, 0}, {2, 3, 1}, {2, 3, 2}},
       1.1140495834066511,
       0.58334872217702805,
       9.9679698763838527,
       0.013986422849766072,
       0.12629883465966693},
  };
  for (const exportCase_s& c : cases) EXPECT_EQ(exportFault(c), "") << c.name;
}

// Twelve cells at the exporter's defaults: a simplification of an exact
// solid judged flat in doubles made it cut itself, and the next boolean
// crashed on it.
TEST(MinkowskiPrintable, TetrahedralPieceWhoseSimplificationCutItselfGivesASoundSolid) {
  if (zxshared::kInstrumented) GTEST_SKIP() << "seconds in an optimised build, minutes under a sanitizer";
  const exportCase_s piece = {"grid 4, 12 cells",
                              gridType_c::GRID_TETRA_5,
                              {18, 18, 18},
                              {{11, 6, 8}, {11, 6, 9}, {12, 5, 9}, {12, 6, 8}, {12, 6, 9}, {13, 7, 7}, {13, 7, 10},
                               {14, 5, 11}, {14, 6, 5}, {14, 6, 6}, {14, 6, 11}, {15, 6, 11}}};
  EXPECT_EQ(exportFault(piece), "");
}

// The printable view of this piece came back cutting itself.
TEST(MinkowskiPrintable, PrintableViewOfAPrismPieceIsASoundBevelledSolid) {
  if (zxshared::kInstrumented) GTEST_SKIP() << "seconds in an optimised build, minutes under a sanitizer";
  const gridType_c gt(gridType_c::GRID_PRISMS);
  const std::unique_ptr<voxel_c> shape = shapeOf(
      gt, {"", gridType_c::GRID_PRISMS, {9, 4, 4},
           {{7, 0, 0}, {7, 0, 1}, {7, 0, 2}, {7, 0, 3}, {7, 1, 0}, {7, 1, 3}, {8, 0, 0}, {8, 0, 1}, {8, 0, 2}, {8, 0, 3},
            {8, 1, 0}}});
  const std::unique_ptr<Polyhedron> mesh(shape->getSTLMesh());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(printabletest::printableProblem(*mesh), "");
  bool bevelled = false;
  for (int i = 0; i < mesh->numFaces(); i++) bevelled = bevelled || (mesh->face(i)->flags & FACE_BEVEL);
  EXPECT_TRUE(bevelled) << "the view fell back to the flat mesh";
}

// Cells of these pieces touch along an edge, so their union is no solid of
// its own; the cells eroded one by one did not join again.
TEST(MinkowskiPrintable, PiecesWhoseCellsTouchAlongAnEdgeGiveSoundSolids) {
  if (zxshared::kInstrumented) GTEST_SKIP() << "seconds in an optimised build, minutes under a sanitizer";
  const std::vector<Cell> row = {{0, 0, 1}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 2, 1}, {3, 0, 1}, {3, 1, 1},
                                 {3, 2, 1}, {4, 0, 1}, {4, 1, 1}, {4, 2, 1}, {5, 0, 1}, {5, 1, 1}};
  const exportCase_s cases[] = {
      {"prism, 13 cells, chamfers on", gridType_c::GRID_PRISMS, {8, 3, 4}, row},
      {"prism, 13 cells, chamfers off", gridType_c::GRID_PRISMS, {8, 3, 4}, row, 10, 0, 0, 0.3, 0.01, false},
      {"grid 3, 7 cells, chamfers off",
       gridType_c::GRID_TETRA_24,
       {16, 16, 16},
       {{7, 6, 9}, {6, 7, 9}, {7, 6, 10}, {6, 7, 10}, {7, 8, 10}, {8, 7, 9}, {5, 7, 11}},
       10, 0, 0, 0.3, 0.01, false},
      {"grid 4, 11 cells, chamfers off",
       gridType_c::GRID_TETRA_5,
       {16, 16, 16},
       {{6, 9, 6}, {6, 9, 5}, {5, 9, 6}, {5, 8, 6}, {7, 10, 4}, {4, 7, 7}, {5, 8, 5}, {3, 6, 6}, {3, 6, 5}, {2, 6, 6},
        {6, 8, 6}},
       10, 0, 0, 0.3, 0.01, false},
  };
  for (const exportCase_s& c : cases) EXPECT_EQ(exportFault(c), "") << c.name;
}

// With interior chamfers at the exporter's defaults, every try of the last
// step of these pieces left a face without area: the rounding of earlier
// steps had kept slivers that it could not close.
TEST(MinkowskiPrintable, PiecesWhoseLastStepLeftAFaceWithoutAreaGiveSoundSolids) {
  if (zxshared::kInstrumented) GTEST_SKIP() << "seconds in an optimised build, minutes under a sanitizer";
  const exportCase_s cases[] = {
      {"prism, 5 cells", gridType_c::GRID_PRISMS, {16, 16, 16}, {{6, 9, 6}, {6, 10, 6}, {6, 10, 5}, {6, 10, 7}, {7, 10, 5}}},
      {"prism, 11 cells",
       gridType_c::GRID_PRISMS,
       {16, 16, 16},
       {{6, 9, 9}, {6, 10, 9}, {6, 9, 10}, {5, 9, 9}, {5, 10, 9}, {6, 10, 10}, {6, 10, 8}, {6, 9, 11}, {7, 9, 9},
        {5, 9, 11}, {4, 9, 11}}},
      {"grid 3, 11 cells",
       gridType_c::GRID_TETRA_24,
       {16, 16, 16},
       {{7, 9, 6}, {6, 9, 7}, {6, 10, 7}, {7, 10, 6}, {5, 11, 7}, {7, 8, 5}, {7, 9, 8}, {7, 8, 9}, {5, 8, 7}, {6, 7, 5},
        {8, 10, 7}}},
      {"grid 4, 12 cells",
       gridType_c::GRID_TETRA_5,
       {16, 16, 16},
       {{9, 9, 8}, {10, 10, 7}, {11, 9, 6}, {9, 11, 6}, {11, 8, 6}, {8, 9, 8}, {9, 9, 9}, {12, 9, 6}, {11, 11, 8},
        {9, 11, 5}, {11, 9, 5}, {8, 8, 8}}},
  };
  for (const exportCase_s& c : cases) EXPECT_EQ(exportFault(c), "") << c.name;
}

// A unit of 1e-5 makes the gap a thousand cells: the first erosion can only
// empty the solid, and says so without sweeping anything.
TEST(MinkowskiPrintable, ErosionsThatCanOnlyEmptyTheSolidEndAtOnce) {
  const std::vector<Cell> piece = {{0, 0, 1}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 2, 1}, {3, 0, 1}, {3, 1, 1},
                                   {3, 2, 1}, {4, 0, 1}, {4, 1, 1}, {4, 2, 1}, {5, 0, 1}, {5, 1, 1}};
  struct case_s {
    bool chamfers;
    const char* refusal;
  };
  const case_s cases[] = {
      {true, "nothing is left of the shape after the bevel step (twice the bevel too large for its cells)"},
      {false, "nothing is left of the shape after the gap step (gap + bevel too large for its cells)"},
  };
  for (const case_s& c : cases) {
    exportCase_s x{"", gridType_c::GRID_PRISMS, {8, 3, 4}, piece, 1e-5};
    x.chamfers = c.chamfers;
    EXPECT_EQ(exportFault(x), std::string("refused: ") + c.refusal) << "interior chamfers " << c.chamfers;
  }
}

// A face-connected piece of `cells` cells grown from the middle of a box.
std::vector<Cell> randomPiece(const voxel_c& box, int cells, std::mt19937& rng) {
  const int side = int(box.getX());
  std::vector<Cell> valid;
  for (int z = 0; z < side; z++)
    for (int y = 0; y < side; y++)
      for (int x = 0; x < side; x++)
        if (box.validCoordinate(x, y, z)) valid.push_back({x, y, z});
  std::vector<Cell> piece = {valid[valid.size() / 2]};
  std::set<Cell> taken = {piece[0]};
  while (int(piece.size()) < cells) {
    const Cell from = piece[rng() % piece.size()];
    std::vector<Cell> free;
    Cell n;
    for (unsigned k = 0; box.getNeighbor(k, 0, from[0], from[1], from[2], &n[0], &n[1], &n[2]); k++)
      if (n[0] >= 0 && n[1] >= 0 && n[2] >= 0 && n[0] < side && n[1] < side && n[2] < side &&
          box.validCoordinate(n[0], n[1], n[2]) && !taken.count(n))
        free.push_back(n);
    if (free.empty()) continue;
    piece.push_back(free[rng() % free.size()]);
    taken.insert(piece.back());
  }
  return piece;
}

// At the exporter's defaults, with interior chamfers on and off: every mesh
// is a printable solid, and a refusal is rare and one of the mesher's own.
TEST(MinkowskiPrintable, RandomFaceConnectedPiecesGiveSoundSolids) {
  if (zxshared::kInstrumented) GTEST_SKIP() << "seconds in an optimised build, minutes under a sanitizer";
  std::mt19937 rng(20270101);
  const gridType_c::gridType grids[] = {gridType_c::GRID_PRISMS, gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5};
  const int PIECES = 9;
  int calls = 0, refused = 0;
  for (int i = 0; i < PIECES; i++) {
    const gridType_c gt(grids[i % 3]);
    const unsigned side = 12;
    const std::unique_ptr<voxel_c> box(gt.getVoxel(side, side, side, 0));
    exportCase_s c{"", grids[i % 3], {side, side, side}, randomPiece(*box, 4 + int(rng() % 9), rng)};
    std::string cells;
    for (const Cell& p : c.cells) cells += " (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                                          std::to_string(p[2]) + ")";
    for (bool chamfers : {true, false}) {
      c.chamfers = chamfers;
      calls++;
      std::string refusal;
      const std::unique_ptr<Polyhedron> mesh = exported(c, refusal);
      const std::string where = "grid " + std::to_string(c.grid) + ", chamfers " + (chamfers ? "on" : "off") + cells;
      if (!mesh) {
        refused++;
        EXPECT_TRUE(MESHER_REFUSALS.count(refusal)) << refusal << " on " << where;
        continue;
      }
      EXPECT_EQ(printabletest::printableProblem(*mesh), "") << where;
    }
  }
  // One call in a hundred, rounded up.
  EXPECT_LE(refused, 1) << "of " << calls << " calls";
}

}  // namespace
