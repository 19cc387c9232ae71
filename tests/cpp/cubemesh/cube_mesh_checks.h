#ifndef ZARVIX_CUBE_MESH_CHECKS_H
#define ZARVIX_CUBE_MESH_CHECKS_H

// Cube-grid shapes for the mesher, and what a printable mesh of them must
// be: closed, two faces at every edge, one surface per solid, the volume it
// encloses.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "assertion.h"
#include "gridtype.h"
#include "polyhedron.h"
#include "voxel.h"

namespace cubemeshtest {

using Cell = std::array<int, 3>;

inline std::unique_ptr<voxel_c> cubeShape(unsigned sx, unsigned sy, unsigned sz, const std::vector<Cell>& cells,
                                          voxel_type byte = voxel_c::FILLED) {
  static const gridType_c gt(gridType_c::GRID_CUBES);
  std::unique_ptr<voxel_c> v(gt.getVoxel(sx, sy, sz, 0));
  for (const Cell& c : cells) v->set(c[0], c[1], c[2], byte);
  return v;
}

// The cells of a shape of the given size whose bit in `mask` is set, in the
// order of the shape's cell index.
inline std::vector<Cell> maskCells(unsigned sx, unsigned sy, unsigned sz, unsigned long long mask) {
  std::vector<Cell> cells;
  for (unsigned i = 0; i < sx * sy * sz; i++)
    if ((mask >> i) & 1) cells.push_back({int(i % sx), int(i / sx % sy), int(i / (sx * sy))});
  return cells;
}

// Solids: filled cells joined through shared faces only.
inline int solidCount(const voxel_c& v) {
  const int sx = int(v.getX()), sy = int(v.getY()), sz = int(v.getZ());
  std::vector<int> parent(size_t(sx * sy * sz));
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  };
  auto filled = [&](int x, int y, int z) {
    return x < sx && y < sy && z < sz && v.getState(x, y, z) == voxel_c::FILLED;
  };
  int count = 0;
  for (int z = 0; z < sz; z++)
    for (int y = 0; y < sy; y++)
      for (int x = 0; x < sx; x++) {
        if (!filled(x, y, z)) continue;
        count++;
        const int i = x + sx * (y + sy * z);
        const int next[3][4] = {{x + 1, y, z, i + 1}, {x, y + 1, z, i + sx}, {x, y, z + 1, i + sx * sy}};
        for (const auto& n : next)
          if (filled(n[0], n[1], n[2]) && find(n[3]) != find(i)) {
            parent[size_t(find(n[3]))] = find(i);
            count--;
          }
      }
  return count;
}

// Euler characteristic of the solid the mesh must bound, through the
// cubical complex of the cell centres: cells, face-neighbour pairs, full
// 2 × 2 squares and full 2 × 2 × 2 blocks. Edge and corner contacts add
// nothing, as the gap parts the cells there.
inline int solidEulerCharacteristic(const voxel_c& v) {
  auto filled = [&](int x, int y, int z) {
    return x < int(v.getX()) && y < int(v.getY()) && z < int(v.getZ()) && v.getState(x, y, z) == voxel_c::FILLED;
  };
  // Whether all cells of the block spanned by the unit steps along the axes set in `axes` are filled.
  auto block = [&](int x, int y, int z, int axes) {
    for (int d = 0; d < 8; d++) {
      if (d & ~axes) continue;
      if (!filled(x + (d >> 2), y + ((d >> 1) & 1), z + (d & 1))) return false;
    }
    return true;
  };
  int chi = 0;
  for (int z = 0; z < int(v.getZ()); z++)
    for (int y = 0; y < int(v.getY()); y++)
      for (int x = 0; x < int(v.getX()); x++)
        for (int axes = 0; axes < 8; axes++)
          if (block(x, y, z, axes)) chi += (__builtin_popcount(unsigned(axes)) % 2) ? -1 : 1;
  return chi;
}

// Connected parts of the surface, through shared vertices.
inline int surfaceCount(const Polyhedron& m) {
  std::vector<int> parent(size_t(m.numVertices()));
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  };
  std::set<int> used;
  for (int i = 0; i < m.numHalfEdges(); i++) {
    const int a = m.halfEdge(i)->src()->index(), b = m.halfEdge(i)->dst()->index();
    used.insert(a);
    parent[size_t(find(a))] = find(b);
  }
  std::set<int> roots;
  for (int v : used) roots.insert(find(v));
  return int(roots.size());
}

inline int eulerCharacteristic(const Polyhedron& m) {
  return m.numVertices() - m.numHalfEdges() / 2 + m.numFaces();
}

inline double volume(const Polyhedron& m) {
  double six = 0;
  for (int i = 0; i < m.numFaces(); i++) {
    const HalfEdge* e = m.face(i)->edge();
    const Vector3Df& a = e->src()->position();
    for (const HalfEdge* f = e->next(); f->next() != e; f = f->next()) {
      const Vector3Df& b = f->src()->position();
      const Vector3Df& c = f->dst()->position();
      six += double(a.x()) * (double(b.y()) * c.z() - double(b.z()) * c.y()) +
             double(a.y()) * (double(b.z()) * c.x() - double(b.x()) * c.z()) +
             double(a.z()) * (double(b.x()) * c.y() - double(b.y()) * c.x());
    }
  }
  return six / 6;
}

// What is wrong with a printable mesh of the shape, or "".
inline std::string printableFault(const Polyhedron& m, const voxel_c& shape) {
  const int solids = solidCount(shape), chi = 2 * solidEulerCharacteristic(shape);
  try {
    m.check(true);
  } catch (const assert_exception& e) {
    return std::string("check fails: ") + e.message;
  }
  if (m.numHoles() != 0) return std::to_string(m.numHoles()) + " holes";
  for (int i = 0; i < m.numHalfEdges(); i++) {
    const HalfEdge* he = m.halfEdge(i);
    if (!he->twin() || he->twin()->twin() != he || he->twin()->face() == he->face())
      return "an edge without two faces";
  }
  for (int i = 0; i < m.numFaces(); i++) {
    const HalfEdge* e = m.face(i)->edge();
    if (e->next()->next()->next() != e) return "a face that is not a triangle";
    const Vector3Df& a = e->src()->position();
    const Vector3Df& b = e->dst()->position();
    const Vector3Df& c = e->next()->dst()->position();
    const double u[3] = {b.x() - a.x(), b.y() - a.y(), b.z() - a.z()}, v[3] = {c.x() - a.x(), c.y() - a.y(), c.z() - a.z()};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 1e-18) return "a triangle without area";
  }
  if (surfaceCount(m) != solids)
    return std::to_string(surfaceCount(m)) + " surfaces for " + std::to_string(solids) + " solids";
  if (eulerCharacteristic(m) != chi)
    return "Euler characteristic " + std::to_string(eulerCharacteristic(m)) + " instead of " + std::to_string(chi);
  if (!(volume(m) > 0)) return "volume " + std::to_string(volume(m));
  return "";
}

}  // namespace cubemeshtest

#endif
