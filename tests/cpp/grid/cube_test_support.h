#ifndef ZARVIX_CUBE_TEST_SUPPORT_H
#define ZARVIX_CUBE_TEST_SUPPORT_H

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assertion.h"
#include "gridtype.h"
#include "voxel.h"

namespace cubetest {

using Cell = std::array<int, 3>;

// A shape of the box sx × sy × sz with the given cells set to byte v.
inline std::unique_ptr<voxel_c> shape(const gridType_c& gt, unsigned sx, unsigned sy, unsigned sz,
                                      const std::vector<Cell>& cells, voxel_type v = voxel_c::FILLED) {
  std::unique_ptr<voxel_c> s(gt.getVoxel(sx, sy, sz, 0));
  for (const Cell& c : cells) s->set(c[0], c[1], c[2], v);
  return s;
}

// A shape whose box just holds the given filled cells (coordinates >= 0).
inline std::unique_ptr<voxel_c> piece(const gridType_c& gt, const std::vector<Cell>& cells) {
  unsigned size[3] = {1, 1, 1};
  for (const Cell& c : cells)
    for (unsigned r = 0; r < 3; r++) size[r] = std::max(size[r], unsigned(c[r] + 1));
  return shape(gt, size[0], size[1], size[2], cells);
}

// All bytes of a shape, for comparing whole contents.
inline std::vector<voxel_type> bytes(const voxel_c& s) {
  std::vector<voxel_type> r;
  for (unsigned p = 0; p < s.getXYZ(); p++) r.push_back(s.get(p));
  return r;
}

// Products and transposes of integer 3 × 3 matrices, row by row.
inline std::array<int, 9> multiply(const std::array<int, 9>& a, const std::array<int, 9>& b) {
  std::array<int, 9> r{};
  for (unsigned i = 0; i < 3; i++)
    for (unsigned j = 0; j < 3; j++)
      for (unsigned k = 0; k < 3; k++) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}

inline std::array<int, 9> transpose(const std::array<int, 9>& a) {
  return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]};
}

// The cells that are not empty, in storage order (x fastest).
inline std::vector<Cell> cellsOf(const voxel_c& v) {
  std::vector<Cell> r;
  for (unsigned z = 0; z < v.getZ(); z++)
    for (unsigned y = 0; y < v.getY(); y++)
      for (unsigned x = 0; x < v.getX(); x++)
        if (v.getState(x, y, z) != voxel_c::EMPTY) r.push_back({int(x), int(y), int(z)});
  return r;
}

inline std::array<unsigned, 6> box(const voxel_c& s) {
  return {s.bbMinX(), s.bbMaxX(), s.bbMinY(), s.bbMaxY(), s.bbMinZ(), s.bbMaxZ()};
}

inline std::array<unsigned, 3> size(const voxel_c& s) { return {s.getX(), s.getY(), s.getZ()}; }

inline std::array<int, 3> hotspot(const voxel_c& s) { return {s.getHx(), s.getHy(), s.getHz()}; }

// The message of the assert_exception that f throws, or "no assertion".
template <typename F>
std::string assertionOf(F&& f) {
  try {
    f();
  } catch (const assert_exception& e) {
    return e.what();
  }
  return "no assertion";
}

}  // namespace cubetest

#endif
