/*
 * Stores and reshapes a solid made of unit cubes and supplies the geometry of its cells. Constant
 * tables give the neighbours of a cell and, built at compile time, the corner records that
 * getConnectionFace passes on to draw faces and bevels. One face order, -x, -y, -z, +x, +y, +z,
 * runs through the neighbour table, the corner table and scale, so a change to it has to be made
 * in all of them. transform, scale and scaleDown read the old cells to the end and fill a separate
 * array, which replaces the old one only afterwards.
 */
#include "voxel_0.h"

#include <algorithm>
#include <cstdlib>

#include "facecorner.h"

namespace {

struct offset_s {
  int dx, dy, dz;
};

// Entry n steps along axis n % 3, down for n below 3 and up from 3 on, so n and (n + 3) % 6 are
// opposite faces.
constexpr offset_s faceNeighbors[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

constexpr offset_s edgeNeighbors[12] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0},  {1, -1, 0}, {-1, 0, -1}, {-1, 0, 1},
                                        {1, 0, 1},   {1, 0, -1}, {0, -1, -1}, {0, -1, 1}, {0, 1, 1},   {0, 1, -1}};

constexpr offset_s cornerNeighbors[8] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                                         {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};

struct neighborList_s {
  const offset_s* offsets;
  unsigned count;
};

// Indexed by kind: 0 for cells sharing a face, 1 for an edge, 2 for a single corner. Together the
// lists hold the 26 cells around a cube.
constexpr neighborList_s neighborLists[3] = {{faceNeighbors, 6}, {edgeNeighbors, 12}, {cornerNeighbors, 8}};

// The axis that row r of a signed permutation matrix reads.
unsigned sourceAxis(const std::array<int, 9>& m, unsigned r) {
  // A signed permutation has one nonzero entry in a row, so when the first two are 0 it must be
  // the third. Row {0, 0, -1} gives axis 2.
  return m[3 * r] != 0 ? 0 : m[3 * r + 1] != 0 ? 1 : 2;
}

// Cube corners are written as the bits x, y, z: 0b011 is (0, 1, 1). The
// corners of face n, wound counter-clockwise seen from outside; face n lies
// on axis n % 3.
constexpr unsigned cubeFaceCorners[6][4] = {
    {0b000, 0b001, 0b011, 0b010}, {0b000, 0b100, 0b101, 0b001}, {0b000, 0b010, 0b110, 0b100},
    {0b100, 0b110, 0b111, 0b101}, {0b010, 0b011, 0b111, 0b110}, {0b001, 0b101, 0b111, 0b011},
};

// x is the highest of the three bits, so axis 0 shifts by 2. For 0b011, axis 0 gives 0 and axes 1
// and 2 give 1.
constexpr double cornerCoordinate(unsigned corner, int axis) { return (corner >> (2 - axis)) & 1; }

// Record 4n + i is corner i of face n.
constexpr std::array<faceCorner_s, 24> buildCubeCorners() {
  std::array<faceCorner_s, 24> t{};
  for (int n = 0; n < 6; n++)
    for (int i = 0; i < 4; i++) {
      faceCorner_s& r = t[4 * n + i];
      for (int a = 0; a < 3; a++) {
        r.base[a] = cornerCoordinate(cubeFaceCorners[n][i], a);
        // Turns 0 into +1 and 1 into -1, the direction from the corner into the cube on this axis.
        r.inset[a] = 1 - 2 * r.base[a];
        // The face's own axis is left out so that the direction stays in the plane of the face.
        // Corner 0b011 of face 0 has base (0, 1, 1), inset (1, -1, -1) and bevel (0, -1, -1).
        r.bevel[a] = a == n % 3 ? 0 : r.inset[a];
      }
    }
  return t;
}

constexpr std::array<faceCorner_s, 24> cubeCorners = buildCubeCorners();

