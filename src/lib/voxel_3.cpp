#include "voxel_3.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "facecorner.h"

namespace {

constexpr int P = int(voxel_3_c::PERIOD);
constexpr int EDGE_NEIGHBORS = 14;
constexpr int TETRAHEDRA = 24;

// 0 and 4 fold to 0, 1 and 3 to 1, 2 to 2.
constexpr int fold(int local) { return local == 2 ? 2 : (local == 1 || local == 3) ? 1 : 0; }

constexpr bool isTetrahedron(int a, int b, int c) {
  const int fa = fold(a), fb = fold(b), fc = fold(c);
  return fa != fb && fb != fc && fa != fc;
}

// The local positions in the order that scaling uses.
constexpr int positions[TETRAHEDRA][3] = {
    {2, 1, 0}, {1, 2, 0}, {3, 2, 0}, {2, 3, 0}, {2, 0, 1}, {0, 2, 1}, {4, 2, 1}, {2, 4, 1},
    {1, 0, 2}, {3, 0, 2}, {0, 1, 2}, {4, 1, 2}, {0, 3, 2}, {4, 3, 2}, {1, 4, 2}, {3, 4, 2},
    {2, 0, 3}, {0, 2, 3}, {4, 2, 3}, {2, 4, 3}, {2, 1, 4}, {1, 2, 4}, {3, 2, 4}, {2, 3, 4},
};

struct axes_s {
  int face, edge, along;
};

// The axes whose local values fold to 0, 1 and 2.
constexpr axes_s axesOf(const int local[3]) {
  axes_s a{0, 0, 0};
  for (int i = 0; i < 3; i++) {
    if (fold(local[i]) == 0) a.face = i;
    if (fold(local[i]) == 1) a.edge = i;
    if (fold(local[i]) == 2) a.along = i;
  }
  return a;
}

// Corners of the tetrahedron at a local position of block b, in units of
// half a cube edge: the cube's centre, the face centre and the edge's ends.
constexpr tetraGrid::corners_s cornersOf(const int local[3], const int b[3]) {
  const axes_s a = axesOf(local);
  tetraGrid::corners_s k{};
  for (int v = 0; v < 4; v++)
    for (int i = 0; i < 3; i++) k.c[v][i] = 2 * b[i] + 1;
  for (int v = 1; v < 4; v++) k.c[v][a.face] = 2 * b[a.face] + (local[a.face] == 0 ? 0 : 2);
  for (int v = 2; v < 4; v++) k.c[v][a.edge] = 2 * b[a.edge] + (local[a.edge] == 1 ? 0 : 2);
  k.c[2][a.along] = 2 * b[a.along];
  k.c[3][a.along] = 2 * b[a.along] + 2;
  return k;
}

// Per local position the tetrahedra that share exactly one edge with it,
// found among the tetrahedra of the 27 blocks around it.
struct edgeTable_s {
  int offsets[TETRAHEDRA][EDGE_NEIGHBORS][3];
  int counts[TETRAHEDRA];
};

constexpr edgeTable_s buildEdgeTable() {
  edgeTable_s t{};
  const int origin[3] = {0, 0, 0};
  for (int r = 0; r < TETRAHEDRA; r++) {
    const tetraGrid::corners_s own = cornersOf(positions[r], origin);
    for (int bx = -1; bx <= 1; bx++)
      for (int by = -1; by <= 1; by++)
        for (int bz = -1; bz <= 1; bz++)
          for (int o = 0; o < TETRAHEDRA; o++) {
            const int b[3] = {bx, by, bz};
            if (tetraGrid::sharedCorners(own, cornersOf(positions[o], b)) != 2) continue;
            int d[3];
            for (int i = 0; i < 3; i++) d[i] = P * b[i] + positions[o][i] - positions[r][i];
            tetraGrid::insertListed(t.offsets[r], t.counts[r], d);
          }
  }
  return t;
}

constexpr edgeTable_s edgeTable = buildEdgeTable();

constexpr bool everyRowFull() {
  for (int r = 0; r < TETRAHEDRA; r++)
    if (edgeTable.counts[r] != EDGE_NEIGHBORS) return false;
  return true;
}
static_assert(everyRowFull(), "every tetrahedron shares one edge with 14 others");

constexpr int rowOf(const int local[3]) {
  for (int r = 0; r < TETRAHEDRA; r++)
    if (positions[r][0] == local[0] && positions[r][1] == local[1] && positions[r][2] == local[2]) return r;
  return -1;
}

// Which side of the six planes x = ±y, x = ±z, y = ±z through the block's
// centre a point lies on, for coordinates given doubled relative to it; a
// point on a plane counts as not below it.
constexpr unsigned sidePattern(int x, int y, int z) {
  const int v[6] = {x + y, x - y, x + z, x - z, y + z, y - z};
  unsigned pattern = 0;
  for (int i = 0; i < 6; i++) pattern |= unsigned(v[i] < 0) << i;
  return pattern;
}

// Whether the tetrahedron at position q of a block enlarged `amount` times
// lies along an edge of the enlarged tetrahedra (the lines from the centre to
// the face centres and corners, the face diagonals and the cube edges).
bool onEnlargedEdge(const int q[3], int amount) {
  // Doubled coordinates of the position's centre relative to the block's.
  int c[3];
  for (int i = 0; i < 3; i++) c[i] = 2 * q[i] + 1 - 5 * amount;
  auto near = [](int doubled) { return std::abs(doubled) < 10; };
  // Pairs (x, y), (x, z), (y, z) and the axis each pair leaves out.
  constexpr int pairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
  bool low[3], high[3];
  for (int i = 0; i < 3; i++) {
    low[i] = q[i] < 5;
    high[i] = q[i] >= 5 * amount - 5;
  }
  bool nearPair[3];
  for (int p = 0; p < 3; p++) {
    const int sum = c[pairs[p][0]] + c[pairs[p][1]], diff = c[pairs[p][0]] - c[pairs[p][1]];
    nearPair[p] = near(sum) || near(diff);
    const int other = pairs[p][2];
    if (nearPair[p] && (low[other] || high[other])) return true;
    if (near(sum) && near(diff) && std::abs(sum) + std::abs(diff) < 10) return true;
  }
  if (nearPair[0] && nearPair[1] && nearPair[2]) return true;
  int layers = 0, distance = 0;
  for (int i = 0; i < 3; i++) {
    if (!low[i] && !high[i]) continue;
    layers++;
    distance += low[i] ? 2 * q[i] + 1 : 10 * amount - 2 * q[i] - 1;
  }
  return layers == 2 && distance < 10;
}

// A tetrahedron of the enlarged block and the old tetrahedron it comes from.
struct subTetrahedron_s {
  int q[3];
  int source;
};

std::vector<subTetrahedron_s> enlargedBlock(int amount, bool grid) {
  int sourceOf[64];
  std::fill(sourceOf, sourceOf + 64, -1);
  for (int r = 0; r < TETRAHEDRA; r++)
    sourceOf[sidePattern(2 * positions[r][0] - 5, 2 * positions[r][1] - 5, 2 * positions[r][2] - 5)] = r;
  std::vector<subTetrahedron_s> block;
  const int size = P * amount;
  for (int z = 0; z < size; z++)
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
        if (!isTetrahedron(x % P, y % P, z % P)) continue;
        const subTetrahedron_s s{{x, y, z}, sourceOf[sidePattern(2 * x - size, 2 * y - size, 2 * z - size)]};
        if (s.source >= 0 && (!grid || onEnlargedEdge(s.q, amount))) block.push_back(s);
      }
  return block;
}

