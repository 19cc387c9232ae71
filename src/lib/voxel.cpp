/*
 * Keeps a shape as a box of voxel bytes and derives bounds, symmetry, turned hotspots, meshes,
 * comparisons and connected groups from it. Cell edits such as set write into space and then call
 * recalcBoundingBox, which also drops the cached data of the transformations; the cached
 * self-symmetry is reset separately by the editing method. Turned hotspots and boxes are computed
 * on first request from a transformed copy. Grid geometry comes from virtual methods such as
 * getNeighbor and transform, which the mesher, the union-find and the comparisons call. The XML
 * reader keeps recalculation off until its cells are in place.
 */
#include "voxel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include "gridtype.h"
#include "holefilling.h"
#include "polyhedron.h"
#include "symmetries.h"
#include "vertexlist.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

const gridType_c* requireGrid(const gridType_c* gt) {
  zx_assert(gt);
  return gt;
}

// Leading decimal number of an attribute text, 0 when there is none,
// clamped to the range of the result.
int64_t leadingNumber(const std::string& text, int64_t low, int64_t high) {
  // strtoll stops at the first character that does not fit a number and saturates on overflow, so
  // 12abc gives 12 and an overlong text ends at a limit.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return std::clamp<int64_t>(v, low, high);
}

// Sizes above this are refused by the reader; negative texts count as huge.
constexpr uint64_t MAX_DIMENSION = 0x10000;
constexpr uint64_t MAX_READ_VOXELS = 0x40000000;

// The least box around the cells added to it.
struct cellBox_s {
  unsigned x1 = std::numeric_limits<unsigned>::max(), y1 = x1, z1 = x1;
  unsigned x2 = 0, y2 = 0, z2 = 0;
  bool any = false;

  void add(unsigned x, unsigned y, unsigned z) {
    any = true;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
    z1 = std::min(z1, z);
    z2 = std::max(z2, z);
  }
};

// Sizes below this count as 0 in the face mesher.
constexpr double MESH_EPSILON = 1e-5;

// One run of the face mesher over a shape: the new mesh, its welding list
// and the corner and index lists reused from face to face.
class faceMesher_c {
public:
  faceMesher_c(const voxel_c& shape, Polyhedron* mesh, double bevel, double offset, bool gaps)
      : shape(shape), mesh(mesh), vertices(mesh), bevel(bevel), offset(offset), gaps(gaps), triangle(3), quad(4) {}

  // The outer faces and bevel faces of cell (x, y, z) and the gap bands to
  // its neighbours with greater coordinates.
  void meshCell(unsigned x, unsigned y, unsigned z) {
    const voxel_type byte = shape.get(x, y, z);
    const int cell = int(shape.getIndex(x, y, z));
    const int parity = ((x + y + z) & 1) == 0 ? FACE_PARITY : 0;
    for (int k = 1; bevel > 0; k++) {
      // Bevel faces are numbered -1, -2 and so on. The first number without corners ends the loop,
      // so a grid class must leave no gap in this numbering.
      if (!cornersOf(x, y, z, -k, faceCorners)) break;
      addFace(parity | FACE_AUXILIARY | FACE_BEVEL, cell, -1, byte);
    }
    int nx, ny, nz;
    for (int n = 0; shape.getNeighbor(n, 0, x, y, z, &nx, &ny, &nz); n++) {
      if (shape.isEmpty2(nx, ny, nz)) {
        cornersOf(x, y, z, n, faceCorners);
        addFace(parity | ((byte & 3) == voxel_c::VARIABLE ? FACE_VARIABLE : 0), cell, n, byte);
      } else if (gaps && comesAfter(nx, ny, nz, x, y, z)) {
        // Touching cells see each other, so comesAfter leaves the band to one of them: (0,0,0)
        // adds it towards (1,0,0), not the reverse. j is the number of the shared face as seen
        // from the neighbour.
        const int j = neighborNumberOf(nx, ny, nz, x, y, z);
        cornersOf(x, y, z, n, faceCorners);
        cornersOf(nx, ny, nz, j, faceCorners2);
        addGapBand(parity | FACE_AUXILIARY | FACE_GAP, cell, byte);
      }
    }
  }

  // Whether a face neighbour of the cell lies outside the box or is empty.
  bool hasOpenFace(unsigned x, unsigned y, unsigned z) const {
    int nx, ny, nz;
    for (unsigned n = 0; shape.getNeighbor(n, 0, x, y, z, &nx, &ny, &nz); n++)
      if (shape.isEmpty2(nx, ny, nz)) return true;
    return false;
  }

private:
  // Whether d comes after c in the order x first, then y, then z.
  static bool comesAfter(int dx, int dy, int dz, int x, int y, int z) {
    return dx > x || (dx == x && (dy > y || (dy == y && dz > z)));
  }

  // The number under which cell (x, y, z) lists (cx, cy, cz) among its face
  // neighbours.
  int neighborNumberOf(int x, int y, int z, int cx, int cy, int cz) const {
    bool found = false;
    int j = 0;
    int nx, ny, nz;
    for (; shape.getNeighbor(j, 0, x, y, z, &nx, &ny, &nz); j++)
      if (nx == cx && ny == cy && nz == cz) {
        found = true;
        break;
      }
    zx_assert(found);
    return j;
  }

