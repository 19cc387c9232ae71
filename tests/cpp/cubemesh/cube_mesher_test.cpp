// The cube mesher: its argument checks, the plain path, welding, the face
// labels, the exact volumes of boxes and eroded shapes, and the cube grid's
// printable mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cube_mesh_checks.h"
#include "cubemesh.h"
#include "cubepolyhedron.h"

namespace {

using namespace cubemeshtest;

double meshVolume(const cubeMesh::mesh_s& m) {
  double six = 0;
  for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const cubeMesh::vec3 &a = m.vertices[m.triangles[i]], &b = m.vertices[m.triangles[i + 1]],
                         &c = m.vertices[m.triangles[i + 2]];
    six += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
  }
  return six / 6;
}

cubeMesh::mesh_s generated(int sx, int sy, int sz, const std::vector<char>& filled, double g, double r,
                           bool chamfers) {
  cubeMesh::mesh_s mesh;
  std::string err;
  EXPECT_TRUE(cubeMesh::generate(sx, sy, sz, filled, g, r, chamfers, mesh, err)) << err;
  return mesh;
}

TEST(CubeMesher, RefusesBadArgumentsAndClearsTheMesh) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct argumentCase_s {
    size_t size;
    double g, r;
    const char* error;  // null: accepted
  } cases[] = {
      {7, 0.1, 0.1, "filled has the wrong size"},   {9, 0.1, 0.1, "filled has the wrong size"},
      {8, -0.01, 0.1, "need g >= 0 and r >= 0"},    {8, 0.1, -1e-9, "need g >= 0 and r >= 0"},
      {8, nan, 0.1, "need g >= 0 and r >= 0"},      {8, 0.1, nan, "need g >= 0 and r >= 0"},
      {8, 0.25, 0.2500001, "gap + bevel must stay below half a cell"},
      {8, 0.5000001, 0, "gap + bevel must stay below half a cell"},
      {8, 0.25, 0.25, nullptr},                     {8, 0, 0.5, nullptr},
      {8, 0.5, 0, nullptr},
  };
  for (const argumentCase_s& c : cases) {
    cubeMesh::mesh_s mesh;
    mesh.vertices.push_back({1, 2, 3});
    mesh.triangles = {0, 0, 0};
    std::string err;
    const bool ok = cubeMesh::generate(2, 2, 2, std::vector<char>(c.size, 1), c.g, c.r, true, mesh, err);
    EXPECT_EQ(ok, c.error == nullptr) << c.g << " " << c.r;
    if (c.error) {
      EXPECT_EQ(err, c.error);
      EXPECT_TRUE(mesh.vertices.empty() && mesh.triangles.empty());
    }
  }
}

TEST(CubeMesher, EmptyShapeGivesNoFacesOnBothPaths) {
  auto shape = cubeShape(3, 2, 2, {});
  for (double g : {0.0, 0.1}) {
    std::string err;
    std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, g, g, true, err));
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->numFaces(), 0);
    EXPECT_EQ(m->numVertices(), 0);
  }
}

TEST(CubeMesher, PlainPathGivesTwoTrianglesPerExposedFace) {
  const cubeMesh::mesh_s one = generated(1, 1, 1, {1}, 0, 0, true);
  EXPECT_EQ(one.vertices.size(), 8u);
  ASSERT_EQ(one.triangles.size(), 36u);
  // The first face is the −x face, wound outward.
  const cubeMesh::vec3 &a = one.vertices[one.triangles[0]], &b = one.vertices[one.triangles[1]],
                       &c = one.vertices[one.triangles[2]];
  EXPECT_EQ(a.x + b.x + c.x, 0);
  EXPECT_LT((b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y), 0);
  EXPECT_DOUBLE_EQ(meshVolume(one), 1);

  const cubeMesh::mesh_s two = generated(2, 1, 1, {1, 1}, 0, 0, false);
  EXPECT_EQ(two.vertices.size(), 12u);
  EXPECT_EQ(two.triangles.size(), 60u);
  EXPECT_DOUBLE_EQ(meshVolume(two), 2);

  auto shape = cubeShape(2, 1, 1, {{0, 0, 0}, {1, 0, 0}});
  std::string err;
  std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, 0, 0, true, err));
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->numFaces(), 20);
  EXPECT_EQ(printableFault(*m, *shape), "");
}

