/*
 * Builds the prism grid's composition and subgroup tables at compile time, by multiplying pairs of
 * voxel_1_c matrices, and hands them to the shared group code.
 */
#include "symmetries_1.h"

#include <array>

#include "grouptables.h"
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
    // The products carry rounding errors, so a matrix matches when each of its nine entries
    // differs by less than 1e-9.
    for (unsigned i = 0; i < 9; i++) same &= magnitude(c[i] - m[i]) < 1e-9;
    if (same) return r;
  }
  // The transformations are numbered 0 to 23, so 255 cannot be mistaken for one.
  return 255;
}

constexpr groupTables_s<NT, NG> tables = groupTables_s<NT, NG>::build(compose);

static_assert(tables.groupCount == NG, "the prism transformations have 54 subgroups");

}  // namespace

symmetries_1_c::symmetries_1_c() : groupSymmetries_c(tables, true) {}
