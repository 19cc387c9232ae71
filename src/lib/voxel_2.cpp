#include "voxel_2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// With this factor touching spheres lie at distance 1.
constexpr double SPHERE_SCALE = 0.7071067811865476;

// A turned offset must lie this close to a lattice vector.
constexpr double LATTICE_TOLERANCE = 0.01;

constexpr int neighborOffsets[12][3] = {
    {-1, -1, 0}, {-1, +1, 0}, {+1, -1, 0}, {+1, +1, 0}, {-1, 0, -1}, {-1, 0, +1},
    {+1, 0, -1}, {+1, 0, +1}, {0, -1, -1}, {0, -1, +1}, {0, +1, -1}, {0, +1, +1},
};

struct point_t {
  double v[3];
};

// M[trans]·(x, y, z), computed in the scaled frame of the sphere centres.
point_t turn(unsigned trans, double x, double y, double z) {
  std::array<int, 9> m = voxel_2_c::matrixThirds(trans);
  double p[3] = {x * SPHERE_SCALE, y * SPHERE_SCALE, z * SPHERE_SCALE};
  point_t q;
  for (unsigned r = 0; r < 3; r++)
    q.v[r] = (m[3 * r] / 3.0 * p[0] + m[3 * r + 1] / 3.0 * p[1] + m[3 * r + 2] / 3.0 * p[2]) / SPHERE_SCALE;
  return q;
}

// Rounds half away from zero.
int roundAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

bool evenSum(int64_t x, int64_t y, int64_t z) { return ((x + y + z) & 1) == 0; }

void checkLatticeHotspot(int64_t hx, int64_t hy, int64_t hz) { zx_assert(((hx+hy+hz) & 1) == 0); }

// Padding that centres an extent in a larger old size.
int64_t centring(int64_t extent, int64_t old) { return extent < old ? (old - extent) / 2 : 0; }

// Per face n, the rhombus towards neighbour n as integer offsets from the
// doubled cell centre, in units of √2/4.
constexpr int rhombusCorners[12][4][3] = {
    {{0, -2, 0}, {-1, -1, 1}, {-2, 0, 0}, {-1, -1, -1}}, {{0, 2, 0}, {-1, 1, -1}, {-2, 0, 0}, {-1, 1, 1}},
    {{0, -2, 0}, {1, -1, -1}, {2, 0, 0}, {1, -1, 1}},    {{0, 2, 0}, {1, 1, 1}, {2, 0, 0}, {1, 1, -1}},
    {{-2, 0, 0}, {-1, 1, -1}, {0, 0, -2}, {-1, -1, -1}}, {{-2, 0, 0}, {-1, -1, 1}, {0, 0, 2}, {-1, 1, 1}},
    {{2, 0, 0}, {1, -1, -1}, {0, 0, -2}, {1, 1, -1}},    {{2, 0, 0}, {1, 1, 1}, {0, 0, 2}, {1, -1, 1}},
    {{0, 0, -2}, {1, -1, -1}, {0, -2, 0}, {-1, -1, -1}}, {{0, 0, 2}, {-1, -1, 1}, {0, -2, 0}, {1, -1, 1}},
    {{0, 0, -2}, {-1, 1, -1}, {0, 2, 0}, {1, 1, -1}},    {{0, 0, 2}, {1, 1, 1}, {0, 2, 0}, {-1, 1, 1}},
};

}  // namespace

bool voxel_2_c::getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                            int* zn) const {
  if (kind != 0 || index >= 12) return false;
  *xn = x + neighborOffsets[index][0];
  *yn = y + neighborOffsets[index][1];
  *zn = z + neighborOffsets[index][2];
  return true;
}

void voxel_2_c::transformPoint(int* x, int* y, int* z, unsigned int trans) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  zx_assert(((*x+*y+*z) & 1) == 0);
  point_t q = turn(trans, *x, *y, *z);
  *x = int(std::floor(q.v[0] + 0.5));
  *y = int(std::floor(q.v[1] + 0.5));
  *z = int(std::floor(q.v[2] + 0.5));
}

void voxel_2_c::getTransformMatrix(unsigned int trans, double* m) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  std::array<int, 9> t = matrixThirds(trans);
  for (unsigned i = 0; i < 9; i++) m[i] = t[i] / 3.0;
}