  bool cornersOf(int x, int y, int z, int n, std::vector<float>& corners) const {
    corners.clear();
    shape.getConnectionFace(x, y, z, n, bevel, offset, corners);
    return !corners.empty();
  }

  // Adds faceCorners as a triangle or quadrilateral with its tags.
  void addFace(int flags, int cell, int facet, voxel_type byte) {
    std::vector<int>* indices = nullptr;
    if (faceCorners.size() == 9) indices = &triangle;
    if (faceCorners.size() == 12) indices = &quad;
    // Nine floats are three corners and twelve are four; another length, an empty list included,
    // is reported as an error.
    if (!indices) zx_te("0", std::source_location::current());
    for (size_t i = 0; i < indices->size(); i++) (*indices)[i] = corner(faceCorners, i);
    tag(mesh->addFace(*indices), flags, cell, facet, byte);
  }

  // The band of quadrilaterals that joins the edges of two inset faces: a
  // in faceCorners, b in faceCorners2, the same face from the other side.
  void addGapBand(int flags, int cell, voxel_type byte) {
    zx_assert(faceCorners.size() == faceCorners2.size());
    zx_assert(faceCorners.size() % 3 == 0);
    const size_t m = faceCorners.size() / 3;
    for (size_t k = 0; k < m; k++) {
      quad[0] = corner(faceCorners, k);
      quad[1] = corner(faceCorners, (k + 1) % m);
      // The two faces run in opposite directions from matching first corners, so corner k of a
      // faces corner (m - k) % m of b. With m = 4 and k = 1 the quadrilateral is a1, a2, b2, b3;
      // for k = 0 the remainder wraps to b0.
      quad[2] = corner(faceCorners2, m - 1 - k);
      quad[3] = corner(faceCorners2, (m - k) % m);
      tag(mesh->addFace(quad), flags, cell, -1, byte);
    }
  }

  int corner(const std::vector<float>& corners, size_t i) {
    return vertices.get(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
  }

  static void tag(Face* f, int flags, int cell, int facet, voxel_type byte) {
    f->flags = flags;
    f->cell = cell;
    f->facet = facet;
    f->color = byte >> 2;
  }

  const voxel_c& shape;
  Polyhedron* mesh;
  vertexList_c vertices;
  const double bevel, offset;
  const bool gaps;
  std::vector<float> faceCorners, faceCorners2;
  std::vector<int> triangle, quad;
};

}  // namespace

uint32_t voxel_c::cellCount(uint64_t x, uint64_t y, uint64_t z) {
  constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
  // Checking the single sizes first keeps x * y within 64 bits, and checking xy before the second
  // product does the same for that one. A box of 65536 × 65536 × 1 has 2^32 cells and is refused.
  if (x > limit || y > limit || z > limit) throw std::invalid_argument("voxel space too large");
  uint64_t xy = x * y;
  if (xy > limit || xy * z > limit) throw std::invalid_argument("voxel space too large");
  return uint32_t(xy * z);
}

voxel_c::voxel_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* g, voxel_type fill)
    : gt(requireGrid(g)), sx(x), sy(y), sz(z), voxels(cellCount(x, y, z)), space(voxels, fill),
      autoRecalc(1), selfSymmetry(SYMMETRY_UNKNOWN), hx(0), hy(0), hz(0), weight(1) {
  // An empty box starts inverted: for 5 × 4 × 3 the bounds are 4..0, 3..0 and 2..0, which
  // hasNoContents recognises. A later recalculation turns them into 0..0.
  if (fill == 0) {
    bx1 = x - 1;
    by1 = y - 1;
    bz1 = z - 1;
    bx2 = by2 = bz2 = 0;
  } else {
    bx1 = by1 = bz1 = 0;
    bx2 = x - 1;
    by2 = y - 1;
    bz2 = z - 1;
  }
  initTransformCache();
}

// The symmetry and the transformed data start unknown instead of being copied, and automatic
// recalculation is on even when orig has it switched off.
voxel_c::voxel_c(const voxel_c& orig)
    : gt(orig.gt), sx(orig.sx), sy(orig.sy), sz(orig.sz), voxels(orig.voxels), space(orig.space),
      bx1(orig.bx1), bx2(orig.bx2), by1(orig.by1), by2(orig.by2), bz1(orig.bz1), bz2(orig.bz2),
      autoRecalc(1), selfSymmetry(SYMMETRY_UNKNOWN), hx(orig.hx), hy(orig.hy), hz(orig.hz),
      name(orig.name), weight(orig.weight) {
  initTransformCache();
}

voxel_c::voxel_c(const voxel_c* orig) : voxel_c(*orig) {}

voxel_c::~voxel_c() = default;

void voxel_c::initTransformCache() {
  transformCache.assign(TRANSFORM_ENTRY * size_t(gt->getSymmetries()->getNumTransformationsMirror()), TRANSFORM_UNKNOWN);
}

