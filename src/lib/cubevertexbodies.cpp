/*
 * Sorts the 256 occupancy masks of a 2 × 2 × 2 block into classes under the 48 cube symmetries and
 * picks the matching surface patch from a table. The first lookup builds the classification, and
 * later ones share it read-only. findBodyClass turns a mask into a table entry, selectBodyRow
 * picks that entry's row for a ratio, and canonicalSymmetry gives the map from the canonical
 * position back to the mask's own.
 */
#include "cubevertexbodies.h"

#include <atomic>

namespace {

// Each value must be the smallest of its symmetric images, since buildTables compares it with that
// minimum.
constexpr int CLASS_MASKS[VERTEX_BODY_CLASSES] = {1, 3, 7, 15, 23, 27, 31, 61, 63, 111, 126, 127};

constexpr int PERMUTATIONS[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

std::atomic<int> setups{0};

bool isClassMask(int mask) {
  for (int c : CLASS_MASKS)
    if (c == mask) return true;
  return false;
}

vertexBodyTables_s buildTables() {
  setups.fetch_add(1, std::memory_order_relaxed);
  vertexBodyTables_s t{};
  for (int j = 0; j < CUBE_SYMMETRIES; j++)
    for (int k = 0; k < 3; k++) {
      // The index splits into a permutation, j / 8, and three flip bits with axis 0 highest: j =
      // 13 gives permutation 1 and flips (1, 0, 1).
      t.cubeSymmetries[j].axis[k] = PERMUTATIONS[j / 8][k];
      t.cubeSymmetries[j].flip[k] = (j >> (2 - k)) & 1;
    }
  for (unsigned m = 0; m < 256; m++) {
    unsigned canonical = m;
    for (const cubeSymmetry_s& s : t.cubeSymmetries)
      if (s.mapMask(m) < canonical) canonical = s.mapMask(m);
    if (!isClassMask(int(canonical))) continue;
    t.canonicalClass[m] = int(canonical);
    // Mask 128 has the canonical mask 1; symmetry 7, three flips without a permutation, is the
    // first to carry 1 back to 128.
    for (int j = 0; j < CUBE_SYMMETRIES; j++)
      if (t.cubeSymmetries[j].mapMask(canonical) == m) {
        t.canonicalSymmetry[m] = j;
        break;
      }
  }
  return t;
}

}  // namespace

unsigned cubeSymmetry_s::mapMask(unsigned mask) const {
  unsigned image = 0;
  for (unsigned bit = 0; bit < 8; bit++) {
    if (!((mask >> bit) & 1)) continue;
    const unsigned c[3] = {(bit >> 2) & 1, (bit >> 1) & 1, bit & 1};
    unsigned d[3];
    for (int k = 0; k < 3; k++) d[k] = flip[k] ? 1 - c[axis[k]] : c[axis[k]];
    image |= 1u << (4 * d[0] + 2 * d[1] + d[2]);
  }
  return image;
}

void cubeSymmetry_s::mapPoint(const double p[3], double q[3]) const {
  for (int k = 0; k < 3; k++) q[k] = flip[k] ? 2 - p[axis[k]] : p[axis[k]];
}

int cubeSymmetry_s::orientationSign() const {
  // A permutation of three is even exactly when it is a cyclic shift of (0, 1, 2).
  int sign = (axis[0] + 1) % 3 == axis[1] ? 1 : -1;
  // Each flip mirrors once more: axes (0, 2, 1) with one flip give −1 · −1 = +1.
  for (int k = 0; k < 3; k++)
    if (flip[k]) sign = -sign;
  return sign;
}

void vertexBody_s::position(int vertex, double g, double r, double p[3]) const {
  const double* c = coefficients + 9 * vertex;
  for (int k = 0; k < 3; k++) p[k] = c[3 * k] + c[3 * k + 1] * g + c[3 * k + 2] * r;
}

const vertexBodyTables_s& initVertexBodyTables() {
  static const vertexBodyTables_s tables = buildTables();
  return tables;
}

int vertexBodyTableSetups() { return setups.load(std::memory_order_relaxed); }

const vertexBodyClass_s* findBodyClass(const vertexBodyClass_s* table, unsigned pieceMask) {
  const int classMask = initVertexBodyTables().canonicalClass[pieceMask & 255];
  const vertexBodyClass_s* found = nullptr;
  for (int i = 0; i < VERTEX_BODY_CLASSES; i++)
    if (int(table[i].classMask) == classMask) found = &table[i];
  return found;
}

const cubeSymmetry_s& canonicalSymmetry(unsigned pieceMask) {
  const vertexBodyTables_s& t = initVertexBodyTables();
  return t.cubeSymmetries[t.canonicalSymmetry[pieceMask & 255]];
}

const vertexBody_s* selectBodyRow(const vertexBodyClass_s& bodyClass, double ratio) {
  if (bodyClass.rowCount == 0) return nullptr;
  // The row with the highest upper bound also serves every ratio above it: if it ends at 1, a
  // ratio of 5 still gets it.
  const vertexBody_s* top = &bodyClass.rows[0];
  for (int i = 1; i < bodyClass.rowCount; i++)
    if (bodyClass.rows[i].ratioMax > top->ratioMax) top = &bodyClass.rows[i];
  if (ratio >= top->ratioMin) return top;
  for (int i = 0; i < bodyClass.rowCount; i++)
    if (bodyClass.rows[i].ratioMin <= ratio && ratio <= bodyClass.rows[i].ratioMax) return &bodyClass.rows[i];
  // Rounding at a bound may leave a ratio just outside every row.
  const vertexBody_s* nearest = nullptr;
  double best = 1e100;
  for (int i = 0; i < bodyClass.rowCount; i++) {
    const vertexBody_s& row = bodyClass.rows[i];
    const double distance = ratio < row.ratioMin ? row.ratioMin - ratio : ratio - row.ratioMax;
    if (distance < best) {
      best = distance;
      nearest = &row;
    }
  }
  // With one row ending at 0.499 and the next starting at 0.5, a ratio of 0.4992 takes the first;
  // a NaN matches nothing and gives null.
  return best < 0.002 ? nearest : nullptr;
}
