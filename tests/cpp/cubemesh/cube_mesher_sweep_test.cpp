// Every occupancy of a 2 × 2 × 2 shape, at a ratio inside every row range of
// both tables and at the ratios the exporters use, meshes into closed
// surfaces with the topology of its solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube_mesh_checks.h"
#include "cubepolyhedron.h"
#include "cubevertexbodies.h"

namespace {

using namespace cubemeshtest;

// Gap and bevel with bevel / gap = ratio and gap + bevel = 0.3; no gap for
// an infinite ratio.
std::pair<double, double> sizesFor(double ratio) {
  if (ratio > 1e9) return {0, 0.3};
  const double g = 0.3 / (1 + ratio);
  return {g, ratio * g};
}

std::vector<double> sweepRatios(const vertexBodyClass_s* table) {
  std::set<double> ratios = {0, 0.5, 1, 1.2, 1.5, 3, 5, 6, 1e300};
  for (int c = 0; c < VERTEX_BODY_CLASSES; c++)
    for (int i = 0; i < table[c].rowCount; i++) ratios.insert((table[c].rows[i].ratioMin + table[c].rows[i].ratioMax) / 2);
  return {ratios.begin(), ratios.end()};
}

std::string meshFault(const voxel_c& shape, double g, double r, bool chamfers) {
  std::string err;
  testing::internal::CaptureStderr();
  std::unique_ptr<Polyhedron> m(cubePolyhedron(shape, g, r, chamfers, err));
  const std::string wrote = testing::internal::GetCapturedStderr();
  if (!m) return "mesher failed: " + err;
  if (wrote.find("closeSurface") != std::string::npos) return "wrote " + wrote;
  return printableFault(*m, shape);
}

void sweepOccupancies(bool chamfers, const std::vector<std::pair<double, double>>& sizes) {
  for (unsigned mask = 1; mask < 256; mask++) {
    auto shape = cubeShape(2, 2, 2, maskCells(2, 2, 2, mask));
    for (auto [g, r] : sizes)
      ASSERT_EQ(meshFault(*shape, g, r, chamfers), "")
          << "occupancy " << mask << " g " << g << " r " << r << (chamfers ? " chamfered" : " plain");
  }
}

std::vector<std::pair<double, double>> sweepSizes(const vertexBodyClass_s* table) {
  std::vector<std::pair<double, double>> sizes;
  for (double ratio : sweepRatios(table)) sizes.push_back(sizesFor(ratio));
  return sizes;
}

TEST(CubeMesherSweep, EveryOccupancyWithChamfers) { sweepOccupancies(true, sweepSizes(CHAMFERED_VERTEX_BODIES)); }

TEST(CubeMesherSweep, EveryOccupancyWithoutChamfers) { sweepOccupancies(false, sweepSizes(PLAIN_VERTEX_BODIES)); }

// Gap + bevel of half a cell: bevels of neighbouring edges meet, and the caps
// of a concave edge one cell long meet on the plane between its bodies.
TEST(CubeMesherSweep, EveryOccupancyAtHalfACell) {
  const std::vector<std::pair<double, double>> sizes = {{0.25, 0.25}, {0.125, 0.375}, {0.1, 0.4}, {0, 0.5}};
  sweepOccupancies(true, sizes);
  sweepOccupancies(false, sizes);
}

// A gap of half a cell leaves no solid: every cell shrinks to its centre.
TEST(CubeMesherSweep, HalfACellOfGapLeavesNothing) {
  for (unsigned mask = 1; mask < 256; mask++) {
    auto shape = cubeShape(2, 2, 2, maskCells(2, 2, 2, mask));
    for (bool chamfers : {true, false}) {
      std::string err;
      std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, 0.5, 0, chamfers, err));
      ASSERT_TRUE(m) << err;
      EXPECT_EQ(m->numFaces(), 0) << "occupancy " << mask;
    }
  }
}

// Longer concave edges, tunnels and cavities, at the sizes of the view and
// the exporter, and at half a cell.
TEST(CubeMesherSweep, RandomThreeCubedShapes) {
  const std::pair<double, double> sizes[] = {{0.02, 0.05}, {0.001, 0.03}, {0.1, 0.1}, {0.2, 0.05},
                                             {0.25, 0.25}, {0.125, 0.375}, {0, 0.5}};
  std::mt19937 rng(109);
  for (int trial = 0; trial < 40; trial++) {
    auto shape = cubeShape(3, 3, 3, maskCells(3, 3, 3, rng() & ((1u << 27) - 1)));
    for (bool chamfers : {true, false})
      for (auto [g, r] : sizes)
        ASSERT_EQ(meshFault(*shape, g, r, chamfers), "")
            << "trial " << trial << " g " << g << " r " << r << (chamfers ? " chamfered" : " plain");
  }
}

TEST(CubeMesherSweep, SolidsApartAtEdgesAndRingsAreTori) {
  struct shapeCase_s {
    const char* name;
    unsigned sx, sy, sz;
    std::vector<Cell> cells;
    int surfaces, euler;
  };
  const std::vector<shapeCase_s> cases = {
      {"two cells sharing an edge", 2, 2, 1, {{0, 0, 0}, {1, 1, 0}}, 2, 4},
      {"two cells sharing a corner", 2, 2, 2, {{0, 0, 0}, {1, 1, 1}}, 2, 4},
      {"3x3x1 ring", 3, 3, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, 1, 0},
      {"six cells about the diagonal", 2, 2, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}, 1, 0},
  };
  for (const shapeCase_s& c : cases) {
    auto shape = cubeShape(c.sx, c.sy, c.sz, c.cells);
    ASSERT_EQ(solidCount(*shape), c.surfaces) << c.name;
    ASSERT_EQ(2 * solidEulerCharacteristic(*shape), c.euler) << c.name;
    for (bool chamfers : {true, false})
      for (auto [g, r] : {std::pair{0.02, 0.05}, std::pair{0.1, 0.1}, std::pair{0.0, 0.2}, std::pair{0.25, 0.25}})
        EXPECT_EQ(meshFault(*shape, g, r, chamfers), "") << c.name << " g " << g << " r " << r;
  }
}

}  // namespace
