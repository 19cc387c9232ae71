#include "symmetries_1.h"

#include <array>
#include <bit>
#include <memory>

#include "assertion.h"
#include "gridtype.h"
#include "grouptables.h"
#include "voxel.h"
#include "voxel_1.h"

namespace {

constexpr unsigned NT = symmetries_1_c::NUM_TRANSFORMATIONS_MIRROR;
constexpr unsigned NG = symmetries_1_c::NUM_SYMMETRY_GROUPS;

constexpr double magnitude(double v) { return v < 0 ? -v : v; }

// t1 followed by t2: the transformation whose matrix is M[t2]·M[t1].
constexpr unsigned compose(unsigned t1, unsigned t2) {
  const std::array<double, 9> a = voxel_1_c::matrix(t2), b = voxel_1_c::matrix(t1);
  std::array<double, 9> m{};
  for (unsigned i = 0; i < 3; i++)
    for (unsigned j = 0; j < 3; j++)
      for (unsigned k = 0; k < 3; k++) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  for (unsigned r = 0; r < NT; r++) {
    const std::array<double, 9> c = voxel_1_c::matrix(r);
    bool same = true;
    for (unsigned i = 0; i < 9; i++) same &= magnitude(c[i] - m[i]) < 1e-9;
    if (same) return r;
  }
  return 255;
}

typedef groupTables_s<NT, NG> prismTables_s;

// Derived once, on first use, from the 24 matrices (too costly for a
// compile-time evaluation).
const prismTables_s& prismTables() {
  static const prismTables_s t = [] {
    const prismTables_s built = prismTables_s::build(compose);
    zx_assert(built.groupCount == NG);
    return built;
  }();
  return t;
}

// Transformations that turn pp into itself, colours compared.
uint64_t selfSymmetrySet(const voxel_c* pp) {
  uint64_t set = 1;
  for (unsigned j = 1; j < NT; j++) {
    std::unique_ptr<voxel_c> turned(pp->getGridType()->getVoxel(pp));
    voxel_c& v = *turned;
    zx_assert(v.transform(j));
    if (pp->identicalInBB(&v, true)) set |= uint64_t(1) << j;
  }
  return set;
}

}  // namespace

unsigned int symmetries_1_c::getNumTransformations() const { return NUM_TRANSFORMATIONS; }

unsigned int symmetries_1_c::getNumTransformationsMirror() const { return NUM_TRANSFORMATIONS_MIRROR; }

bool symmetries_1_c::symmetrieContainsTransformation(symmetries_t s, unsigned int t) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return (prismTables().members[s] >> t) & 1;
}

bool symmetries_1_c::isTransformationUnique(symmetries_t s, unsigned int t) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return (prismTables().unique[s] >> t) & 1;
}

unsigned char symmetries_1_c::transAdd(unsigned char t1, unsigned char t2) const {
  zx_assert(t1 < NUM_TRANSFORMATIONS_MIRROR);
  zx_assert(t2 < NUM_TRANSFORMATIONS_MIRROR);
  return prismTables().products[t1][t2];
}

unsigned char symmetries_1_c::minimizeTransformation(symmetries_t s, unsigned char trans) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  return prismTables().minimal[s][trans];
}

unsigned int symmetries_1_c::countSymmetryIntersection(symmetries_t res, symmetries_t s2) const {
  zx_assert(res < NUM_SYMMETRY_GROUPS);
  zx_assert(s2 < NUM_SYMMETRY_GROUPS);
  return std::popcount(prismTables().members[s2] & prismTables().conjugates[res]);
}

bool symmetries_1_c::symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const {
  zx_assert(resultSym < NUM_SYMMETRY_GROUPS);
  zx_assert(s2 < NUM_SYMMETRY_GROUPS);
  return (prismTables().members[resultSym] & prismTables().conjugates[s2]) >> 1;
}

bool symmetries_1_c::symmetryContainsMirror(symmetries_t sym) const {
  zx_assert(sym < NUM_SYMMETRY_GROUPS);
  return prismTables().members[sym] >> NUM_TRANSFORMATIONS;
}

bool symmetries_1_c::symmetryKnown(const voxel_c* pp) const {
  zx_assert(pp);
  return prismTables().find(selfSymmetrySet(pp)) >= 0;
}

symmetries_t symmetries_1_c::calculateSymmetry(const voxel_c* pp) const {
  zx_assert(pp);
  const int group = prismTables().find(selfSymmetrySet(pp));
  if (group < 0) zx_te("symmetryKnown(pp)", std::source_location::current());
  return symmetries_t(group);
}

uint64_t symmetries_1_c::groupMembers(symmetries_t s) {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  return prismTables().members[s];
}
