/*
 * Answers symmetry queries by indexing bit masks and lookup tables, where bit t of a subgroup's
 * mask stands for transformation t. A shape enters through calculateSymmetry, which finds the
 * subgroup number that the other queries take as symmetries_t. Unmirrored transformations fill the
 * lower half of the numbers and mirrored ones the upper half. Arguments are asserted to be in
 * range before a table is read.
 */
#ifndef ZARVIX_GROUPSYMMETRIES_H
#define ZARVIX_GROUPSYMMETRIES_H

#include <bit>
#include <source_location>

#include "assertion.h"
#include "grouptables.h"
#include "symmetries.h"

// The symmetry service of a grid whose transformations form a group: every
// answer is read from the grid's compile-time group tables.
// NUM_TRANSFORMATIONS_MIRROR counts the transformations with the mirrored
// ones, NUM_SYMMETRY_GROUPS the subgroups.
template <unsigned NUM_TRANSFORMATIONS_MIRROR, unsigned NUM_SYMMETRY_GROUPS>
class groupSymmetries_c : public symmetries_c {
public:
  unsigned int getNumTransformations() const override { return NUM_TRANSFORMATIONS_MIRROR / 2; }

  unsigned int getNumTransformationsMirror() const override { return NUM_TRANSFORMATIONS_MIRROR; }

  bool symmetrieContainsTransformation(symmetries_t s, unsigned int t) const override {
    zx_assert(s < NUM_SYMMETRY_GROUPS);
    zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
    return (groups.members[s] >> t) & 1;
  }

  bool isTransformationUnique(symmetries_t s, unsigned int t) const override {
    zx_assert(s < NUM_SYMMETRY_GROUPS);
    zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
    return (groups.unique[s] >> t) & 1;
  }

  unsigned char transAdd(unsigned char t1, unsigned char t2) const override {
    zx_assert(t1 < NUM_TRANSFORMATIONS_MIRROR);
    zx_assert(t2 < NUM_TRANSFORMATIONS_MIRROR);
    return groups.products[t1][t2];
  }

  unsigned char minimizeTransformation(symmetries_t s, unsigned char trans) const override {
    zx_assert(s < NUM_SYMMETRY_GROUPS);
    zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
    return groups.minimal[s][trans];
  }

  unsigned int countSymmetryIntersection(symmetries_t res, symmetries_t s2) const override {
    zx_assert(res < NUM_SYMMETRY_GROUPS);
    zx_assert(s2 < NUM_SYMMETRY_GROUPS);
    // Masks 0b1011 and 0b0011 share two bits, so the result would be 2.
    return std::popcount(groups.members[s2] & groups.conjugates[res]);
  }

  bool symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const override {
    zx_assert(resultSym < NUM_SYMMETRY_GROUPS);
    zx_assert(s2 < NUM_SYMMETRY_GROUPS);
    // The shift drops transformation 0, so sharing that one alone gives false: 0b0001 becomes 0,
    // while 0b0101 becomes 0b10.
    return (groups.members[resultSym] & groups.conjugates[s2]) >> 1;
  }

  bool symmetryContainsMirror(symmetries_t sym) const override {
    zx_assert(sym < NUM_SYMMETRY_GROUPS);
    // With 48 transformations the shift removes bits 0 to 23, so the rest is nonzero only if the
    // subgroup holds a mirrored one.
    return groups.members[sym] >> (NUM_TRANSFORMATIONS_MIRROR / 2);
  }

  bool symmetryKnown(const voxel_c* pp) const override {
    return groups.find(selfSymmetryWord(pp, NUM_TRANSFORMATIONS_MIRROR, turnsCannotFail)) >= 0;
  }

  symmetries_t calculateSymmetry(const voxel_c* pp) const override {
    const int group = groups.find(selfSymmetryWord(pp, NUM_TRANSFORMATIONS_MIRROR, turnsCannotFail));
    // A negative number means that no subgroup matched, the case in which symmetryKnown returns
    // false.
    if (group < 0) zx_te("symmetryKnown(pp)", std::source_location::current());
    return symmetries_t(group);
  }

protected:
  // With turnsCannotFail every transformation applies to every shape of
  // the grid; otherwise a refused turn only means no self-symmetry.
  groupSymmetries_c(const groupTables_s<NUM_TRANSFORMATIONS_MIRROR, NUM_SYMMETRY_GROUPS>& groupTables,
                    bool turnsCannotFail)
      : groups(groupTables), turnsCannotFail(turnsCannotFail) {}

private:
  // Held by reference, so the tables must outlive this object.
  const groupTables_s<NUM_TRANSFORMATIONS_MIRROR, NUM_SYMMETRY_GROUPS>& groups;
  const bool turnsCannotFail;
};

#endif
