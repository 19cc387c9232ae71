#include "assembly.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <source_location>

#include "assertion.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "voxel.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// Orders placements by transformation (unsigned), then x, y and z (signed).
int comparePlacements(const placement_c& a, const placement_c& b) {
  if (a.transformation != b.transformation) return a.transformation < b.transformation ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.z != b.z) return a.z < b.z ? -1 : 1;
  return 0;
}

struct point_t {
  int x, y, z;
};

point_t operator+(point_t a, point_t b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
point_t operator-(point_t a, point_t b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Hotspot and lower bounding-box corner of a shape after a transformation.
bool hotspot(const voxel_c* s, unsigned char t, point_t& p) { return s->getHotspot(t, &p.x, &p.y, &p.z); }
bool lowerCorner(const voxel_c* s, unsigned char t, point_t& p) {
  return s->getBoundingBox(t, &p.x, &p.y, &p.z, nullptr, nullptr, nullptr);
}

// The offset B(s, t) - H(s, t) from a piece's hotspot to the lower corner of
// its cells.
bool cornerOffset(const voxel_c* s, unsigned char t, point_t& off) {
  point_t h, b;
  if (!hotspot(s, t, h) || !lowerCorner(s, t, b)) return false;
  off = b - h;
  return true;
}

// The smallest transformation that gives the shape the same cells as t.
unsigned char minimized(const voxel_c* s, unsigned char t) {
  return s->getGridType()->getSymmetries()->minimizeTransformation(s->selfSymmetries(), t);
}

// Where shape `to` goes when it takes over the cells that shape `from`
// covers at pl, turned by `turn` after pl's transformation: both keep the
// lower corner of those cells. False when a needed transformation does not
// exist.
bool partnerPlacement(const symmetries_c* sym, const voxel_c* from, const placement_c& pl, const voxel_c* to,
                      unsigned char turn, placement_c& out) {
  point_t off;
  if (!cornerOffset(from, pl.transformation, off)) return false;
  const point_t corner = point_t{pl.x, pl.y, pl.z} + off;
  const unsigned char t = sym->transAdd(turn, pl.transformation);
  if (t == UNPLACED_TRANS) return false;
  const unsigned char m = minimized(to, t);
  if (!cornerOffset(to, m, off)) return false;
  const point_t pos = corner - off;
  out = placement_c(m, pos.x, pos.y, pos.z);
  return true;
}

// The shift that moves the result, turned by trans, back onto the cells of
// the unturned one. False when the result cannot take trans.
bool resultShift(const voxel_c* res, unsigned char trans, point_t& shift) {
  point_t resHotspot, resCorner, turnedCorner;
  if (!hotspot(res, trans, resHotspot)) return false;
  if (!lowerCorner(res, trans, turnedCorner) || !lowerCorner(res, 0, resCorner)) return false;
  point_t p = {res->getHx(), res->getHy(), res->getHz()};
  res->transformPoint(&p.x, &p.y, &p.z, trans);
  shift = resHotspot - p + resCorner - turnedCorner;
  return true;
}

// Turns the placed entry pl of a piece of the given shape with the whole
// assembly, keeping its transformation the smallest one that gives the same
// cells. False when a needed transformation does not exist.
bool turnPlacement(const symmetries_c* sym, const voxel_c* res, const voxel_c* shape, unsigned char trans,
                   point_t shift, placement_c& pl) {
  point_t pos = {pl.x, pl.y, pl.z};
  res->transformPoint(&pos.x, &pos.y, &pos.z, trans);
  pos = pos + shift;
  unsigned char t = sym->transAdd(pl.transformation, trans);
  if (t == UNPLACED_TRANS) return false;
  const unsigned char m = minimized(shape, t);
  if (m != t) {
    point_t offT, offM;
    if (!cornerOffset(shape, t, offT) || !cornerOffset(shape, m, offM)) return false;
    pos = pos + offT - offM;
    t = m;
  }
  pl = placement_c(t, pos.x, pos.y, pos.z);
  return true;
}

// Calls f(part, first, placedCount) for each part's run of pieces, with
// placedCount the number of placed entries before the first unplaced one,
// until f answers false.
template <class F>
void forEachRun(const std::vector<placement_c>& placements, const problem_c& puz, F f) {
  size_t first = 0;
  for (unsigned int part = 0; part < puz.parts.size(); part++) {
    const size_t end = std::min<size_t>(first + puz.getPartMaximum(part), placements.size());
    unsigned int placed = 0;
    while (first + placed < end && placements[first + placed].transformation != UNPLACED_TRANS) placed++;
    if (!f(part, static_cast<unsigned int>(first), placed)) return;
    first += puz.getPartMaximum(part);
  }
}

// Decides the duplicate test for one transformation from the pivot entry
// alone where that is enough, so most variants are never built. It follows
// where the pivot ends up, which needs a pivot whose part has one piece (no
// sorting moves it) in an assembly of rotations; with a mirrored
// transformation it only rules variants out, because the built variant may
// still be dropped.
class pivotProbe {
public:
  enum verdict_t { SMALLER, NOT_SMALLER, UNDECIDED };

  pivotProbe(const std::vector<placement_c>& placements, const symmetries_c* sym, const problem_c& puz,
             unsigned int pivot, const mirrorInfo_c* mir)
      : sym(sym), res(getResultShape(puz)), own(UNPLACED_TRANS, 0, 0, 0), partner(UNPLACED_TRANS, 0, 0, 0) {
    if (pivot >= placements.size() || placements[pivot].transformation == UNPLACED_TRANS) return;
    const unsigned int n = sym->getNumTransformations();
    for (const placement_c& p : placements)
      if (p.transformation != UNPLACED_TRANS && p.transformation >= n) return;
    const unsigned int part = puz.getPartIdToPieceId(pivot);
    if (puz.getPartMaximum(part) != 1) return;
    own = placements[pivot];
    shape = puz.getPartShape(part);

    unsigned int b, back;
    unsigned char t;
    hasPartner = mir && mir->getPieceInfo(pivot, &b, &pairTrans);
    if (hasPartner) {
      // a list whose pairs do not point back is left to the full test and its checks
      if (b >= placements.size() || !mir->getPieceInfo(b, &back, &t) || back != pivot) return;
      const unsigned int partnerPart = puz.getPartIdToPieceId(b);
      if (puz.getPartMaximum(partnerPart) != 1) return;
      partner = placements[b];
      partnerShape = puz.getPartShape(partnerPart);
    }
    usable = true;
  }

  verdict_t verdict(unsigned char trans) const {
    if (!usable) return UNDECIDED;
    if (trans == 0) return NOT_SMALLER;  // the identity is the assembly itself
    // A mirrored variant may still be dropped, so it is only ruled out here.
    const bool mirrored = trans >= sym->getNumTransformations();
    // The transformation is compared first: the position is worked out only on a tie.
    const std::optional<unsigned char> t = finalTransformation(trans);
    if (!t) return UNDECIDED;
    if (*t != own.transformation) return *t > own.transformation ? NOT_SMALLER : mirrored ? UNDECIDED : SMALLER;
    placement_c turned = own;
    if (!finalPlacement(trans, turned)) return UNDECIDED;
    const int c = comparePlacements(turned, own);
    return c > 0 ? NOT_SMALLER : c < 0 && !mirrored ? SMALLER : UNDECIDED;
  }

private:
  // The smallest transformation giving the shape the cells of t followed by
  // trans; UNPLACED_TRANS when the combination does not exist.
  unsigned char turnedTransformation(const voxel_c* s, unsigned char t, unsigned char trans) const {
    const unsigned char u = sym->transAdd(t, trans);
    return u == UNPLACED_TRANS ? UNPLACED_TRANS : minimized(s, u);
  }

  // The pivot entry's transformation in the turned variant: UNPLACED_TRANS
  // when the pivot ends up unplaced or the variant is dropped, none when
  // only the full test can tell. Under a mirrored transformation the mirror
  // pass may hand the pivot's entry to its partner.
  std::optional<unsigned char> finalTransformation(unsigned char trans) const {
    const unsigned int n = sym->getNumTransformations();
    const unsigned char m = turnedTransformation(shape, own.transformation, trans);
    if (m == UNPLACED_TRANS) return std::nullopt;
    if (trans < n) return m;
    if (m < n) return hasPartner ? std::nullopt : std::optional<unsigned char>(m);
    // Without a partner the pass stops at the pivot at the latest and the
    // variant, still mirrored, is dropped; an unplaced partner takes over
    // the pivot's cells.
    if (!hasPartner || partner.transformation == UNPLACED_TRANS) return UNPLACED_TRANS;
    const unsigned char mb = turnedTransformation(partnerShape, partner.transformation, trans);
    if (mb == UNPLACED_TRANS || mb < n) return std::nullopt;
    const unsigned char u = sym->transAdd(pairTrans, mb);
    if (u == UNPLACED_TRANS) return std::nullopt;
    return minimized(shape, u);
  }

  // The whole pivot entry in the turned variant, for a transformation that
  // finalTransformation answered with a placed one.
  bool finalPlacement(unsigned char trans, placement_c& turned) const {
    point_t shift;
    if (!resultShift(res, trans, shift)) return false;
    if (trans < sym->getNumTransformations() || !hasPartner)
      return turnPlacement(sym, res, shape, trans, shift, turned);
    placement_c p = partner;
    return turnPlacement(sym, res, partnerShape, trans, shift, p) &&
           partnerPlacement(sym, partnerShape, p, shape, pairTrans, turned);
  }

  const symmetries_c* sym;
  const voxel_c* res;
  bool usable = false;
  placement_c own;
  const voxel_c* shape = nullptr;
  bool hasPartner = false;
  unsigned char pairTrans = 0;
  placement_c partner;
  const voxel_c* partnerShape = nullptr;
};

void assemblyError(xmlParser_c& pars, const char* message) { pars.exception(message); }

}  // namespace

// ----------------------------------------------------------- mirrorInfo_c

void mirrorInfo_c::addPieces(unsigned int p1, unsigned int p2, unsigned char trans) {
  entries.push_back({p1, p2, trans});
}

bool mirrorInfo_c::getPieceInfo(unsigned int p, unsigned int* p2, unsigned char* trans) const {
  for (const entry& e : entries) {
    if (e.piece1 == p) {
      *p2 = e.piece2;
      *trans = e.transformation;
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------- assembly_c

assembly_c::assembly_c(const symmetries_c* s) : sym(s) {}

assembly_c::assembly_c(const assembly_c* orig) : placements(orig->placements), sym(orig->sym) {}

assembly_c::assembly_c(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt) : sym(gt->getSymmetries()) {
  pars.require(xmlParser_c::START_TAG, "assembly");
  pars.next();
  // the writer gives an assembly of no pieces no text at all
  if (pieces == 0 && pars.getEventType() == xmlParser_c::END_TAG) {
    pars.require(xmlParser_c::END_TAG, "assembly");
    return;
  }
  pars.require(xmlParser_c::TEXT, "");
  const std::string text = pars.getText();
  pars.next();
  pars.require(xmlParser_c::END_TAG, "assembly");

  // fields x, y, z and transformation; values are collected in 64 bits and
  // refused once they leave the 32-bit range
  int field = 0;
  int64_t value[4] = {0, 0, 0, 0};
  int sign = 1;

  auto finishEntry = [&]() {
    int64_t t = value[3];
    if (t != UNPLACED_TRANS && (t < 0 || t >= sym->getNumTransformations()))
      assemblyError(pars, "transformations need to be between 0 and NUM_TRANSFORMATIONS");
    placements.emplace_back(static_cast<unsigned char>(t), static_cast<int>(value[0]), static_cast<int>(value[1]),
                            static_cast<int>(value[2]));
    field = 0;
    std::fill(value, value + 4, 0);
    sign = 1;
  };

  for (char c : text) {
    if (c == ' ') {
      if (field == 3) {
        finishEntry();
      } else {
        field++;
        sign = 1;
      }
    } else if (c == 'x' && field == 0) {
      field = 3;
      value[0] = value[1] = value[2] = 0;
      value[3] = UNPLACED_TRANS;
    } else if (c >= '0' && c <= '9') {
      value[field] = value[field] * 10 + sign * (c - '0');
      if (value[field] > std::numeric_limits<int32_t>::max() || value[field] < std::numeric_limits<int32_t>::min())
        assemblyError(pars, "number too large in assembly");
    } else if (c == '-') {
      if (value[field] != 0) assemblyError(pars, "assembly placements minus in number");
      sign = -1;
    } else {
      assemblyError(pars, "non number character found where number is expected");
    }
  }

  if (field != 3) assemblyError(pars, "not the right number of numbers in assembly");
  finishEntry();
  if (placements.size() != pieces) assemblyError(pars, "not the right number of placements in assembly");
}

void assembly_c::addPlacement(unsigned char tran, int x, int y, int z) {
  zx_assert(tran < sym->getNumTransformations());
  zx_assert(tran != UNPLACED_TRANS);
  placements.emplace_back(tran, x, y, z);
}

void assembly_c::addNonPlacement() { placements.emplace_back(UNPLACED_TRANS, 0, 0, 0); }

void assembly_c::save(xmlWriter_c& xml) const {
  xml.newTag("assembly");
  std::ostream& out = xml.addContent();
  for (size_t i = 0; i < placements.size(); i++) {
    const placement_c& p = placements[i];
    if (i) out << ' ';
    if (p.transformation == UNPLACED_TRANS)
      out << 'x';
    else
      out << p.x << ' ' << p.y << ' ' << p.z << ' ' << static_cast<unsigned int>(p.transformation);
  }
  xml.endTag("assembly");
}

unsigned char assembly_c::getTransformation(unsigned int num) const {
  zx_assert(num < placements.size());
  return placements[num].getTransformation();
}

int assembly_c::getX(unsigned int num) const {
  zx_assert(num < placements.size());
  zx_assert(placements[num].getTransformation() != UNPLACED_TRANS);
  return placements[num].getX();
}

int assembly_c::getY(unsigned int num) const {
  zx_assert(num < placements.size());
  zx_assert(placements[num].getTransformation() != UNPLACED_TRANS);
  return placements[num].getY();
}

int assembly_c::getZ(unsigned int num) const {
  zx_assert(num < placements.size());
  zx_assert(placements[num].getTransformation() != UNPLACED_TRANS);
  return placements[num].getZ();
}

bool assembly_c::isPlaced(unsigned int num) const { return getTransformation(num) != UNPLACED_TRANS; }

unsigned int assembly_c::placedCount() const {
  return static_cast<unsigned int>(std::count_if(placements.begin(), placements.end(), [](const placement_c& p) {
    return p.transformation != UNPLACED_TRANS;
  }));
}

void assembly_c::sort(const problem_c& puz) {
  forEachRun(placements, puz, [this](unsigned int, unsigned int first, unsigned int placed) {
    // runs are short: a bubble sort that stops after a pass without exchange
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (unsigned int i = first; i + 1 < first + placed; i++) {
        if (comparePlacements(placements[i], placements[i + 1]) > 0) {
          std::swap(placements[i], placements[i + 1]);
          swapped = true;
        }
      }
    }
    return true;
  });
}

bool assembly_c::transform(unsigned char trans, const problem_c& puz, const mirrorInfo_c* mir) {
  if (trans == 0) return true;
  zx_assert((trans < sym->getNumTransformations()) || mir);

  const voxel_c* res = getResultShape(puz);
  point_t shift;
  if (!resultShift(res, trans, shift)) return false;

  bool ok = true;
  forEachRun(placements, puz, [&](unsigned int part, unsigned int first, unsigned int placed) {
    const voxel_c* shape = puz.getPartShape(part);
    for (unsigned int i = first; i < first + placed; i++)
      if (!turnPlacement(sym, res, shape, trans, shift, placements[i])) return ok = false;
    return true;
  });
  if (!ok) return false;

  if (mir && !mirrorPass(puz, *mir)) return false;

  sort(puz);
  return true;
}

// Turns pieces that carry a mirrored transformation into their mirror
// partners, so that the variant is made of rotations again. False when a
// needed combination of transformations does not exist.
bool assembly_c::mirrorPass(const problem_c& puz, const mirrorInfo_c& mir) {
  bool ok = true;
  forEachRun(placements, puz, [&](unsigned int i, unsigned int first, unsigned int placed) {
    for (unsigned int p = first; p < first + placed; p++) {
      const unsigned char tv = placements[p].transformation;
      if (tv == UNPLACED_TRANS || tv < sym->getNumTransformations()) continue;

      // a piece without a partner ends the pass, leaving the rest as it is
      unsigned int b;
      unsigned char t;
      if (!mir.getPieceInfo(p, &b, &t)) return false;
      unsigned int p3;
      unsigned char t_inv;
      if (!mir.getPieceInfo(b, &p3, &t_inv)) zx_te("piece info could not be found", std::source_location::current());
      zx_assert(p3 == p);
      zx_assert(b < placements.size());

      const unsigned int i2 = puz.getPartIdToPieceId(b);
      const voxel_c* sv = puz.getPartShape(i);
      const voxel_c* sb = puz.getPartShape(i2);

      const unsigned char there = sym->transAdd(t, t_inv);
      const unsigned char back = sym->transAdd(t_inv, t);
      if (there == UNPLACED_TRANS || back == UNPLACED_TRANS) return ok = false;
      if (minimized(sv, there) != 0)
        zx_te("puz.getPartShape(i)->normalizeTransformation(sym->transAdd(t, t_inv)) == 0",
              std::source_location::current());
      if (minimized(sb, back) != 0)
        zx_te("puz.getPartShape(i2)->normalizeTransformation(sym->transAdd(t_inv, t)) == 0",
              std::source_location::current());

      placement_c newB(UNPLACED_TRANS, 0, 0, 0);
      if (!partnerPlacement(sym, sv, placements[p], sb, t_inv, newB)) return ok = false;

      if (placements[b].transformation == UNPLACED_TRANS) {
        // the partner takes over the cells of piece p
        placements[b] = newB;
        placements[p] = placement_c(UNPLACED_TRANS, 0, 0, 0);
        continue;
      }

      // both are placed: they swap places, each with a rotation
      const unsigned char p2t = placements[b].transformation;
      zx_assert(p2t >= sym->getNumTransformations());
      placement_c newP(UNPLACED_TRANS, 0, 0, 0);
      if (!partnerPlacement(sym, sb, placements[b], sv, t, newP)) return ok = false;
      placements[p] = newP;
      placements[b] = newB;
    }
    return true;
  });
  return ok;
}

bool assembly_c::compare(const assembly_c& b, unsigned int pivot) const {
  zx_assert(placements.size() == b.placements.size());
  if (pivot < placements.size()) {
    int c = comparePlacements(placements[pivot], b.placements[pivot]);
    if (c) return c < 0;
  }
  for (size_t i = 0; i < placements.size(); i++) {
    if (i == pivot) continue;
    int c = comparePlacements(placements[i], b.placements[i]);
    if (c) return c < 0;
  }
  return false;
}

bool assembly_c::containsMirroredPieces() const {
  const unsigned int n = sym->getNumTransformations();
  return std::any_of(placements.begin(), placements.end(), [n](const placement_c& p) {
    return p.transformation != UNPLACED_TRANS && p.transformation >= n;
  });
}

bool assembly_c::validSolution(const problem_c& puz) const {
  bool valid = true;
  forEachRun(placements, puz, [&](unsigned int part, unsigned int, unsigned int placed) {
    return valid = placed >= puz.getPartMinimum(part);
  });
  return valid;
}

bool assembly_c::smallerRotationExists(const problem_c& puz, unsigned int pivot, const mirrorInfo_c* mir,
                                       bool complete) const {
  const unsigned int n = sym->getNumTransformations();
  const unsigned int count = mir ? sym->getNumTransformationsMirror() : n;
  const symmetries_t resultSym = getResultShape(puz)->selfSymmetries();

  const pivotProbe probe(placements, sym, puz, pivot, mir);
  for (unsigned int t = 0; t < count; t++) {
    // the shifts of the complete test move the pivot, so only the plain test asks the probe
    if (!complete) {
      if (!sym->symmetrieContainsTransformation(resultSym, t)) continue;
      const pivotProbe::verdict_t v = probe.verdict(t);
      if (v == pivotProbe::SMALLER) return true;
      if (v == pivotProbe::NOT_SMALLER) continue;
    }
    assembly_c tmp(this);
    if (complete) {
      if (!tmp.transform(t, puz, mir)) continue;
    } else {
      zx_assert(tmp.transform(t, puz, mir));
    }
    // a mirrored variant counts only when it is made of rotations again
    if (t >= n && (tmp.containsMirroredPieces() || !tmp.validSolution(puz))) continue;
    if (complete ? smallerShiftExists(puz, tmp, pivot) : tmp.compare(*this, pivot)) return true;
  }
  return false;
}

// Tries every shift on the grid at which the turned copy tmp fits the
// result again; tmp is left as it was when no shift gives a smaller one.
bool assembly_c::smallerShiftExists(const problem_c& puz, assembly_c& tmp, unsigned int pivot) const {
  const std::unique_ptr<voxel_c> space = tmp.createSpace(puz);
  const voxel_c* res = getResultShape(puz);

  const int x0 = int(res->bbMinX()) - int(space->bbMinX()), x1 = int(res->bbMaxX()) - int(space->bbMaxX());
  const int y0 = int(res->bbMinY()) - int(space->bbMinY()), y1 = int(res->bbMaxY()) - int(space->bbMaxY());
  const int z0 = int(res->bbMinZ()) - int(space->bbMinZ()), z1 = int(res->bbMaxZ()) - int(space->bbMaxZ());

  for (int dx = x0; dx <= x1; dx++)
    for (int dy = y0; dy <= y1; dy++)
      for (int dz = z0; dz <= z1; dz++) {
        if (!space->onGrid(dx, dy, dz) || !fitsAt(puz, *space, dx, dy, dz)) continue;
        tmp.shift(dx, dy, dz);
        if (tmp.compare(*this, pivot)) return true;
        tmp.shift(-dx, -dy, -dz);
      }
  return false;
}

// Whether the space, moved by (dx, dy, dz), fits the result's cells and
// colour rules.
bool assembly_c::fitsAt(const problem_c& puz, const voxel_c& space, int dx, int dy, int dz) const {
  const voxel_c* res = getResultShape(puz);
  for (unsigned int z = space.bbMinZ(); z <= space.bbMaxZ(); z++)
    for (unsigned int y = space.bbMinY(); y <= space.bbMaxY(); y++)
      for (unsigned int x = space.bbMinX(); x <= space.bbMaxX(); x++) {
        const int rx = int(x) + dx, ry = int(y) + dy, rz = int(z) + dz;
        const bool inside = rx >= 0 && ry >= 0 && rz >= 0 && unsigned(rx) < res->getX() && unsigned(ry) < res->getY() &&
                            unsigned(rz) < res->getZ();
        const int resultState = inside ? res->getState(rx, ry, rz) : int(voxel_c::EMPTY);
        const unsigned int resultColor = inside ? res->getColor(rx, ry, rz) : 0;
        const int state = space.getState(x, y, z);
        if (state == voxel_c::FILLED && (!inside || resultState == voxel_c::EMPTY)) return false;
        if (state == voxel_c::EMPTY && resultState == voxel_c::FILLED) return false;
        if (!puz.placementAllowed(space.getColor(x, y, z), resultColor)) return false;
      }
  return true;
}

// Moves the placed pieces; unplaced entries keep their position 0, 0, 0.
void assembly_c::shift(int dx, int dy, int dz) {
  for (placement_c& p : placements) {
    if (p.transformation == UNPLACED_TRANS) continue;
    p.x += dx;
    p.y += dy;
    p.z += dz;
  }
}

std::unique_ptr<voxel_c> assembly_c::createSpace(const problem_c& puz) const {
  const gridType_c* gt = puz.puzzle.getGridType();

  struct piece_t {
    std::unique_ptr<voxel_c> shape;
    const placement_c* placement;
  };
  std::vector<piece_t> pieces;
  int64_t size[3] = {1, 1, 1};

  for (unsigned int i = 0; i < placements.size(); i++) {
    const placement_c& p = placements[i];
    if (p.transformation == UNPLACED_TRANS) continue;
    std::unique_ptr<voxel_c> copy(gt->getVoxel(puz.getPartShape(puz.getPartIdToPieceId(i))));
    bool transformOk = copy->transform(p.transformation);
    zx_assert(transformOk);
    size[0] = std::max<int64_t>(size[0], int64_t(p.x) - copy->getHx() + copy->getX());
    size[1] = std::max<int64_t>(size[1], int64_t(p.y) - copy->getHy() + copy->getY());
    size[2] = std::max<int64_t>(size[2], int64_t(p.z) - copy->getHz() + copy->getZ());
    pieces.push_back({std::move(copy), &p});
  }

  std::unique_ptr<voxel_c> space(gt->getVoxel(unsigned(size[0]), unsigned(size[1]), unsigned(size[2]), 0));
  space->setAutoRecalc(false);
  for (const piece_t& piece : pieces) {
    const voxel_c& s = *piece.shape;
    const placement_c& p = *piece.placement;
    for (unsigned int z = 0; z < s.getZ(); z++)
      for (unsigned int y = 0; y < s.getY(); y++)
        for (unsigned int x = 0; x < s.getX(); x++)
          if (s.getState(x, y, z) != voxel_c::EMPTY)
            space->set(x + p.x - s.getHx(), y + p.y - s.getHy(), z + p.z - s.getHz(), s.get(x, y, z));
  }
  // setting the cells has already forgotten the self-symmetry group
  space->setAutoRecalc(true);
  space->initHotspot();
  return space;
}

void assembly_c::exchangeShape(unsigned int s1, unsigned int s2) {
  zx_assert(s1 < placements.size());
  zx_assert(s2 < placements.size());
  std::swap(placements[s1], placements[s2]);
}

int assembly_c::comparePieces(const assembly_c* b) const {
  zx_assert(placements.size() == b->placements.size());
  for (size_t i = 0; i < placements.size(); i++) {
    const bool mine = placements[i].transformation != UNPLACED_TRANS;
    const bool theirs = b->placements[i].transformation != UNPLACED_TRANS;
    if (mine != theirs) return mine ? 1 : -1;
  }
  return 0;
}

void assembly_c::removePieces(unsigned int from, unsigned int cnt) {
  if (cnt == 0) return;
  zx_assert(from+cnt <= placements.size());
  for (unsigned int i = 0; i < cnt; i++) zx_assert(!isPlaced(from+i));
  placements.erase(placements.begin() + from, placements.begin() + from + cnt);
}

void assembly_c::addNonPlacedPieces(unsigned int from, unsigned int cnt) {
  if (cnt == 0) return;
  zx_assert(from <= placements.size());
  placements.insert(placements.begin() + from, cnt, placement_c(UNPLACED_TRANS, 0, 0, 0));
}