// The corner numbers of cornersOf: the cube's centre M, the face centre F
// and the edge's ends E1 and E2.
enum tetraCorner_e { M, F, E1, E2 };

// Keeps the first corner of a face and orders the two others so that the
// face winds counter-clockwise seen from outside, i.e. from the side away
// from the fourth corner.
void windOutward(const tetraGrid::corners_s& k, int (&face)[3], int opposite) {
  int u[3], v[3], w[3];
  for (int i = 0; i < 3; i++) {
    u[i] = k.c[face[1]][i] - k.c[face[0]][i];
    v[i] = k.c[face[2]][i] - k.c[face[0]][i];
    w[i] = k.c[opposite][i] - k.c[face[0]][i];
  }
  const int towardsOpposite = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
                              (u[0] * v[1] - u[1] * v[0]) * w[2];
  if (towardsOpposite > 0) std::swap(face[1], face[2]);
}

// Face n of every tetrahedron lies towards neighbour n: 0 without E2 and
// 1 without E1, both from M; 2 without M, from F; 3 without F, from E1.
std::array<tetrahedronFaces_s, TETRAHEDRA> initTetra24FaceTable() {
  std::array<tetrahedronFaces_s, TETRAHEDRA> table;
  const int origin[3] = {0, 0, 0};
  for (int r = 0; r < TETRAHEDRA; r++) {
    const tetraGrid::corners_s k = cornersOf(positions[r], origin);
    int faces[4][3] = {{M, F, E1}, {M, F, E2}, {F, E1, E2}, {E1, E2, M}};
    const int opposite[4] = {E2, E1, M, F};
    for (int f = 0; f < 4; f++) windOutward(k, faces[f], opposite[f]);
    double corners[4][3];
    for (int v = 0; v < 4; v++)
      for (int i = 0; i < 3; i++) corners[v][i] = k.c[v][i];
    table[r] = buildTetrahedronFaces(corners, faces);
  }
  return table;
}

