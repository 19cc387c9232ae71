/*
 * Holds shapes on a grid of triangular prisms, where a cell points up if x + y is even and down if
 * it is odd. Moving the contents by an odd x + y would turn the triangles over, so transform,
 * minimizePiece and resizeInclude bring their shifts to an even sum. Turning works on cell centres
 * in real space: mapCell applies the matrix and finds the cell that holds the result. The face and
 * bevel tables are built at compile time for both orientations, and getConnectionFace picks the
 * set by parity.
 */
#include "voxel_1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "facecorner.h"

namespace {

// A neighbour of cell (x, y, z) at (x + dx, y + dy + ds·s, z + dz), s being
// +1 for an up-pointing and -1 for a down-pointing cell.
struct offset_s {
  int dx, dy, ds, dz;
};

// Entry n is the neighbour across face n: the two slanted sides, bottom, top, then the horizontal
// side. prismFaceLists has to keep the same order.
constexpr offset_s faceNeighbors[5] = {{-1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, -1}, {0, 0, 0, 1}, {0, 0, -1, 0}};

// The first nine lie in the same layer and meet the cell at a vertical edge. The other six are its
// three side neighbours, one layer up or down.
constexpr offset_s edgeNeighbors[15] = {
    {-2, 0, 0, 0},  {2, 0, 0, 0},  {-1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 1, 0, 0},
    {1, -1, 0, 0},  {-2, 0, -1, 0}, {2, 0, -1, 0}, {0, 0, 1, 0},   {-1, 0, 0, 1},
    {-1, 0, 0, -1}, {1, 0, 0, 1},  {1, 0, 0, -1}, {0, 0, -1, -1}, {0, 0, -1, 1},
};

// The nine same-layer cells of edgeNeighbors, once in the layer below and once in the layer above.
constexpr offset_s cornerNeighbors[18] = {
    {-2, 0, 0, -1}, {2, 0, 0, -1}, {-1, 1, 0, -1}, {-1, -1, 0, -1}, {1, 1, 0, -1}, {1, -1, 0, -1},
    {-2, 0, -1, -1}, {2, 0, -1, -1}, {0, 0, 1, -1}, {-2, 0, 0, 1},  {2, 0, 0, 1},  {-1, 1, 0, 1},
    {-1, -1, 0, 1}, {1, 1, 0, 1},  {1, -1, 0, 1},  {-2, 0, -1, 1}, {2, 0, -1, 1}, {0, 0, 1, 1},
};

struct neighborList_s {
  const offset_s* offsets;
  unsigned count;
};

constexpr neighborList_s neighborLists[3] = {{faceNeighbors, 5}, {edgeNeighbors, 15}, {cornerNeighbors, 18}};

// The low bit also works for negative sums, so (-1, 0) points down just as (1, 0) does.
bool pointsUp(int64_t x, int64_t y) { return ((x + y) & 1) == 0; }

// Rounds half away from zero.
int64_t roundAway(double v) { return int64_t(v < 0 ? v - 0.5 : v + 0.5); }

struct cell_s {
  int64_t x, y, z;
};

// The cell whose centre M[trans] maps the centre of (x, y, z) onto.
cell_s mapCell(unsigned trans, int64_t x, int64_t y, int64_t z) {
  const std::array<double, 9> m = voxel_1_c::matrix(trans);
  const double h = voxel_1_c::ROW_HEIGHT;
  // A cell is 1 wide, but columns start only half a unit apart.
  const double cx = x / 2.0 + 0.5;
  // The centre of a triangle lies a third of its height from the horizontal side, which is at the
  // bottom of an up-pointing cell and at the top of a down-pointing one.
  const double cy = y * h + (pointsUp(x, y) ? h / 3 : 2 * h / 3);
  // The layer number stands in for the middle of the layer, so negating z again gives a whole
  // layer.
  const double cz = double(z);
  const double nx = m[0] * cx + m[1] * cy + m[2] * cz;
  const double ny = m[3] * cx + m[4] * cy + m[5] * cz;
  const double nz = m[6] * cx + m[7] * cy + m[8] * cz;
  // Undoes the formulas for the centre. Rounding x absorbs floating-point error, and y can use
  // floor because a centre sits a third or two thirds into its row, well away from the borders.
  // Cell (1, 0, 0) has cx = 1 and cy = 2h/3, which leads back to x = 1 and y = 0.
  return {roundAway(2 * (nx - 0.5)), int64_t(std::floor(ny / h)), roundAway(nz)};
}

// Padding that centres an extent in a larger old size.
int64_t centring(int64_t extent, int64_t old) { return extent < old ? (old - extent) / 2 : 0; }

// Corner points of a prism cell: A, G, B of an up-pointing cell (D, F, E of a
// down-pointing one) at z = 0, then at z = 1.
enum prismPoint_e : unsigned { A0, G0, B0, A1, G1, B1 };
// Both orientations share the same numbers; the parity given to prismRecord tells them apart.
constexpr prismPoint_e D0 = A0, F0 = G0, E0 = B0, D1 = A1, F1 = G1, E1 = B1;

// Which of a corner's three records (see voxel_1_c::faceRecord) belongs to
// face n; the top face 3 takes the bottom face's slot.
constexpr unsigned recordSlot[3][5] = {{0, 9, 1, 1, 2}, {0, 1, 2, 2, 9}, {9, 0, 1, 1, 2}};

constexpr unsigned prismRecord(unsigned parity, prismPoint_e p, unsigned face) {
  // Records are ordered by parity, level, point and slot, 2 * 2 * 3 * 3 = 36 in all. B1 on face 4
  // with parity 1 gives 18 + 9 + 6 + 2 = 35, the last one. A 9 in recordSlot marks a face the
  // point does not touch, and the lists below must not ask for such a pair.
  return 18 * parity + 9 * (p / 3) + 3 * (p % 3) + recordSlot[p % 3][face];
}

constexpr std::array<faceCorner_s, 36> buildPrismCorners() {
  std::array<faceCorner_s, 36> t{};
  for (unsigned r = 0; r < 36; r++) {
    // The nine values are base, inset and bevel, three coordinates each.
    const std::array<double, 9> f = voxel_1_c::faceRecord(r);
    for (int a = 0; a < 3; a++) {
      t[r].base[a] = f[a];
      t[r].inset[a] = f[3 + a];
      t[r].bevel[a] = f[6 + a];
    }
  }
  return t;
}

constexpr std::array<faceCorner_s, 36> prismCorners = buildPrismCorners();

struct prismFaceList_s {
  unsigned count;
  prismPoint_e points[4];
};

// Per parity the faces towards the five neighbours.
constexpr prismFaceList_s prismFaceLists[2][5] = {
    {{4, {A0, A1, G1, G0}}, {4, {G0, G1, B1, B0}}, {3, {G0, B0, A0}}, {3, {G1, A1, B1}}, {4, {A0, B0, B1, A1}}},
    {{4, {D0, F0, F1, D1}}, {4, {F0, E0, E1, F1}}, {3, {D0, E0, F0}}, {3, {D1, F1, E1}}, {4, {D0, D1, E1, E0}}},
};

struct pointOnFace_s {
  prismPoint_e point;
  unsigned face;
};

// Per parity the nine edge quadrilaterals, then the six corner triangles
// (fourth entry unused).
constexpr pointOnFace_s prismBevelLists[2][15][4] = {
    {
        {{A0, 0}, {G0, 0}, {G0, 2}, {A0, 2}}, {{A0, 2}, {B0, 2}, {B0, 4}, {A0, 4}},
        {{A1, 0}, {A0, 0}, {A0, 4}, {A1, 4}}, {{G0, 1}, {B0, 1}, {B0, 2}, {G0, 2}},
        {{G0, 0}, {G1, 0}, {G1, 1}, {G0, 1}}, {{B0, 1}, {B1, 1}, {B1, 4}, {B0, 4}},
        {{G1, 0}, {A1, 0}, {A1, 3}, {G1, 3}}, {{B1, 3}, {A1, 3}, {A1, 4}, {B1, 4}},
        {{B1, 1}, {G1, 1}, {G1, 3}, {B1, 3}}, {{A0, 0}, {A0, 2}, {A0, 4}},
        {{G0, 0}, {G0, 1}, {G0, 2}},         {{B0, 1}, {B0, 4}, {B0, 2}},
        {{A1, 0}, {A1, 4}, {A1, 3}},         {{G1, 0}, {G1, 3}, {G1, 1}},
        {{B1, 1}, {B1, 3}, {B1, 4}},
    },
    {
        {{F0, 0}, {D0, 0}, {D0, 2}, {F0, 2}}, {{E0, 2}, {D0, 2}, {D0, 4}, {E0, 4}},
        {{D0, 0}, {D1, 0}, {D1, 4}, {D0, 4}}, {{E0, 1}, {F0, 1}, {F0, 2}, {E0, 2}},
        {{F1, 0}, {F0, 0}, {F0, 1}, {F1, 1}}, {{E1, 1}, {E0, 1}, {E0, 4}, {E1, 4}},
        {{D1, 0}, {F1, 0}, {F1, 3}, {D1, 3}}, {{D1, 3}, {E1, 3}, {E1, 4}, {D1, 4}},
        {{F1, 1}, {E1, 1}, {E1, 3}, {F1, 3}}, {{D0, 0}, {D0, 4}, {D0, 2}},
        {{F0, 0}, {F0, 2}, {F0, 1}},         {{E0, 1}, {E0, 2}, {E0, 4}},
        {{D1, 0}, {D1, 3}, {D1, 4}},         {{F1, 0}, {F1, 1}, {F1, 3}},
        {{E1, 1}, {E1, 4}, {E1, 3}},
    },
};

struct prismTables_s {
  cellFace_s faces[2][5];
  cellFace_s bevels[2][15];
};

constexpr prismTables_s buildPrismTables() {
  prismTables_s t{};
  for (unsigned parity = 0; parity < 2; parity++) {
    for (unsigned n = 0; n < 5; n++) {
      const prismFaceList_s& l = prismFaceLists[parity][n];
      t.faces[parity][n].count = l.count;
      for (unsigned i = 0; i < l.count; i++) t.faces[parity][n].corner[i] = prismRecord(parity, l.points[i], n);
    }
    for (unsigned k = 0; k < 15; k++) {
      cellFace_s& b = t.bevels[parity][k];
      // The nine quadrilaterals come first in the list; the triangles after them leave corner[3]
      // at 0, so count decides.
      b.count = k < 9 ? 4 : 3;
      for (unsigned i = 0; i < b.count; i++) {
        const pointOnFace_s& e = prismBevelLists[parity][k][i];
        b.corner[i] = prismRecord(parity, e.point, e.face);
      }
    }
  }
  return t;
}

constexpr prismTables_s prismTables = buildPrismTables();

}  // namespace

