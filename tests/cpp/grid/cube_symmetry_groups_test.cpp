// The 98 symmetry groups of the cube grid's 48 transformations and the
// tables derived from them.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <cstdint>
#include <set>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries_0.h"

namespace {

using cubetest::assertionOf;

// Transformation numbers run from 0 to 47 and group numbers from 0 to 97, so a set of
// transformations fits in one uint64_t with bit t standing for transformation t.
constexpr unsigned NT = 48;
constexpr unsigned NG = 98;

// Builds the bit mask of the listed numbers: setOf({0, 2}) is 1 + 4 = 5. Duplicates change nothing
// because bits are ORed in. The 1 is widened before the shift, since members reach 47 and an int
// has no such bit.
uint64_t setOf(std::initializer_list<unsigned> members) {
  uint64_t s = 0;
  for (unsigned m : members) s |= uint64_t(1) << m;
  return s;
}

// Rebuilds groups from single queries to the symmetry service, so the derived tables can be
// compared with plain set arithmetic. The helpers share no state beyond the service: members reads
// a group, closure and conjugates compute new sets, and groupNumber leads from a set back to its
// number.
class CubeGroups : public ::testing::Test {
protected:
  gridType_c gt{gridType_c::GRID_CUBES};
  // Must stay below gt: members are initialised in declaration order, and this reference is
  // obtained from gt.
  const symmetries_c& sym = *gt.getSymmetries();

  uint64_t members(unsigned s) const {
    uint64_t m = 0;
    for (unsigned t = 0; t < NT; t++)
      if (sym.symmetrieContainsTransformation(s, t)) m |= uint64_t(1) << t;
    return m;
  }

  // Linear search that rebuilds each group's mask. It returns -1 when the set is not a catalogued
  // group, which callers use to tell groups from other sets.
  int groupNumber(uint64_t set) const {
    for (unsigned s = 0; s < NG; s++)
      if (members(s) == set) return int(s);
    return -1;
  }

  // The smallest set holding `set` that is closed under composition.
  uint64_t closure(uint64_t set) const {
    // Repeats until a full pass adds nothing. It ends because bits are only ever added and there
    // are at most 48 of them.
    for (bool grown = true; grown;) {
      grown = false;
      for (unsigned a = 0; a < NT; a++)
        for (unsigned b = 0; b < NT; b++)
          if ((set >> a & 1) && (set >> b & 1) && !(set >> sym.transAdd(a, b) & 1)) {
            // The new member takes part in the rest of the same pass. From {0, 1}, 1 then 1 gives
            // 2, and 1 then 2 gives 3, ending at {0, 1, 2, 3}.
            set |= uint64_t(1) << sym.transAdd(a, b);
            grown = true;
          }
    }
    return set;
  }

  unsigned inverse(unsigned t) const {
    for (unsigned i = 0; i < NT; i++)
      if (sym.transAdd(t, i) == 0) return i;
    // No partner found; 255 lies outside the range 0 to 47.
    return 255;
  }

