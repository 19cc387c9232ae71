#ifndef ZARVIX_MESH_TEST_SUPPORT_H
#define ZARVIX_MESH_TEST_SUPPORT_H

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "../grid/cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"

namespace meshtest {

using Point = std::array<double, 3>;
using Cell = std::array<int, 3>;

inline Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Point unit(const Point& a) {
  const double l = std::sqrt(dot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// The corners that getConnectionFace appends for face n of a cell.
inline std::vector<Point> faceOf(const voxel_c& v, const Cell& c, int n, double bevel = 0, double offset = 0) {
  std::vector<float> f;
  v.getConnectionFace(c[0], c[1], c[2], n, bevel, offset, f);
  std::vector<Point> r;
  for (size_t i = 0; i + 2 < f.size(); i += 3) r.push_back({f[i], f[i + 1], f[i + 2]});
  return r;
}

// Six times the signed volume that a closed, outward-wound set of polygons
// encloses.
inline double sixVolume(const std::vector<std::vector<Point>>& faces) {
  double v = 0;
  for (const auto& f : faces)
    for (size_t i = 1; i + 1 < f.size(); i++) v += dot(f[0], cross(f[i], f[i + 1]));
  return v;
}

// A new shape of grid g with the box sx × sy × sz, all empty.
inline std::unique_ptr<voxel_c> emptyShape(const gridType_c& gt, unsigned sx, unsigned sy, unsigned sz) {
  return std::unique_ptr<voxel_c>(gt.getVoxel(sx, sy, sz, 0));
}

using cubetest::assertionOf;

}  // namespace meshtest

#endif