bool voxel_1_c::getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                            int* zn) const {
  if (kind > 2 || index >= neighborLists[kind].count) return false;
  const offset_s& o = neighborLists[kind].offsets[index];
  // Makes the step across the horizontal side reversible: from (0, 0) it leads down to (0, -1),
  // which points down, and from there back up to (0, 0).
  const int s = pointsUp(x, y) ? 1 : -1;
  *xn = x + o.dx;
  *yn = y + o.dy + o.ds * s;
  *zn = z + o.dz;
  return true;
}

// Maps a cell and not a bare point: the centre depends on which way the start cell points. No
// shift is added, so the results can be negative.
void voxel_1_c::transformPoint(int* x, int* y, int* z, unsigned int trans) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  const cell_s c = mapCell(trans, *x, *y, *z);
  *x = int(c.x);
  *y = int(c.y);
  *z = int(c.z);
}

void voxel_1_c::getTransformMatrix(unsigned int trans, double* m) const {
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  const std::array<double, 9> t = matrix(trans);
  std::copy(t.begin(), t.end(), m);
}

// Collects the turned cells with their bounds first, then chooses a box and a shift that keep the
// orientations, and only then writes the new array.
bool voxel_1_c::transform(unsigned int nr) {
  zx_assert(nr < NUM_TRANSFORMATIONS_MIRROR);
  if (nr == 0 || sz == 0) return true;

  struct turned_s {
    cell_s c;
    voxel_type v;
  };
  std::vector<turned_s> cells;
  // The reversed starting bounds let the first cell set both ends, provided that coordinates stay
  // within 100000 of zero.
  int64_t lo[3] = {100000, 100000, 100000};
  int64_t hi[3] = {-100000, -100000, -100000};
  for (uint32_t z = 0; z < sz; z++)
    for (uint32_t y = 0; y < sy; y++)
      for (uint32_t x = 0; x < sx; x++) {
        const voxel_type v = space[getIndex(x, y, z)];
        if (stateOf(v) == EMPTY) continue;
        const cell_s c = mapCell(nr, x, y, z);
        const int64_t p[3] = {c.x, c.y, c.z};
        for (unsigned a = 0; a < 3; a++) {
          lo[a] = std::min(lo[a], p[a]);
          hi[a] = std::max(hi[a], p[a]);
        }
        cells.push_back({c, v});
      }
  // With nothing filled there are no bounds to work from, so box and contents stay as they are.
  if (cells.empty()) return true;

  // A shift by an odd x + y would turn every triangle over.
  if (!pointsUp(lo[0], lo[1])) lo[0]--;

  // The box never shrinks; where the old size is larger the contents are
  // centred, with an even x + y shift.
  const int64_t old[3] = {sx, sy, sz};
  int64_t size[3], pad[3];
  for (unsigned a = 0; a < 3; a++) {
    const int64_t extent = hi[a] - lo[a] + 1;
    size[a] = std::max(extent, old[a]);
    pad[a] = centring(extent, old[a]);
  }
  // Lowering a pad still leaves room for the contents. If pad[0] is 0, the odd sum means pad[1] is
  // at least 1, so neither goes negative. Old width 7 with extent 4 gives pad 1, which drops to 0
  // when pad[1] is 0.
  if ((pad[0] + pad[1]) & 1) (pad[0] > 0 ? pad[0] : pad[1])--;
  int64_t shift[3];
  for (unsigned a = 0; a < 3; a++) shift[a] = lo[a] - pad[a];

  const uint32_t nx = uint32_t(size[0]), ny = uint32_t(size[1]), nz = uint32_t(size[2]);
  std::vector<voxel_type> turned(cellCount(nx, ny, nz), 0);
  for (const turned_s& t : cells)
    turned[uint64_t(t.c.x - shift[0]) + nx * (uint64_t(t.c.y - shift[1]) + uint64_t(ny) * uint64_t(t.c.z - shift[2]))] = t.v;
  // Goes through the same mapping and shift as the cells and so keeps its place relative to them.
  const cell_s h = mapCell(nr, hx, hy, hz);
  hx = int32_t(h.x - shift[0]);
  hy = int32_t(h.y - shift[1]);
  hz = int32_t(h.z - shift[2]);
  replaceSpace(nx, ny, nz, std::move(turned));
  selfSymmetry = SYMMETRY_UNKNOWN;
  return true;
}

