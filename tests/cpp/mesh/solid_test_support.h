// Solids the mesh tests start from: boxes, hexagons, the L-tromino, the
// six prisms about one lattice point and meshes of the test data, and the
// measures of their meshes.
#ifndef ZARVIX_SOLID_TEST_SUPPORT_H
#define ZARVIX_SOLID_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "solid.h"

namespace solidtest {

using Points = std::vector<vec3d_s>;

inline Points boxCorners(vec3d_s lo, vec3d_s hi) {
  Points p;
  for (double x : {lo.x, hi.x})
    for (double y : {lo.y, hi.y})
      for (double z : {lo.z, hi.z}) p.push_back({x, y, z});
  return p;
}

// The box kernel of half-size r.
inline Points cubeKernel(double r) { return boxCorners({-r, -r, -r}, {r, r, r}); }

inline solid_c box(vec3d_s lo, vec3d_s hi) { return solid_c::hull(boxCorners(lo, hi)); }
inline solid_c unitCube() { return box({0, 0, 0}, {1, 1, 1}); }

inline solid_c lTromino() {
  return solid_c::batchUnion({unitCube(), box({1, 0, 0}, {2, 1, 1}), box({0, 1, 0}, {1, 2, 1})});
}

// The regular hexagon of in-radius r about the z axis, with its edges
// facing the directions 30° + k·60°, at height z.
inline Points hexagon(double r, double z) {
  Points p;
  for (int k = 0; k < 6; k++) {
    const double a = k * M_PI / 3, radius = r * 2 / std::sqrt(3.0);
    p.push_back({radius * std::cos(a), radius * std::sin(a), z});
  }
  return p;
}

inline Points concat(Points a, const Points& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The six prism cells about one lattice point, each of side 1 and height 1.
inline solid_c sixPrisms() {
  const Points rim = hexagon(std::sqrt(3.0) / 2, 0);
  std::vector<solid_c> cells;
  for (int k = 0; k < 6; k++) {
    const vec3d_s a = rim[k], b = rim[(k + 1) % 6], up{0, 0, 1};
    cells.push_back(solid_c::hull({{0, 0, 0}, a, b, up, a + up, b + up}));
  }
  return solid_c::batchUnion(cells);
}

inline size_t triangleCount(const solid_c& s) { return s.mesh().triVerts.size() / 3; }

inline vec3d_s corner(const solidMesh_s& mesh, uint64_t v) {
  return {mesh.vertProperties[3 * v], mesh.vertProperties[3 * v + 1], mesh.vertProperties[3 * v + 2]};
}

// The area of a planar polygon, from the length of its vector area.
inline double polygonArea(const Points& p) {
  vec3d_s sum{0, 0, 0};
  for (size_t i = 0; i < p.size(); i++) sum = sum + cross(p[i], p[(i + 1) % p.size()]);
  return 0.5 * length(sum);
}

// A mesh file of the test data: the counts of vertices and triangles, then
// x y z of each vertex and the three vertex numbers of each triangle.
inline solidMesh_s meshFile(const std::string& name) {
  std::ifstream in(std::string(ZX_TEST_DATA_DIR) + "/" + name);
  size_t vertices = 0, triangles = 0;
  in >> vertices >> triangles;
  solidMesh_s mesh;
  mesh.vertProperties.resize(3 * vertices);
  mesh.triVerts.resize(3 * triangles);
  for (double& v : mesh.vertProperties) in >> v;
  for (uint64_t& v : mesh.triVerts) in >> v;
  EXPECT_TRUE(in) << name;
  return mesh;
}

}  // namespace solidtest

#endif
