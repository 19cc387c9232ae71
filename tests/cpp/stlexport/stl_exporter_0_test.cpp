// The exporter of the cube grids: its parameter table, the order of its
// checks, the refusal of values that are not numbers, and the cube mesher's
// mesh it hands on scaled per axis.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cubepolyhedron.h"
#include "export_test_support.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "stl_0.h"
#include "vertex.h"

namespace {

using exporttest::refusalOf;
using exporttest::smallShape;

const gridType_c cubeGrid(gridType_c::GRID_CUBES);
// The exporter has no mesher for spheres, so a shape on this grid gets as far as the grid check
// and is refused there.
const gridType_c sphereGrid(gridType_c::GRID_SPHERES);

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The values are passed to setParameter as indexes, so their order must stay that of the rows in
// ParameterTable.
enum { UNIT, UNIT_Y, UNIT_Z, BEVEL, OFFSET, CHAMFERS };

// An L of three cubes, with a concave edge for the interior chamfers.
std::unique_ptr<voxel_c> threeCubes() {
  std::unique_ptr<voxel_c> v(cubeGrid.getVoxel(2, 2, 1, 0));
  v->setState(0, 0, 0, voxel_c::FILLED);
  v->setState(1, 0, 0, voxel_c::FILLED);
  v->setState(0, 1, 0, voxel_c::FILLED);
  return v;
}

TEST(StlExporter0, ParameterTable) {
  // The last number of a row is the value a new exporter starts with. Other tests lean on these:
  // with unit 10, the default bevel 0.3 and offset 0.01 become 0.03 and 0.001 cells.
  const std::vector<exporttest::parameterRow_s> rows = {
      {"Unit Size",
       " Basic unit size of the voxel, used for the x direction and as the default for the y and z direction ", 1, 10},
      {"Unit Size Y",
       " Unit size in the y direction, 0 means same as the basic unit size. Bevel and offset stretch along with a "
       "changed y unit ",
       1, 0},
      {"Unit Size Z",
       " Unit size in the z direction, 0 means same as the basic unit size. Bevel and offset stretch along with a "
       "changed z unit ",
       1, 0},
      {"Bevel", " Size of the bevel at the edges ", 1, 0.3},
      {"Offset", " By how much should faces be inset into the voxel ", 1, 0.01},
      {"Interior chamfers", " Chamfer the concave (interior) edges as well as the convex ones ", 3, 1},
  };
  stlExporter_0_c e;
  exporttest::expectParameterTable(e, rows, stlExporter_c::PARAM_DOUBLE);
}

// setParameter accepts any number without complaint; bad values are refused only when a mesh is
// asked for. The chamfer parameter is the exception in storage: it keeps just 0 or 1.
TEST(StlExporter0, SetParameterStoresValuesAndSwitches) {
  stlExporter_0_c e;
  // 1e300 would not survive storage as a float. The sign of -0.0 is not tested, since it compares
  // equal to 0.
  const double stored[] = {-3, 1e300, NaN, -0.0, 7.25};
  for (unsigned i = 0; i < 5; i++) {
    e.setParameter(i, stored[i]);
    // NaN is unequal even to itself, so a stored NaN is recognised by the parameter differing from
    // itself.
    if (stored[i] != stored[i])
      EXPECT_NE(e.getParameter(i), e.getParameter(i)) << i;
    else
      EXPECT_EQ(stored[i], e.getParameter(i)) << i;
  }
  // The switch is cleared before each value, so a 1 left by the round before cannot hide a
  // failure. NaN counts as on because it is unequal to 0.
  for (double on : {0.5, -1.0, NaN}) {
    e.setParameter(CHAMFERS, 0);
    EXPECT_EQ(0, e.getParameter(CHAMFERS));
    e.setParameter(CHAMFERS, on);
    EXPECT_EQ(1, e.getParameter(CHAMFERS)) << on;
  }
}

TEST(StlExporter0, ChecksComeInOrderEachReachedWithAllLaterOnesFailingToo) {
  struct check_s {
    const char* text;
    std::function<void(stlExporter_0_c&)> spoil;
  };
  // The variable-cell and grid checks are spoilt through the shape; the
  // last row is the mesher's own refusal of a bevel and gap of 0.6 cells.
  const std::vector<check_s> checks = {
      {"Shapes with variable voxels cannot be exported", [](stlExporter_0_c&) {}},
      {"Unit size too small", [](stlExporter_0_c& e) { e.setParameter(UNIT, 0.000005); }},
      {"Unit size y too small", [](stlExporter_0_c& e) { e.setParameter(UNIT_Y, -1); }},
      {"Unit size z too small", [](stlExporter_0_c& e) { e.setParameter(UNIT_Z, 0.000005); }},
      {"Offset cannot be negative", [](stlExporter_0_c& e) { e.setParameter(OFFSET, -0.01); }},
      {"Bevel cannot be negative", [](stlExporter_0_c& e) { e.setParameter(BEVEL, -0.3); }},
      {"No mesher for this grid", [](stlExporter_0_c&) {}},
      {"The parameter \"Unit Size Y\" must be a finite number",
       [](stlExporter_0_c& e) { e.setParameter(UNIT_Y, INF); }},
      {"gap + bevel must stay below half a cell",
       [](stlExporter_0_c& e) {
         // At the default unit of 10 these make 0.3 + 0.3 = 0.6 cells, over the limit of 0.5.
         e.setParameter(BEVEL, 3);
         e.setParameter(OFFSET, 3);
       }},
  };
  // Index of the "No mesher for this grid" row; it must follow that row if checks are added or
  // moved.
  const size_t GRID_CHECK = 6;
  // Round i leaves check i and all later ones failing, and expects the text of check i. In round 2
  // the y unit is first made infinite by row 7, then -1 by row 2, while offset, bevel and grid are
  // bad as well.
  for (size_t i = 0; i < checks.size(); i++) {
    SCOPED_TRACE(checks[i].text);
    stlExporter_0_c e;
    // Later spoils first, so that check i's own value is the one that stays.
    for (size_t j = checks.size(); j-- > i;) checks[j].spoil(e);
    // Spheres keep the grid check failing up to its own round; the rounds after it need a grid
    // that passes.
    const gridType_c& grid = i <= GRID_CHECK ? sphereGrid : cubeGrid;
    const auto shape = smallShape(grid, 2, i == 0 ? voxel_c::VARIABLE : voxel_c::FILLED);
    EXPECT_EQ(checks[i].text, refusalOf(e, *shape));
  }
}

TEST(StlExporter0, UnitsAreSetOnlyAboveTheSmallestUnit) {
  const auto shape = threeCubes();
  struct case_s {
    double unitY, unitZ;
    const char* text;
  };
  // The limit 0.00001 itself is accepted, and both zeros mean "same as the basic unit". -1e-300
  // would round to zero as a float, so its refusal shows that the comparison is made in double.
  const case_s cases[] = {
      {0, 0, ""},
      {0.00001, 0.00001, ""},
      {0.000005, 0, "Unit size y too small"},
      {0, 0.000005, "Unit size z too small"},
      {-0.0, -0.0, ""},
      {-1e-300, 0, "Unit size y too small"},
  };
  for (const auto& c : cases) {
    stlExporter_0_c e;
    e.setParameter(UNIT_Y, c.unitY);
    e.setParameter(UNIT_Z, c.unitZ);
    EXPECT_EQ(c.text, refusalOf(e, *shape)) << c.unitY << " " << c.unitZ;
  }
}

TEST(StlExporter0, BevelAndOffsetMayBeZero) {
  const auto shape = threeCubes();
  for (unsigned index : {BEVEL, OFFSET}) {
    // A new exporter per round keeps the other of the two values at its nonzero default.
    stlExporter_0_c e;
    e.setParameter(index, 0);
    EXPECT_EQ("", refusalOf(e, *shape)) << index;
  }
}

TEST(StlExporter0, MeshIsTheCubeMeshersScaledPerAxisFloatForFloat) {
  const auto shape = threeCubes();
  struct case_s {
    double unit, unitY, unitZ, bevel, offset;
    bool chamfers;
    // Offset and bevel are divided by the basic unit alone, whatever the y and z units are; the
    // scaling then stretches them along those axes.
    double gap, bevelCells;        // what the cube mesher is given
    std::array<float, 3> factors;  // the scaling afterwards
  };
  // In the third row the gap is 0.25 / 4 = 0.0625 and the bevel 0.5 / 4 = 0.125. Its y unit of
  // 0.00001 is not above the smallest unit, so y is scaled by the basic 4, while z takes its own
  // 30.
  const case_s cases[] = {
      {10, 20, 0, 0.3, 0.01, true, 0.001, 0.03, {10, 20, 10}},
      {10, 0, 0, 0.3, 0.01, false, 0.001, 0.03, {10, 10, 10}},
      {4, 0.00001, 30, 0.5, 0.25, true, 0.0625, 0.125, {4, 4, 30}},
      {1, 2.5, 0.5, 0.2, 0.1, false, 0.1, 0.2, {1, 2.5, 0.5}},
      {0.00001, 0, 7, 0, 0, true, 0, 0, {0.00001f, 0.00001f, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    stlExporter_0_c e;
    // Listed in the order of the parameter enum, as the loop uses the position as the index.
    const double values[] = {c.unit, c.unitY, c.unitZ, c.bevel, c.offset, c.chamfers ? 1.0 : 0.0};
    for (unsigned i = 0; i < 6; i++) e.setParameter(i, values[i]);
    std::unique_ptr<Polyhedron> got(e.getMesh(*shape));
    std::string err;
    std::unique_ptr<Polyhedron> want(cubePolyhedron(*shape, c.gap, c.bevelCells, c.chamfers, err));
    // The comparison dereferences the mesh, so a refusal by the mesher must end the test here.
    ASSERT_TRUE(want) << err;
    exporttest::expectScaledCopy(*want, *got, c.factors);
  }
}

TEST(StlExporter0, CubeMeshIsGivenTheUnitsItIsCalledWith) {
  // getMesh picks the units; getCubeMesh takes them as they come.
  const auto shape = threeCubes();
  stlExporter_0_c e;
  // The 20 must not show in the result: y is scaled by the 3 passed in. The x factor still comes
  // from the parameter, 10 by default.
  e.setParameter(UNIT_Y, 20);
  std::unique_ptr<Polyhedron> got(e.getCubeMesh(*shape, 3, 4));
  std::string err;
  std::unique_ptr<Polyhedron> want(cubePolyhedron(*shape, 0.001, 0.03, true, err));
  ASSERT_TRUE(want) << err;
  exporttest::expectScaledCopy(*want, *got, {10, 3, 4});
}

TEST(StlExporter0, RefusesParametersThatAreNotFiniteNumbers) {
  const auto cubes = threeCubes();
  const auto spheres = smallShape(sphereGrid, 2);
  struct case_s {
    unsigned index;
    double value;
    const char* text;
  };
  // The "too small" checks run first and catch -INF, but NaN fails every comparison and so passes
  // on to the finite check. 1e39 is finite as a double yet beyond the float range, and is refused
  // like infinity. A NaN for the chamfers only switches them on.
  const case_s cases[] = {
      {UNIT, NaN, "The parameter \"Unit Size\" must be a finite number"},
      {UNIT, INF, "The parameter \"Unit Size\" must be a finite number"},
      {UNIT, 1e39, "The parameter \"Unit Size\" must be a finite number"},
      {UNIT, -INF, "Unit size too small"},
      {UNIT_Y, NaN, "The parameter \"Unit Size Y\" must be a finite number"},
      {UNIT_Y, -INF, "Unit size y too small"},
      {UNIT_Z, NaN, "The parameter \"Unit Size Z\" must be a finite number"},
      {UNIT_Z, INF, "The parameter \"Unit Size Z\" must be a finite number"},
      {BEVEL, NaN, "The parameter \"Bevel\" must be a finite number"},
      {BEVEL, INF, "The parameter \"Bevel\" must be a finite number"},
      {OFFSET, NaN, "The parameter \"Offset\" must be a finite number"},
      {OFFSET, INF, "The parameter \"Offset\" must be a finite number"},
      {CHAMFERS, NaN, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    SCOPED_TRACE(c.value);
    stlExporter_0_c e;
    e.setParameter(c.index, c.value);
    EXPECT_EQ(c.text, refusalOf(e, *cubes));
    // The grid is refused after the checks of the table, before the rest.
    const bool tableCheck = *c.text && std::string(c.text).find("finite") == std::string::npos;
    // The "finite" refusals come after the grid check, so on spheres those rows, and the one with
    // no refusal, all end at the missing mesher.
    EXPECT_EQ(tableCheck ? c.text : "No mesher for this grid", refusalOf(e, *spheres));
  }
}

// Units below the float maximum that still carry the far vertices of a
// shape three cells wide beyond it, on the cube mesher and (in the rows
// marked, as its meshes take longer) the Minkowski mesher; the rows that fit
// give a mesh whose vertices are all finite.
TEST(StlExporter0, RefusesUnitsThatCarryTheMeshOutOfFloatRange) {
  const gridType_c prismGrid(gridType_c::GRID_PRISMS);
  struct case_s {
    double unit, unitY, unitZ;
    bool prisms;
    const char* text;
  };
  // 3.4e38 is just under the float maximum of about 3.403e38, so a coordinate only slightly above
  // 1 overflows, while 1e37 leaves room for coordinates up to about 34. When y and z are both too
  // large, y is named.
  const case_s cases[] = {
      {3.4e38, 0, 0, true, "The parameter \"Unit Size\" is too large for this shape"},
      {3.4e38, 10, 10, false, "The parameter \"Unit Size\" is too large for this shape"},
      {10, 3.4e38, 0, true, "The parameter \"Unit Size Y\" is too large for this shape"},
      {10, 0, 3.4e38, false, "The parameter \"Unit Size Z\" is too large for this shape"},
      {10, 3.4e38, 3.4e38, false, "The parameter \"Unit Size Y\" is too large for this shape"},
      {1e37, 0, 0, true, ""},
      {10, 1e37, 1e37, false, ""},
  };
  for (const gridType_c* grid : {&cubeGrid, &prismGrid}) {
    std::unique_ptr<voxel_c> shape(grid->getVoxel(3, 3, 3, 0));
    // The filled cells reach past coordinate 1 on every axis of the cube grid, so each unit can
    // overflow by itself.
    for (const auto& c : {std::array{1, 1, 1}, std::array{0, 1, 1}, std::array{0, 2, 1}})
      shape->setState(c[0], c[1], c[2], voxel_c::FILLED);
    for (const auto& c : cases) {
      if (grid == &prismGrid && !c.prisms) continue;
      SCOPED_TRACE(grid->getType());
      SCOPED_TRACE(testing::Message() << c.unit << " " << c.unitY << " " << c.unitZ);
      stlExporter_0_c e;
      e.setParameter(UNIT, c.unit);
      e.setParameter(UNIT_Y, c.unitY);
      e.setParameter(UNIT_Z, c.unitZ);
      std::string refusal;
      const std::unique_ptr<Polyhedron> mesh = exporttest::meshOf(e, *shape, refusal);
      EXPECT_EQ(c.text, refusal);
      // The refused rows have no mesh to look at.
      if (!mesh) continue;
      // Without this an empty mesh would pass, as the loop below would check nothing.
      ASSERT_GT(mesh->numVertices(), 0);
      for (int i = 0; i < mesh->numVertices(); i++)
        for (int a = 0; a < 3; a++) ASSERT_TRUE(std::isfinite(mesh->vertex(i)->position()[a])) << i << " " << a;
    }
  }
}

TEST(StlExporter0, MesherFailureCarriesTheMeshersText) {
  const auto shape = threeCubes();
  stlExporter_0_c e;
  e.setParameter(BEVEL, 3);
  e.setParameter(OFFSET, 3);
  std::string err;
  // The same request as the exporter's, in cells: 3 / 10 = 0.3 for gap and bevel alike. The
  // expected text is taken from the mesher, so rewording it there does not break this test.
  const std::unique_ptr<Polyhedron> none(cubePolyhedron(*shape, 0.3, 0.3, true, err));
  ASSERT_EQ(nullptr, none);
  // refusalOf gives "" when nothing is refused, so an empty text here would let the last
  // comparison pass without a refusal.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err, refusalOf(e, *shape));
}

TEST(StlExporter0, ExceptionsKeepTheirOwnText) {
  // A handler for std::exception does not catch these refusals; callers have to name
  // stlException_c.
  static_assert(!std::is_base_of_v<std::exception, stlException_c>);
  const auto shape = threeCubes();
  stlExporter_0_c e;
  e.setParameter(OFFSET, -1);
  std::unique_ptr<stlException_c> first;
  try {
    delete e.getMesh(*shape);
  } catch (const stlException_c& x) {
    // The copy outlives the handler, so its text can be read again after a second refusal. A
    // message kept in a shared buffer would by then read "Bevel cannot be negative".
    first.reset(new stlException_c(x));
  }
  ASSERT_TRUE(first);
  // The offset is checked before the bevel, so it has to be valid again for the second refusal to
  // differ.
  e.setParameter(OFFSET, 0);
  e.setParameter(BEVEL, -1);
  EXPECT_EQ("Bevel cannot be negative", refusalOf(e, *shape));
  EXPECT_EQ("Offset cannot be negative", first->message);
}

}  // namespace