void voxel_1_c::minimizePiece() {
  // Without contents nothing moves, whatever the box corners say.
  const bool odd = countState(EMPTY) != voxels && !pointsUp(bbMinX(), bbMinY());
  // The parity above has to be read before this call, which moves the contents.
  voxel_c::minimizePiece();
  if (odd) {
    // The contents moved by an odd x + y; one step in x restores every
    // cell's orientation.
    resize(sx + 1, sy, sz, 0);
    // Contents whose lowest corner was (2, 1) went to (0, 0) and now go to (1, 0), a total shift
    // of (-1, -1) with an even sum.
    translate(1, 0, 0, 0);
  }
}

bool voxel_1_c::identicalInBB(const voxel_c* op, bool includeColors) const {
  // If the box corners differ in parity, a triangle in one shape points up where its counterpart
  // in the other points down, so the shapes cannot be the same.
  if (pointsUp(bbMinX(), bbMinY()) != pointsUp(op->bbMinX(), op->bbMinY())) return false;
  return voxel_c::identicalInBB(op, includeColors);
}

// Extends the box to take in the point and rewrites the point to its shifted place. An x of -3
// grows the low side by 4 and becomes 1; an x of -2 grows it by 2 and becomes 0.
void voxel_1_c::resizeInclude(int& px, int& py, int& pz) {
  int* p[3] = {&px, &py, &pz};
  const uint32_t old[3] = {sx, sy, sz};
  int64_t grow[3], size[3];
  for (unsigned a = 0; a < 3; a++) {
    const int64_t c = *p[a];
    // x and y grow by even amounts to keep the orientations; z needs no parity.
    grow[a] = c >= 0 ? 0 : (a == 2 ? -c : ((-c + 1) & ~int64_t(1)));
    // The signed maximum lets a negative c fall back to the old size.
    size[a] = grow[a] + std::max<int64_t>(old[a], c + 1);
  }
  resize(uint32_t(size[0]), uint32_t(size[1]), uint32_t(size[2]), 0);
  translate(int(grow[0]), int(grow[1]), int(grow[2]), 0);
  for (unsigned a = 0; a < 3; a++) *p[a] += int(grow[a]);
}