bool voxel_2_c::transform(unsigned int nr) {
  if (nr == 0) return true;
  zx_assert(nr < NUM_TRANSFORMATIONS_MIRROR);
  if (sz == 0) return true;

  // Offsets of the turned cells from the first one, which must be lattice
  // vectors for the turn to keep the shape on the lattice.
  struct cell_t {
    int p[3];
    voxel_type v;
  };
  std::vector<cell_t> cells;
  point_t q0{};
  int lo[3] = {100000, 100000, 100000};
  int hi[3] = {-100000, -100000, -100000};
  for (uint32_t z = 0; z < sz; z++)
    for (uint32_t y = 0; y < sy; y++)
      for (uint32_t x = 0; x < sx; x++) {
        voxel_type v = space[x + sx * (y + sy * z)];
        if (!evenSum(x, y, z) || stateOf(v) == EMPTY) continue;
        point_t q = turn(nr, x, y, z);
        if (cells.empty()) q0 = q;
        cell_t c;
        c.v = v;
        for (unsigned a = 0; a < 3; a++) {
          double d = q.v[a] - q0.v[a];
          c.p[a] = roundAway(d);
          if (std::fabs(d - c.p[a]) > LATTICE_TOLERANCE) return false;
          lo[a] = std::min(lo[a], c.p[a]);
          hi[a] = std::max(hi[a], c.p[a]);
        }
        if (!evenSum(c.p[0], c.p[1], c.p[2])) return false;
        cells.push_back(c);
      }
  if (cells.empty()) return true;

  // Origin on the lattice; the box never shrinks and the contents sit
  // centred in the extra room, with an even total shift.
  int64_t origin[3] = {lo[0] - ((int64_t(lo[0]) + lo[1] + lo[2]) & 1), lo[1], lo[2]};
  int64_t old[3] = {sx, sy, sz};
  int64_t size[3], pad[3];
  for (unsigned a = 0; a < 3; a++) {
    size[a] = hi[a] - origin[a] + 1;
    pad[a] = centring(size[a], old[a]);
  }
  if ((pad[0] + pad[1] + pad[2]) & 1) {
    unsigned a = pad[0] != 0 ? 0 : (pad[1] != 0 ? 1 : 2);
    pad[a]--;
  }
  for (unsigned a = 0; a < 3; a++) {
    origin[a] -= pad[a];
    size[a] = std::max(size[a], old[a]);
  }

  checkLatticeHotspot(hx, hy, hz);
  point_t h = turn(nr, hx, hy, hz);
  int64_t nh[3];
  for (unsigned a = 0; a < 3; a++) nh[a] = roundAway(h.v[a] - q0.v[a]) - origin[a];
  checkLatticeHotspot(nh[0], nh[1], nh[2]);

  uint32_t nx = uint32_t(size[0]), ny = uint32_t(size[1]), nz = uint32_t(size[2]);
  std::vector<voxel_type> turned(cellCount(nx, ny, nz), 0);
  for (const cell_t& c : cells)
    turned[(c.p[0] - origin[0]) + nx * ((c.p[1] - origin[1]) + uint64_t(ny) * (c.p[2] - origin[2]))] = c.v;
  hx = int32_t(nh[0]);
  hy = int32_t(nh[1]);
  hz = int32_t(nh[2]);
  replaceSpace(nx, ny, nz, std::move(turned));
  selfSymmetry = SYMMETRY_UNKNOWN;
  return true;
}

void voxel_2_c::minimizePiece() {
  // Without contents nothing moves, whatever the box corners say.
  const bool odd = countState(EMPTY) != voxels && !evenSum(bbMinX(), bbMinY(), bbMinZ());
  voxel_c::minimizePiece();
  if (odd) {
    // The contents moved by an odd offset; one step in x puts them back
    // onto the lattice.
    resize(sx + 1, sy, sz, 0);
    translate(1, 0, 0, 0);
  }
}

void voxel_2_c::resizeInclude(int& px, int& py, int& pz) {
  int* p[3] = {&px, &py, &pz};
  uint32_t old[3] = {sx, sy, sz};
  int64_t shift[3], size[3];
  for (unsigned a = 0; a < 3; a++) {
    int64_t c = *p[a];
    // Even shifts keep every cell on the lattice.
    shift[a] = c < 0 ? ((-c + 1) & ~int64_t(1)) : 0;
    size[a] = shift[a] + std::max<int64_t>(old[a], c + 1);
  }
  resize(uint32_t(size[0]), uint32_t(size[1]), uint32_t(size[2]), 0);
  translate(int(shift[0]), int(shift[1]), int(shift[2]), 0);
  for (unsigned a = 0; a < 3; a++) *p[a] += int(shift[a]);
}

void voxel_2_c::initHotspot() {
  bool found = false;
  uint64_t best = 0;
  uint32_t bx = 0, by = 0, bz = 0;
  for (uint32_t z = 0; z < sz; z++)
    for (uint32_t y = 0; y < sy; y++)
      for (uint32_t x = 0; x < sx; x++) {
        if (stateOf(space[x + sx * (y + sy * z)]) == EMPTY) continue;
        uint64_t d = uint64_t(x) * x + uint64_t(y) * y + uint64_t(z) * z;
        if (!found || d < best) {
          found = true;
          best = d;
          bx = x;
          by = y;
          bz = z;
        }
      }
  if (found) setHotspot(int(bx), int(by), int(bz));
}

bool voxel_2_c::validCoordinate(int x, int y, int z) const { return evenSum(x, y, z); }

bool voxel_2_c::onGrid(int x, int y, int z) const { return evenSum(x, y, z); }

Polyhedron* voxel_2_c::getWireframeMesh() const { return getDrawingMesh(); }

void voxel_2_c::getConnectionFace(int x, int y, int z, int n, double, double, std::vector<float>& corners) const {
  if (n < 0) return;
  zx_assert(n < 12);
  static const float s = float(std::sqrt(2.0) / 4);
  const int c[3] = {x, y, z};
  for (const auto& t : rhombusCorners[n])
    for (int a = 0; a < 3; a++) corners.push_back(float(2 * c[a] + t[a]) * s + 0.5f);
}

void voxel_2_c::calculateSize(float* x, float* y, float* z) const {
  *x = float((double(sx) - 1) * HALF_SQRT2 + 1);
  *y = float((double(sy) - 1) * HALF_SQRT2 + 1);
  *z = float((double(sz) - 1) * HALF_SQRT2 + 1);
}

void voxel_2_c::recalcSpaceCoordinates(float* x, float* y, float* z) const {
  *x = float(*x * HALF_SQRT2);
  *y = float(*y * HALF_SQRT2);
  *z = float(*z * HALF_SQRT2);
}
