#ifndef ZARVIX_MESH_FIXTURES_H
#define ZARVIX_MESH_FIXTURES_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assertion.h"
#include "polyhedron.h"

// The text of the check that the call fails, or "" when it passes.
inline std::string failedCheck(const std::function<void()>& call) {
  try {
    call();
  } catch (const assert_exception& e) {
    return e.what();
  }
  return "";
}

// What the call writes to standard error; a failing call's exception passes
// through once the capture has ended.
inline std::string stderrOf(const std::function<void()>& call) {
  testing::internal::CaptureStderr();
  try {
    call();
  } catch (...) {
    testing::internal::GetCapturedStderr();
    throw;
  }
  return testing::internal::GetCapturedStderr();
}

// The six faces of a box over eight corner indices, corner i lying at
// bit 0 of i along the first edge, bit 1 along the second and bit 2 along
// the third (a right-handed set); every face runs counter-clockwise seen
// from outside. Order: -z, +z, -y, +y, -x, +x.
inline std::vector<std::vector<int>> boxFaces(const int v[8]) {
  return {{v[0], v[2], v[3], v[1]}, {v[4], v[5], v[7], v[6]}, {v[0], v[1], v[5], v[4]},
          {v[2], v[6], v[7], v[3]}, {v[0], v[4], v[6], v[2]}, {v[1], v[3], v[7], v[5]}};
}

// Adds the eight corners o + i·a + j·b + k·c and the box's faces; returns
// the corner indices.
inline std::vector<int> addBox(Polyhedron& mesh, const Vector3Df& o, const Vector3Df& a, const Vector3Df& b,
                               const Vector3Df& c) {
  std::vector<int> v(8);
  for (int i = 0; i < 8; ++i)
    v[i] = mesh.addVertex(o + a * float(i & 1) + b * float((i >> 1) & 1) + c * float((i >> 2) & 1))->index();
  for (const auto& f : boxFaces(v.data())) mesh.addFace(f);
  return v;
}

inline std::vector<int> addUnitCube(Polyhedron& mesh, const Vector3Df& o = Vector3Df()) {
  return addBox(mesh, o, Vector3Df(1, 0, 0), Vector3Df(0, 1, 0), Vector3Df(0, 0, 1));
}

#endif