void voxel_c::clearTransformCache() const {
  std::fill(transformCache.begin(), transformCache.end(), TRANSFORM_UNKNOWN);
}

// ---------------------------------------------------------------- defaults

void voxel_c::minimizePiece() {
  cellBox_s box;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++)
        if (getState(x, y, z) != EMPTY) box.add(x, y, z);
  if (!box.any) return;
  if (box.x1 == 0 && box.y1 == 0 && box.z1 == 0 && box.x2 == sx - 1 && box.y2 == sy - 1 && box.z2 == sz - 1) return;
  // Moving comes first because resize keeps the corner at the origin and cuts the far side. Cells
  // at x = 2..4 in a box 10 wide move to 0..2, and the box then shrinks to 3.
  translate(-int(box.x1), -int(box.y1), -int(box.z1), 0);
  resize(box.x2 - box.x1 + 1, box.y2 - box.y1 + 1, box.z2 - box.z1 + 1, 0);
}

void voxel_c::scale(unsigned int, bool) {}

bool voxel_c::scaleDown(unsigned char, bool) { return false; }

void voxel_c::initHotspot() { setHotspot(0, 0, 0); }

Polyhedron* voxel_c::getDrawingMesh() const { return getMeshInternal(0.03, 0.005, true); }

Polyhedron* voxel_c::getWireframeMesh() const {
  std::unique_ptr<Polyhedron> mesh(getMeshInternal(0.03, 0.005, false));
  fillPolyhedronHoles(*mesh, true);
  return mesh.release();
}

Polyhedron* voxel_c::getFlatMesh() const { return getMeshInternal(0, 0, false); }

// Adding no corners ends the mesher's bevel loop at once, but addFace rejects an empty outer face.
// A class that uses getMeshInternal therefore has to override this for its neighbours of kind 0.
void voxel_c::getConnectionFace(int, int, int, int, double, double, std::vector<float>&) const {}

Polyhedron* voxel_c::getMeshInternal(double bevel, double offset, bool drawing) const {
  if (bevel < MESH_EPSILON) bevel = 0;
  if (offset < MESH_EPSILON) offset = 0;
  std::unique_ptr<Polyhedron> mesh(new Polyhedron);
  faceMesher_c run(*this, mesh.get(), bevel, offset, offset > 0 && !drawing);
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        if (getState(x, y, z) == EMPTY) continue;
        // A drawing leaves out the cells that nothing shows.
        if (drawing && !run.hasOpenFace(x, y, z)) continue;
        run.meshCell(x, y, z);
      }
  if (!drawing) mesh->finalize();
  return mesh.release();
}

void voxel_c::calculateSize(float* x, float* y, float* z) const {
  *x = 0;
  *y = 0;
  *z = 0;
}

void voxel_c::recalcSpaceCoordinates(float*, float*, float*) const {}

// ---------------------------------------------------------------- cells

bool voxel_c::indexToXYZ(unsigned int index, unsigned int* x, unsigned int* y, unsigned int* z) const {
  if (sx == 0 || sy == 0) {
    // A box without cells: no index names one.
    *x = *y = *z = 0;
    return false;
  }
  *x = index % sx;
  *y = (index / sx) % sy;
  *z = index / (sx * sy);
  // An index past the end is noticed only here, after the outputs are written. In a box of 4 × 3 ×
  // 2, index 17 gives (1, 1, 1), while 24 gives z = 2 and false.
  return *z < sz;
}

bool voxel_c::isEmpty2(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || unsigned(x) >= sx || unsigned(y) >= sy || unsigned(z) >= sz) return true;
  return getState(x, y, z) == EMPTY;
}

void voxel_c::set(unsigned int x, unsigned int y, unsigned int z, voxel_type v) {
  space[getIndex(x, y, z)] = v;
  recalcBoundingBox();
  selfSymmetry = SYMMETRY_UNKNOWN;
}

void voxel_c::setState(unsigned int x, unsigned int y, unsigned int z, int state) {
  unsigned p = getIndex(x, y, z);
  // Keeps the colour bits and inserts the new state, which must fit the two low bits or it would
  // spill into the colour. A cell set to EMPTY loses its colour in the next recalculation.
  space[p] = (space[p] & 0xFC) | state;
  recalcBoundingBox();
  selfSymmetry = SYMMETRY_UNKNOWN;
}

void voxel_c::setColor(unsigned int x, unsigned int y, unsigned int z, unsigned int color) {
  zx_assert(color < 64);
  unsigned p = getIndex(x, y, z);
  // Six bits remain for the colour: 5 on a FILLED cell gives 1 | 20 = 21.
  space[p] = stateOf(space[p]) | (color << 2);
  recalcBoundingBox();
  selfSymmetry = SYMMETRY_UNKNOWN;
}

unsigned int voxel_c::count(voxel_type val) const { return unsigned(std::count(space.begin(), space.end(), val)); }

unsigned int voxel_c::countState(int state) const {
  return unsigned(std::count_if(space.begin(), space.end(), [state](voxel_type v) { return stateOf(v) == state; }));
}

