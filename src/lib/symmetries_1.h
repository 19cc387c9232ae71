#ifndef ZARVIX_SYMMETRIES_1_H
#define ZARVIX_SYMMETRIES_1_H

#include <cstdint>

#include "symmetries.h"

// The symmetry service of the prism grid: its 24 transformations and their
// 54 subgroups.
class symmetries_1_c : public symmetries_c {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 12;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 24;
  static constexpr unsigned int NUM_SYMMETRY_GROUPS = 54;

  unsigned int getNumTransformations() const override;
  unsigned int getNumTransformationsMirror() const override;
  bool symmetrieContainsTransformation(symmetries_t s, unsigned int t) const override;
  bool isTransformationUnique(symmetries_t s, unsigned int t) const override;
  unsigned char transAdd(unsigned char t1, unsigned char t2) const override;
  unsigned char minimizeTransformation(symmetries_t s, unsigned char trans) const override;
  unsigned int countSymmetryIntersection(symmetries_t res, symmetries_t s2) const override;
  bool symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const override;
  bool symmetryContainsMirror(symmetries_t sym) const override;
  symmetries_t calculateSymmetry(const voxel_c* pp) const override;
  bool symmetryKnown(const voxel_c* pp) const override;
};

#endif
