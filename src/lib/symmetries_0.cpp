#include "symmetries_0.h"

#include <array>

#include "assertion.h"
#include "grouptables.h"
#include "voxel_0.h"

namespace {

constexpr unsigned NT = symmetries_0_c::NUM_TRANSFORMATIONS_MIRROR;
constexpr unsigned NG = symmetries_0_c::NUM_SYMMETRY_GROUPS;

// The product table has its own constant evaluation, apart from the group
// tables built from it.
struct productTable_s {
  uint8_t products[NT][NT];
};

// A signed permutation matrix as a number below 216: per row, the column
// of its entry and whether that entry is negative.
constexpr unsigned matrixKey(const std::array<int, 9>& m) {
  unsigned key = 0;
  for (unsigned r = 0; r < 3; r++)
    for (unsigned c = 0; c < 3; c++)
      if (m[3 * r + c] != 0) key = 6 * key + 2 * c + (m[3 * r + c] < 0);
  return key;
}

// [t1][t2]: t1 followed by t2, the transformation whose matrix is
// M[t2]·M[t1].
constexpr productTable_s buildProducts() {
  std::array<std::array<int, 9>, NT> matrices{};
  uint8_t byKey[216] = {};
  for (unsigned k = 0; k < 216; k++) byKey[k] = 255;
  for (unsigned r = 0; r < NT; r++) {
    matrices[r] = voxel_0_c::matrix(r);
    byKey[matrixKey(matrices[r])] = uint8_t(r);
  }
  productTable_s t{};
  for (unsigned t1 = 0; t1 < NT; t1++)
    for (unsigned t2 = 0; t2 < NT; t2++) {
      std::array<int, 9> m{};
      for (unsigned i = 0; i < 3; i++)
        for (unsigned j = 0; j < 3; j++)
          for (unsigned k = 0; k < 3; k++) m[3 * i + j] += matrices[t2][3 * i + k] * matrices[t1][3 * k + j];
      t.products[t1][t2] = byKey[matrixKey(m)];
    }
  return t;
}

constexpr productTable_s productTable = buildProducts();

// Derived at compile time, so the tables are constant data that exist
// before any code of the library runs.
constexpr groupTables_s<NT, NG> tables =
    groupTables_s<NT, NG>::build([](unsigned t1, unsigned t2) { return unsigned(productTable.products[t1][t2]); });

static_assert(tables.groupCount == NG, "the cube transformations have 98 subgroups");

}  // namespace

// A turn of a tetrahedral shape may be refused: the cell lattice is not
// closed under every cube transformation.
symmetries_0_c::symmetries_0_c() : groupSymmetries_c(tables, false) {}

uint64_t symmetries_0_c::groupMembers(symmetries_t s) {
  zx_assert(s < NUM_SYMMETRY_GROUPS);
  return tables.members[s];
}
