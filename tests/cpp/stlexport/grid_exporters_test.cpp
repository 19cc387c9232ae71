// Every grid type's exporter: the class and defaults the grid type hands
// out, and which grids each exporter meshes and which it refuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "gridtype.h"
#include "minkmesh.h"
#include "polyhedron.h"
#include "stl_0.h"
#include "stl_2.h"

namespace {

using exporttest::refusalOf;
using exporttest::smallShape;

const gridType_c::gridType GRIDS[] = {gridType_c::GRID_CUBES, gridType_c::GRID_PRISMS, gridType_c::GRID_SPHERES,
                                      gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5};

TEST(GridExporters, EveryGridGivesItsExporterWithTheDefaults) {
  const std::vector<double> cubeDefaults = {10, 0, 0, 0.3, 0.01, 1};
  const std::vector<double> sphereDefaults = {10, 0.75, 1, 0, 2, 0, 0, 0};
  for (auto type : GRIDS) {
    SCOPED_TRACE(type);
    const gridType_c gt(type);
    std::unique_ptr<stlExporter_c> e(gt.getStlExporter());
    ASSERT_TRUE(e);
    const bool spheres = type == gridType_c::GRID_SPHERES;
    EXPECT_EQ(spheres, dynamic_cast<stlExporter_2_c*>(e.get()) != nullptr);
    EXPECT_EQ(!spheres, dynamic_cast<stlExporter_0_c*>(e.get()) != nullptr);
    const std::vector<double>& defaults = spheres ? sphereDefaults : cubeDefaults;
    ASSERT_EQ(defaults.size(), e->numParameters());
    for (unsigned i = 0; i < defaults.size(); i++) EXPECT_EQ(defaults[i], e->getParameter(i)) << i;
  }
}

TEST(GridExporters, EachExporterMeshesTheGridsItServesAndRefusesTheOthers) {
  const stlExporter_0_c cubes;
  const stlExporter_2_c spheres;
  for (auto type : GRIDS) {
    SCOPED_TRACE(type);
    const gridType_c gt(type);
    const bool sphereGrid = type == gridType_c::GRID_SPHERES;
    // The Minkowski grids take one cell, so that the sanitizer build stays quick.
    const auto shape = smallShape(gt, type == gridType_c::GRID_CUBES || sphereGrid ? 2 : 1);
    const stlExporter_c& serving = sphereGrid ? static_cast<const stlExporter_c&>(spheres) : cubes;
    const stlExporter_c& refusing = sphereGrid ? static_cast<const stlExporter_c&>(cubes) : spheres;
    EXPECT_EQ(sphereGrid ? "No mesher for this grid" : "assert: v2", refusalOf(refusing, *shape));
    std::string refusal;
    std::unique_ptr<Polyhedron> mesh(exporttest::meshOf(serving, *shape, refusal));
    ASSERT_TRUE(mesh) << refusal;
    EXPECT_GT(mesh->numFaces(), 0);
    EXPECT_TRUE(mesh->check(true));
    EXPECT_EQ(0, mesh->numHoles());
  }
}

TEST(GridExporters, MinkowskiMeshIsTheMeshersScaledPerAxisFloatForFloat) {
  for (auto type : {gridType_c::GRID_PRISMS, gridType_c::GRID_TETRA_24, gridType_c::GRID_TETRA_5}) {
    SCOPED_TRACE(type);
    const gridType_c gt(type);
    const auto shape = smallShape(gt, 1);
    stlExporter_0_c e;
    e.setParameter(1, 20);
    std::string err;
    std::unique_ptr<Polyhedron> got(exporttest::meshOf(e, *shape, err));
    ASSERT_TRUE(got) << err;
    std::unique_ptr<Polyhedron> want(minkMesh::polyhedron(*shape, 0.001, 0.03, true, err));
    ASSERT_TRUE(want) << err;
    exporttest::expectScaledCopy(*want, *got, {10, 20, 10});
  }
}

}  // namespace