void voxel_1_c::scale(unsigned int amount, bool grid) {
  // With no amount the new width n·(sx + 1) - 1 would be negative.
  zx_assert(amount > 0);
  const uint64_t n = amount;
  // Blocks of neighbouring columns start n apart, yet each is 2n - 1 wide, so the last one ends at
  // n * (sx - 1) + 2n - 1. Three columns scaled by 2 give a width of 7.
  const uint64_t nsx = n * (uint64_t(sx) + 1) - 1, nsy = n * sy, nsz = n * sz;
  std::vector<voxel_type> cells(cellCount(nsx, nsy, nsz), 0);

  for (uint32_t z = 0; z < sz; z++)
    for (uint32_t y = 0; y < sy; y++)
      for (uint32_t x = 0; x < sx; x++) {
        const voxel_type v = space[getIndex(x, y, z)];
        if (stateOf(v) == EMPTY && grid) continue;
        const bool up = pointsUp(x, y);
        const int s = up ? 1 : -1;
        // Whether the old neighbour across each side is empty: horizontal,
        // left, right, below and above.
        const bool openH = isEmpty2(int(x), int(y) - s, int(z));
        const bool openL = isEmpty2(int(x) - 1, int(y), int(z));
        const bool openR = isEmpty2(int(x) + 1, int(y), int(z));
        const bool openBelow = isEmpty2(int(x), int(y), int(z) - 1);
        const bool openAbove = isEmpty2(int(x), int(y), int(z) + 1);
        // L is the layer inside the block and m the row counted from the horizontal side. Row m
        // holds 2 * (n - m) - 1 cells, so n = 3 gives 5 + 3 + 1 = 9 in a layer.
        for (uint64_t L = 0; L < n; L++)
          for (uint64_t m = 0; m < n; m++)
            for (uint64_t i = m; i + m <= 2 * n - 2; i++) {
              if (grid) {
                const bool onH = m == 0;
                // Takes two cells per row: the triangle on the left side and the inverted one
                // beside it. Triangles on the side of successive rows touch only at a point, and
                // the inverted one joins them by faces.
                const bool onL = i == m || i == m + 1;
                // Written as sums because 2 * n - 3 would wrap for n = 1.
                const bool onR = i + m + 3 == 2 * n || i + m + 2 == 2 * n;
                const bool corner = (m == 0 && (i == 0 || i == 2 * n - 2)) || (m == n - 1 && i == n - 1);
                bool keep;
                // The end layers keep the whole outline, and their inside too if that end is open.
                // Layers between keep the three corner columns and the open sides: with n = 3 and
                // all neighbours filled, just i = 0 and 4 in row 0 and i = 2 in row 2.
                if (L == 0 || L == n - 1)
                  keep = corner || onH || onL || onR || (L == 0 && openBelow) || (L == n - 1 && openAbove);
                else
                  keep = corner || (onH && openH) || (onL && openL) || (onR && openR);
                if (!keep) continue;
              }
              const uint64_t cx = n * x + i;
              // A down-pointing block has its horizontal side on top, so its rows are laid from
              // the top down. With n = 3 and y = 0, m = 0 lands in row 2.
              const uint64_t cy = up ? n * y + m : n * (y + 1) - 1 - m;
              const uint64_t cz = n * z + L;
              // Column ranges of neighbouring blocks overlap, but the slanted rows interlock, so
              // no cell is written twice.
              cells[cx + nsx * (cy + nsy * cz)] = v;
            }
      }
  hx = hy = hz = 0;
  selfSymmetry = SYMMETRY_UNKNOWN;
  replaceSpace(uint32_t(nsx), uint32_t(nsy), uint32_t(nsz), std::move(cells));
}