// ---------------------------------------------------------------- derived data

void voxel_c::recalcBoundingBox() {
  // While this is switched off, the bounds and the transformation cache both stay as they were, so
  // neither reflects an edit until setAutoRecalc(true).
  if (autoRecalc != 1) return;
  cellBox_s box;
  unsigned p = 0;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++, p++) {
        // An EMPTY cell must not keep a colour, since operator== and isMember compare whole bytes
        // and would tell two empty cells apart.
        if (stateOf(space[p]) == EMPTY)
          space[p] = 0;
        else
          box.add(x, y, z);
      }
  if (box.any) {
    bx1 = box.x1, by1 = box.y1, bz1 = box.z1;
    bx2 = box.x2, by2 = box.y2, bz2 = box.z2;
  } else {
    bx1 = bx2 = by1 = by2 = bz1 = bz2 = 0;
  }
  clearTransformCache();
}

void voxel_c::setAutoRecalc(bool on) {
  autoRecalc = on ? 1 : 0;
  if (on) recalcBoundingBox();
}

void voxel_c::computeTransformation(unsigned char trans, bool box) const {
  // The turn is done on a copy, since transform changes the object it is called on. Only the
  // requested part is stored; a refused turn marks both parts, which spares the other query a
  // second attempt.
  std::unique_ptr<voxel_c> copy(gt->getVoxel(this));
  int32_t* entry = &transformCache[TRANSFORM_ENTRY * size_t(trans)];
  if (!copy->transform(trans)) {
    // Neither part can be computed for a turn the grid refuses.
    entry[TRANSFORM_HOTSPOT] = TRANSFORM_IMPOSSIBLE;
    entry[TRANSFORM_BOX] = TRANSFORM_IMPOSSIBLE;
  } else if (box) {
    const uint32_t bounds[6] = {copy->bx1, copy->bx2, copy->by1, copy->by2, copy->bz1, copy->bz2};
    for (unsigned i = 0; i < 6; i++) entry[TRANSFORM_BOX + i] = int32_t(bounds[i]);
  } else {
    entry[TRANSFORM_HOTSPOT] = copy->hx;
    entry[TRANSFORM_HOTSPOT + 1] = copy->hy;
    entry[TRANSFORM_HOTSPOT + 2] = copy->hz;
  }
}

bool voxel_c::getHotspot(unsigned char trans, int* x, int* y, int* z) const {
  zx_assert(trans < gt->getSymmetries()->getNumTransformationsMirror());
  zx_assert(x && y && z);
  const int32_t* entry = &transformCache[TRANSFORM_ENTRY * size_t(trans)];
  // Fills the entry in place without resizing the table, so the pointer taken above stays valid.
  if (entry[TRANSFORM_HOTSPOT] == TRANSFORM_UNKNOWN) computeTransformation(trans, false);
  if (entry[TRANSFORM_HOTSPOT] == TRANSFORM_IMPOSSIBLE) return false;
  *x = entry[TRANSFORM_HOTSPOT];
  *y = entry[TRANSFORM_HOTSPOT + 1];
  *z = entry[TRANSFORM_HOTSPOT + 2];
  return true;
}

bool voxel_c::getBoundingBox(unsigned char trans, int* x1, int* y1, int* z1, int* x2, int* y2, int* z2) const {
  zx_assert(trans < gt->getSymmetries()->getNumTransformationsMirror());
  const int32_t* entry = &transformCache[TRANSFORM_ENTRY * size_t(trans)];
  if (entry[TRANSFORM_BOX] == TRANSFORM_UNKNOWN) computeTransformation(trans, true);
  if (entry[TRANSFORM_BOX] == TRANSFORM_IMPOSSIBLE) return false;
  // Listed in the cache's order, minimum and maximum paired for each axis, unlike the parameters.
  // Null pointers are skipped, so a caller can ask for single bounds.
  int* out[6] = {x1, x2, y1, y2, z1, z2};
  for (unsigned i = 0; i < 6; i++)
    if (out[i]) *out[i] = entry[TRANSFORM_BOX + i];
  return true;
}

symmetries_t voxel_c::selfSymmetries() const {
  // Computed once and kept. Methods that change the arrangement of the cells have to reset it
  // themselves, because recalcBoundingBox does not.
  if (selfSymmetry == SYMMETRY_UNKNOWN) selfSymmetry = gt->getSymmetries()->calculateSymmetry(this);
  return selfSymmetry;
}

// ---------------------------------------------------------------- whole-box edits

void voxel_c::replaceSpace(uint32_t x, uint32_t y, uint32_t z, std::vector<voxel_type>&& cells) {
  sx = x;
  sy = y;
  sz = z;
  voxels = uint32_t(cells.size());
  space = std::move(cells);
  // Needs the new sizes and cells in place, since it walks sx × sy × sz cells of space. The
  // self-symmetry is left alone, for the caller to decide.
  recalcBoundingBox();
}

