#ifndef ZARVIX_SYMMETRIES_2_H
#define ZARVIX_SYMMETRIES_2_H

#include "symmetries.h"

// The symmetry service of the sphere grid. Its 240 transformations are no
// group: 27,648 ordered pairs compose to none of them (transAdd answers 255).
// The catalogue holds the 98 subgroups of the 48 lattice symmetries and the
// 143 conjugates of 20 sets that are closed within the grid, 241 groups in
// ascending order of their member sets. A shape whose self-symmetry set is
// none of them gets a further group, numbered from 241 on, for the rest of
// the process; once the 255 numbers are used up it gets the largest
// catalogue group that its set contains, which holds only true symmetries.
// `symmetryKnown` answers for the catalogue alone.
class symmetries_2_c : public symmetries_c {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 120;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 240;
  static constexpr unsigned int NUM_SYMMETRY_GROUPS = 241;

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
