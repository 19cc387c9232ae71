#ifndef ZARVIX_SHAPE_TOPOLOGY_H
#define ZARVIX_SHAPE_TOPOLOGY_H

// What a shape's meshes must come to, worked out from the cells and their
// plain faces alone, without the mesh code.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "voxel.h"

namespace meshtest {

using Corner = std::array<float, 3>;

struct shapeCells_s {
  std::vector<std::array<int, 3>> cells;
  std::vector<std::vector<std::vector<Corner>>> faces;  // per cell its plain faces
  std::vector<std::vector<int>> neighbours;             // per cell, per face: the neighbour cell or -1
};

inline shapeCells_s cellsAndFaces(const voxel_c& v) {
  shapeCells_s s;
  std::map<std::array<int, 3>, int> number;
  for (unsigned z = 0; z < v.getZ(); z++)
    for (unsigned y = 0; y < v.getY(); y++)
      for (unsigned x = 0; x < v.getX(); x++)
        if (v.getState(x, y, z) != voxel_c::EMPTY) {
          number[{int(x), int(y), int(z)}] = int(s.cells.size());
          s.cells.push_back({int(x), int(y), int(z)});
        }
  for (const auto& c : s.cells) {
    s.faces.emplace_back();
    s.neighbours.emplace_back();
    int nx, ny, nz;
    for (int n = 0; v.getNeighbor(n, 0, c[0], c[1], c[2], &nx, &ny, &nz); n++) {
      std::vector<float> f;
      v.getConnectionFace(c[0], c[1], c[2], n, 0, 0, f);
      std::vector<Corner> corners;
      for (size_t i = 0; i + 2 < f.size(); i += 3) corners.push_back({f[i], f[i + 1], f[i + 2]});
      s.faces.back().push_back(corners);
      auto it = number.find({nx, ny, nz});
      s.neighbours.back().push_back(it == number.end() ? -1 : it->second);
    }
  }
  return s;
}

// V - E + F of the outer faces with equal corners welded: the flat mesh.
inline int flatEulerCharacteristic(const shapeCells_s& s) {
  std::set<Corner> vertices;
  int edges2 = 0, faces = 0;
  for (size_t c = 0; c < s.cells.size(); c++)
    for (size_t n = 0; n < s.faces[c].size(); n++) {
      if (s.neighbours[c][n] >= 0) continue;
      faces++;
      edges2 += int(s.faces[c][n].size());
      vertices.insert(s.faces[c][n].begin(), s.faces[c][n].end());
    }
  return int(vertices.size()) - edges2 / 2 + faces;
}

// Twice the Euler characteristic of the solid whose cells are joined across
// their shared faces only: a corner or edge where cells meet counts once per
// group of them that is joined through faces around it. Its surface is
// what the wireframe mesh must be, with every contact along an edge or at a
// corner only taken apart.
inline int facewiseEulerCharacteristic(const shapeCells_s& s, bool* separatedContact = nullptr) {
  std::map<Corner, std::set<int>> atVertex;
  std::map<std::pair<Corner, Corner>, std::set<int>> atEdge;
  std::set<std::vector<Corner>> faces;
  for (size_t c = 0; c < s.cells.size(); c++)
    for (const auto& f : s.faces[c]) {
      for (size_t i = 0; i < f.size(); i++) {
        atVertex[f[i]].insert(int(c));
        atEdge[std::minmax(f[i], f[(i + 1) % f.size()])].insert(int(c));
      }
      std::vector<Corner> sorted = f;
      std::sort(sorted.begin(), sorted.end());
      faces.insert(sorted);
    }
  // Groups of the given cells joined through shared faces among them.
  auto groups = [&](const std::set<int>& cells) {
    std::map<int, int> parent;
    for (int c : cells) parent[c] = c;
    std::function<int(int)> root = [&](int c) { return parent[c] == c ? c : parent[c] = root(parent[c]); };
    for (int c : cells)
      for (int d : s.neighbours[c])
        if (d >= 0 && cells.count(d)) parent[root(c)] = root(d);
    int n = 0;
    for (int c : cells) n += root(c) == c;
    if (n > 1 && separatedContact) *separatedContact = true;
    return n;
  };
  int chi = int(faces.size()) - int(s.cells.size());
  for (const auto& [p, cells] : atVertex) chi += groups(cells);
  for (const auto& [e, cells] : atEdge) chi -= groups(cells);
  return 2 * chi;
}

}  // namespace meshtest

#endif