const std::array<tetrahedronFaces_s, TETRAHEDRA> tetra24Faces = initTetra24FaceTable();

}  // namespace

namespace tetraGrid {

bool transformWholePeriods(voxel_0_c& v, unsigned period, unsigned nr) {
  constexpr unsigned NUM_TRANSFORMATIONS_MIRROR = voxel_0_c::NUM_TRANSFORMATIONS_MIRROR;
  zx_assert(nr < NUM_TRANSFORMATIONS_MIRROR);
  v.resize(roundUp(v.getX(), period), roundUp(v.getY(), period), roundUp(v.getZ(), period), 0);
  return v.voxel_0_c::transform(nr);
}

void resizeIncludeWholePeriods(voxel_c& v, unsigned period, int& px, int& py, int& pz) {
  int* p[3] = {&px, &py, &pz};
  const int64_t old[3] = {v.getX(), v.getY(), v.getZ()};
  int64_t shift[3], size[3];
  for (int a = 0; a < 3; a++) {
    int64_t c = *p[a];
    shift[a] = c < 0 ? (-c + period - 1) / period * period : 0;
    c += shift[a];
    size[a] = roundUp(unsigned(c < old[a] ? old[a] + shift[a] : c + shift[a] + 1), period);
    *p[a] = int(c);
  }
  v.resize(unsigned(size[0]), unsigned(size[1]), unsigned(size[2]), 0);
  v.translate(int(shift[0]), int(shift[1]), int(shift[2]), 0);
}

void minimizeWithinPeriod(voxel_c& v, unsigned period, unsigned unit) {
  // Without contents there is no place to keep.
  if (v.countState(voxel_c::EMPTY) == v.getXYZ()) return;
  const unsigned rx = v.bbMinX() % period, ry = v.bbMinY() % period, rz = v.bbMinZ() % period;
  v.voxel_c::minimizePiece();
  if (rx || ry || rz) {
    v.resize(v.getX() + rx, v.getY() + ry, v.getZ() + rz, 0);
    v.translate(int(rx), int(ry), int(rz), 0);
  }
  v.resize(roundUp(v.getX(), unit), roundUp(v.getY(), unit), roundUp(v.getZ(), unit), 0);
}

}  // namespace tetraGrid

bool voxel_3_c::getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                            int* zn) const {
  int* out[3] = {xn, yn, zn};
  const int in[3] = {x, y, z};
  for (int i = 0; i < 3; i++) *out[i] = in[i];
  const int local[3] = {tetraGrid::floorMod(x, P), tetraGrid::floorMod(y, P), tetraGrid::floorMod(z, P)};
  if (!isTetrahedron(local[0], local[1], local[2])) return false;
  if (kind == 1) {
    if (index >= EDGE_NEIGHBORS) return false;
    const int* d = edgeTable.offsets[rowOf(local)][index];
    for (int i = 0; i < 3; i++) *out[i] = in[i] + d[i];
    return true;
  }
  if (kind != 0 || index > 3) return false;
  const axes_s a = axesOf(local);
  switch (index) {
    case 0:
    case 1:
      // The neighbours on the same cube face, on either side of the edge's
      // middle.
      *out[a.along] += index == 0 ? -1 : 1;
      *out[a.edge] += 2 - local[a.edge];
      break;
    case 2:
      // Across the cube face, in the next block.
      *out[a.face] += local[a.face] == 0 ? -1 : 1;
      break;
    default:
      // On the other face of the same cube edge.
      *out[a.face] += local[a.face] == 0 ? 1 : -1;
      *out[a.edge] += local[a.edge] == 1 ? -1 : 1;
      break;
  }
  return true;
}

