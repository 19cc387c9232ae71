#include "voxel_4.h"

#include <cstdint>
#include <array>
#include <vector>

#include "facecorner.h"
#include "voxel_3.h"

namespace {

constexpr int B = int(voxel_4_c::BLOCK);
constexpr int PER_BLOCK = 5;
constexpr int ROWS = 2 * PER_BLOCK;
constexpr int CENTRAL_EDGE_NEIGHBORS = 18;
constexpr int CORNER_EDGE_NEIGHBORS = 12;

// Per block parity the local positions in the order that scaling uses; the
// central tetrahedron comes first.
constexpr int positions[2][PER_BLOCK][3] = {
    {{1, 1, 1}, {0, 2, 0}, {2, 0, 0}, {0, 0, 2}, {2, 2, 2}},
    {{1, 1, 1}, {0, 0, 0}, {2, 2, 0}, {2, 0, 2}, {0, 2, 2}},
};

// Normals of the four planes that cut the corner tetrahedra off, per
// parity, each pointing from the block's centre towards one of them.
constexpr int cutNormals[2][4][3] = {
    {{-1, 1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, 1, 1}},
    {{1, 1, -1}, {-1, -1, -1}, {-1, 1, 1}, {1, -1, 1}},
};

constexpr int parityOf(int bx, int by, int bz) { return tetraGrid::floorMod(bx + by + bz, 2); }

// The row (parity · 5 + position) of a local position, or -1 when it holds
// no tetrahedron.
constexpr int rowOf(int parity, const int local[3]) {
  for (int i = 0; i < PER_BLOCK; i++)
    if (positions[parity][i][0] == local[0] && positions[parity][i][1] == local[1] &&
        positions[parity][i][2] == local[2])
      return PER_BLOCK * parity + i;
  return -1;
}

// The tetrahedra that share a face, per row, in the listed order.
constexpr int faceOffsets[ROWS][4][3] = {
    {{1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, 1, 1}},
    {{1, -1, 1}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
    {{-1, 1, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    {{0, -1, 0}, {-1, 0, 0}, {1, 1, -1}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {-1, -1, -1}, {0, 0, 1}},
    {{-1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}},
    {{1, 1, 1}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{-1, -1, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {{0, -1, 0}, {1, 0, 0}, {-1, 1, -1}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 1, 0}, {1, -1, -1}, {0, 0, 1}},
};

// The central tetrahedron of a parity-0 block shares one edge with the
// central tetrahedra of the six face-adjacent blocks and with twelve corner
// tetrahedra, listed in this order; a parity-1 block is its mirror image in x.
constexpr int centralEdgeOffsets[CENTRAL_EDGE_NEIGHBORS][3] = {
    {0, 0, 3},   {0, 0, -3},  {0, -3, 0}, {0, 3, 0},  {-1, -1, 2}, {-1, 1, -2},
    {1, -1, -2}, {1, 1, 2},   {-1, -2, 1}, {-1, 2, -1}, {1, -2, -1}, {1, 2, 1},
    {-2, -1, 1}, {-2, 1, -1}, {2, -1, -1}, {2, 1, 1},  {-3, 0, 0}, {3, 0, 0},
};

// Corners of a tetrahedron in units of the cube edge, for a block b of the
// given parity.
constexpr tetraGrid::corners_s cornersOf(int parity, int position, const int b[3]) {
  tetraGrid::corners_s k{};
  const int* r = positions[parity][position];
  if (position == 0) {
    // The cube corners whose coordinate sum has the block's parity.
    int n = 0;
    for (int c = 0; c < 8; c++) {
      const int v[3] = {c & 1, (c >> 1) & 1, (c >> 2) & 1};
      if ((v[0] + v[1] + v[2]) % 2 != parity) continue;
      for (int i = 0; i < 3; i++) k.c[n][i] = b[i] + v[i];
      n++;
    }
    return k;
  }
  // The cut-off cube corner and its three neighbours along the cube edges.
  for (int n = 0; n < 4; n++)
    for (int i = 0; i < 3; i++) k.c[n][i] = b[i] + r[i] / 2 + (n == i + 1 ? 1 - r[i] : 0);
  return k;
}

struct edgeTable_s {
  int offsets[ROWS][CENTRAL_EDGE_NEIGHBORS][3];
  int counts[ROWS];
};

// Per row the tetrahedra that share exactly one edge with it, found among
// the tetrahedra of the 27 blocks around it.
constexpr edgeTable_s deriveEdgeTable() {
  edgeTable_s t{};
  const int origin[3] = {0, 0, 0};
  for (int row = 0; row < ROWS; row++) {
    const int parity = row / PER_BLOCK, position = row % PER_BLOCK;
    const tetraGrid::corners_s own = cornersOf(parity, position, origin);
    for (int bx = -1; bx <= 1; bx++)
      for (int by = -1; by <= 1; by++)
        for (int bz = -1; bz <= 1; bz++) {
          const int b[3] = {bx, by, bz};
          const int p = (parity + bx + by + bz + 4) % 2;
          for (int o = 0; o < PER_BLOCK; o++) {
            if (tetraGrid::sharedCorners(own, cornersOf(p, o, b)) != 2) continue;
            int d[3];
            for (int i = 0; i < 3; i++) d[i] = B * b[i] + positions[p][o][i] - positions[parity][position][i];
            tetraGrid::insertListed(t.offsets[row], t.counts[row], d);
          }
        }
  }
  return t;
}

constexpr edgeTable_s derivedEdges = deriveEdgeTable();

constexpr int centralOffset(int parity, int index, int axis) {
  const int v = centralEdgeOffsets[index][axis];
  return parity == 1 && axis == 0 ? -v : v;
}

constexpr bool centralRowsAgree() {
  for (int parity = 0; parity < 2; parity++) {
    const int row = PER_BLOCK * parity;
    if (derivedEdges.counts[row] != CENTRAL_EDGE_NEIGHBORS) return false;
    for (int i = 0; i < CENTRAL_EDGE_NEIGHBORS; i++) {
      bool found = false;
      for (int j = 0; j < CENTRAL_EDGE_NEIGHBORS; j++) {
        bool same = true;
        for (int a = 0; a < 3; a++) same &= derivedEdges.offsets[row][j][a] == centralOffset(parity, i, a);
        found |= same;
      }
      if (!found) return false;
    }
  }
  for (int row = 0; row < ROWS; row++)
    if (row % PER_BLOCK != 0 && derivedEdges.counts[row] != CORNER_EDGE_NEIGHBORS) return false;
  return true;
}
static_assert(centralRowsAgree(), "the listed central row and the corner rows follow from the geometry");

// The edge neighbours in the order they are handed out: the listed order
// for the central tetrahedra, the derived order for the corner ones.
constexpr edgeTable_s buildEdgeTable() {
  edgeTable_s t = derivedEdges;
  for (int parity = 0; parity < 2; parity++)
    for (int i = 0; i < CENTRAL_EDGE_NEIGHBORS; i++)
      for (int a = 0; a < 3; a++) t.offsets[PER_BLOCK * parity][i][a] = centralOffset(parity, i, a);
  return t;
}

constexpr edgeTable_s edgeTable = buildEdgeTable();

int rowAt(int x, int y, int z) {
  const int local[3] = {tetraGrid::floorMod(x, B), tetraGrid::floorMod(y, B), tetraGrid::floorMod(z, B)};
  return rowOf(parityOf(tetraGrid::floorDiv(x, B), tetraGrid::floorDiv(y, B), tetraGrid::floorDiv(z, B)), local);
}

constexpr int dot(const int n[3], int x, int y, int z) { return n[0] * x + n[1] * y + n[2] * z; }

// Whether the tetrahedron at position s of sub-block (k, l, n) of a block
// enlarged `amount` times lies inside the enlargement of the old block's
// tetrahedron `old`: on the same side of each of the four cut planes.
bool insideEnlarged(int parity, int old, int amount, int k, int l, int n, const int s[3]) {
  const int* r = positions[parity][old];
  // Doubled coordinates of the sub-tetrahedron relative to the block centre.
  const int qx = 6 * k + 2 * s[0] + 1 - 3 * amount, qy = 6 * l + 2 * s[1] + 1 - 3 * amount,
            qz = 6 * n + 2 * s[2] + 1 - 3 * amount;
  for (const auto& normal : cutNormals[parity])
    if ((dot(normal, r[0] - 1, r[1] - 1, r[2] - 1) < 2) != (dot(normal, qx, qy, qz) < 3 * amount - 1))
      return false;
  return true;
}

// Per parity and local position the four faces, each towards the neighbour
// of its number, as cube corners written as the bits x, y, z and wound
// counter-clockwise seen from outside.
struct tetraFaceList_s {
  int parity;
  int local[3];
  unsigned faces[4][3];
};

constexpr tetraFaceList_s tetraFaceLists[ROWS] = {
    {0, {1, 1, 1}, {{0b000, 0b110, 0b101}, {0b000, 0b011, 0b110}, {0b000, 0b101, 0b011}, {0b101, 0b110, 0b011}}},
    {0, {2, 0, 0}, {{0b000, 0b101, 0b110}, {0b000, 0b110, 0b100}, {0b100, 0b110, 0b101}, {0b000, 0b100, 0b101}}},
    {0, {0, 2, 0}, {{0b000, 0b110, 0b011}, {0b000, 0b010, 0b110}, {0b010, 0b011, 0b110}, {0b000, 0b011, 0b010}}},
    {0, {0, 0, 2}, {{0b000, 0b101, 0b001}, {0b000, 0b001, 0b011}, {0b000, 0b011, 0b101}, {0b001, 0b101, 0b011}}},
    {0, {2, 2, 2}, {{0b110, 0b111, 0b101}, {0b110, 0b011, 0b111}, {0b101, 0b011, 0b110}, {0b101, 0b111, 0b011}}},
    {1, {1, 1, 1}, {{0b100, 0b001, 0b010}, {0b100, 0b010, 0b111}, {0b100, 0b111, 0b001}, {0b010, 0b001, 0b111}}},
    {1, {0, 0, 0}, {{0b100, 0b010, 0b001}, {0b000, 0b010, 0b100}, {0b000, 0b100, 0b001}, {0b000, 0b001, 0b010}}},
    {1, {2, 2, 0}, {{0b100, 0b111, 0b010}, {0b100, 0b010, 0b110}, {0b100, 0b110, 0b111}, {0b010, 0b111, 0b110}}},
    {1, {2, 0, 2}, {{0b100, 0b101, 0b001}, {0b100, 0b111, 0b101}, {0b100, 0b001, 0b111}, {0b001, 0b101, 0b111}}},
    {1, {0, 2, 2}, {{0b010, 0b001, 0b011}, {0b010, 0b011, 0b111}, {0b010, 0b111, 0b001}, {0b001, 0b111, 0b011}}},
};

// The tables of every row (parity · 5 + position), corners numbered in the
// order the face lists first name them.
std::array<tetrahedronFaces_s, ROWS> initTetra5FaceTable() {
  std::array<tetrahedronFaces_s, ROWS> table;
  for (const tetraFaceList_s& l : tetraFaceLists) {
    unsigned named[4];
    int count = 0;
    int faces[4][3];
    for (int f = 0; f < 4; f++)
      for (int i = 0; i < 3; i++) {
        int c = 0;
        while (c < count && named[c] != l.faces[f][i]) c++;
        if (c == count) named[count++] = l.faces[f][i];
        faces[f][i] = c;
      }
    double corners[4][3];
    for (int c = 0; c < 4; c++)
      for (int a = 0; a < 3; a++) corners[c][a] = (named[c] >> (2 - a)) & 1;
    table[rowOf(l.parity, l.local)] = buildTetrahedronFaces(corners, faces);
  }
  return table;
}

const std::array<tetrahedronFaces_s, ROWS> tetra5Faces = initTetra5FaceTable();

}  // namespace

bool voxel_4_c::getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                            int* zn) const {
  const int row = rowAt(x, y, z);
  if (row < 0) return false;
  const int* d;
  if (kind == 0 && index < 4)
    d = faceOffsets[row][index];
  else if (kind == 1 && int(index) < edgeTable.counts[row])
    d = edgeTable.offsets[row][index];
  else
    return false;
  *xn = x + d[0];
  *yn = y + d[1];
  *zn = z + d[2];
  return true;
}

void voxel_4_c::minimizePiece() { tetraGrid::minimizeWithinPeriod(*this, PERIOD, BLOCK); }

bool voxel_4_c::identicalInBB(const voxel_c* op, bool includeColors) const {
  if (bbMinX() % BLOCK != op->bbMinX() % BLOCK || bbMinY() % BLOCK != op->bbMinY() % BLOCK ||
      bbMinZ() % BLOCK != op->bbMinZ() % BLOCK)
    return false;
  const unsigned own = bbMinX() / BLOCK + bbMinY() / BLOCK + bbMinZ() / BLOCK;
  const unsigned other = op->bbMinX() / BLOCK + op->bbMinY() / BLOCK + op->bbMinZ() / BLOCK;
  if ((own - other) % 2 != 0) return false;
  return voxel_c::identicalInBB(op, includeColors);
}

void voxel_4_c::resizeInclude(int& px, int& py, int& pz) {
  tetraGrid::resizeIncludeWholePeriods(*this, PERIOD, px, py, pz);
}

void voxel_4_c::scale(unsigned int amount, bool) {
  const unsigned blocks[3] = {tetraGrid::roundUp(sx, B) / B, tetraGrid::roundUp(sy, B) / B,
                              tetraGrid::roundUp(sz, B) / B};
  const uint64_t step = uint64_t(B) * amount;
  const uint64_t nsx = step * blocks[0], nsy = step * blocks[1], nsz = step * blocks[2];
  std::vector<voxel_type> cells(cellCount(nsx, nsy, nsz), 0);
  const int a = int(amount);
  for (unsigned bz = 0; bz < blocks[2]; bz++)
    for (unsigned by = 0; by < blocks[1]; by++)
      for (unsigned bx = 0; bx < blocks[0]; bx++) {
        const int parity = parityOf(int(bx), int(by), int(bz));
        for (int old = 0; old < PER_BLOCK; old++) {
          const int* r = positions[parity][old];
          const int ox = int(B * bx) + r[0], oy = int(B * by) + r[1], oz = int(B * bz) + r[2];
          if (isEmpty2(ox, oy, oz)) continue;
          const voxel_type v = get(unsigned(ox), unsigned(oy), unsigned(oz));
          for (int n = 0; n < a; n++)
            for (int l = 0; l < a; l++)
              for (int k = 0; k < a; k++) {
                const int sub = ((int(bx + by + bz)) * a + k + l + n) % 2;
                for (const auto& s : positions[sub]) {
                  if (!insideEnlarged(parity, old, a, k, l, n, s)) continue;
                  const uint64_t x = step * bx + uint64_t(B * k + s[0]), y = step * by + uint64_t(B * l + s[1]),
                                 z = step * bz + uint64_t(B * n + s[2]);
                  cells[x + nsx * (y + nsy * z)] = v;
                }
              }
        }
      }
  hx = hy = hz = 0;
  selfSymmetry = SYMMETRY_UNKNOWN;
  replaceSpace(uint32_t(nsx), uint32_t(nsy), uint32_t(nsz), std::move(cells));
}

bool voxel_4_c::scaleDown(unsigned char, bool) { return false; }

bool voxel_4_c::transform(unsigned int nr) { return tetraGrid::transformWholePeriods(*this, PERIOD, nr); }

bool voxel_4_c::validCoordinate(int x, int y, int z) const { return rowAt(x, y, z) >= 0; }

bool voxel_4_c::onGrid(int x, int y, int z) const {
  if (x % B != 0 || y % B != 0 || z % B != 0) return false;
  return ((x / B + y / B + z / B) & 1) == 0;
}

void voxel_4_c::getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                                  std::vector<float>& corners) const {
  const int p = rowAt(x, y, z);
  zx_assert(p != -1);
  const double origin[3] = {double(tetraGrid::floorDiv(x, B)), double(tetraGrid::floorDiv(y, B)),
                            double(tetraGrid::floorDiv(z, B))};
  appendCellFace(tetra5Faces[p].shape(), face, origin, bevel, offset, corners);
}

void voxel_4_c::calculateSize(float* x, float* y, float* z) const {
  *x = float((sx + 2) / BLOCK);
  *y = float((sy + 2) / BLOCK);
  *z = float((sz + 2) / BLOCK);
}

void voxel_4_c::recalcSpaceCoordinates(float* x, float* y, float* z) const {
  *x = *x / 3.0f;
  *y = *y / 3.0f;
  *z = *z / 3.0f;
}
