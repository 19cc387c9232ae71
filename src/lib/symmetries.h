#ifndef ZARVIX_SYMMETRIES_H
#define ZARVIX_SYMMETRIES_H

#include <cstdint>

class voxel_c;

// Number of a symmetry group in a grid's catalogue; 0 is the identity alone.
typedef uint8_t symmetries_t;

// The transformation and symmetry-group service of one grid. Transformations
// are numbered 0 .. 2n-1: 0 the identity, below n the rotations, n + i
// rotation i after the reflection x -> -x. Every operation only reads
// constant tables, so one object may be used by any number of threads.
class symmetries_c {
public:
  virtual ~symmetries_c() {}

  // n, the number of rotations, and 2n, the number with the mirrored ones.
  virtual unsigned int getNumTransformations() const = 0;
  virtual unsigned int getNumTransformationsMirror() const = 0;

  // Whether transformation t is a member of group s.
  virtual bool symmetrieContainsTransformation(symmetries_t s, unsigned int t) const = 0;

  // Whether t is the least of the transformations that act like it on a
  // shape whose self-symmetry group is s.
  virtual bool isTransformationUnique(symmetries_t s, unsigned int t) const = 0;

  // t1 followed by t2 (matrix M[t2]·M[t1]); 255 when that is none of the
  // grid's transformations.
  virtual unsigned char transAdd(unsigned char t1, unsigned char t2) const = 0;

  // The least transformation that turns a shape of group s into the same
  // cells as trans does.
  virtual unsigned char minimizeTransformation(symmetries_t s, unsigned char trans) const = 0;

  // Members of group s2 that lie in some conjugate of group res (at least 1).
  virtual unsigned int countSymmetryIntersection(symmetries_t res, symmetries_t s2) const = 0;

  // Whether group resultSym shares a transformation other than the identity
  // with a conjugate of group s2.
  virtual bool symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const = 0;

  // Whether group sym holds a mirrored transformation.
  virtual bool symmetryContainsMirror(symmetries_t sym) const = 0;

  // The group whose member set is the self-symmetry set of pp.
  virtual symmetries_t calculateSymmetry(const voxel_c* pp) const = 0;

  // Whether the self-symmetry set of pp is a group of the catalogue.
  virtual bool symmetryKnown(const voxel_c* pp) const = 0;
};

#endif
