// Minkowski steps: the volumes of dilations and erosions by small kernels,
// emptying, the amount 0, slivers, and the record that travels along.
#include <gtest/gtest.h>

#include <string>

#include "minkstep.h"
#include "solid_test_support.h"

namespace {

using namespace solidtest;

// A solid with its planar faces and message, as a mesher run holds them.
struct run_s {
  solid_c solid;
  planarMesh_s faces;
  std::string err;
  minkStepContext_s context{&solid, &faces, &err};

  explicit run_s(const solid_c& start) : solid(start) { extractPlanarFaces(solid, faces); }
  bool step(const Points& kernel, bool dilate, double amount) {
    return minkowskiStep(context, kernel, dilate, amount);
  }
};

double facesArea(const planarMesh_s& record) {
  double a = 0;
  for (const auto& f : record.faces) a += polygonArea(f);
  return a;
}

TEST(MinkowskiStep, UnitCubeDilatedByABoxAndAnOctahedron) {
  run_s box(unitCube());
  ASSERT_TRUE(box.step(cubeKernel(1), true, 0.1));
  EXPECT_NEAR(box.solid.volume(), 1.728, 1e-7);
  // The record now describes the grown cube.
  EXPECT_NEAR(facesArea(box.faces), 6 * 1.2 * 1.2, 1e-6);

  const double r = 0.1;
  run_s octahedron(unitCube());
  ASSERT_TRUE(octahedron.step({{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}, true, r));
  EXPECT_NEAR(octahedron.solid.volume(), 1 + 6 * r + 6 * r * r + 4.0 / 3 * r * r * r, 1e-7);
  EXPECT_TRUE(octahedron.err.empty());
}

TEST(MinkowskiStep, ErosionThatEmptiesTheSolidIsNoFailure) {
  run_s run(unitCube());
  run.err = "left by an earlier call";
  EXPECT_TRUE(run.step(cubeKernel(1), false, 0.6));
  EXPECT_EQ(run.solid.status(), solid_c::NO_ERROR);
  EXPECT_TRUE(run.solid.isEmpty());
  EXPECT_EQ(run.err, "left by an earlier call");
}

TEST(MinkowskiStep, AmountNotAboveZeroChangesNothing) {
  for (double amount : {0.0, -0.1}) {
    run_s run(unitCube());
    const planarMesh_s before = run.faces;
    const solidMesh_s mesh = run.solid.mesh();
    EXPECT_TRUE(run.step(cubeKernel(1), true, amount));
    EXPECT_EQ(run.solid.mesh().vertProperties, mesh.vertProperties);
    EXPECT_EQ(run.solid.mesh().triVerts, mesh.triVerts);
    EXPECT_EQ(run.faces.triangles, before.triangles);
    EXPECT_EQ(run.faces.faces.size(), before.faces.size());
  }
}

TEST(MinkowskiStep, SliversAndMissingPiecesSweepNothing) {
  run_s run(unitCube());
  // A piece 1e-6 wide: its doubled area over its perimeter is far below 1e-5.
  run.faces.faces = {{{0, 0, 1}, {1, 0, 1}, {1, 1e-6, 1}, {0, 1e-6, 1}}};
  EXPECT_TRUE(run.step(cubeKernel(1), true, 0.1));
  EXPECT_NEAR(run.solid.volume(), 1, 1e-12);
  run.faces.faces.clear();
  EXPECT_TRUE(run.step(cubeKernel(1), true, 0.1));
  EXPECT_NEAR(run.solid.volume(), 1, 1e-12);
}

TEST(MinkowskiStep, LTrominoErodedAndDilatedBack) {
  run_s run(lTromino());
  ASSERT_NEAR(run.solid.volume(), 3, 1e-12);
  ASSERT_TRUE(run.step(cubeKernel(1), false, 0.02));
  EXPECT_NEAR(run.solid.volume(), 2.727936, 1e-7);
  ASSERT_TRUE(run.step(cubeKernel(1), true, 0.02));
  EXPECT_NEAR(run.solid.volume(), 3, 1e-7);
  // Every triangle keeps an area the float mesh code can use.
  const solidMesh_s mesh = run.solid.mesh();
  for (size_t t = 0; t < mesh.triVerts.size(); t += 3) {
    const vec3d_s p0 = corner(mesh, mesh.triVerts[t]), p1 = corner(mesh, mesh.triVerts[t + 1]),
                  p2 = corner(mesh, mesh.triVerts[t + 2]);
    EXPECT_GT(length(cross(p1 - p0, p2 - p0)), 1e-14) << "triangle " << t / 3;
  }
}

TEST(MinkowskiStep, SixPrismsErodedByAHexagonalKernel) {
  run_s run(sixPrisms());
  ASSERT_NEAR(run.solid.volume(), 3 * std::sqrt(3.0) / 2, 1e-12);
  ASSERT_TRUE(run.step(concat(hexagon(1, -1), hexagon(1, 1)), false, 0.02));
  const double apothem = std::sqrt(3.0) / 2 - 0.02;
  EXPECT_NEAR(run.solid.volume(), 2 * std::sqrt(3.0) * apothem * apothem * 0.96, 1e-7);
}

}  // namespace