void voxel_c::resize(unsigned int x, unsigned int y, unsigned int z, voxel_type fill) {
  if (x == sx && y == sy && z == sz) return;
  std::vector<voxel_type> cells(cellCount(x, y, z), fill);
  unsigned cx = std::min(sx, x), cy = std::min(sy, y), cz = std::min(sz, z);
  unsigned kept = 0;
  for (unsigned k = 0; k < cz; k++)
    for (unsigned j = 0; j < cy; j++)
      for (unsigned i = 0; i < cx; i++) {
        voxel_type v = space[getIndex(i, j, k)];
        cells[i + x * (j + y * k)] = v;
        kept += stateOf(v) != EMPTY;
      }
  // Cells cut off change the shape, so its symmetry must be found again.
  if (kept != voxels - countState(EMPTY)) selfSymmetry = SYMMETRY_UNKNOWN;
  replaceSpace(x, y, z, std::move(cells));
}

void voxel_c::translate(int dx, int dy, int dz, voxel_type fill) {
  std::vector<voxel_type> cells(voxels, fill);
  bool lost = false;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        int64_t tx = int64_t(x) + dx, ty = int64_t(y) + dy, tz = int64_t(z) + dz;
        voxel_type v = space[getIndex(x, y, z)];
        if (tx >= 0 && ty >= 0 && tz >= 0 && tx < sx && ty < sy && tz < sz)
          cells[tx + sx * (ty + sy * tz)] = v;
        else if (stateOf(v) != EMPTY)
          lost = true;
      }
  // Moving alone keeps the arrangement of the cells, so a known symmetry is dropped only when a
  // non-empty cell fell outside the box.
  if (lost) selfSymmetry = SYMMETRY_UNKNOWN;
  space = std::move(cells);
  recalcBoundingBox();
  hx += dx;
  hy += dy;
  hz += dz;
}

void voxel_c::copy(const voxel_c* orig) {
  if (orig != this) {
    space = orig->space;
    sx = orig->sx;
    sy = orig->sy;
    sz = orig->sz;
    voxels = orig->voxels;
    bx1 = orig->bx1;
    bx2 = orig->bx2;
    by1 = orig->by1;
    by2 = orig->by2;
    bz1 = orig->bz1;
    bz2 = orig->bz2;
    selfSymmetry = orig->selfSymmetry;
    weight = orig->weight;
  }
  // The name is cleared even when a shape is copied onto itself. Hotspot, grid type and
  // recalculation switch are not taken over from orig.
  name.clear();
  clearTransformCache();
}

void voxel_c::setHotspot(int x, int y, int z) {
  hx = x;
  hy = y;
  hz = z;
  // Marks only the first hotspot value of each entry, the one getHotspot tests. The box parts are
  // kept, as they describe the cells and not the hotspot.
  for (size_t t = TRANSFORM_HOTSPOT; t < transformCache.size(); t += TRANSFORM_ENTRY)
    transformCache[t] = TRANSFORM_UNKNOWN;
}

// ---------------------------------------------------------------- comparison

bool voxel_c::hasNoContents() const {
  if (bx2 < bx1 || by2 < by1 || bz2 < bz1) return true;
  // Catches a box without cells, where bounds of 0..0 already reach past a size of 0, and so keeps
  // getState on the next line inside the box.
  if (bx2 >= sx || by2 >= sy || bz2 >= sz) return true;
  return bx1 == bx2 && by1 == by2 && bz1 == bz2 && getState(bx1, by1, bz1) == EMPTY;
}

bool voxel_c::identicalInBB(const voxel_c* op, bool includeColors) const {
  // Boxes without a non-empty cell (inverted, or one empty cell) all hold
  // the same nothing, whatever their extents.
  bool none = hasNoContents(), opNone = op->hasNoContents();
  if (none || opNone) return none && opNone;
  if (bx2 - bx1 != op->bx2 - op->bx1 || by2 - by1 != op->by2 - op->by1 || bz2 - bz1 != op->bz2 - op->bz1)
    return false;
  // Differing bits are found by XOR and then masked: 21 and 1 differ in 20, which 0xFF keeps and 3
  // removes, so these cells match when colours are ignored.
  voxel_type mask = includeColors ? 0xFF : 3;
  for (unsigned z = 0; z <= bz2 - bz1; z++)
    for (unsigned y = 0; y <= by2 - by1; y++)
      for (unsigned x = 0; x <= bx2 - bx1; x++)
        if ((get(bx1 + x, by1 + y, bz1 + z) ^ op->get(op->bx1 + x, op->by1 + y, op->bz1 + z)) & mask)
          return false;
  return true;
}

bool voxel_c::identicalWithRots(const voxel_c* op, bool includeMirror, bool includeColors) const {
  const symmetries_c* sym = gt->getSymmetries();
  unsigned n = includeMirror ? sym->getNumTransformationsMirror() : sym->getNumTransformations();
  for (unsigned t = 0; t < n; t++) {
    std::unique_ptr<voxel_c> turned(gt->getVoxel(op));
    if (turned->transform(t) && identicalInBB(turned.get(), includeColors)) return true;
  }
  return false;
}

