// The bodies of all lattice points of a shape, each carried into place by
// its symmetry, meet vertex for vertex and close into one surface: every
// directed edge has exactly one twin, before and after the face
// triangulation, which keeps the area of every plane.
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
#include "cubemesh.h"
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

// Newell normal: twice the area vector of a planar outline.
Point newell(const std::vector<cubeMesh::vec3>& p, const std::vector<int>& outline) {
  Point n = {0, 0, 0};
  for (size_t i = 0; i < outline.size(); i++) {
    const cubeMesh::vec3& a = p[outline[i]];
    const cubeMesh::vec3& b = p[outline[(i + 1) % outline.size()]];
    n[0] += (a.y - b.y) * (a.z + b.z);
    n[1] += (a.z - b.z) * (a.x + b.x);
    n[2] += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double length(const Point& n) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); }

// What the cube mesher hands to the face triangulation: the welded corners
// of every body of the shape and their polygons, outlines reversed where the
// symmetry mirrors.
struct Soup {
  cubeMesh::mesh_s mesh;
  std::vector<facePolygon_s> polygons;
  std::string error;
};

Soup assemble(const Shape& s, const vertexBodyClass_s* table, double g, double r) {
  Soup soup;
  std::map<Point, int> welded;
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
          const vertexBody_s* row = c ? selectBodyRow(*c, ratio) : nullptr;
          if (!row) {
            soup.error = "no row for piece " + std::to_string(piece);
            return soup;
          }
          const cubeSymmetry_s& sym = canonicalSymmetry(piece);
          std::vector<int> global(row->vertexCount);
          for (int v = 0; v < row->vertexCount; v++) {
            double p[3], q[3];
            row->position(v, g, r, p);
            sym.mapPoint(p, q);
            const Point at = {q[0] + X - 1, q[1] + Y - 1, q[2] + Z - 1};
            auto [it, added] = welded.emplace(at, int(welded.size()));
            if (added) soup.mesh.vertices.push_back({at[0], at[1], at[2]});
            global[v] = it->second;
          }
          for (int f = 0; f < row->faceCount; f++) {
            facePolygon_s polygon;
            for (int i = row->faceStart[f]; i < row->faceStart[f + 1]; i++) polygon.outline.push_back(global[row->faceCorners[i]]);
            if (sym.orientationSign() < 0) std::reverse(polygon.outline.begin(), polygon.outline.end());
            soup.polygons.push_back(std::move(polygon));
          }
        }
      }
  return soup;
}

using EdgeCount = std::map<std::pair<int, int>, int>;

std::string unpaired(const EdgeCount& edges) {
  for (auto [e, count] : edges) {
    auto twin = edges.find({e.second, e.first});
    if (count != 1 || twin == edges.end() || twin->second != 1)
      return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " used " + std::to_string(count) +
             " times, its twin " + std::to_string(twin == edges.end() ? 0 : twin->second);
  }
  return "";
}

// The polygons, leaving out repeated corners and, as the triangulation does,
// polygons that collapsed to no area, meet edge for edge.
std::string unpairedPolygonEdge(const Soup& soup) {
  EdgeCount edges;
  for (const facePolygon_s& p : soup.polygons) {
    std::vector<int> outline;
    for (int v : p.outline)
      if (outline.empty() || outline.back() != v) outline.push_back(v);
    while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
    if (outline.size() < 3 || length(newell(soup.mesh.vertices, outline)) < 1e-14) continue;
    for (size_t i = 0; i < outline.size(); i++) edges[{outline[i], outline[(i + 1) % outline.size()]}]++;
  }
  return unpaired(edges);
}

// Signed area per plane (unit normal and offset, rounded), of polygons or triangles.
using PlaneAreas = std::map<std::array<long, 4>, double>;

void addArea(PlaneAreas& areas, const std::vector<cubeMesh::vec3>& p, const std::vector<int>& outline) {
  const Point n = newell(p, outline);
  const double l = length(n);
  if (l < 1e-12) return;
  const cubeMesh::vec3& o = p[outline[0]];
  const double offset = (n[0] * o.x + n[1] * o.y + n[2] * o.z) / l;
  areas[{std::lround(n[0] / l * 1e6), std::lround(n[1] / l * 1e6), std::lround(n[2] / l * 1e6),
         std::lround(offset * 1e6)}] += l / 2;
}

// The triangles are a closed surface with the polygons' area in every plane.
std::string triangulationFault(Soup& soup) {
  std::string err;
  if (!triangulateFaces(soup.polygons, soup.mesh, err)) return "triangulation failed: " + err;
  EdgeCount edges;
  PlaneAreas triangles, polygons;
  const std::vector<int>& t = soup.mesh.triangles;
  for (size_t i = 0; i < t.size(); i += 3) {
    for (int k = 0; k < 3; k++) edges[{t[i + k], t[i + (k + 1) % 3]}]++;
    addArea(triangles, soup.mesh.vertices, {t[i], t[i + 1], t[i + 2]});
  }
  for (const facePolygon_s& p : soup.polygons) addArea(polygons, soup.mesh.vertices, p.outline);
  for (auto& [plane, area] : polygons)
    if (std::fabs(triangles[plane] - area) > 1e-9) return "area differs in a plane";
  for (auto& [plane, area] : triangles)
    if (std::fabs(polygons[plane] - area) > 1e-9) return "triangles in a plane without polygons";
  return unpaired(edges);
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
    for (auto [g, r] : SIZES) {
      Soup soup = assemble(s, table, g, r);
      ASSERT_EQ(soup.error, "");
      EXPECT_EQ(unpairedPolygonEdge(soup), "") << name << " " << tableName << " g " << g << " r " << r;
      EXPECT_EQ(triangulationFault(soup), "") << name << " " << tableName << " g " << g << " r " << r;
    }
  for (auto [g, r] : HALF_SIZES) {
    Soup soup = assemble(s, PLAIN_VERTEX_BODIES, g, r);
    EXPECT_EQ(unpairedPolygonEdge(soup), "") << name << " plain g " << g << " r " << r;
    EXPECT_EQ(triangulationFault(soup), "") << name << " plain g " << g << " r " << r;
  }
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