// Three faces meet at a cube corner, so a corner has three records and the face picks one of them.
// Corner 0b001 is the fourth on face 1, which gives 4 * 1 + 3 = 7. A corner that is not on the
// face gives ~0u, which is no index into cubeCorners.
constexpr unsigned cubeRecord(unsigned corner, unsigned face) {
  for (unsigned i = 0; i < 4; i++)
    if (cubeFaceCorners[face][i] == corner) return 4 * face + i;
  return ~0u;
}

struct cornerOnFace_s {
  unsigned corner, face;
};

// The 12 edge quadrilaterals, then the 8 corner triangles (fourth entry
// unused), as corner/face records.
constexpr cornerOnFace_s cubeBevelRecords[20][4] = {
    {{0b001, 0}, {0b000, 0}, {0b000, 1}, {0b001, 1}}, {{0b000, 0}, {0b010, 0}, {0b010, 2}, {0b000, 2}},
    {{0b100, 1}, {0b000, 1}, {0b000, 2}, {0b100, 2}}, {{0b011, 0}, {0b001, 0}, {0b001, 5}, {0b011, 5}},
    {{0b001, 1}, {0b101, 1}, {0b101, 5}, {0b001, 5}}, {{0b010, 0}, {0b011, 0}, {0b011, 4}, {0b010, 4}},
    {{0b110, 2}, {0b010, 2}, {0b010, 4}, {0b110, 4}}, {{0b111, 4}, {0b011, 4}, {0b011, 5}, {0b111, 5}},
    {{0b101, 1}, {0b100, 1}, {0b100, 3}, {0b101, 3}}, {{0b100, 2}, {0b110, 2}, {0b110, 3}, {0b100, 3}},
    {{0b101, 3}, {0b111, 3}, {0b111, 5}, {0b101, 5}}, {{0b111, 3}, {0b110, 3}, {0b110, 4}, {0b111, 4}},
    {{0b000, 0}, {0b000, 2}, {0b000, 1}},             {{0b001, 0}, {0b001, 1}, {0b001, 5}},
    {{0b010, 0}, {0b010, 4}, {0b010, 2}},             {{0b011, 0}, {0b011, 5}, {0b011, 4}},
    {{0b100, 1}, {0b100, 2}, {0b100, 3}},             {{0b101, 1}, {0b101, 3}, {0b101, 5}},
    {{0b110, 2}, {0b110, 4}, {0b110, 3}},             {{0b111, 3}, {0b111, 4}, {0b111, 5}},
};

constexpr std::array<cellFace_s, 6> buildCubeFaces() {
  std::array<cellFace_s, 6> t{};
  for (unsigned n = 0; n < 6; n++) t[n] = {4, {4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3}};
  return t;
}

constexpr std::array<cellFace_s, 20> buildCubeBevels() {
  std::array<cellFace_s, 20> t{};
  for (unsigned k = 0; k < 20; k++) {
    // Triangles leave corner[3] at the 0 set by t{}. That is also a valid record number, so
    // readers have to go by count.
    t[k].count = k < 12 ? 4 : 3;
    for (unsigned i = 0; i < t[k].count; i++)
      t[k].corner[i] = cubeRecord(cubeBevelRecords[k][i].corner, cubeBevelRecords[k][i].face);
  }
  return t;
}

constexpr std::array<cellFace_s, 6> cubeFaces = buildCubeFaces();
constexpr std::array<cellFace_s, 20> cubeBevels = buildCubeBevels();

}  // namespace

// Returns false and leaves the outputs untouched once index passes the end of the list, so a
// caller can count index up from 0 until that happens. The neighbour may lie outside the box.
bool voxel_0_c::getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                            int* zn) const {
  if (kind > 2 || index >= neighborLists[kind].count) return false;
  const offset_s& o = neighborLists[kind].offsets[index];
  *xn = x + o.dx;
  *yn = y + o.dy;
  *zn = z + o.dz;
  return true;
}