bool voxel_1_c::validCoordinate(int, int, int) const { return true; }

// A shift by (x, y) with an even sum leaves the triangles the way they point.
bool voxel_1_c::onGrid(int x, int y, int) const { return pointsUp(x, y); }

void voxel_1_c::getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                                  std::vector<float>& corners) const {
  const unsigned parity = pointsUp(x, y) ? 0 : 1;
  const cellShape_s prism = {prismCorners.data(), prismTables.faces[parity], 5, prismTables.bevels[parity], 15};
  // The corner tables are relative to the cell, so the origin uses the half-unit column step and
  // the row height; parity has already chosen the orientation.
  const double origin[3] = {x * 0.5, y * ROW_HEIGHT, double(z)};
  appendCellFace(prism, face, origin, bevel, offset, corners);
}

// The first column is 1 wide and a further one adds 0.5, so sx = 3 measures 2.
void voxel_1_c::calculateSize(float* x, float* y, float* z) const {
  *x = float((double(sx) - 1) * 0.5 + 1);
  *y = float(sy * ROW_HEIGHT);
  *z = float(sz);
}

// Converts grid steps to lengths in place; z is left alone because layers are one unit high.
void voxel_1_c::recalcSpaceCoordinates(float* x, float* y, float*) const {
  *x = *x * 0.5f;
  *y = float(*y * ROW_HEIGHT);
}