unsigned char voxel_c::getMirrorTransform(const voxel_c* op) const {
  const symmetries_c* sym = gt->getSymmetries();
  // Mirroring transformations are numbered after the plain ones, so the search starts there, and
  // the 0 returned on failure cannot be mistaken for a mirrored turn.
  for (unsigned t = sym->getNumTransformations(); t < sym->getNumTransformationsMirror(); t++) {
    std::unique_ptr<voxel_c> turned(gt->getVoxel(this));
    if (turned->transform(t) && turned->identicalInBB(op, true)) return (unsigned char)t;
  }
  return 0;
}

bool voxel_c::operator==(const voxel_c& op) const {
  return sx == op.sx && sy == op.sy && sz == op.sz && space == op.space;
}

// ---------------------------------------------------------------- connectivity

int voxel_c::findRoot(int* tree, int i) {
  // Path halving keeps the trees shallow; only the partition matters.
  while (tree[i] >= 0) {
    // A negative entry marks a root. If 5 points to 3, 3 to 1, and 1 is the root, entry 5 is
    // redirected to 1 and the walk ends there.
    if (tree[tree[i]] >= 0) tree[i] = tree[tree[i]];
    i = tree[i];
  }
  return i;
}

bool voxel_c::isMember(int x, int y, int z, bool inverse, voxel_type value) const {
  // A coordinate that validCoordinate rejects is no member even with inverse set. The whole byte
  // is compared, so value 1 does not match a coloured FILLED cell.
  return validCoordinate(x, y, z) && ((get(x, y, z) == value) != inverse);
}

void voxel_c::unionFind(int* tree, char type, bool inverse, voxel_type value, bool outsideZ) const {
  // The tree needs voxels + 1 places: the last stands for the space outside the box, treated as
  // value 0. It is a member for value 0 without inverse, or for another value with inverse.
  std::fill(tree, tree + voxels + 1, -1);
  const int outside = int(voxels);
  const bool outsideMember = (value == 0) != inverse;
  for (unsigned x = 0; x < sx; x++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned z = 0; z < sz; z++) {
        if (!isMember(x, y, z, inverse, value)) continue;
        const int root = findRoot(tree, getIndex(x, y, z));
        for (int kind = 0; kind <= type; kind++) {
          int nx, ny, nz;
          for (unsigned i = 0; getNeighbor(i, kind, x, y, z, &nx, &ny, &nz); i++) {
            int other;
            if (nx < 0 || ny < 0 || nz < 0 || unsigned(nx) >= sx || unsigned(ny) >= sy || unsigned(nz) >= sz) {
              // With outsideZ false, steps past the lower and upper z borders do not link to the
              // outside, while those past the x and y borders still do.
              if (!outsideMember || (!outsideZ && (nz < 0 || unsigned(nz) >= sz))) continue;
              other = outside;
            } else {
              // Skips a neighbour with no smaller coordinate, since that pair is joined from the
              // other side: (1,1,0) skips (2,1,0), which later meets (1,1,0). Pairs with mixed
              // differences are seen twice, which changes nothing.
              if (nx >= int(x) && ny >= int(y) && nz >= int(z)) continue;
              if (!isMember(nx, ny, nz, inverse, value)) continue;
              other = getIndex(nx, ny, nz);
            }
            int r = findRoot(tree, other);
            // Hangs the other group under root and not the reverse, so the root found before the
            // loops stays valid for the remaining neighbours of this cell.
            if (r != root) tree[r] = root;
          }
        }
      }
}

bool voxel_c::connected(char type, bool inverse, voxel_type value, bool outsideZ) const {
  std::vector<int> tree(size_t(voxels) + 1);
  unionFind(tree.data(), type, inverse, value, outsideZ);
  int root = -1;
  for (unsigned x = 0; x < sx; x++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned z = 0; z < sz; z++) {
        if (!isMember(x, y, z, inverse, value)) continue;
        int r = findRoot(tree.data(), getIndex(x, y, z));
        if (root == -1)
          root = r;
        else if (r != root)
          return false;
      }
  const bool outsideMember = (value == 0) != inverse;
  // When the outside is a member, the cells must also be linked to it: asked for value 0, an
  // enclosed cavity gives false. Without member cells root is still -1 and the answer is true.
  if (outsideMember && root != -1) return findRoot(tree.data(), int(voxels)) == root;
  return true;
}

void voxel_c::fillHoles(char type) {
  std::vector<int> tree(size_t(voxels) + 1);
  // Groups the cells whose byte is not exactly 1, with the outside as a further member. A group
  // that does not reach the outside is enclosed and gets filled.
  unionFind(tree.data(), type, true, 1, true);
  const int outsideRoot = findRoot(tree.data(), int(voxels));
  bool changed = false;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        if (!isMember(x, y, z, true, 1)) continue;
        unsigned p = getIndex(x, y, z);
        if (findRoot(tree.data(), p) == outsideRoot) continue;
        space[p] = 1;
        changed = true;
      }
  if (changed) {
    recalcBoundingBox();
    selfSymmetry = SYMMETRY_UNKNOWN;
  }
}