  // The union of g·S·g⁻¹ over all 48 g.
  uint64_t conjugates(uint64_t set) const {
    uint64_t r = 0;
    // transAdd applies its first argument first, so undoing g, applying m and then applying g is
    // the matrix product g·m·g⁻¹. The union over all g need not be a group: {0, 6} yields seven
    // members, and 7 does not divide 48.
    for (unsigned g = 0; g < NT; g++)
      for (unsigned m = 0; m < NT; m++)
        if (set >> m & 1) r |= uint64_t(1) << sym.transAdd(sym.transAdd(inverse(g), m), g);
    return r;
  }
};

TEST_F(CubeGroups, GroupsAreDistinctClosedAndAscending) {
  uint64_t previous = 0;
  for (unsigned s = 0; s < NG; s++) {
    const uint64_t m = members(s);
    EXPECT_TRUE(m & 1) << "group " << s << " holds the identity";
    EXPECT_EQ(closure(m), m) << "group " << s << " is closed";
    for (unsigned t = 0; t < NT; t++)
      EXPECT_TRUE(!(m >> t & 1) || (m >> inverse(t) & 1)) << "group " << s << " holds the inverse of " << t;
    // Strictly rising masks also prove that no group is listed twice. Group 0 is exempt because it
    // has no predecessor.
    EXPECT_TRUE(s == 0 || previous < m) << "ascending at " << s;
    EXPECT_EQ(48 % std::popcount(m), 0) << "group order divides 48";
    previous = m;
  }
  EXPECT_EQ(members(0), 1u);
  EXPECT_EQ(members(NG - 1), (uint64_t(1) << 48) - 1);
}

TEST_F(CubeGroups, CatalogueHoldsEverySubgroup) {
  // Each subgroup grows from the identity by adding one element at a time,
  // so extending every catalogued group by every transformation must stay
  // inside the catalogue.
  std::set<uint64_t> catalogue;
  for (unsigned s = 0; s < NG; s++) catalogue.insert(members(s));
  for (unsigned s = 0; s < NG; s++)
    for (unsigned t = 0; t < NT; t++) {
      // If t is already a member, the closure is the group itself, so only a new t leads to a
      // larger group.
      const uint64_t g = closure(members(s) | uint64_t(1) << t);
      EXPECT_TRUE(catalogue.count(g)) << "group " << s << " with " << t;
    }
}

TEST_F(CubeGroups, FirstGroupsInOrder) {
  // The order is that of the masks read as numbers: 1, 5, 15, 65, 257, 513, 1025, 1285.
  const uint64_t first[] = {setOf({0}),    setOf({0, 2}),  setOf({0, 1, 2, 3}), setOf({0, 6}),
                            setOf({0, 8}), setOf({0, 9}), setOf({0, 10}),      setOf({0, 2, 8, 10})};
  for (unsigned s = 0; s < 8; s++) EXPECT_EQ(members(s), first[s]) << s;
  EXPECT_EQ(symmetries_0_c::groupMembers(1), setOf({0, 2}));
}

TEST_F(CubeGroups, MinimizeTransformation) {
  const unsigned g02 = 1;  // {0, 2}
  // With {0, 2}, t = 3 can be reached as 0 then 3, which is 3, or as 2 then 3, which is 1, so the
  // least is 1.
  const unsigned expected[12] = {0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9};
  for (unsigned t = 0; t < 12; t++) EXPECT_EQ(sym.minimizeTransformation(g02, t), expected[t]) << t;
  for (unsigned s = 0; s < NG; s++)
    for (unsigned t = 0; t < NT; t++) {
      // Starts above every transformation number. Each group holds the identity, so the result is
      // at most t.
      unsigned least = 255;
      for (unsigned x = 0; x < NT; x++)
        if (members(s) >> x & 1) least = std::min<unsigned>(least, sym.transAdd(x, t));
      EXPECT_EQ(sym.minimizeTransformation(s, t), least) << s << "/" << t;
    }
  for (unsigned t = 0; t < NT; t++) {
    EXPECT_EQ(sym.minimizeTransformation(0, t), t);
    // The full group contains the inverse of t, which brings every t back to 0.
    EXPECT_EQ(sym.minimizeTransformation(NG - 1, t), 0u);
  }
}

TEST_F(CubeGroups, UniqueTransformations) {
  std::vector<unsigned> unique02;
  for (unsigned t = 0; t < NT; t++)
    if (sym.isTransformationUnique(1, t)) unique02.push_back(t);
  // Stops the test here on a wrong size, because the next check takes the first eight elements. A
  // group of two splits 48 into 24 classes.
  ASSERT_EQ(unique02.size(), 24u);
  EXPECT_EQ(std::vector<unsigned>(unique02.begin(), unique02.begin() + 8),
            (std::vector<unsigned>{0, 1, 4, 5, 8, 9, 12, 13}));
  for (unsigned s = 0; s < NG; s++) {
    unsigned count = 0;
    for (unsigned t = 0; t < NT; t++) {
      EXPECT_EQ(sym.isTransformationUnique(s, t), sym.minimizeTransformation(s, t) == t) << s << "/" << t;
      count += sym.isTransformationUnique(s, t);
    }
    // The classes of a group all have as many members as the group, so representatives times group
    // order must give 48; for group 1 that is 24 · 2.
    EXPECT_EQ(count * std::popcount(members(s)), NT) << "one representative per class, group " << s;
  }
}

TEST_F(CubeGroups, ConjugatesExamples) {
  // countSymmetryIntersection with the group of everything counts the
  // conjugate set; symmetriesLeft of a two-member group {0, t} tests t.
  struct Case {
    uint64_t group;
    // Written out by hand rather than taken from conjugates(), so the examples also hold without
    // that helper.
    uint64_t conjugates;
  } cases[] = {{setOf({0, 2}), setOf({0, 2, 8, 10})}, {setOf({0, 6}), setOf({0, 6, 9, 11, 14, 18, 22})}};
  for (const Case& c : cases) {
    const int s = groupNumber(c.group);
    ASSERT_GE(s, 0);
    EXPECT_EQ(sym.countSymmetryIntersection(s, NG - 1), unsigned(std::popcount(c.conjugates)));
    for (unsigned t = 1; t < NT; t++) {
      const int pair = groupNumber(setOf({0, t}));
      // {0, t} is a group only if t undoes itself. For t = 1, applying it twice gives 2, so that
      // pair is skipped.
      if (pair < 0) continue;
      // The argument order differs from countSymmetryIntersection: here the group whose conjugates
      // are taken comes second.
      EXPECT_EQ(sym.symmetriesLeft(pair, s), bool(c.conjugates >> t & 1)) << t;
    }
  }
}

TEST_F(CubeGroups, IntersectionsAndSymmetriesLeftFollowTheConjugates) {
  for (unsigned res = 0; res < NG; res++) {
    const uint64_t conj = conjugates(members(res));
    for (unsigned s2 = 0; s2 < NG; s2++) {
      EXPECT_EQ(sym.countSymmetryIntersection(res, s2), unsigned(std::popcount(members(s2) & conj)))
          << res << "/" << s2;
      // The identity is masked out because every group shares it; without the mask the expected
      // value would be true for all pairs.
      EXPECT_EQ(sym.symmetriesLeft(s2, res), bool(members(s2) & conj & ~uint64_t(1))) << s2 << "/" << res;
    }
  }
}

TEST_F(CubeGroups, IntersectionAndMirrorExamples) {
  for (unsigned s = 0; s < NG; s++) {
    EXPECT_EQ(sym.countSymmetryIntersection(s, 0), 1u);
    EXPECT_FALSE(sym.symmetriesLeft(0, s));
    // Bits 24 to 47 are the reflections, so anything left after the shift means the group holds a
    // mirror.
    EXPECT_EQ(sym.symmetryContainsMirror(s), bool(members(s) >> 24)) << s;
  }
  EXPECT_EQ(sym.countSymmetryIntersection(NG - 1, 1), 2u);
  // Group 1 is {0, 2} and group 3 is {0, 6}. The conjugates of 6 are 6, 9, 11, 14, 18 and 22, so 2
  // is not among them.
  EXPECT_FALSE(sym.symmetriesLeft(1, 3));
  EXPECT_FALSE(sym.symmetryContainsMirror(0));
  EXPECT_TRUE(sym.symmetryContainsMirror(NG - 1));
}

TEST_F(CubeGroups, ArgumentChecks) {
  // The expected message names the parameter that is refused. Calls with two bad arguments also
  // fix which check comes first: s before t, and resultSym before s2.
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { sym.symmetrieContainsTransformation(0, 48); }, "t < NUM_TRANSFORMATIONS_MIRROR"},
      {[&] { sym.symmetrieContainsTransformation(98, 0); }, "s < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.symmetrieContainsTransformation(98, 48); }, "s < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.symmetrieContainsTransformation(0, 0x100000000 - 1); }, "t < NUM_TRANSFORMATIONS_MIRROR"},
      {[&] { sym.isTransformationUnique(98, 0); }, "s < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.isTransformationUnique(0, 48); }, "t < NUM_TRANSFORMATIONS_MIRROR"},
      {[&] { sym.minimizeTransformation(98, 0); }, "s < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.minimizeTransformation(0, 48); }, "trans < NUM_TRANSFORMATIONS_MIRROR"},
      {[&] { sym.countSymmetryIntersection(98, 0); }, "res < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.countSymmetryIntersection(0, 98); }, "s2 < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.symmetriesLeft(98, 98); }, "resultSym < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.symmetriesLeft(0, 98); }, "s2 < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.symmetryContainsMirror(98); }, "sym < NUM_SYMMETRY_GROUPS"},
      {[&] { sym.calculateSymmetry(nullptr); }, "pp"},
  };
  for (const Case& c : cases) EXPECT_EQ(assertionOf(c.call), c.message);
  // The highest legal pair must pass, which pins the limits from the inside.
  EXPECT_EQ(assertionOf([&] { sym.symmetrieContainsTransformation(97, 47); }), "no assertion");
}

}  // namespace
