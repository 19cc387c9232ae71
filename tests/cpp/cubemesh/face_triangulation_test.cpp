// Triangulation of the cube mesher's polygons: merging coplanar neighbours,
// dropping straight vertices, bridging holes, ear clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cubemesh.h"

namespace {

using cubeMesh::mesh_s;
using cubeMesh::vec3;

vec3 sub(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 cross(const vec3& a, const vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Area vector of triangle t (normal times area).
vec3 areaVector(const mesh_s& m, size_t t) {
  const vec3& a = m.vertices[m.triangles[3 * t]];
  const vec3& b = m.vertices[m.triangles[3 * t + 1]];
  const vec3& c = m.vertices[m.triangles[3 * t + 2]];
  vec3 n = cross(sub(b, a), sub(c, a));
  return {n.x / 2, n.y / 2, n.z / 2};
}

size_t triangleCount(const mesh_s& m) { return m.triangles.size() / 3; }

// Sum of the z components of all triangle area vectors: the area covered
// in the plane z = const, counted with orientation.
double zArea(const mesh_s& m) {
  double s = 0;
  for (size_t t = 0; t < triangleCount(m); t++) s += areaVector(m, t).z;
  return s;
}

bool everyTriangleFacesUp(const mesh_s& m) {
  for (size_t t = 0; t < triangleCount(m); t++)
    if (areaVector(m, t).z <= 1e-12) return false;
  return true;
}

// A grid of (n+1) × (n+1) vertices in the plane z = 0, vertex (i, j) at index i + (n+1)·j.
mesh_s grid(int n) {
  mesh_s m;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) m.vertices.push_back({double(i), double(j), 0});
  return m;
}

facePolygon_s unitSquare(int n, int i, int j) {
  const int w = n + 1;
  return {{i + w * j, i + 1 + w * j, i + 1 + w * (j + 1), i + w * (j + 1)}, {}};
}

TEST(FaceTriangulation, EmptyListClearsTheTriangles) {
  mesh_s m = grid(1);
  m.triangles = {0, 1, 2};
  std::string err;
  EXPECT_TRUE(triangulateFaces({}, m, err));
  EXPECT_TRUE(m.triangles.empty());
}

TEST(FaceTriangulation, BoxOfTwelveTrianglesStaysTwelveClosedTriangles) {
  mesh_s m;
  for (int i = 0; i < 8; i++) m.vertices.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  // Two triangles per face, counter-clockwise seen from outside.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<facePolygon_s> polygons;
  for (auto& q : quads) {
    polygons.push_back({{q[0], q[1], q[2]}, {}});
    polygons.push_back({{q[0], q[2], q[3]}, {}});
  }
  std::string err;
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  ASSERT_EQ(triangleCount(m), 12u);
  std::map<std::pair<int, int>, int> edges;
  vec3 total = {0, 0, 0};
  double area = 0;
  for (size_t t = 0; t < 12; t++) {
    for (int k = 0; k < 3; k++) edges[{m.triangles[3 * t + k], m.triangles[3 * t + (k + 1) % 3]}]++;
    const vec3 a = areaVector(m, t);
    total = {total.x + a.x, total.y + a.y, total.z + a.z};
    area += std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // Outward: the normal points away from the centre of the box.
    const vec3& p = m.vertices[m.triangles[3 * t]];
    EXPECT_GT(a.x * (p.x - 0.5) + a.y * (p.y - 0.5) + a.z * (p.z - 0.5), 0) << "triangle " << t;
  }
  EXPECT_NEAR(area, 6, 1e-12);
  EXPECT_NEAR(total.x, 0, 1e-12);
  for (auto [e, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({e.second, e.first}), 1u) << "edge " << e.first << "-" << e.second << " has no twin";
  }
}

TEST(FaceTriangulation, FlatSquareOfFourSquaresBecomesTwoTriangles) {
  mesh_s m = grid(2);
  std::vector<facePolygon_s> polygons;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) polygons.push_back(unitSquare(2, i, j));
  std::string err;
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  ASSERT_EQ(triangleCount(m), 2u);
  EXPECT_NEAR(zArea(m), 4, 1e-12);
  EXPECT_TRUE(everyTriangleFacesUp(m));
  for (int v : m.triangles) EXPECT_TRUE(v == 0 || v == 2 || v == 6 || v == 8) << "vertex " << v << " is no corner";
}

// All cells of a 3 × 3 grid but (0, 0) and (1, 1): at vertex (1, 1) the
// boundary meets itself, so each square is cut on its own.
TEST(FaceTriangulation, PinchedOutlineFallsBackToTheMemberPolygons) {
  mesh_s m = grid(3);
  std::vector<facePolygon_s> polygons;
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      if (!(i == 0 && j == 0) && !(i == 1 && j == 1)) polygons.push_back(unitSquare(3, i, j));
  std::string err;
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  EXPECT_EQ(triangleCount(m), 14u);
  EXPECT_NEAR(zArea(m), 7, 1e-12);
  EXPECT_TRUE(everyTriangleFacesUp(m));
}

TEST(FaceTriangulation, PolygonsWithoutAreaAreDropped) {
  mesh_s m = grid(2);
  std::vector<facePolygon_s> polygons = {unitSquare(2, 0, 0),
                                         {{5, 5, 7, 5}, {}},     // two indices after cleaning
                                         {{0, 1, 2}, {}},        // on a line
                                         {{3, 4, 4, 3}, {}},     // an edge there and back
                                         {{6, 7, 8}, {0, 0, 1}}};  // preset triangle without area
  std::string err;
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  EXPECT_EQ(triangleCount(m), 2u);
  EXPECT_NEAR(zArea(m), 1, 1e-12);
}

TEST(FaceTriangulation, PresetTrianglesPassThrough) {
  mesh_s m = grid(2);
  m.vertices[4].z = 0.5;  // the centre is lifted: the outline is not planar
  std::string err;
  std::vector<facePolygon_s> polygons = {{{0, 2, 8, 6, 4, 4}, {0, 1, 4, 1, 2, 4, 2, 3, 5, 3, 0, 4}}};
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  EXPECT_EQ(m.triangles, (std::vector<int>{0, 2, 4, 2, 8, 4, 8, 6, 4, 6, 0, 4}));
}

TEST(FaceTriangulation, DuplicateDirectedEdgeFails) {
  mesh_s m = grid(2);
  m.triangles = {0, 1, 3};
  std::vector<facePolygon_s> polygons = {unitSquare(2, 0, 0), {{0, 1, 7}, {}}};
  std::string err;
  EXPECT_FALSE(triangulateFaces(polygons, m, err));
  EXPECT_EQ(err, "a directed edge occurs twice");
  EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 3})) << "failures before the cutting leave the triangles";
}

