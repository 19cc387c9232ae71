// The cube exporter's meshes judged as printable solids by CGAL: cells that
// touch only along an edge or at a corner at gaps down to none, and shapes
// whose faces shrink to thin strips at gap + bevel near half a cell.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../cubemesh/cube_mesh_checks.h"
#include "export_test_support.h"
#include "printable_check.h"
#include "stl_0.h"

namespace {

using cubemeshtest::Cell;
using cubemeshtest::cubeShape;

const std::string TOO_SMALL_A_GAP =
    "the gap is too small to keep apart the cells that touch only along an edge or at a corner";

enum { UNIT, UNIT_Y, UNIT_Z, BEVEL, OFFSET, CHAMFERS };

struct export_s {
  double unit, bevel, offset;
  bool chamfers;
};

// "" when the exporter's mesh of the shape is one closed solid per solid of
// the shape, else the refusal or what is wrong with the mesh.
std::string exportFault(const voxel_c& shape, const export_s& x) {
  stlExporter_0_c e;
  e.setParameter(UNIT, x.unit);
  e.setParameter(BEVEL, x.bevel);
  e.setParameter(OFFSET, x.offset);
  e.setParameter(CHAMFERS, x.chamfers);
  std::string refusal;
  const std::unique_ptr<Polyhedron> mesh = exporttest::meshOf(e, shape, refusal);
  if (!mesh) return "refused: " + refusal;
  if (!mesh->check(true)) return "the mesh's own check fails";
  return printabletest::printableProblem(*mesh, cubemeshtest::solidCount(shape));
}

bool refusedForTheGap(const std::string& fault) { return fault.rfind("refused: " + TOO_SMALL_A_GAP, 0) == 0; }

const std::vector<Cell> EDGE_CONTACT = {{0, 0, 0}, {1, 1, 0}};
const std::vector<Cell> CORNER_CONTACT = {{0, 0, 0}, {1, 1, 1}};

// Two solids or a refusal that names the gap; never one surface through a
// shared vertex or edge, nor the face triangulation's complaint.
TEST(PrintableSolids, CellsTouchingAlongAnEdgeOrAtACornerStayApartOrAreRefused) {
  struct case_s {
    const char* name;
    const std::vector<Cell>& cells;
    double bevel, offset;
    bool refused;
  };
  const case_s cases[] = {
      {"edge at 1e-9", EDGE_CONTACT, 1e-9, 1e-9, true},
      {"corner at 1e-9", CORNER_CONTACT, 1e-9, 1e-9, true},
      {"edge without bevel or offset", EDGE_CONTACT, 0, 0, true},
      {"corner without bevel or offset", CORNER_CONTACT, 0, 0, true},
      {"edge without offset", EDGE_CONTACT, 0.3, 0, false},
      {"corner without offset", CORNER_CONTACT, 0.3, 0, false},
      {"edge at 1e-4", EDGE_CONTACT, 1e-4, 1e-4, false},
      {"corner at 1e-4 without bevel", CORNER_CONTACT, 0, 1e-4, false},
  };
  for (const case_s& c : cases)
    for (bool chamfers : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (chamfers ? ", chamfered" : ""));
      const auto shape = cubeShape(2, 2, c.cells[1][2] + 1, c.cells);
      const std::string fault = exportFault(*shape, {10, c.bevel, c.offset, chamfers});
      if (c.refused)
        EXPECT_TRUE(refusedForTheGap(fault)) << fault;
      else
        EXPECT_EQ(fault, "");
    }
}

// Random shapes with contacts of every kind at tiny offsets: each mesh is
// sound or refused for the gap, and the offsets well above float resolution
// are never refused.
TEST(PrintableSolids, RandomShapesAtTinyOffsets) {
  struct size_s {
    double bevel, offset;
    bool mayRefuse;
  };
  const size_s sizes[] = {{1e-9, 1e-9, true}, {1e-7, 1e-7, true}, {0, 0, true},     {0, 1e-5, true},
                          {0, 3e-5, false},    {0.3, 0, false},    {0.01, 0.01, false}};
  std::mt19937 rng(109);
  int refusals = 0;
  for (int trial = 0; trial < 30; trial++) {
    const auto shape = cubeShape(3, 3, 3, cubemeshtest::maskCells(3, 3, 3, rng() & ((1u << 27) - 1)));
    for (const size_s& s : sizes)
      for (bool chamfers : {false, true}) {
        const std::string fault = exportFault(*shape, {10, s.bevel, s.offset, chamfers});
        const bool refused = s.mayRefuse && refusedForTheGap(fault);
        refusals += refused;
        EXPECT_TRUE(refused || fault.empty()) << "trial " << trial << " bevel " << s.bevel << " offset " << s.offset
                                              << (chamfers ? " chamfered" : "") << ": " << fault;
      }
  }
  EXPECT_GT(refusals, 0);
}

// Gap + bevel 0.4996 of the unit: the cells shrink to strips a thousandth of
// a unit wide, and one face's last corners form a needle.
TEST(PrintableSolids, ThinStripsNearHalfACellTriangulate) {
  const auto shape = cubeShape(4, 2, 6,
                               {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {1, 0, 0},
                                {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5}, {1, 1, 0}, {1, 1, 1},
                                {1, 1, 2}, {1, 1, 3}, {2, 0, 0}, {2, 0, 2}, {2, 1, 0}, {2, 1, 1}, {2, 1, 2},
                                {2, 1, 3}, {3, 1, 0}, {3, 1, 1}, {3, 1, 2}});
  EXPECT_EQ(exportFault(*shape, {38.0507, 9.61746, 9.39155, false}), "");
}

}  // namespace
