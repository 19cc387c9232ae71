// The grid type: its number, shapes, symmetry service and capabilities.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries_0.h"
#include "symmetries_1.h"
#include "symmetries_2.h"
#include "voxel_0.h"
#include "voxel_1.h"
#include "voxel_2.h"
#include "voxel_3.h"
#include "voxel_4.h"

namespace {

using cubetest::assertionOf;

// One expected row per grid type. The type_info objects live until the program ends, so holding
// references to them is enough.
struct GridCase {
  gridType_c::gridType type;
  const std::type_info& shape;
  const std::type_info& symmetries;
  unsigned capabilities, rotations;
};

// The two tetrahedra grids have shape classes of their own but share the symmetry class of the
// cubes, hence the same 24 rotations.
const GridCase kGrids[] = {
    {gridType_c::GRID_CUBES, typeid(voxel_0_c), typeid(symmetries_0_c), 7, 24},
    {gridType_c::GRID_PRISMS, typeid(voxel_1_c), typeid(symmetries_1_c), 7, 12},
    {gridType_c::GRID_SPHERES, typeid(voxel_2_c), typeid(symmetries_2_c), 5, 120},
    {gridType_c::GRID_TETRA_24, typeid(voxel_3_c), typeid(symmetries_0_c), 5, 24},
    {gridType_c::GRID_TETRA_5, typeid(voxel_4_c), typeid(symmetries_0_c), 5, 24},
};

TEST(GridType, DefaultIsTheCubeGrid) {
  gridType_c g;
  EXPECT_EQ(g.getType(), gridType_c::GRID_CUBES);
  EXPECT_EQ(unsigned(gridType_c::GRID_CUBES), 0u);
  EXPECT_EQ(unsigned(gridType_c::GRID_TETRA_5), 4u);
}

TEST(GridType, ProductsPerType) {
  for (const GridCase& c : kGrids) {
    gridType_c g(c.type);
    EXPECT_EQ(g.getType(), c.type);
    EXPECT_EQ(g.getCapabilities(), c.capabilities) << c.type;
    const symmetries_c* sym = g.getSymmetries();
    // Must come before typeid(*sym), which throws std::bad_typeid for a null pointer instead of
    // reporting a failed check.
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(typeid(*sym), c.symmetries) << c.type;
    EXPECT_EQ(sym->getNumTransformations(), c.rotations) << c.type;
    EXPECT_EQ(sym->getNumTransformationsMirror(), 2 * c.rotations) << c.type;
    EXPECT_EQ(g.getSymmetries(), sym) << "created once";

    // The unique_ptr takes ownership of the new shape. The shape points back to g, and being
    // declared later it is destroyed before g.
    std::unique_ptr<voxel_c> v(g.getVoxel(2, 3, 4, voxel_c::FILLED));
    EXPECT_EQ(typeid(*v), c.shape) << c.type;
    EXPECT_EQ(v->getGridType(), &g);
    EXPECT_EQ(v->getXYZ(), 24u);
    std::unique_ptr<voxel_c> byRef(g.getVoxel(*v)), byPtr(g.getVoxel(v.get()));
    EXPECT_EQ(typeid(*byRef), c.shape);
    EXPECT_EQ(typeid(*byPtr), c.shape);
    EXPECT_EQ(cubetest::bytes(*byRef), cubetest::bytes(*v));
  }
}

TEST(GridType, CopyHasItsOwnSymmetryService) {
  gridType_c g(gridType_c::GRID_PRISMS);
  // Fetched before the copy is made, so a copy that simply took over the existing pointer would be
  // noticed.
  const symmetries_c* own = g.getSymmetries();
  gridType_c copy(g);
  EXPECT_EQ(copy.getType(), gridType_c::GRID_PRISMS);
  const symmetries_c* copied = copy.getSymmetries();
  ASSERT_NE(copied, nullptr);
  // Both grids are still alive here, so different addresses really mean two separate objects.
  EXPECT_NE(copied, own);
  EXPECT_EQ(typeid(*copied), typeid(symmetries_1_c));
}

TEST(GridType, OutOfRangeNumberIsRefused) {
  // 5 is the first number after GRID_TETRA_5. The grid is built inside the lambda so that the
  // exception from its constructor reaches assertionOf.
  EXPECT_EQ(assertionOf([] { gridType_c g(gridType_c::gridType(5)); }), "0");
  EXPECT_EQ(assertionOf([] { gridType_c g(gridType_c::gridType(0xffffffff)); }), "0");
}

}  // namespace
