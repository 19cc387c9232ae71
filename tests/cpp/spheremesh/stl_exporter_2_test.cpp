// The sphere-grid exporter: its parameter table, the order of its checks,
// the mesh it hands on from the sphere mesher, and its refusals of values
// the mesher cannot use.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "../stlexport/export_test_support.h"
#include "assertion.h"
#include "face.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "stl_2.h"
#include "vertex.h"
#include "voxel_2.h"

namespace {

using exporttest::refusalOf;

const gridType_c sphereGrid(gridType_c::GRID_SPHERES);
const gridType_c cubeGrid(gridType_c::GRID_CUBES);

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

enum { RADIUS, CONNECTION, CURVATURE, OFFSET, RECURSIONS, INNER, HOLE, SQUARE };

std::unique_ptr<voxel_c> shapeOf(const gridType_c& gt, std::vector<std::array<int, 3>> cells,
                                 int state = voxel_c::FILLED) {
  std::unique_ptr<voxel_c> v(gt.getVoxel(3, 3, 1, 0));
  for (const auto& c : cells) v->setState(c[0], c[1], c[2], state);
  return v;
}

std::unique_ptr<voxel_c> twoSpheres() { return shapeOf(sphereGrid, {{0, 0, 0}, {1, 1, 0}}); }

TEST(StlExporter2, ParameterTable) {
  const std::vector<exporttest::parameterRow_s> rows = {
      {"Sphere radius", " Base Radius of the spheres, defines how far apart they are ", 1, 10},
      {"Connection radius",
       " Radius of the connection cylinder between the spheres, 1 is the maximum, 0 means no connection ", 1, 0.75},
      {"Curvature radius",
       " Define the radius of the curve that creates the transition between sphere surface and connection "
       "cylinder 1 is maximum ",
       1, 1},
      {"Offset",
       " The radius of the outer surface of the sphere is decreased by this value to make the spheres a bit "
       "smaller ",
       1, 0},
      {"Recursions",
       " How many levels of recursion, a value of 3 or 4 is enough, be careful with bigger values as it will "
       "take ages to generate ",
       2, 2},
      {"Inner radius", " The radius of the void inside the sphere, must be smaller than the sphere radius ", 1, 0},
      {"Hole diameter", " The radius of the holes inside the sphere wall that connect inside and outside ", 1, 0},
      {"Square Hole", " When tagged the holes will be square, otherwise round ", 3, 0},
  };
  stlExporter_2_c e;
  exporttest::expectParameterTable(e, rows, 0);
}

TEST(StlExporter2, SetParameterStoresValuesAndSwitches) {
  stlExporter_2_c e;
  e.setParameter(RECURSIONS, 2.9);
  EXPECT_EQ(2.9, e.getParameter(RECURSIONS));
  e.setParameter(RADIUS, -3);
  EXPECT_EQ(-3, e.getParameter(RADIUS));
  for (double on : {0.5, -1.0, NaN}) {
    e.setParameter(SQUARE, 0);
    EXPECT_EQ(0, e.getParameter(SQUARE));
    e.setParameter(SQUARE, on);
    EXPECT_EQ(1, e.getParameter(SQUARE)) << on;
  }
}

TEST(StlExporter2, ChecksComeInOrderEachReachedWithAllLaterOnesFailingToo) {
  struct check_s {
    const char* text;
    std::function<void(stlExporter_2_c&)> spoil;
  };
  auto radius = [](const stlExporter_2_c& e) { return e.getParameter(RADIUS); };
  // Check 0 and the grid check are spoilt through the shape.
  const std::vector<check_s> checks = {
      {"Shapes with variable voxels cannot be exported", [](stlExporter_2_c&) {}},
      {"Sphere size too small", [](stlExporter_2_c& e) { e.setParameter(RADIUS, 0.000005); }},
      {"Offset cannot be negative", [](stlExporter_2_c& e) { e.setParameter(OFFSET, -1); }},
      {"Curvature radius cannot be negative", [](stlExporter_2_c& e) { e.setParameter(CURVATURE, -0.5); }},
      {"Offset must be smaller than sphere radius",
       [&](stlExporter_2_c& e) { e.setParameter(OFFSET, radius(e)); }},
      {"The curvature radius is relative and must be between 0 and 1",
       [](stlExporter_2_c& e) { e.setParameter(CURVATURE, 1.5); }},
      {"The connection radius is relative and must be between 0 and 1",
       [](stlExporter_2_c& e) { e.setParameter(CONNECTION, 1.5); }},
      {"The inner radius cannot be negative and must be less than the sphere radius",
       [&](stlExporter_2_c& e) { e.setParameter(INNER, radius(e)); }},
      {"The hole diameter cannot be negative or greater than 1/3 of the sphere radius",
       [&](stlExporter_2_c& e) { e.setParameter(HOLE, radius(e)); }},
      {"assert: v2", [](stlExporter_2_c&) {}},
      {"The parameter \"Connection radius\" must be a finite number",
       [](stlExporter_2_c& e) { e.setParameter(CONNECTION, NaN); }},
      {"Recursions must be a number of at most 6", [](stlExporter_2_c& e) { e.setParameter(RECURSIONS, 7); }},
      {"The offset must leave at least 1/1000 of the sphere radius",
       [&](stlExporter_2_c& e) { e.setParameter(OFFSET, radius(e) * 0.9995); }},
      {"The inner radius must exceed the offset by at least 1/1000 of the sphere radius, or be 0 for solid "
       "spheres",
       [&](stlExporter_2_c& e) {
         e.setParameter(OFFSET, radius(e) / 2);
         e.setParameter(INNER, radius(e) / 4);
       }},
      {"The wall is too thin for this many recursions: make the inner radius less than 9.914449 or raise the "
       "recursions",
       [&](stlExporter_2_c& e) {
         e.setParameter(OFFSET, 0);
         e.setParameter(INNER, 9.95);
       }},
      {"Spheres without connection touch their neighbours: give an offset of at least 1/100000 of the sphere "
       "radius, or a connection radius",
       [](stlExporter_2_c& e) {
         e.setParameter(CONNECTION, 0);
         e.setParameter(OFFSET, 0);
       }},
  };
  const size_t GRID_CHECK = 9;
  for (size_t i = 0; i < checks.size(); i++) {
    SCOPED_TRACE(checks[i].text);
    stlExporter_2_c e;
    // Later spoils first, so that check i's own value is the one that stays.
    for (size_t j = checks.size(); j-- > i;) checks[j].spoil(e);
    const gridType_c& grid = i <= GRID_CHECK ? cubeGrid : sphereGrid;
    const auto shape = shapeOf(grid, {{0, 0, 0}, {1, 1, 0}}, i == 0 ? voxel_c::VARIABLE : voxel_c::FILLED);
    EXPECT_EQ(checks[i].text, refusalOf(e, *shape));
  }
}

TEST(StlExporter2, BoundsAreInclusiveWhereTheTextAllows) {
  const auto shape = twoSpheres();
  struct case_s {
    int index;
    double value;
  };
  // Unconnected neighbours need an offset, else they touch.
  const case_s passing[] = {{CURVATURE, 0}, {CURVATURE, 1},  {CONNECTION, 0},   {CONNECTION, 1},    {OFFSET, 0},
                            {INNER, 0},     {RECURSIONS, 0}, {RECURSIONS, 2.9}, {RECURSIONS, -0.5}, {RECURSIONS, -3}};
  for (const auto& c : passing) {
    stlExporter_2_c e;
    if (c.index == CONNECTION) e.setParameter(OFFSET, 0.1);
    e.setParameter(c.index, c.value);
    EXPECT_EQ("", refusalOf(e, *shape)) << c.index << " = " << c.value;
  }
  stlExporter_2_c e;
  e.setParameter(INNER, 5);
  e.setParameter(HOLE, 0.333334 * 10);
  EXPECT_EQ("", refusalOf(e, *shape));
}

TEST(StlExporter2, MeshIsTheMeshersFloatForFloat) {
  const auto shape = twoSpheres();
  const voxel_2_c& spheres = static_cast<const voxel_2_c&>(*shape);
  struct case_s {
    double radius, connection, curvature, offset, recursions, inner, hole;
    bool square;
    float passedHole;
    int passedRecursions;
  };
  const case_s cases[] = {
      {10, 0.75, 1, 0, 2, 0, 0, false, 0, 2},
      {7.3, 0.4, 0.6, 0.1, 2.9, 0, 0, false, 0, 2},
      {10, 0.75, 1, 0.2, 1, 5, 2, true, -2, 1},
      {10, 0.75, 1, 0.2, 1, 5, 2, false, 2, 1},
  };
  for (const auto& c : cases) {
    stlExporter_2_c e;
    const double values[] = {c.radius, c.connection, c.curvature, c.offset, c.recursions, c.inner, c.hole,
                             c.square ? 1.0 : 0.0};
    for (unsigned i = 0; i < 8; i++) e.setParameter(i, values[i]);
    std::unique_ptr<Polyhedron> got(e.getMesh(*shape));
    std::unique_ptr<Polyhedron> want(spheres.getMesh(float(c.radius), float(c.connection), float(c.curvature),
                                                     float(c.offset), c.passedRecursions, float(c.inner),
                                                     c.passedHole));
    ASSERT_GT(want->numFaces(), 0);
    ASSERT_EQ(want->numVertices(), got->numVertices());
    ASSERT_EQ(want->numFaces(), got->numFaces());
    for (int i = 0; i < want->numVertices(); i++)
      for (int a = 0; a < 3; a++) ASSERT_EQ(want->vertex(i)->position()[a], got->vertex(i)->position()[a]);
    for (int i = 0; i < want->numFaces(); i++) {
      ASSERT_EQ(want->face(i)->flags, got->face(i)->flags);
      ASSERT_EQ(want->face(i)->edge()->dst()->index(), got->face(i)->edge()->dst()->index());
    }
  }
}

TEST(StlExporter2, RefusesValuesTheMesherCannotUse) {
  const auto shape = twoSpheres();
  const std::string notFinite = "must be a finite number";
  const std::string recursionsText = "Recursions must be a number of at most 6";
  const std::string innerText = "The inner radius must exceed the offset by at least 1/1000 of the sphere radius";
  const std::string offsetText = "The offset must leave at least 1/1000 of the sphere radius";
  const std::string wallText = "The wall is too thin for this many recursions: make the inner radius less than ";
  const std::string touchText = "Spheres without connection touch their neighbours";
  struct case_s {
    std::vector<std::pair<int, double>> set;
    std::string text;  // a part of the refusal, "" for none
  };
  const std::vector<case_s> cases = {
      {{{RADIUS, INF}}, notFinite},
      {{{RADIUS, NaN}}, notFinite},
      {{{RADIUS, 1e39}}, notFinite},
      {{{CONNECTION, NaN}}, notFinite},
      {{{CURVATURE, NaN}}, notFinite},
      {{{OFFSET, NaN}}, notFinite},
      {{{INNER, NaN}}, notFinite},
      {{{HOLE, NaN}}, notFinite},
      {{{RECURSIONS, NaN}}, recursionsText},
      {{{RECURSIONS, INF}}, recursionsText},
      // Below 0 is no subdivision.
      {{{RECURSIONS, -0.5}}, ""},
      {{{RECURSIONS, -1}}, ""},
      {{{RECURSIONS, -INF}}, ""},
      {{{RECURSIONS, 7}}, recursionsText},
      {{{RECURSIONS, 1e300}}, recursionsText},
      {{{RECURSIONS, 3e9}}, recursionsText},
      {{{OFFSET, 1}, {INNER, 1}}, innerText},
      {{{OFFSET, 1}, {INNER, 0.5}}, innerText},
      {{{OFFSET, 1}, {INNER, 1.5}}, ""},
      {{{OFFSET, 1}, {INNER, 1.009}}, innerText},
      {{{OFFSET, 1}, {INNER, 1.011}}, ""},
      // An offset or inner radius a rounding step below the radius.
      {{{OFFSET, 10 * (1 - 1e-7)}}, offsetText},
      {{{INNER, 10 * (1 - 1e-7)}}, wallText},
      {{{OFFSET, 9.989}}, ""},
      // Faces of the outer surface cut deeper into the sphere at fewer levels.
      {{{INNER, 8.7}, {RECURSIONS, 0}}, wallText + "8.660254 or raise the recursions"},
      {{{INNER, 8.6}, {RECURSIONS, 0}}, ""},
      {{{INNER, 9.9}, {RECURSIONS, 3}}, ""},
      {{{INNER, 9.99}, {RECURSIONS, 3}}, wallText + "9.978589"},
      {{{CONNECTION, 1e-6}, {OFFSET, 0.00009}}, touchText},
      {{{CONNECTION, 1e-6}, {OFFSET, 0.0001}}, ""},
      // Small and large spheres alike.
      {{{RADIUS, 0.01}}, ""},
      {{{RADIUS, 0.5}, {INNER, 0.49}}, ""},
      {{{RADIUS, 1000}}, ""},
  };
  for (const auto& c : cases) {
    stlExporter_2_c e;
    for (const auto& s : c.set) e.setParameter(s.first, s.second);
    const std::string got = refusalOf(e, *shape);
    SCOPED_TRACE(c.set[0].first);
    SCOPED_TRACE(c.set[0].second);
    if (c.text.empty())
      EXPECT_EQ("", got);
    else
      EXPECT_NE(std::string::npos, got.find(c.text)) << got;
  }
}

TEST(StlExporter2, RefusesAMeshThatFloatsCannotClose) {
  // A million cells from the origin the corners of a neck lie closer than
  // the floats of their coordinates can tell apart.
  std::unique_ptr<voxel_c> far(sphereGrid.getVoxel((1 << 20) + 2, 2, 1, 0));
  far->setState(1 << 20, 0, 0, voxel_c::FILLED);
  far->setState((1 << 20) + 1, 1, 0, voxel_c::FILLED);
  stlExporter_2_c e;
  EXPECT_EQ("No closed mesh for these values: details come too close for float corners; change the sphere radius, "
            "recursions, offset, inner radius or hole diameter",
            refusalOf(e, *far));
}

TEST(StlExporter2, DeepestRecursionIsAccepted) {
  // On a shape without spheres the bound is tried without the cost of a mesh.
  const auto empty = shapeOf(sphereGrid, {});
  stlExporter_2_c e;
  e.setParameter(RECURSIONS, 6.9);
  std::unique_ptr<Polyhedron> m(e.getMesh(*empty));
  EXPECT_EQ(0, m->numFaces());
}

TEST(StlExporter2, ExceptionsKeepTheirOwnText) {
  static_assert(!std::is_base_of_v<std::exception, stlException_c>);
  stlExporter_2_c e;
  e.setParameter(OFFSET, -1);
  std::unique_ptr<stlException_c> first;
  try {
    delete e.getMesh(*twoSpheres());
  } catch (const stlException_c& x) {
    first.reset(new stlException_c(x));
  }
  ASSERT_TRUE(first);
  e.setParameter(OFFSET, 0);
  e.setParameter(CURVATURE, 3);
  EXPECT_EQ("The curvature radius is relative and must be between 0 and 1", refusalOf(e, *twoSpheres()));
  EXPECT_EQ("Offset cannot be negative", first->message);
}

}  // namespace
