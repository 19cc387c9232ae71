// The sphere grid's 240 transformations, their composition and the
// catalogue of 241 symmetry groups, checked against the matrices and the
// rules that define them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cube_test_support.h"
#include "gridtype.h"
#include "symmetries_2.h"
#include "voxel_2.h"

namespace {

using cubetest::assertionOf;
using IntMatrix = std::array<int, 9>;  // 3·M, row by row
using Set = std::bitset<240>;

constexpr unsigned N = 240;
// Numbers below 120 have determinant +1. Number t + 120 is the mirrored partner of t, so 144
// belongs to 24.
constexpr unsigned ROTATIONS = 120;
// No transformation can have this number, and it is larger than all of them, so a minimum taken
// over products passes over it without a check. transAdd is compared against the same value.
constexpr unsigned NONE = 255;

using cubetest::multiply;
using cubetest::transpose;

// Expands along the first row. The argument is 3·M, so the result is 27 times the determinant of
// M: 27 for a rotation and -27 for a mirrored transformation.
int determinant(const IntMatrix& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Everything the tests derive independently of the service, from the
// matrices that the shape class hands out.
class SphereModel {
public:
  gridType_c gt{gridType_c::GRID_SPHERES};
  const symmetries_c* sym;
  std::vector<IntMatrix> m;
  // Reverse index of m. Two equal matrices would share one key and leave fewer than 240 entries,
  // which the tests use to prove that the matrices are distinct.
  std::map<IntMatrix, unsigned> number;
  // Filled in ascending order of number. One test compares it element by element, so the order
  // matters.
  std::vector<unsigned> lattice;  // the signed permutation matrices
  std::vector<std::array<unsigned, N>> product;  // [t1][t2]: compose(t1, t2)

  // The order of steps matters: compose reads m and searches number, so both must be complete
  // before the product table is filled.
  SphereModel() {
    sym = gt.getSymmetries();
    std::unique_ptr<voxel_c> v(gt.getVoxel(1, 1, 1, 0));
    for (unsigned t = 0; t < N; t++) {
      double d[9];
      v->getTransformMatrix(t, d);
      IntMatrix thirds;
      // The conversion to int cuts towards zero, so half a unit is added away from zero first. A
      // stored -0.6667 gives about -2.0, then -2.5, then -2; without the step, -1.9999 would
      // become -1.
      for (unsigned i = 0; i < 9; i++) thirds[i] = int(d[i] * 3 + (d[i] < 0 ? -0.5 : 0.5));
      m.push_back(thirds);
      number[thirds] = t;
      bool permutation = true;
      // In an orthogonal matrix whose entries are all 0 or ±1, here 0 or ±3, each row and column
      // has exactly one nonzero entry. It therefore only permutes the axes and flips signs.
      for (int e : thirds) permutation &= e == 0 || e == 3 || e == -3;
      if (permutation) lattice.push_back(t);
    }
    // Holds 57600 products, so that closure, which runs for thousands of generator sets, looks
    // them up instead of multiplying matrices.
    product.resize(N);
    for (unsigned a = 0; a < N; a++)
      for (unsigned b = 0; b < N; b++) product[a][b] = compose(a, b);
  }

  // The transformation with matrix 3·M, or NONE.
  unsigned lookup(const IntMatrix& thirds) const {
    auto it = number.find(thirds);
    return it == number.end() ? NONE : it->second;
  }

  // t1 followed by t2, from the matrices: M[t2]·M[t1].
  unsigned compose(unsigned t1, unsigned t2) const {
    // Both factors carry a factor of 3, so the product is 9·M and one division by 3 restores the
    // form used as key. For 24 followed by 24 the first entry is 1·1 + 2·(-2) + 2·2 = 1, which is
    // not divisible by 3, so the pair has no product. The remainder test also works for negative
    // entries.
    IntMatrix p = multiply(m[t2], m[t1]);
    for (int& e : p) {
      if (e % 3 != 0) return NONE;
      e /= 3;
    }
    return lookup(p);
  }

  // g·s·g⁻¹ for a lattice symmetry g.
  unsigned conjugate(unsigned g, unsigned s) const {
    // The transpose serves as the inverse because the matrices are orthogonal. The product is 27
    // times the true matrix, and dividing by 9 gives thirds again. This is exact only for g from
    // lattice: its entries are 0 or ±3, so the two outer factors contribute exactly 9.
    IntMatrix p = multiply(multiply(m[g], m[s]), transpose(m[g]));
    for (int& e : p) e /= 9;
    return lookup(p);
  }

  // Each pair is composed, both ways round, once the later one is listed.
  Set closure(Set s) const {
    s.set(0);
    std::vector<unsigned> list;
    for (unsigned t = 0; t < N; t++)
      if (s[t]) list.push_back(t);
    // The list grows while it is walked, hence indices rather than iterators, which push_back
    // could invalidate. Pairs without a product are skipped, so the result is closed only as far
    // as products exist and need not be a group. NONE must be tested before s[p], because 255 lies
    // outside the bitset.
    for (size_t i = 0; i < list.size(); i++)
      for (size_t j = 0; j <= i; j++)
        for (unsigned p : {product[list[i]][list[j]], product[list[j]][list[i]]})
          if (p != NONE && !s[p]) {
            // Marking the product before listing it keeps every number in the list at most once,
            // so the loops end after at most 240 entries.
            s.set(p);
            list.push_back(p);
          }
    return s;
  }

  Set conjugated(const Set& s, unsigned g) const {
    Set c;
    for (unsigned t = 0; t < N; t++)
      if (s[t] && conjugate(g, t) != NONE) c.set(conjugate(g, t));
    return c;
  }

  // The union of the conjugates under the 48 lattice symmetries.
  Set allConjugates(const Set& s) const {
    // The identity is one of the lattice symmetries, so the result contains s itself.
    Set c;
    for (unsigned g : lattice) c |= conjugated(s, g);
    return c;
  }

  // Reads the set from the service, not from the matrices; s must be a group number that the
  // service accepts.
  Set members(symmetries_t s) const {
    Set r;
    for (unsigned t = 0; t < N; t++) r[t] = sym->symmetrieContainsTransformation(s, t);
    return r;
  }

  std::vector<Set> catalogue() const {
    std::vector<Set> c;
    // Stops at the fixed catalogue size, so groups that get higher numbers at run time do not
    // enter the comparisons.
    for (unsigned s = 0; s < symmetries_2_c::NUM_SYMMETRY_GROUPS; s++) c.push_back(members(symmetries_t(s)));
    return c;
  }
};

const SphereModel& model() {
  // Built on the first call and then shared by all tests, since filling the product table is
  // costly. It is const, so no test can change it for another.
  static const SphereModel instance;
  return instance;
}

Set setOf(std::initializer_list<unsigned> ts) {
  Set s;
  for (unsigned t : ts) s.set(t);
  return s;
}

// Whether a is below b, both read as binary numbers.
bool below(const Set& a, const Set& b) {
  // The highest number contained in only one of the sets decides. {0} is below {0, 50} because
  // they first differ at 50, which b holds. Equal sets give false, so an ascending chain also
  // rules out duplicates.
  for (unsigned t = N; t-- > 0;)
    if (a[t] != b[t]) return b[t];
  return false;
}

TEST(SphereTransformations, CountsOfTheService) {
  EXPECT_EQ(model().sym->getNumTransformations(), 120u);
  EXPECT_EQ(model().sym->getNumTransformationsMirror(), 240u);
}

TEST(SphereTransformations, EveryMatrixIsOrthogonalInThirdsAndMirroredHalfNegatesTheFirstColumn) {
  const SphereModel& s = model();
  // The product of 3·M and its transpose is 9 times the identity when M is orthogonal.
  const IntMatrix nine = {9, 0, 0, 0, 9, 0, 0, 0, 9};
  for (unsigned t = 0; t < N; t++) {
    SCOPED_TRACE(t);
    EXPECT_EQ(multiply(s.m[t], transpose(s.m[t])), nine);
    EXPECT_EQ(determinant(s.m[t]), t < ROTATIONS ? 27 : -27);
    if (t >= ROTATIONS) {
      // Indices 0, 3 and 6 form the first column. Negating it means that x is mirrored first and
      // the rotation follows: row (1, 2, 2) of 24 becomes (-1, 2, 2) in 144.
      for (unsigned i = 0; i < 9; i++) EXPECT_EQ(s.m[t][i], i % 3 == 0 ? -s.m[t - ROTATIONS][i] : s.m[t - ROTATIONS][i]);
    }
  }
  EXPECT_EQ(s.number.size(), N) << "the 240 matrices are distinct";
  EXPECT_EQ(s.m[0], (IntMatrix{3, 0, 0, 0, 3, 0, 0, 0, 3}));
  EXPECT_EQ(s.m[24], (IntMatrix{1, 2, 2, -2, -1, 2, 2, -2, 1}));
  EXPECT_EQ(s.m[119], (IntMatrix{-2, 1, 2, -1, 2, -2, -2, -2, -1}));
}

TEST(SphereTransformations, TheFirst24AndTheirMirrorsAreTheLatticeSymmetries) {
  const SphereModel& s = model();
  std::vector<unsigned> expected;
  for (unsigned t = 0; t < 24; t++) expected.push_back(t);
  for (unsigned t = 120; t < 144; t++) expected.push_back(t);
  EXPECT_EQ(s.lattice, expected);
}

// Each of the other 192 maps onto lattice vectors the lattice vectors of
// exactly one plane family perpendicular to a body diagonal, but not the
// whole lattice.
TEST(SphereTransformations, EveryOtherTransformationKeepsExactlyOnePlaneFamily) {
  const SphereModel& s = model();
  using Vector = std::array<int, 3>;
  // Two lattice vectors spanning the plane through 0 perpendicular to each
  // of (1, 1, 1), (1, 1, -1), (1, -1, 1) and (-1, 1, 1).
  const Vector spans[4][2] = {{{1, -1, 0}, {0, 1, -1}},
                              {{1, -1, 0}, {0, 1, 1}},
                              {{1, 1, 0}, {0, 1, 1}},
                              {{1, 1, 0}, {1, 0, 1}}};
  // These three vectors generate the whole lattice. By linearity, a transformation that keeps all
  // three on the lattice keeps every lattice vector on it.
  const Vector basis[3] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  // A vector lands on the lattice when its three turned coordinates are whole and their sum is
  // even. Number 24 takes (1, 1, 0) to (3, -3, 0) / 3 = (1, -1, 0), which qualifies, but (1, -1,
  // 0) starts with -1 / 3, which does not.
  auto onLattice = [&](unsigned t, const Vector& v) {
    int sum = 0;
    for (unsigned i = 0; i < 3; i++) {
      const int c = s.m[t][3 * i] * v[0] + s.m[t][3 * i + 1] * v[1] + s.m[t][3 * i + 2] * v[2];
      if (c % 3 != 0) return false;
      sum += c / 3;
    }
    return sum % 2 == 0;
  };
  unsigned perFamily[4] = {0, 0, 0, 0};
  for (unsigned t = 0; t < N; t++) {
    if (std::find(s.lattice.begin(), s.lattice.end(), t) != s.lattice.end()) continue;
    unsigned kept = 0, family = 0;
    for (unsigned f = 0; f < 4; f++)
      if (onLattice(t, spans[f][0]) && onLattice(t, spans[f][1])) {
        // Number 24 keeps (1, 1, 0) and (1, 0, 1), the last span, and fails on a vector of each
        // other span, so its count is 1.
        kept++;
        family = f;
      }
    EXPECT_EQ(kept, 1u) << t;
    EXPECT_FALSE(onLattice(t, basis[0]) && onLattice(t, basis[1]) && onLattice(t, basis[2])) << t;
    perFamily[family]++;
  }
  // The 192 transformations split evenly: 4 · 48.
  for (unsigned f = 0; f < 4; f++) EXPECT_EQ(perFamily[f], 48u) << f;
}

TEST(SphereComposition, MatchesTheMatrixProductAnd27648PairsHaveNone) {
  const SphereModel& s = model();
  unsigned none = 0;
  for (unsigned a = 0; a < N; a++)
    for (unsigned b = 0; b < N; b++) {
      const unsigned p = s.sym->transAdd((unsigned char)a, (unsigned char)b);
      // Pairs without a product are compared too, since both sides then give 255.
      ASSERT_EQ(p, s.compose(a, b)) << a << " then " << b;
      none += p == NONE;
    }
  EXPECT_EQ(none, 27648u);
}

TEST(SphereComposition, WorkedCases) {
  const symmetries_c* sym = model().sym;
  for (unsigned t = 0; t < N; t++) {
    EXPECT_EQ(sym->transAdd((unsigned char)t, 0), t);
    EXPECT_EQ(sym->transAdd(0, (unsigned char)t), t);
  }
  EXPECT_EQ(sym->transAdd(24, 24), NONE);
  EXPECT_EQ(sym->transAdd(24, 25), NONE);
  // 50 and 60 are their own inverses, so as rotations they are half turns.
  EXPECT_EQ(sym->transAdd(50, 50), 0);
  EXPECT_EQ(sym->transAdd(60, 60), 0);
}

TEST(SphereCatalogue, HoldsTheLatticeSubgroupsFirstInOrderAndTheFullSetLast) {
  const SphereModel& s = model();
  const std::vector<Set> catalogue = s.catalogue();
  ASSERT_EQ(catalogue.size(), 241u);
  EXPECT_EQ(catalogue[0], setOf({0}));
  EXPECT_EQ(catalogue[240].count(), 240u);
  // Strict order fixes the numbering of the groups: inserting a set would shift the number of
  // every later one.
  for (unsigned g = 1; g < catalogue.size(); g++) EXPECT_TRUE(below(catalogue[g - 1], catalogue[g])) << g;

  // Every subgroup of the 48 lattice symmetries is generated by at most
  // three of them.
  std::set<std::string> subgroups;
  const std::vector<unsigned>& l = s.lattice;
  // Indices may repeat, so the triples also cover subgroups with one or two generators. The sets
  // are stored as strings because a bitset has no ordering for std::set.
  for (size_t i = 0; i < l.size(); i++)
    for (size_t j = i; j < l.size(); j++)
      for (size_t k = j; k < l.size(); k++) subgroups.insert(s.closure(setOf({l[i], l[j], l[k]})).to_string());
  EXPECT_EQ(subgroups.size(), 98u);
  std::set<std::string> inCatalogue;
  for (const Set& c : catalogue) inCatalogue.insert(c.to_string());
  for (const std::string& g : subgroups) EXPECT_TRUE(inCatalogue.count(g)) << "lattice subgroup missing";
}

// The sets closed within the grid that are no subgroups of the lattice
// symmetries: generators, members (when few) or size, and the number of
// distinct conjugates under the lattice symmetries.
struct ClosedSet {
  std::vector<unsigned> generators;
  // Left empty for the large sets, which are then checked by size alone. Where given, it includes
  // the 0 that closure adds.
  std::vector<unsigned> members;
  unsigned size;
  unsigned conjugates;
};

// The last column adds up to 143, which together with the 98 lattice subgroups makes the 241
// groups. A changed row must keep these totals consistent.
const ClosedSet kClosedSets[] = {
    {{50}, {0, 50}, 2, 12},
    {{60}, {0, 60}, 2, 4},
    {{148}, {0, 148}, 2, 4},
    {{149}, {0, 149}, 2, 12},
    {{1, 148}, {0, 1, 148, 195}, 4, 12},
    {{50, 126}, {0, 50, 126, 158}, 4, 12},
    {{50, 137}, {0, 50, 137, 217}, 4, 12},
    {{60, 126}, {0, 60, 126, 217}, 4, 12},
    {{60, 137}, {0, 60, 137, 158}, 4, 4},
    {{51}, {0, 3, 8, 51, 54, 60}, 6, 4},
    {{214}, {0, 3, 8, 158, 214, 216}, 6, 4},
    {{3, 159}, {0, 3, 8, 159, 205, 217}, 6, 4},
    {{1, 98, 125}, {0, 1, 98, 99, 125, 137, 156, 168}, 8, 12},
    {{1, 149}, {0, 1, 10, 11, 22, 23, 148, 149, 195, 196, 200, 201}, 12, 4},
    {{50, 130}, {0, 3, 8, 50, 55, 59, 126, 130, 136, 158, 214, 216}, 12, 4},
    {{51, 127}, {0, 3, 8, 51, 54, 60, 127, 131, 137, 158, 214, 216}, 12, 4},
    {{4, 55, 137}, {0, 4, 55, 58, 108, 112, 137, 141, 149, 159, 189, 210}, 12, 12},
    {{1, 102, 125}, {}, 24, 4},
    {{1, 20, 24, 124}, {}, 24, 6},
    {{1, 24, 123}, {}, 240, 1},
};

TEST(SphereCatalogue, IsTheLatticeSubgroupsPlusTheConjugatesOfTheClosedSets) {
  const SphereModel& s = model();
  const std::vector<Set> catalogue = s.catalogue();
  std::set<std::string> latticeGroups, conjugates;
  for (const Set& c : catalogue) {
    bool onlyLattice = true;
    for (unsigned t = 0; t < N; t++)
      if (c[t]) onlyLattice &= std::find(s.lattice.begin(), s.lattice.end(), t) != s.lattice.end();
    // Lying within the lattice symmetries is not enough: the set must also equal its own closure
    // to count as a subgroup.
    if (onlyLattice && s.closure(c) == c) latticeGroups.insert(c.to_string());
  }
  EXPECT_EQ(latticeGroups.size(), 98u);

  for (const ClosedSet& cs : kClosedSets) {
    Set generators;
    for (unsigned g : cs.generators) generators.set(g);
    const Set closed = s.closure(generators);
    SCOPED_TRACE(closed.count());
    EXPECT_EQ(closed.count(), cs.size);
    if (!cs.members.empty()) {
      Set listed;
      for (unsigned t : cs.members) listed.set(t);
      EXPECT_EQ(closed, listed);
    }
    std::set<std::string> distinct;
    // Many of the 48 conjugations give the same set, and the std::set keeps one of each. For {0,
    // 60} they fall onto 4 sets.
    for (unsigned g : s.lattice) distinct.insert(s.conjugated(closed, g).to_string());
    EXPECT_EQ(distinct.size(), cs.conjugates);
    conjugates.insert(distinct.begin(), distinct.end());
  }
  EXPECT_EQ(conjugates.size(), 143u);

  std::set<std::string> expected = latticeGroups;
  expected.insert(conjugates.begin(), conjugates.end());
  // A set present in both kinds would be merged and bring the total below 98 + 143.
  EXPECT_EQ(expected.size(), 241u) << "the two kinds of sets are all different";
  std::set<std::string> actual;
  for (const Set& c : catalogue) actual.insert(c.to_string());
  EXPECT_EQ(actual, expected);
}

TEST(SphereCatalogue, IsClosedUnderConjugationByTheLatticeSymmetries) {
  const SphereModel& s = model();
  std::set<std::string> actual;
  const std::vector<Set> catalogue = s.catalogue();
  for (const Set& c : catalogue) actual.insert(c.to_string());
  for (const Set& c : catalogue)
    for (unsigned g : s.lattice) EXPECT_TRUE(actual.count(s.conjugated(c, g).to_string()));
}

TEST(SphereCatalogue, DerivedTablesFollowFromTheMemberSets) {
  const SphereModel& s = model();
  const symmetries_c* sym = s.sym;
  const std::vector<Set> catalogue = s.catalogue();
  // Computed once per group, because the loops below use them for each of the 241 · 241 pairs.
  std::vector<Set> conj;
  for (const Set& c : catalogue) conj.push_back(s.allConjugates(c));
  for (unsigned g = 0; g < catalogue.size(); g++) {
    SCOPED_TRACE(g);
    const symmetries_t grp = symmetries_t(g);
    bool mirror = false;
    for (unsigned t = 0; t < N; t++) {
      ASSERT_EQ(sym->symmetrieContainsTransformation(grp, t), bool(catalogue[g][t]));
      mirror |= catalogue[g][t] && t >= ROTATIONS;
      unsigned least = t;
      // The member x is applied first and t after it. Products that do not exist are 255 and
      // cannot become the least.
      for (unsigned x = 0; x < N; x++)
        if (catalogue[g][x]) least = std::min(least, s.compose(x, t));
      ASSERT_EQ(sym->minimizeTransformation(grp, (unsigned char)t), least) << t;
      ASSERT_EQ(sym->isTransformationUnique(grp, t), least == t) << t;
    }
    EXPECT_EQ(sym->symmetryContainsMirror(grp), mirror);
    for (unsigned h = 0; h < catalogue.size(); h++) {
      const symmetries_t other = symmetries_t(h);
      // The two queries treat their arguments differently: the count takes the conjugates of the
      // first group, while symmetriesLeft is modelled with those of the second.
      ASSERT_EQ(sym->countSymmetryIntersection(grp, other), (catalogue[h] & conj[g]).count()) << h;
      Set shared = catalogue[g] & conj[h];
      // Every group contains the identity, so without removing it any two groups would appear to
      // share a symmetry.
      shared.reset(0);
      ASSERT_EQ(sym->symmetriesLeft(grp, other), shared.any()) << h;
    }
  }
}

TEST(SphereCatalogue, EdgeCasesOfTheQueries) {
  const symmetries_c* sym = model().sym;
  for (unsigned t = 0; t < N; t++) {
    EXPECT_EQ(sym->minimizeTransformation(0, (unsigned char)t), t);
    // The full set contains the inverse of every t, and the inverse followed by t gives 0.
    EXPECT_EQ(sym->minimizeTransformation(240, (unsigned char)t), 0);
  }
  for (unsigned g = 0; g < 241; g++) {
    EXPECT_EQ(sym->countSymmetryIntersection(symmetries_t(g), 0), 1u);
    // Group 0 holds only the identity, so nothing is left to share.
    EXPECT_FALSE(sym->symmetriesLeft(0, symmetries_t(g)));
  }
  EXPECT_FALSE(sym->symmetryContainsMirror(0));
  EXPECT_TRUE(sym->symmetryContainsMirror(240));
}

TEST(SphereCatalogue, ArgumentChecks) {
  const symmetries_c* sym = model().sym;
  // 240 is the last catalogue number and must pass. Each later call has a single bad argument, so
  // the expected text shows which check fired. The texts quote parameter names, so renaming a
  // parameter in the service changes them.
  EXPECT_EQ(assertionOf([&] { sym->symmetrieContainsTransformation(240, 0); }), "no assertion");
  // Numbers above the catalogue name groups only once shapes with sets
  // outside it have been met; the last number is never reached that way.
  EXPECT_EQ(assertionOf([&] { sym->symmetrieContainsTransformation(254, 0); }), "s < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->symmetrieContainsTransformation(0, 240); }), "t < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { sym->isTransformationUnique(254, 0); }), "s < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->transAdd(240, 0); }), "t1 < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { sym->transAdd(0, 240); }), "t2 < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { sym->minimizeTransformation(0, 240); }), "trans < NUM_TRANSFORMATIONS_MIRROR");
  EXPECT_EQ(assertionOf([&] { sym->countSymmetryIntersection(254, 0); }), "res < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->countSymmetryIntersection(0, 254); }), "s2 < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->symmetriesLeft(254, 0); }), "resultSym < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->symmetriesLeft(0, 254); }), "s2 < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->symmetryContainsMirror(254); }), "sym < NUM_SYMMETRY_GROUPS");
  EXPECT_EQ(assertionOf([&] { sym->calculateSymmetry(nullptr); }), "pp");
}

}  // namespace