void voxel_3_c::minimizePiece() { tetraGrid::minimizeWithinPeriod(*this, PERIOD, PERIOD); }

bool voxel_3_c::identicalInBB(const voxel_c* op, bool includeColors) const {
  if (bbMinX() % PERIOD != op->bbMinX() % PERIOD || bbMinY() % PERIOD != op->bbMinY() % PERIOD ||
      bbMinZ() % PERIOD != op->bbMinZ() % PERIOD)
    return false;
  return voxel_c::identicalInBB(op, includeColors);
}

void voxel_3_c::resizeInclude(int& px, int& py, int& pz) {
  tetraGrid::resizeIncludeWholePeriods(*this, PERIOD, px, py, pz);
}

void voxel_3_c::scale(unsigned int amount, bool grid) {
  const unsigned blocks[3] = {tetraGrid::roundUp(sx, P) / P, tetraGrid::roundUp(sy, P) / P,
                              tetraGrid::roundUp(sz, P) / P};
  const uint64_t step = uint64_t(P) * amount;
  const uint64_t nsx = step * blocks[0], nsy = step * blocks[1], nsz = step * blocks[2];
  std::vector<voxel_type> cells(cellCount(nsx, nsy, nsz), 0);
  const std::vector<subTetrahedron_s> block = enlargedBlock(int(amount), grid);
  for (unsigned bz = 0; bz < blocks[2]; bz++)
    for (unsigned by = 0; by < blocks[1]; by++)
      for (unsigned bx = 0; bx < blocks[0]; bx++)
        for (const subTetrahedron_s& s : block) {
          const int* r = positions[s.source];
          if (isEmpty2(int(P * bx) + r[0], int(P * by) + r[1], int(P * bz) + r[2])) continue;
          const voxel_type v = get(P * bx + r[0], P * by + r[1], P * bz + r[2]);
          cells[(step * bx + s.q[0]) + nsx * ((step * by + s.q[1]) + nsy * (step * bz + s.q[2]))] = v;
        }
  hx = hy = hz = 0;
  selfSymmetry = SYMMETRY_UNKNOWN;
  replaceSpace(uint32_t(nsx), uint32_t(nsy), uint32_t(nsz), std::move(cells));
}

bool voxel_3_c::scaleDown(unsigned char, bool) { return false; }

bool voxel_3_c::transform(unsigned int nr) { return tetraGrid::transformWholePeriods(*this, PERIOD, nr); }

bool voxel_3_c::validCoordinate(int x, int y, int z) const {
  // Coordinates below 0 hold no tetrahedron.
  if (x < 0 || y < 0 || z < 0) return false;
  return isTetrahedron(x % P, y % P, z % P);
}

bool voxel_3_c::onGrid(int x, int y, int z) const { return x % P == 0 && y % P == 0 && z % P == 0; }

void voxel_3_c::getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                                  std::vector<float>& corners) const {
  const int local[3] = {tetraGrid::floorMod(x, P), tetraGrid::floorMod(y, P), tetraGrid::floorMod(z, P)};
  const int p = rowOf(local);
  zx_assert(p != -1);
  const double origin[3] = {2.0 * tetraGrid::floorDiv(x, P), 2.0 * tetraGrid::floorDiv(y, P),
                            2.0 * tetraGrid::floorDiv(z, P)};
  appendCellFace(tetra24Faces[p].shape(), face, origin, bevel, offset, corners);
}

void voxel_3_c::calculateSize(float* x, float* y, float* z) const {
  *x = float(2 * ((sx + 4) / P));
  *y = float(2 * ((sy + 4) / P));
  *z = float(2 * ((sz + 4) / P));
}

void voxel_3_c::recalcSpaceCoordinates(float* x, float* y, float* z) const {
  *x = float(*x * 0.4);
  *y = float(*y * 0.4);
  *z = float(*z * 0.4);
}