// Turns about the origin, without the shift that transform adds, so the results can be negative.
void voxel_0_c::transformPoint(int* x, int* y, int* z, unsigned int trans) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  const std::array<int, 9> m = matrix(trans);
  // Copied first because the outputs overwrite the inputs, which the later rows still need.
  int p[3] = {*x, *y, *z};
  *x = m[0] * p[0] + m[1] * p[1] + m[2] * p[2];
  *y = m[3] * p[0] + m[4] * p[1] + m[5] * p[2];
  *z = m[6] * p[0] + m[7] * p[1] + m[8] * p[2];
}

void voxel_0_c::getTransformMatrix(unsigned int trans, double* m) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  const std::array<int, 9> t = matrix(trans);
  for (unsigned i = 0; i < 9; i++) m[i] = t[i];
}

// Rotates or mirrors the cells into a box whose sides are the old ones reordered. Transformation 1
// has the rows (1, 0, 0), (0, 0, -1), (0, 1, 0): a 2 x 3 x 4 box becomes 2 x 4 x 3 with shift (0,
// 3, 0), and cell (1, 2, 0) goes to (1, 3, 2).
bool voxel_0_c::transform(unsigned int nr) {
  zx_assert(nr < NUM_TRANSFORMATIONS_MIRROR);
  const std::array<int, 9> m = matrix(nr);
  const uint32_t size[3] = {sx, sy, sz};

  // New size and shift per axis: M·p + shift keeps every cell inside the box.
  uint32_t newSize[3];
  int64_t shift[3];
  for (unsigned r = 0; r < 3; r++) {
    unsigned a = sourceAxis(m, r);
    newSize[r] = size[a];
    // A negated axis maps 0 .. size - 1 to -(size - 1) .. 0, and adding size - 1 makes it start at
    // 0 again. An axis of size 0 would get a shift of -1 without the second test.
    shift[r] = (m[3 * r + a] < 0 && size[a] > 0) ? int64_t(size[a]) - 1 : 0;
  }
  auto map = [&m, &shift](int64_t px, int64_t py, int64_t pz, unsigned r) {
    return m[3 * r] * px + m[3 * r + 1] * py + m[3 * r + 2] * pz + shift[r];
  };

  // Reordering the sides keeps their product, so voxels is still the right cell count.
  std::vector<voxel_type> cells(voxels, 0);
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        voxel_type v = space[getIndex(x, y, z)];
        // Compares the whole value and not its state, so a nonzero value is carried over even if
        // its state is EMPTY.
        if (v == 0) continue;
        int64_t tx = map(x, y, z, 0), ty = map(x, y, z, 1), tz = map(x, y, z, 2);
        zx_assert(tx >= 0);
        zx_assert(ty >= 0);
        zx_assert(tz >= 0);
        cells[tx + newSize[0] * (ty + int64_t(newSize[1]) * tz)] = v;
      }

  // Noted before the corners are mapped, since min and max below would turn an inverted box into a
  // proper one.
  const bool inverted = bx2 < bx1 || by2 < by1 || bz2 < bz1;
  const int64_t lo[3] = {bx1, by1, bz1}, hi[3] = {bx2, by2, bz2};
  int64_t newLo[3], newHi[3];
  for (unsigned r = 0; r < 3; r++) {
    // A negated axis swaps which corner is the lower one. With size 4, the range 0 to 1 maps to 3
    // and 2 and is stored as 2 to 3.
    int64_t a = map(lo[0], lo[1], lo[2], r), b = map(hi[0], hi[1], hi[2], r);
    newLo[r] = std::min(a, b);
    newHi[r] = std::max(a, b);
  }
  // All three are worked out before hx, hy and hz are overwritten, because a row may read any of
  // them.
  int64_t nhx = map(hx, hy, hz, 0), nhy = map(hx, hy, hz, 1), nhz = map(hx, hy, hz, 2);

  sx = newSize[0];
  sy = newSize[1];
  sz = newSize[2];
  space = std::move(cells);
  hx = int32_t(nhx);
  hy = int32_t(nhy);
  hz = int32_t(nhz);
  if (inverted) {
    // A box without cells stays one, in the form a new empty shape has.
    bx1 = sx - 1;
    by1 = sy - 1;
    bz1 = sz - 1;
    bx2 = by2 = bz2 = 0;
  } else {
    bx1 = uint32_t(newLo[0]);
    bx2 = uint32_t(newHi[0]);
    by1 = uint32_t(newLo[1]);
    by2 = uint32_t(newHi[1]);
    bz1 = uint32_t(newLo[2]);
    bz2 = uint32_t(newHi[2]);
  }
  // Symmetry found for the old orientation need not hold for the new one.
  selfSymmetry = SYMMETRY_UNKNOWN;
  clearTransformCache();
  return true;
}

