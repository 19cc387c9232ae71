#ifndef ZARVIX_SYMMETRIES_1_H
#define ZARVIX_SYMMETRIES_1_H

#include "groupsymmetries.h"

// The symmetry service of the prism grid: its 24 transformations and their
// 54 subgroups.
class symmetries_1_c : public groupSymmetries_c<24, 54> {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 12;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 24;
  static constexpr unsigned int NUM_SYMMETRY_GROUPS = 54;

  symmetries_1_c();
};

#endif