bool voxel_c::neighbour(unsigned int p, voxel_type value) const {
  zx_assert(p<voxels);
  unsigned x = p % sx, y = (p / sx) % sy, z = p / (sx * sy);
  zx_assert(x + sx * (y + sy * z) == p);
  const unsigned layer = sx * sy;
  // Looks in the six box directions without asking getNeighbor. The coordinate tests stop a step
  // across a row's end: with sx = 4, cell 3 must not look at cell 4, which begins the next row.
  return (x > 0 && space[p - 1] == value) || (x + 1 < sx && space[p + 1] == value) ||
         (y > 0 && space[p - sx] == value) || (y + 1 < sy && space[p + sx] == value) ||
         (z > 0 && space[p - layer] == value) || (z + 1 < sz && space[p + layer] == value);
}

// ---------------------------------------------------------------- bulk edits

bool voxel_c::onSurface(unsigned int x, unsigned int y, unsigned int z) const {
  int nx, ny, nz;
  for (unsigned i = 0; getNeighbor(i, 0, x, y, z, &nx, &ny, &nz); i++)
    if (isEmpty2(nx, ny, nz)) return true;
  return false;
}

void voxel_c::actionOnSpace(VoxelAction action, bool inside) {
  bool changed = false;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++) {
        unsigned p = getIndex(x, y, z);
        // With inside set, the cells without an open face are edited, otherwise those with one.
        // Editing in place does not disturb the test of later cells, since none of the actions
        // makes a cell EMPTY.
        if (stateOf(space[p]) == EMPTY || onSurface(x, y, z) == inside) continue;
        voxel_type before = space[p];
        switch (action) {
          case ACT_FIXED: space[p] = (space[p] & 0xFC) | FILLED; break;
          case ACT_VARIABLE: space[p] = (space[p] & 0xFC) | VARIABLE; break;
          case ACT_DECOLOR: space[p] &= 3; break;
        }
        changed |= space[p] != before;
      }
  if (changed) {
    recalcBoundingBox();
    selfSymmetry = SYMMETRY_UNKNOWN;
  }
}

bool voxel_c::unionintersect(const voxel_c* va, int x1, int y1, int z1, const voxel_c* vb, int x2, int y2,
                             int z2) {
  auto apart = [](int64_t minA, int64_t maxA, int64_t minB, int64_t maxB) { return maxA < minB || maxB < minA; };
  if (apart(x1 + int64_t(va->bx1), x1 + int64_t(va->bx2), x2 + int64_t(vb->bx1), x2 + int64_t(vb->bx2)) ||
      apart(y1 + int64_t(va->by1), y1 + int64_t(va->by2), y2 + int64_t(vb->by1), y2 + int64_t(vb->by2)) ||
      apart(z1 + int64_t(va->bz1), z1 + int64_t(va->bz2), z2 + int64_t(vb->bz1), z2 + int64_t(vb->bz2)))
    return false;
  auto extent = [](uint32_t own, int64_t a, int64_t b) {
    return uint32_t(std::max<int64_t>({int64_t(own), a, b}));
  };
  // The box grows where the shifted shapes reach past it and does not shrink: own size 4, a width
  // of 3 placed at 2 and a width of 2 at 0 give 5. Parts at negative coordinates are left out.
  uint32_t nx = extent(sx, x1 + int64_t(va->sx), x2 + int64_t(vb->sx));
  uint32_t ny = extent(sy, y1 + int64_t(va->sy), y2 + int64_t(vb->sy));
  uint32_t nz = extent(sz, z1 + int64_t(va->sz), z2 + int64_t(vb->sz));
  if (nx != sx || ny != sy || nz != sz) resize(nx, ny, nz, 0);
  auto filledAt = [](const voxel_c* v, int64_t x, int64_t y, int64_t z) {
    return x >= 0 && y >= 0 && z >= 0 && x < v->sx && y < v->sy && z < v->sz && v->getState(x, y, z) == FILLED;
  };
  bool any = false;
  for (unsigned z = 0; z < sz; z++)
    for (unsigned y = 0; y < sy; y++)
      for (unsigned x = 0; x < sx; x++)
        if (filledAt(va, int64_t(x) - x1, int64_t(y) - y1, int64_t(z) - z1) &&
            filledAt(vb, int64_t(x) - x2, int64_t(y) - y2, int64_t(z) - z2)) {
          // Adds to what the shape already holds: its other cells are kept, and a cell hit here
          // becomes plain FILLED without colour.
          space[getIndex(x, y, z)] = FILLED;
          any = true;
        }
  if (any) {
    recalcBoundingBox();
    selfSymmetry = SYMMETRY_UNKNOWN;
  }
  return any;
}

// ---------------------------------------------------------------- file element