// Replaces a cell by a cube of amount cells a side. With grid set, a filled cell becomes a frame:
// the edges of its block stay, along with those block faces whose old neighbour is empty.
void voxel_0_c::scale(unsigned int amount, bool grid) {
  const uint64_t nsx = uint64_t(sx) * amount, nsy = uint64_t(sy) * amount, nsz = uint64_t(sz) * amount;
  std::vector<voxel_type> cells(cellCount(nsx, nsy, nsz), 0);

  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        const voxel_type v = space[getIndex(x, y, z)];
        if (grid && stateOf(v) == EMPTY) continue;
        // Per face of the block (-x, -y, -z, +x, +y, +z): whether the old
        // neighbour across it is empty, so the face is part of the skin.
        bool skin[6];
        for (unsigned f = 0; f < 6; f++) {
          const offset_s& o = faceNeighbors[f];
          // The casts keep a step of -1 from coordinate 0 at -1 instead of wrapping around.
          skin[f] = isEmpty2(int(x) + o.dx, int(y) + o.dy, int(z) + o.dz);
        }
        for (unsigned c = 0; c < amount; c++)
          for (unsigned b = 0; b < amount; b++)
            for (unsigned a = 0; a < amount; a++) {
              if (grid) {
                const bool on[6] = {a == 0, b == 0, c == 0, a == amount - 1, b == amount - 1, c == amount - 1};
                unsigned faces = 0;
                bool onSkin = false;
                for (unsigned f = 0; f < 6; f++)
                  if (on[f]) {
                    faces++;
                    onSkin |= skin[f];
                  }
                // Two or more faces mean an edge or corner of the block. With amount 3, (0, 0, 1)
                // is always kept, (0, 1, 1) only if the -x face is skin, and (1, 1, 1) never.
                if (faces < 2 && !onSkin) continue;
              }
              cells[(uint64_t(amount) * x + a) + nsx * ((uint64_t(amount) * y + b) + nsy * (uint64_t(amount) * z + c))] = v;
            }
      }

  hx = hy = hz = 0;
  selfSymmetry = SYMMETRY_UNKNOWN;
  replaceSpace(uint32_t(nsx), uint32_t(nsy), uint32_t(nsz), std::move(cells));
}

// Where the reduction under alignment `shift` starts on an axis: the first
// block that lies wholly inside the box.
static unsigned firstWholeBlock(unsigned by, unsigned shift) { return (by - shift) % by; }

