#include "symmetries_1.h"

#include <array>
#include <bit>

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

constexpr groupTables_s<NT, NG> tables = groupTables_s<NT, NG>::build(compose);

static_assert(tables.groupCount == NG, "the prism transformations have 54 subgroups");

}  // namespace

unsigned int symmetries_1_c::getNumTransformations() const { return NUM_TRANSFORMATIONS; }

unsigned int symmetries_1_c::getNumTransformationsMirror() const { return NUM_TRANSFORMATIONS_MIRROR; }

bool symmetries_1_c::symmetrieContainsTransformation(symmetries_t s, unsigned int t) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return (tables.members[s] >> t) & 1;
}

bool symmetries_1_c::isTransformationUnique(symmetries_t s, unsigned int t) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return (tables.unique[s] >> t) & 1;
}

unsigned char symmetries_1_c::transAdd(unsigned char t1, unsigned char t2) const {
  zx_assert(t1 < NUM_TRANSFORMATIONS_MIRROR);
  zx_assert(t2 < NUM_TRANSFORMATIONS_MIRROR);
  return tables.products[t1][t2];
}

unsigned char symmetries_1_c::minimizeTransformation(symmetries_t s, unsigned char trans) const {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  return tables.minimal[s][trans];
}

unsigned int symmetries_1_c::countSymmetryIntersection(symmetries_t res, symmetries_t s2) const {
  zx_assert(res < NUM_SYMMETRY_GROUPS);
  zx_assert(s2 < NUM_SYMMETRY_GROUPS);
  return std::popcount(tables.members[s2] & tables.conjugates[res]);
}

bool symmetries_1_c::symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const {
  zx_assert(resultSym < NUM_SYMMETRY_GROUPS);
  zx_assert(s2 < NUM_SYMMETRY_GROUPS);
  return (tables.members[resultSym] & tables.conjugates[s2]) >> 1;
}

bool symmetries_1_c::symmetryContainsMirror(symmetries_t sym) const {
  zx_assert(sym < NUM_SYMMETRY_GROUPS);
  return tables.members[sym] >> NUM_TRANSFORMATIONS;
}

bool symmetries_1_c::symmetryKnown(const voxel_c* pp) const {
  zx_assert(pp);
  return tables.find(selfSymmetryWord(pp, NT, true)) >= 0;
}

symmetries_t symmetries_1_c::calculateSymmetry(const voxel_c* pp) const {
  zx_assert(pp);
  const int group = tables.find(selfSymmetryWord(pp, NT, true));
  if (group < 0) zx_te("symmetryKnown(pp)", std::source_location::current());
  return symmetries_t(group);
}
