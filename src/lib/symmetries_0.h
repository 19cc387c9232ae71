#ifndef ZARVIX_SYMMETRIES_0_H
#define ZARVIX_SYMMETRIES_0_H

#include <cstdint>

#include "groupsymmetries.h"

// The symmetry service of the cube grid and of both tetrahedral grids, which
// share the cube's 48 transformations and their 98 subgroups.
class symmetries_0_c : public groupSymmetries_c<48, 98> {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 24;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 48;
  static constexpr unsigned int NUM_SYMMETRY_GROUPS = 98;

  symmetries_0_c();

  // Member set of group s, bit t set for each member t.
  static uint64_t groupMembers(symmetries_t s);
};

#endif