void voxel_c::save(xmlWriter_c& xml) const {
  xml.newTag("voxel");
  xml.newAttrib("x", (unsigned long)sx);
  xml.newAttrib("y", (unsigned long)sy);
  xml.newAttrib("z", (unsigned long)sz);
  if (hx != 0) xml.newAttrib("hx", (long)hx);
  if (hy != 0) xml.newAttrib("hy", (long)hy);
  if (hz != 0) xml.newAttrib("hz", (long)hz);
  if (weight != 1) xml.newAttrib("weight", (long)weight);
  if (!name.empty()) xml.newAttrib("name", name);
  xml.newAttrib("type", (long)0);
  std::ostream& str = xml.addContent();
  static const char stateChar[4] = {'_', '#', '+', '?'};
  for (voxel_type v : space) {
    // The state picks the character, and a colour other than 0 follows as a number: bytes 0, 1 and
    // 21 are written as _##5.
    str << stateChar[stateOf(v)];
    if (stateOf(v) != EMPTY && (v >> 2) != 0) str << unsigned(v >> 2);
  }
  xml.endTag("voxel");
}

voxel_c::voxel_c(xmlParser_c& xml, const gridType_c* g)
    : gt(requireGrid(g)), sx(0), sy(0), sz(0), voxels(0), bx1(0), bx2(0), by1(0), by2(0), bz1(0), bz2(0),
      autoRecalc(0), selfSymmetry(SYMMETRY_UNKNOWN), hx(0), hy(0), hz(0), weight(1) {
  xml.require(xmlParser_c::START_TAG, "voxel");

  auto requiredSize = [&xml](const char* attribute, const char* message) {
    std::string text = xml.getAttributeValue(attribute);
    if (text.empty()) xml.exception(message);
    // A negative text is held at -1 and turned into the greatest 32-bit size, which the
    // MAX_DIMENSION test below refuses.
    int64_t v = leadingNumber(text, -1, std::numeric_limits<uint32_t>::max());
    return v < 0 ? std::numeric_limits<uint32_t>::max() : uint32_t(v);
  };
  sx = requiredSize("x", "voxel space requires 'x' attribute");
  sy = requiredSize("y", "voxel space requires 'y' attribute");
  sz = requiredSize("z", "voxel space requires 'z' attribute");

  std::string typeText = xml.getAttributeValue("type");
  if (typeText.empty()) xml.exception("voxel space requires 'type' attribute");
  int64_t type = leadingNumber(typeText, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());

  if (sx > MAX_DIMENSION || sy > MAX_DIMENSION || sz > MAX_DIMENSION) xml.exception("voxel space dimension too large");
  // With each size at most 65536 the product is at most 2^48, so it is exact in 64 bits; below
  // this cap the 32-bit product on the next line is exact too.
  if (uint64_t(sx) * sy * sz > MAX_READ_VOXELS) xml.exception("voxel space too large");
  voxels = sx * sy * sz;

  auto signedAttribute = [&xml](const char* attribute, int32_t otherwise) {
    std::string text = xml.getAttributeValue(attribute);
    if (text.empty()) return otherwise;
    return int32_t(leadingNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  hx = signedAttribute("hx", 0);
  hy = signedAttribute("hy", 0);
  hz = signedAttribute("hz", 0);
  name = xml.getAttributeValue("name");
  weight = signedAttribute("weight", 1);

  space.assign(voxels, 0);

  xml.next();
  // A shape without cells is written with empty content.
  bool emptyShape = voxels == 0 && xml.getEventType() == xmlParser_c::END_TAG;
  if (!emptyShape) {
    if (xml.getEventType() != xmlParser_c::TEXT) xml.exception("voxel space requires content");
    std::string text = xml.getText();
    if (!text.empty()) {
      if (type != 0) xml.exception("unknown voxel type");
      readContent(xml, text);
    }
  }

  selfSymmetry = SYMMETRY_UNKNOWN;
  initTransformCache();
  // Recalculation was off while reading, so the bounds are found in a single scan here. The scan
  // also removes a colour given to an EMPTY cell.
  setAutoRecalc(true);

  if (!emptyShape) xml.next();
  xml.require(xmlParser_c::END_TAG, "voxel");
}

void voxel_c::readContent(xmlParser_c& xml, const std::string& text) {
  unsigned c = 0;
  unsigned v = 0;
  for (char ch : text) {
    // Digits build a number for the cell before them: in #12 the cell gets colour 1 and then 12,
    // so its byte goes from 1 to 5 to 49.
    v *= 10;
    if (ch == '_' || ch == '#' || ch == '+') {
      // xml.exception has to leave the function, because the next line writes space[c].
      if (c >= voxels) xml.exception("too many voxels defined for voxelspace");
      space[c] = ch == '_' ? EMPTY : ch == '#' ? FILLED : VARIABLE;
      v = 0;
      c++;
    } else if (ch >= '0' && ch <= '9') {
      v += ch - '0';
      // Testing after each digit keeps v small enough that the multiplication by 10 cannot
      // overflow.
      if (v > 63) xml.exception("constraint color too big > 63");
      // Digits ahead of the first cell have no cell to colour and are ignored.
      if (c > 0) space[c - 1] = stateOf(space[c - 1]) | (v << 2);
    } else {
      xml.exception("unrecognised character in piece voxel space");
    }
  }
  if (c < voxels) xml.exception("not enough voxels defined for voxelspace");
}