// The square [0, 2]² with a triangular hole whose corner (2, 1) lies on the
// right side of the outline. The outline passes the point as vertex 4, a
// straight vertex that is dropped; the hole has its own copy, vertex 5,
// which is inserted into the outline edge and bridged at once.
TEST(FaceTriangulation, HoleTouchingTheOutlineIsBridgedThere) {
  mesh_s m;
  m.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 1, 0}, {2, 1, 0}, {1, 0.5, 0}, {1, 1.5, 0}};
  std::vector<facePolygon_s> polygons = {{{0, 1, 4, 5, 6}, {}}, {{5, 4, 2, 3, 7}, {}}, {{0, 6, 7, 3}, {}}};
  std::string err;
  ASSERT_TRUE(triangulateFaces(polygons, m, err)) << err;
  EXPECT_NEAR(zArea(m), 3.5, 1e-12);
  EXPECT_TRUE(everyTriangleFacesUp(m));
  for (size_t t = 0; t < triangleCount(m); t++) {
    double cx = 0, cy = 0;
    for (int k = 0; k < 3; k++) {
      EXPECT_NE(m.triangles[3 * t + k], 4) << "the straight outline vertex is gone";
      cx += m.vertices[m.triangles[3 * t + k]].x / 3;
      cy += m.vertices[m.triangles[3 * t + k]].y / 3;
    }
    const bool inHole = cx > 1 && cy > 0.5 + (cx - 1) / 2 && cy < 1.5 - (cx - 1) / 2;
    EXPECT_FALSE(inHole) << "triangle " << t << " covers the hole";
  }
}

// Random sets of unit squares in one plane: holes, pinches and notches of
// every kind; the triangles cover exactly the squares.
TEST(FaceTriangulation, RandomSquareSetsKeepTheirArea) {
  std::mt19937 rng(15);
  constexpr int n = 5;
  for (int trial = 0; trial < 300; trial++) {
    mesh_s m = grid(n);
    std::vector<facePolygon_s> polygons;
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        if (rng() % 3 != 0) polygons.push_back(unitSquare(n, i, j));
    std::string err;
    ASSERT_TRUE(triangulateFaces(polygons, m, err)) << "trial " << trial << ": " << err;
    EXPECT_NEAR(zArea(m), double(polygons.size()), 1e-9) << "trial " << trial;
    EXPECT_TRUE(everyTriangleFacesUp(m)) << "trial " << trial;
  }
}

// One outline that passes vertex 4 twice (two squares touching at a
// corner): the vertex has two boundary successors, so the polygon is cut on
// its own, each pass of the vertex a point of its own.
TEST(FaceTriangulation, OutlineThroughOneVertexTwice) {
  mesh_s m = grid(2);
  std::string err;
  ASSERT_TRUE(triangulateFaces({{{0, 1, 4, 5, 8, 7, 4, 3}, {}}}, m, err)) << err;
  EXPECT_NEAR(zArea(m), 2, 1e-12);
  EXPECT_TRUE(everyTriangleFacesUp(m));
}

// A block with fins a thousandth wide, as a face of cells shrunk nearly to
// their centres: the last four corners are a needle whose middle corner lies
// less than the tolerance off the line between its neighbours, beside a
// corner that lies straight. The needle is still cut, and the triangles
// cover the face.
TEST(FaceTriangulation, NeedleLeftOfThinFinsIsCut) {
  const double d = 0.00042942705390447;
  const double x[4] = {0.5 - d, 1.5 - d, 1.5 + d, 2.5 + d}, y[5] = {0.5 - d, 0.5 + d, 2.5 - d, 2.5 + d, 5.5 + d};
  const int corners[12][2] = {{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 4}, {1, 4}, {1, 3}, {0, 3}};
  mesh_s m;
  facePolygon_s face;
  for (const auto& c : corners) {
    face.outline.push_back(int(m.vertices.size()));
    m.vertices.push_back({x[c[0]], y[c[1]], 0});
  }
  std::string err;
  ASSERT_TRUE(triangulateFaces({face}, m, err)) << err;
  double area = 0;
  for (size_t i = 0; i < m.vertices.size(); i++) {
    const vec3 &a = m.vertices[i], &b = m.vertices[(i + 1) % m.vertices.size()];
    area += (a.x * b.y - b.x * a.y) / 2;
  }
  EXPECT_NEAR(zArea(m), area, 1e-12);
  EXPECT_EQ(triangleCount(m), 10u);
  EXPECT_TRUE(everyTriangleFacesUp(m));
}

}  // namespace
