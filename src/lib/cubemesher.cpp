#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "cubemesh.h"
#include "cubevertexbodies.h"

using cubeMesh::vec3;

namespace {

constexpr double WELD_CELL = 4e-7;
constexpr double WELD_TOLERANCE = 1e-7;
constexpr double NO_GAP_RATIO = 1e300;

int64_t weldCell(double c) { return int64_t(std::floor(c / WELD_CELL)); }

int64_t weldKey(int64_t a, int64_t b, int64_t c) {
  constexpr int64_t low21 = (int64_t(1) << 21) - 1;
  return ((a & low21) << 42) | ((b & low21) << 21) | (c & low21);
}

bool nearPoint(const vec3& a, const vec3& b) {
  return std::fabs(a.x - b.x) < WELD_TOLERANCE && std::fabs(a.y - b.y) < WELD_TOLERANCE &&
         std::fabs(a.z - b.z) < WELD_TOLERANCE;
}

bool checkArguments(int sx, int sy, int sz, const std::vector<char>& filled, double g, double r, std::string& err) {
  if (sx < 0 || sy < 0 || sz < 0 || filled.size() != size_t(sx) * size_t(sy) * size_t(sz)) {
    err = "filled has the wrong size";
    return false;
  }
  if (!(g >= 0) || !(r >= 0)) {
    err = "need g >= 0 and r >= 0";
    return false;
  }
  if (g + r > 0.5) {
    err = "gap + bevel must stay below half a cell";
    return false;
  }
  return true;
}

// Occupancy with the box's outside empty.
struct occupancy_s {
  int sx, sy, sz;
  const std::vector<char>& filled;
  bool at(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < sx && y < sy && z < sz && filled[x + sx * (y + sy * z)];
  }
  // Bit 4·dx + 2·dy + dz for cell (X − 1 + dx, Y − 1 + dy, Z − 1 + dz).
  unsigned blockMask(int X, int Y, int Z) const {
    unsigned mask = 0;
    for (unsigned bit = 0; bit < 8; bit++)
      if (at(X - 1 + int(bit >> 2), Y - 1 + int((bit >> 1) & 1), Z - 1 + int(bit & 1))) mask |= 1u << bit;
    return mask;
  }
};

// Without gap and bevel every exposed cell face is one quad.
void meshPlainFaces(const occupancy_s& shape, vertexWelder_s& welder, std::vector<int>& triangles) {
  for (int z = 0; z < shape.sz; z++)
    for (int y = 0; y < shape.sy; y++)
      for (int x = 0; x < shape.sx; x++) {
        if (!shape.at(x, y, z)) continue;
        const int cell[3] = {x, y, z};
        for (int d = 0; d < 6; d++) {
          const int k = d / 2, s = d % 2;
          int n[3] = {x, y, z};
          n[k] += s ? 1 : -1;
          if (shape.at(n[0], n[1], n[2])) continue;
          const int u = (k + 1) % 3, v = (k + 2) % 3;
          static const int positive[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
          static const int negative[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
          int q[4];
          for (int i = 0; i < 4; i++) {
            double p[3] = {double(cell[0]), double(cell[1]), double(cell[2])};
            p[k] += s;
            p[u] += (s ? positive : negative)[i][0];
            p[v] += (s ? positive : negative)[i][1];
            q[i] = weldVertex(welder, {p[0], p[1], p[2]});
          }
          triangles.insert(triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
      }
}

// The face-connected parts of a block mask, in order of their lowest bit.
std::vector<unsigned> blockPieces(unsigned mask) {
  std::vector<unsigned> pieces;
  while (mask) {
    unsigned part = mask & (~mask + 1);
    for (unsigned grown = 0; grown != part;) {
      grown = part;
      for (unsigned bit = 0; bit < 8; bit++)
        if ((part >> bit) & 1)
          for (unsigned step : {1u, 2u, 4u}) part |= (1u << (bit ^ step)) & mask;
    }
    pieces.push_back(part);
    mask &= ~part;
  }
  return pieces;
}

// How far apart the solids of cells that touch only along an edge or at a
// corner must stay: beyond the welding tolerance and, since the mesh ends in
// float vertices that the exporters scale, several float steps at the
// shape's largest coordinate.
double contactSeparation(const occupancy_s& shape) {
  return std::max(2 * WELD_TOLERANCE, std::ldexp(double(std::max({shape.sx, shape.sy, shape.sz})), -20));
}

std::string tooSmallAGap(int X, int Y, int Z) {
  char text[200];
  std::snprintf(text, sizeof text,
                "the gap is too small to keep apart the cells that touch only along an edge or at a corner at "
                "(%d,%d,%d)",
                X, Y, Z);
  return text;
}

// Without a gap, cells that touch only along an edge or at a corner would
// share it; false with the reason at the first such lattice point.
bool noContacts(const occupancy_s& shape, std::string& err) {
  for (int Z = 0; Z <= shape.sz; Z++)
    for (int Y = 0; Y <= shape.sy; Y++)
      for (int X = 0; X <= shape.sx; X++)
        if (blockPieces(shape.blockMask(X, Y, Z)).size() > 1) {
          err = tooSmallAGap(X, Y, Z);
          return false;
        }
  return true;
}

// The surface patches of every lattice point, as polygons over welded points.
class bodyAssembler_c {
public:
  bodyAssembler_c(const occupancy_s& shape, double g, double r, bool interiorChamfers, vertexWelder_s& welder)
      : shape(shape),
        g(g),
        r(r),
        ratio(g > 0 ? r / g : NO_GAP_RATIO),
        table(interiorChamfers ? CHAMFERED_VERTEX_BODIES : PLAIN_VERTEX_BODIES),
        welder(welder) {}

  bool assemble(std::vector<facePolygon_s>& polygons, std::string& err) {
    for (int Z = 0; Z <= shape.sz; Z++)
      for (int Y = 0; Y <= shape.sy; Y++)
        for (int X = 0; X <= shape.sx; X++) {
          const unsigned mask = shape.blockMask(X, Y, Z);
          if (mask == 0 || mask == 255) continue;
          const std::vector<unsigned> pieces = blockPieces(mask);
          others.clear();
          for (unsigned piece : pieces) {
            const vertexBody_s* row = bodyRow(X, Y, Z, mask, piece, err);
            if (!row) return false;
            placeBody(*row, canonicalSymmetry(piece), X, Y, Z, polygons);
            if (pieces.size() == 1) continue;
            if (!apartFromOthers()) {
              err = tooSmallAGap(X, Y, Z);
              return false;
            }
            others.insert(others.end(), placed.begin(), placed.end());
          }
        }
    return true;
  }

private:
  const vertexBody_s* bodyRow(int X, int Y, int Z, unsigned mask, unsigned piece, std::string& err) {
    const vertexBodyClass_s* bodyClass = findBodyClass(table, piece);
    if (!bodyClass) {
      char text[200];
      std::snprintf(text, sizeof text, "no table for the vertex body at (%d,%d,%d) (mask %d, piece %d)", X, Y, Z,
                    int(mask), int(piece));
      err = text;
      return nullptr;
    }
    const int position = int(bodyClass - table);
    if (!chosen[position]) {
      rows[position] = selectBodyRow(*bodyClass, ratio);
      chosen[position] = 1;
    }
    if (!rows[position]) err = outsideTable(*bodyClass, X, Y, Z, mask, piece);
    return rows[position];
  }

  std::string outsideTable(const vertexBodyClass_s& bodyClass, int X, int Y, int Z, unsigned mask,
                           unsigned piece) const {
    char text[300];
    int length = std::snprintf(text, sizeof text,
                               "r/g = %.4f is outside the table for the vertex body at (%d,%d,%d) (mask %d, piece "
                               "%d, case mask %d; tabulated:",
                               ratio, X, Y, Z, int(mask), int(piece), int(bodyClass.classMask));
    for (int i = 0; i < bodyClass.rowCount && length >= 0 && length <= 269; i++)
      length += std::snprintf(text + length, sizeof text - size_t(length), " %.3f..%.3f", bodyClass.rows[i].ratioMin,
                              bodyClass.rows[i].ratioMax);
    if (length >= 0 && size_t(length) < sizeof text)
      std::snprintf(text + length, sizeof text - size_t(length), "%s", bodyClass.rowCount ? ")" : " nothing)");
    return text;
  }

  // Whether the piece just placed keeps its distance from the other pieces
  // at its lattice point.
  bool apartFromOthers() const {
    for (const vec3& p : placed)
      for (const vec3& q : others)
        if (std::max({std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z)}) < separation) return false;
    return true;
  }

  void placeBody(const vertexBody_s& row, const cubeSymmetry_s& symmetry, int X, int Y, int Z,
                 std::vector<facePolygon_s>& polygons) {
    local.resize(size_t(row.vertexCount));
    placed.resize(size_t(row.vertexCount));
    for (int v = 0; v < row.vertexCount; v++) {
      double p[3], q[3];
      row.position(v, g, r, p);
      symmetry.mapPoint(p, q);
      placed[size_t(v)] = {q[0] + X - 1, q[1] + Y - 1, q[2] + Z - 1};
      local[size_t(v)] = weldVertex(welder, placed[size_t(v)]);
    }
    const bool mirrored = symmetry.orientationSign() < 0;
    for (int f = 0; f < row.faceCount; f++) {
      facePolygon_s polygon;
      for (int i = row.faceStart[f]; i < row.faceStart[f + 1]; i++) polygon.outline.push_back(local[size_t(row.faceCorners[i])]);
      const int n = int(polygon.outline.size());
      if (row.triangleCorners && row.triangleStart[f + 1] - row.triangleStart[f] >= 3)
        for (int i = row.triangleStart[f]; i + 2 < row.triangleStart[f + 1]; i += 3) {
          const int* t = row.triangleCorners + i;
          if (mirrored)
            polygon.presetTriangles.insert(polygon.presetTriangles.end(), {n - 1 - t[0], n - 1 - t[2], n - 1 - t[1]});
          else
            polygon.presetTriangles.insert(polygon.presetTriangles.end(), {t[0], t[1], t[2]});
        }
      if (mirrored) std::reverse(polygon.outline.begin(), polygon.outline.end());
      polygons.push_back(std::move(polygon));
    }
  }

  const occupancy_s& shape;
  const double g, r, ratio, separation = contactSeparation(shape);
  const vertexBodyClass_s* table;
  vertexWelder_s& welder;
  const vertexBody_s* rows[VERTEX_BODY_CLASSES] = {};
  char chosen[VERTEX_BODY_CLASSES] = {};
  std::vector<int> local;
  std::vector<vec3> placed;  // the points of the piece placed last
  std::vector<vec3> others;  // those of the pieces before it at the same lattice point
};

// An outline read from its smallest corner on.
std::vector<int> rotatedToSmallest(std::vector<int> outline) {
  std::rotate(outline.begin(), std::min_element(outline.begin(), outline.end()), outline.end());
  return outline;
}

// At gap + bevel of half a cell, the caps of a concave edge one cell long
// meet on the border plane between its two bodies, once from each side:
// such pairs are an inner wall without thickness and go.
void dropCoincidentOppositePairs(std::vector<facePolygon_s>& polygons) {
  std::map<std::vector<int>, size_t> seen;
  std::vector<char> dropped(polygons.size(), 0);
  for (size_t i = 0; i < polygons.size(); i++) {
    if (polygons[i].outline.empty()) continue;
    std::vector<int> reversed(polygons[i].outline.rbegin(), polygons[i].outline.rend());
    auto opposite = seen.find(rotatedToSmallest(reversed));
    if (opposite != seen.end()) {
      dropped[i] = dropped[opposite->second] = 1;
      seen.erase(opposite);
    } else {
      seen.emplace(rotatedToSmallest(polygons[i].outline), i);
    }
  }
  size_t i = 0;
  std::erase_if(polygons, [&](const facePolygon_s&) { return dropped[i++] != 0; });
}

}  // namespace

int weldVertex(vertexWelder_s& welder, const vec3& p) {
  const int64_t a = weldCell(p.x), b = weldCell(p.y), c = weldCell(p.z);
  for (int i = -1; i <= 1; i++)
    for (int j = -1; j <= 1; j++)
      for (int k = -1; k <= 1; k++) {
        auto bucket = welder.buckets.find(weldKey(a + i, b + j, c + k));
        if (bucket == welder.buckets.end()) continue;
        for (int index : bucket->second)
          if (nearPoint(welder.points[size_t(index)], p)) return index;
      }
  const int index = int(welder.points.size());
  welder.points.push_back(p);
  welder.buckets[weldKey(a, b, c)].push_back(index);
  return index;
}

bool cubeMesh::generate(int sx, int sy, int sz, const std::vector<char>& filled, double g, double r,
                        bool interiorChamfers, mesh_s& mesh, std::string& err) {
  mesh.vertices.clear();
  mesh.triangles.clear();
  if (!checkArguments(sx, sy, sz, filled, g, r, err)) return false;
  const occupancy_s shape{sx, sy, sz, filled};
  vertexWelder_s welder;
  if (g == 0 && r == 0) {
    if (!noContacts(shape, err)) return false;
    meshPlainFaces(shape, welder, mesh.triangles);
    mesh.vertices = std::move(welder.points);
    return true;
  }
  // A gap of half a cell shrinks every cell to its centre: no solid is left,
  // only sheets and lines without volume, which the patches would leave as
  // faces on both of their sides.
  if (g >= 0.5) {
    mesh.vertices = std::move(welder.points);
    return true;
  }
  std::vector<facePolygon_s> polygons;
  bodyAssembler_c assembler(shape, g, r, interiorChamfers, welder);
  if (!assembler.assemble(polygons, err)) return false;
  dropCoincidentOppositePairs(polygons);
  mesh.vertices = std::move(welder.points);
  return triangulateFaces(polygons, mesh, err);
}