// Tests whether the cells form uniform cubes of side by when the block borders are moved down by
// i, j, k. Comparing a cell with the first one of its block is enough, as cells equal to the same
// value equal one another.
bool voxel_0_c::blocksUniform(unsigned int by, unsigned int i, unsigned int j, unsigned int k) const {
  const unsigned shift[3] = {i, j, k};
  const uint32_t size[3] = {sx, sy, sz};
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        const unsigned p[3] = {x, y, z};
        unsigned first[3];
        bool whole = true;
        for (unsigned r = 0; r < 3; r++) {
          // Block start by·l - shift, taken relative to the box.
          int64_t start = int64_t((p[r] + shift[r]) / by) * by - shift[r];
          // With by 3, size 7 and shift 1, blocks start at -1, 2 and 5, and only the one at 2 lies
          // wholly inside.
          whole &= start >= 0 && start + by <= size[r];
          first[r] = start < 0 ? 0 : unsigned(start);
        }
        // Cells outside the box count as 0, so a block that reaches out of
        // it must be all 0.
        const voxel_type expected = whole ? get(first[0], first[1], first[2]) : 0;
        if (get(x, y, z) != expected) return false;
      }
  return true;
}

// Tries the alignments with k running fastest and uses the first that fits. With action false it
// only reports whether one fits and changes nothing.
bool voxel_0_c::scaleDown(unsigned char by, bool action) {
  if (by <= 1) return true;
  // The offsets from firstWholeBlock are below by, so this check also keeps the subtractions from
  // sx, sy and sz further down from wrapping.
  if (sx < by || sy < by || sz < by) return false;
  for (unsigned i = 0; i < by; i++)
    for (unsigned j = 0; j < by; j++)
      for (unsigned k = 0; k < by; k++) {
        if (!blocksUniform(by, i, j, k)) continue;
        if (!action) return true;
        const unsigned ox = firstWholeBlock(by, i), oy = firstWholeBlock(by, j), oz = firstWholeBlock(by, k);
        const unsigned nx = (sx - ox) / by, ny = (sy - oy) / by, nz = (sz - oz) / by;
        std::vector<voxel_type> cells(size_t(nx) * ny * nz);
        for (unsigned z = 0; z < nz; z++)
          for (unsigned y = 0; y < ny; y++)
            for (unsigned x = 0; x < nx; x++)
              cells[x + nx * (y + ny * z)] = get(ox + by * x, oy + by * y, oz + by * z);
        selfSymmetry = SYMMETRY_UNKNOWN;
        replaceSpace(nx, ny, nz, std::move(cells));
        return true;
      }
  return false;
}

// Grows the box until the point lies inside and updates the point to its place after the shift.
// With size 5, -2 gives size 7 and becomes 0, while 7 gives size 8 and stays 7.
void voxel_0_c::resizeInclude(int& px, int& py, int& pz) {
  int* p[3] = {&px, &py, &pz};
  const uint32_t size[3] = {sx, sy, sz};
  int64_t low[3], newSize[3];
  for (unsigned r = 0; r < 3; r++) {
    const int64_t v = *p[r];
    low[r] = v < 0 ? -v : 0;
    const int64_t high = v >= int64_t(size[r]) ? v - size[r] + 1 : 0;
    newSize[r] = size[r] + low[r] + high;
  }
  // The box grows before the contents move, so that the shifted cells have room.
  resize(uint32_t(newSize[0]), uint32_t(newSize[1]), uint32_t(newSize[2]), 0);
  translate(int(low[0]), int(low[1]), int(low[2]), 0);
  for (unsigned r = 0; r < 3; r++) *p[r] += int(low[r]);
}

bool voxel_0_c::validCoordinate(int, int, int) const { return true; }

bool voxel_0_c::onGrid(int, int, int) const { return true; }

void voxel_0_c::getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                                  std::vector<float>& corners) const {
  static constexpr cellShape_s cube = {cubeCorners.data(), cubeFaces.data(), 6, cubeBevels.data(), 20};
  // The table corners run from 0 to 1, so the low corner of the cell is the origin to add.
  const double origin[3] = {double(x), double(y), double(z)};
  appendCellFace(cube, face, origin, bevel, offset, corners);
}

void voxel_0_c::calculateSize(float* x, float* y, float* z) const {
  *x = float(sx);
  *y = float(sy);
  *z = float(sz);
}
