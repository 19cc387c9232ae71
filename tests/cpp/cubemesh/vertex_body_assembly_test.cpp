// The bodies of all lattice points of a shape, each carried into place by
// its symmetry, meet vertex for vertex and close into one surface: every
// directed edge has exactly one twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "block_masks.h"
#include "cubevertexbodies.h"

namespace {

using Point = std::array<double, 3>;

struct Shape {
  int sx, sy, sz;
  std::vector<char> filled;
  bool at(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < sx && y < sy && z < sz && filled[x + sx * (y + sy * z)];
  }
};

// The face-connected parts of a block mask, in order of their lowest bit.
std::vector<unsigned> pieces(unsigned mask) {
  std::vector<unsigned> result;
  while (mask) {
    const unsigned part = lowestPart(mask);
    result.push_back(part);
    mask &= ~part;
  }
  return result;
}

std::vector<Point> points(const std::map<Point, int>& welded) {
  std::vector<Point> p(welded.size());
  for (const auto& [at, index] : welded) p[index] = at;
  return p;
}

// Length of the Newell normal: twice the area of a planar outline.
double areaOf(const std::vector<Point>& p, const std::vector<int>& outline) {
  double n[3] = {0, 0, 0};
  for (size_t i = 0; i < outline.size(); i++) {
    const Point& a = p[outline[i]];
    const Point& b = p[outline[(i + 1) % outline.size()]];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Places every body of the shape; returns a message for the first edge
// without exactly one twin, or an empty text.
std::string unpairedEdge(const Shape& s, const vertexBodyClass_s* table, double g, double r) {
  std::map<Point, int> welded;
  std::map<std::pair<int, int>, int> edges;
  const double ratio = g > 0 ? r / g : 1e300;
  for (int Z = 0; Z <= s.sz; Z++)
    for (int Y = 0; Y <= s.sy; Y++)
      for (int X = 0; X <= s.sx; X++) {
        unsigned mask = 0;
        for (int d = 0; d < 8; d++)
          if (s.at(X - 1 + (d >> 2), Y - 1 + ((d >> 1) & 1), Z - 1 + (d & 1))) mask |= 1u << d;
        if (mask == 0 || mask == 255) continue;
        for (unsigned piece : pieces(mask)) {
          const vertexBodyClass_s* c = findBodyClass(table, piece);
          if (!c) return "no class for piece " + std::to_string(piece);
          const vertexBody_s* row = selectBodyRow(*c, ratio);
          if (!row) return "no row";
          const cubeSymmetry_s& sym = canonicalSymmetry(piece);
          std::vector<int> global(row->vertexCount);
          for (int v = 0; v < row->vertexCount; v++) {
            double p[3], q[3];
            row->position(v, g, r, p);
            sym.mapPoint(p, q);
            const Point at = {q[0] + X - 1, q[1] + Y - 1, q[2] + Z - 1};
            global[v] = welded.emplace(at, int(welded.size())).first->second;
          }
          for (int f = 0; f < row->faceCount; f++) {
            std::vector<int> outline;
            for (int i = row->faceStart[f]; i < row->faceStart[f + 1]; i++)
              if (outline.empty() || outline.back() != global[row->faceCorners[i]])
                outline.push_back(global[row->faceCorners[i]]);
            while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
            // Faces that collapsed to no area are dropped by the triangulation.
            if (outline.size() < 3 || areaOf(points(welded), outline) < 1e-14) continue;
            if (sym.orientationSign() < 0) std::reverse(outline.begin(), outline.end());
            for (size_t i = 0; i < outline.size(); i++) edges[{outline[i], outline[(i + 1) % outline.size()]}]++;
          }
        }
      }
  for (auto [e, count] : edges)
    if (count != 1 || !edges.count({e.second, e.first}) || edges.at({e.second, e.first}) != 1)
      return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " used " + std::to_string(count) +
             " times, its twin " + std::to_string(edges.count({e.second, e.first}) ? edges.at({e.second, e.first}) : 0);
  return "";
}

// Gaps and bevels that are sums of powers of two, so that welded points
// meet exactly: one ratio in each kind of range, and gap + bevel just below
// half a cell.
const std::pair<double, double> SIZES[] = {{0.0625, 0.03125},  {0.0625, 0.0625},   {0.0625, 0.09375},
                                           {0.03125, 0.1875},  {0.015625, 0.25},   {0.125, 0.359375},
                                           {0.25, 0.234375},   {0.0078125, 0.484375}};
// Gap + bevel of exactly half a cell. The plain bodies still close once
// faces without area are left out; with chamfers a concave edge one cell
// long ends in both of its bodies right on the border plane between them,
// so that case is left to the mesher.
const std::pair<double, double> HALF_SIZES[] = {{0.125, 0.375}, {0.25, 0.25}, {0.0078125, 0.4921875}};

void checkShape(const Shape& s, const std::string& name) {
  const std::pair<const vertexBodyClass_s*, const char*> tables[] = {{CHAMFERED_VERTEX_BODIES, "chamfered"},
                                                                     {PLAIN_VERTEX_BODIES, "plain"}};
  for (auto [table, tableName] : tables)
    for (auto [g, r] : SIZES)
      EXPECT_EQ(unpairedEdge(s, table, g, r), "") << name << " " << tableName << " g " << g << " r " << r;
  for (auto [g, r] : HALF_SIZES)
    EXPECT_EQ(unpairedEdge(s, PLAIN_VERTEX_BODIES, g, r), "") << name << " plain g " << g << " r " << r;
}

TEST(VertexBodyAssembly, EveryOccupancyOfATwoCubedShapeCloses) {
  for (unsigned m = 1; m < 256; m++) {
    Shape s{2, 2, 2, std::vector<char>(8)};
    for (int i = 0; i < 8; i++) s.filled[i] = (m >> i) & 1;
    checkShape(s, "occupancy " + std::to_string(m));
  }
}

TEST(VertexBodyAssembly, RandomThreeCubedShapesClose) {
  std::mt19937 rng(135);
  for (int trial = 0; trial < 60; trial++) {
    Shape s{3, 3, 3, std::vector<char>(27)};
    for (char& c : s.filled) c = rng() % 2;
    checkShape(s, "trial " + std::to_string(trial));
  }
}

}  // namespace