TEST(CubeMesher, WeldsWithinTheToleranceAcrossHashCells) {
  vertexWelder_s welder;
  EXPECT_EQ(weldVertex(welder, {3.9e-7, 0, 0}), 0);
  // Across the border of the hash cell at 4e-7, and on the negative side.
  EXPECT_EQ(weldVertex(welder, {4.8e-7, 0.5e-7, -0.5e-7}), 0);
  EXPECT_EQ(weldVertex(welder, {5.0e-7, 0, 0}), 1);
  EXPECT_EQ(weldVertex(welder, {4.5e-7, 0, 0}), 0);  // the first point near enough wins
  EXPECT_EQ(weldVertex(welder, {3.9e-7, 0, 1.01e-7}), 2);
  EXPECT_EQ(weldVertex(welder, {-1, -2, -3}), 3);
  EXPECT_EQ(weldVertex(welder, {-1 + 0.9e-7, -2, -3}), 3);
  ASSERT_EQ(welder.points.size(), 4u);
  EXPECT_EQ(welder.points[1].x, 5.0e-7);
}

int count(const Polyhedron& m, int flags, int facet, int cell) {
  int n = 0;
  for (int i = 0; i < m.numFaces(); i++)
    n += m.face(i)->flags == flags && m.face(i)->facet == facet && m.face(i)->cell == cell;
  return n;
}

TEST(CubeMesher, LabelsAxisFacesWithTheirCellAndBevelsAsBevels) {
  // The cell at (1, 0, 0) has odd parity, the one at (0, 0, 0) even.
  struct labelCase_s {
    std::vector<Cell> cells;
    int cell, parity;
  } cases[] = {{{{0, 0, 0}}, 0, 0}, {{{1, 0, 0}}, 1, FACE_PARITY}, {{{0, 0, 0}, {1, 0, 0}}, -1, 0}};
  for (const labelCase_s& c : cases) {
    auto shape = cubeShape(2, 1, 1, c.cells);
    std::string err;
    std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, 0.1, 0.1, true, err));
    ASSERT_TRUE(m) << err;
    ASSERT_EQ(printableFault(*m, *shape), "");
    if (c.cell < 0) {
      // Two cells: the ±x ends belong to their own cell, the long sides are split between both.
      EXPECT_GT(count(*m, 0, 0, 0), 0);
      EXPECT_EQ(count(*m, FACE_PARITY, 0, 1), 0);
      EXPECT_GT(count(*m, FACE_PARITY, 3, 1), 0);
      for (int d : {1, 2, 4, 5}) EXPECT_GT(count(*m, 0, d, 0), 0) << d;
      for (int d : {1, 2, 4, 5}) EXPECT_GT(count(*m, FACE_PARITY, d, 1), 0) << d;
      continue;
    }
    int axisFaces = 0;
    for (int d = 0; d < 6; d++) {
      EXPECT_EQ(count(*m, c.parity, d, c.cell), 2) << "facet " << d;
      axisFaces += 2;
    }
    EXPECT_EQ(count(*m, FACE_BEVEL, -1, c.cell), m->numFaces() - axisFaces);
    for (int i = 0; i < m->numVertices(); i++)
      for (int k = 0; k < 3; k++) {
        const double p = m->vertex(i)->position()[k] - (k == 0 ? c.cell : 0);
        EXPECT_TRUE(p >= 0.1 - 1e-6 && p <= 0.9 + 1e-6) << p;
      }
  }
}

TEST(CubeMesherVolume, VariableCellsAreLeftOut) {
  auto shape = cubeShape(2, 1, 1, {{0, 0, 0}});
  shape->setState(1, 0, 0, voxel_c::VARIABLE);
  std::string err;
  std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, 0.1, 0.1, true, err));
  ASSERT_TRUE(m) << err;
  const double s = 0.8;
  EXPECT_NEAR(volume(*m), s * s * s - 6 * 0.01 * s + 16.0 / 3 * 0.001, 1e-5);
  EXPECT_EQ(count(*m, 0, -1, 1) + count(*m, FACE_BEVEL, -1, 1) + count(*m, FACE_PARITY, 3, 1), 0);
}

// A box a × b × c with every edge bevelled by r after the gap g:
// V = ABC − 2r²(A + B + C) + (16/3)r³ with A = a − 2g etc.
TEST(CubeMesherVolume, BoxesHaveTheirExactVolume) {
  struct boxCase_s {
    int a, b, c;
    double g, r;
  } cases[] = {{1, 1, 1, 0.1, 0.1},  {1, 1, 1, 0.02, 0.05}, {1, 1, 1, 0, 0.3},    {1, 1, 1, 0.3, 0},
               {1, 1, 1, 0.2, 0.3},  {1, 1, 1, 0.05, 0.45}, {2, 3, 1, 0.1, 0.15}, {3, 2, 2, 0.02, 0.05},
               {4, 1, 2, 0, 0.25},   {2, 2, 2, 0.125, 0.375}};
  for (const boxCase_s& c : cases)
    for (bool chamfers : {true, false}) {
      const cubeMesh::mesh_s m = generated(c.a, c.b, c.c, std::vector<char>(size_t(c.a * c.b * c.c), 1), c.g, c.r, chamfers);
      const double A = c.a - 2 * c.g, B = c.b - 2 * c.g, C = c.c - 2 * c.g, r = c.r;
      EXPECT_NEAR(meshVolume(m), A * B * C - 2 * r * r * (A + B + C) + 16.0 / 3 * r * r * r, 1e-9)
          << c.a << "x" << c.b << "x" << c.c << " g " << c.g << " r " << c.r << (chamfers ? " chamfered" : "");
    }
}

// Without bevels the solid is the union of the cells eroded by the cube
// [−g, g]³; with g = 1/8 it is a union of cubes of an eighth.
double erodedVolume(const std::vector<char>& filled, int n) {
  auto at = [&](int x, int y, int z) {
    return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < n && filled[size_t(x + n * (y + n * z))];
  };
  // The cells that the box of a sub-cube grown by 1/8 reaches, per axis.
  auto reach = [](int s, int& lo, int& hi) {
    lo = int(std::floor((s - 1) / 8.0));
    hi = int(std::ceil((s + 2) / 8.0)) - 1;
  };
  int count = 0;
  for (int sz = 0; sz < 8 * n; sz++)
    for (int sy = 0; sy < 8 * n; sy++)
      for (int sx = 0; sx < 8 * n; sx++) {
        int lo[3], hi[3];
        reach(sx, lo[0], hi[0]);
        reach(sy, lo[1], hi[1]);
        reach(sz, lo[2], hi[2]);
        bool inside = true;
        for (int z = lo[2]; z <= hi[2]; z++)
          for (int y = lo[1]; y <= hi[1]; y++)
            for (int x = lo[0]; x <= hi[0]; x++) inside = inside && at(x, y, z);
        count += inside;
      }
  return count / 512.0;
}

TEST(CubeMesherVolume, WithoutBevelsTheSolidIsTheErodedUnion) {
  std::mt19937 rng(109);
  for (int trial = 0; trial < 40; trial++) {
    std::vector<char> filled(27);
    for (char& c : filled) c = char(rng() % 2);
    for (bool chamfers : {true, false}) {
      const cubeMesh::mesh_s m = generated(3, 3, 3, filled, 0.125, 0, chamfers);
      EXPECT_NEAR(meshVolume(m), erodedVolume(filled, 3), 1e-9) << "trial " << trial;
    }
  }
}

// An L of three cells has a concave edge one cell long whose ends touch
// outer faces: at gap + bevel of half a cell its chamfer ends in two caps
// on the plane between its two vertex bodies, one from each side.
TEST(CubeMesher, ChamferOfAShortConcaveEdgeClosesAtHalfACell) {
  auto shape = cubeShape(2, 2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  for (auto [g, r] : {std::pair{0.25, 0.25}, std::pair{0.125, 0.375}, std::pair{0.0, 0.5}}) {
    std::string err;
    std::unique_ptr<Polyhedron> m(cubePolyhedron(*shape, g, r, true, err));
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(printableFault(*m, *shape), "") << "g " << g << " r " << r;
  }
}

TEST(CubeMesher, CubeShapesPrintWithTheViewSizes) {
  auto shape = cubeShape(3, 2, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}});
  testing::internal::CaptureStderr();
  std::unique_ptr<Polyhedron> view(shape->getSTLMesh());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(view);
  EXPECT_EQ(printableFault(*view, *shape), "");
  std::string err;
  std::unique_ptr<Polyhedron> direct(cubePolyhedron(*shape, 0.02, 0.05, true, err));
  ASSERT_TRUE(direct);
  EXPECT_EQ(view->numFaces(), direct->numFaces());
  EXPECT_GT(count(*view, FACE_BEVEL, -1, 0), 0);
  EXPECT_NEAR(volume(*view), volume(*direct), 1e-6);
}

}  // namespace
