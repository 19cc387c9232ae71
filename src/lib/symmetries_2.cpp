#include "symmetries_2.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <source_location>
#include <vector>

#include "assertion.h"
#include "bitfield.h"
#include "grouptables.h"
#include "voxel.h"
#include "voxel_2.h"

namespace {

// A set of transformations, bit t for transformation t.
typedef bitfield_c<symmetries_2_c::NUM_TRANSFORMATIONS_MIRROR> tset;

constexpr unsigned NT = symmetries_2_c::NUM_TRANSFORMATIONS_MIRROR;
constexpr unsigned FIXED_GROUPS = symmetries_2_c::NUM_SYMMETRY_GROUPS;
// Group numbers are 8-bit and 255 marks a group not yet computed.
constexpr unsigned MAX_GROUPS = 255;
constexpr uint8_t NO_TRANSFORMATION = 255;

// Generators of the sets that are closed within the grid without being
// subgroups of the lattice symmetries; the catalogue holds every conjugate
// of their closures under the lattice symmetries.
constexpr uint8_t closureGenerators[20][5] = {
    {1, 50},           {1, 60},           {1, 148},         {1, 149},          {2, 1, 148},
    {2, 50, 126},      {2, 50, 137},      {2, 60, 126},     {2, 60, 137},      {1, 51},
    {1, 214},          {2, 3, 159},       {3, 1, 98, 125},  {2, 1, 149},       {2, 50, 130},
    {2, 51, 127},      {3, 4, 55, 137},   {3, 1, 102, 125}, {4, 1, 20, 24, 124}, {3, 1, 24, 123},
};

// Whether a is below b, both read as 240-bit binary numbers.
bool lessAsNumber(const tset& a, const tset& b) {
  for (unsigned w = tset::words; w-- > 0;)
    if (a.getWord(w) != b.getWord(w)) return a.getWord(w) < b.getWord(w);
  return false;
}

bool isSubset(const tset& a, const tset& b) { return (a & b) == a; }

struct group_t {
  tset members;
  tset conjugates;
  tset unique;
  uint8_t minimal[NT];
};

// Key of an integer matrix whose entries lie in -3 .. 3.
uint32_t matrixKey(const std::array<int, 9>& m) {
  uint32_t k = 0;
  for (int v : m) k = k * 7 + uint32_t(v + 3);
  return k;
}

// The sphere grid's composition table and group catalogue, computed from
// the transformation matrices when first needed, plus the groups added for
// shapes whose self-symmetry set is not in the catalogue. Groups below
// `count` are never written again, so readers need no lock.
class sphereTables_c {
public:
  uint8_t product[NT][NT];    // [t1][t2]: t1 followed by t2
  uint8_t conjugate[NT][NT];  // [g][s]: g∘s∘g⁻¹
  group_t groups[MAX_GROUPS];
  std::atomic<unsigned> count;

  sphereTables_c() {
    buildProducts();
    std::vector<tset> catalogue = buildCatalogue();
    zx_assert(catalogue.size() == FIXED_GROUPS);
    for (unsigned s = 0; s < FIXED_GROUPS; s++) fillGroup(groups[s], catalogue[s]);
    count.store(FIXED_GROUPS, std::memory_order_release);
  }

  // The number of the catalogue group with exactly these members, or -1.
  int findFixed(const tset& members) const {
    const group_t* end = groups + FIXED_GROUPS;
    const group_t* g = std::lower_bound(groups, end, members, [](const group_t& a, const tset& b) {
      return lessAsNumber(a.members, b);
    });
    return g != end && g->members == members ? int(g - groups) : -1;
  }

  // The number of the group with exactly these members, added ones
  // included, or -1.
  int find(const tset& members) const {
    const int fixed = findFixed(members);
    if (fixed >= 0) return fixed;
    unsigned n = count.load(std::memory_order_acquire);
    for (unsigned s = FIXED_GROUPS; s < n; s++)
      if (groups[s].members == members) return int(s);
    return -1;
  }

  // The group of members, adding it when it is new and a number is free;
  // else the largest group contained in members, the first of equal size.
  symmetries_t classify(const tset& members) {
    int s = find(members);
    if (s >= 0) return symmetries_t(s);
    std::lock_guard<std::mutex> lock(extendMutex);
    s = find(members);
    if (s >= 0) return symmetries_t(s);
    unsigned n = count.load(std::memory_order_relaxed);
    if (n < MAX_GROUPS) {
      fillGroup(groups[n], members);
      count.store(n + 1, std::memory_order_release);
      return symmetries_t(n);
    }
    unsigned best = 0;
    for (unsigned g = 1; g < n; g++)
      if (isSubset(groups[g].members, members) && groups[g].members.count() > groups[best].members.count())
        best = g;
    return symmetries_t(best);
  }

private:
  std::mutex extendMutex;
  std::array<int, 9> matrix[NT];
  std::vector<std::pair<uint32_t, uint8_t>> byKey;

  uint8_t lookup(const std::array<int, 9>& m) const {
    auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(matrixKey(m), uint8_t(0)));
    return (it != byKey.end() && it->first == matrixKey(m)) ? it->second : NO_TRANSFORMATION;
  }

  // The transformation whose matrix is a·b / divisor, a and b being whole
  // multiples of the matrices, or none.
  static bool multiply(const std::array<int, 9>& a, const std::array<int, 9>& b, int divisor,
                       std::array<int, 9>& out) {
    for (unsigned r = 0; r < 3; r++)
      for (unsigned c = 0; c < 3; c++) {
        int v = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
        if (v % divisor != 0) return false;
        out[3 * r + c] = v / divisor;
      }
    return true;
  }

  static std::array<int, 9> transposed(const std::array<int, 9>& m) {
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  }

  void buildProducts() {
    for (unsigned t = 0; t < NT; t++) {
      matrix[t] = voxel_2_c::matrixThirds(t);
      byKey.push_back({matrixKey(matrix[t]), uint8_t(t)});
    }
    std::sort(byKey.begin(), byKey.end());
    for (unsigned a = 0; a < NT; a++)
      for (unsigned b = 0; b < NT; b++) {
        std::array<int, 9> m, ab;
        product[a][b] = multiply(matrix[b], matrix[a], 3, m) ? lookup(m) : NO_TRANSFORMATION;
        // 9·M[g]·M[s] is whole; 27·M[g]·M[s]·M[g]ᵀ must be a multiple of 9.
        multiply(matrix[a], matrix[b], 1, ab);
        conjugate[a][b] = multiply(ab, transposed(matrix[a]), 9, m) ? lookup(m) : NO_TRANSFORMATION;
      }
  }

  bool isLatticeSymmetry(unsigned t) const {
    for (int v : matrix[t])
      if (v != 0 && v != 3 && v != -3) return false;
    return true;
  }

  // The smallest superset of s that, with any two members, holds their
  // composition whenever that is a transformation of the grid. Each pair is
  // composed, both ways round, once the later of the two is listed.
  tset closure(tset s) const {
    s.set(0);
    std::vector<uint8_t> list;
    for (unsigned t = 0; t < NT; t++)
      if (s.get(t)) list.push_back(uint8_t(t));
    for (size_t i = 0; i < list.size(); i++)
      for (size_t j = 0; j <= i; j++) {
        const uint8_t both[2] = {product[list[i]][list[j]], product[list[j]][list[i]]};
        for (uint8_t p : both)
          if (p != NO_TRANSFORMATION && !s.get(p)) {
            s.set(p);
            list.push_back(p);
          }
      }
    return s;
  }

  std::vector<tset> latticeSubgroups(const std::vector<unsigned>& lattice) const {
    tset identity;
    identity.set(0);
    std::vector<tset> found{identity};
    for (size_t next = 0; next < found.size(); next++)
      for (unsigned g : lattice) {
        if (found[next].get(g)) continue;
        tset grown = found[next];
        grown.set(g);
        grown = closure(grown);
        if (std::find(found.begin(), found.end(), grown) == found.end()) found.push_back(grown);
      }
    return found;
  }

  std::vector<tset> buildCatalogue() const {
    std::vector<unsigned> lattice;
    for (unsigned t = 0; t < NT; t++)
      if (isLatticeSymmetry(t)) lattice.push_back(t);
    std::vector<tset> catalogue = latticeSubgroups(lattice);
    for (const auto& gen : closureGenerators) {
      tset s;
      for (unsigned i = 1; i <= gen[0]; i++) s.set(gen[i]);
      s = closure(s);
      for (unsigned g : lattice) {
        tset c = conjugated(s, g);
        if (std::find(catalogue.begin(), catalogue.end(), c) == catalogue.end()) catalogue.push_back(c);
      }
    }
    std::sort(catalogue.begin(), catalogue.end(), lessAsNumber);
    return catalogue;
  }

  // g·s·g⁻¹, leaving out what is none of the grid's transformations.
  tset conjugated(const tset& s, unsigned g) const {
    tset c;
    for (unsigned t = 0; t < NT; t++)
      if (s.get(t) && conjugate[g][t] != NO_TRANSFORMATION) c.set(conjugate[g][t]);
    return c;
  }

  void fillGroup(group_t& group, const tset& members) const {
    group.members = members;
    group.conjugates.clear();
    for (unsigned g = 0; g < NT; g++) {
      tset c = conjugated(members, g);
      for (unsigned t = 0; t < NT; t++)
        if (c.get(t)) group.conjugates.set(t);
    }
    group.unique.clear();
    for (unsigned t = 0; t < NT; t++) {
      uint8_t least = uint8_t(t);
      for (unsigned x = 0; x < NT; x++)
        if (members.get(x) && product[x][t] < least) least = product[x][t];
      group.minimal[t] = least;
      if (least == t) group.unique.set(t);
    }
  }
};

sphereTables_c& tables() {
  static sphereTables_c t;
  return t;
}

// The group of number s; `text` is the assertion raised for a number that
// names no group.
const group_t& group(symmetries_t s, const char* text,
                     std::source_location loc = std::source_location::current()) {
  sphereTables_c& t = tables();
  if (s >= t.count.load(std::memory_order_acquire)) zx_te(text, loc);
  return t.groups[s];
}

// The transformations that turn pp into itself: 0 and every t whose turn
// succeeds and gives the same cells and colours.
tset selfSymmetrySet(const voxel_c* pp) {
  tset s;
  s.set(0);
  forEachSelfSymmetry(pp, NT, false, [&s](unsigned t) { s.set(t); });
  return s;
}

}  // namespace

unsigned int symmetries_2_c::getNumTransformations() const { return NUM_TRANSFORMATIONS; }

unsigned int symmetries_2_c::getNumTransformationsMirror() const { return NUM_TRANSFORMATIONS_MIRROR; }

bool symmetries_2_c::symmetrieContainsTransformation(symmetries_t s, unsigned int t) const {
  const group_t& g = group(s, "s < NUM_SYMMETRY_GROUPS");
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return g.members.get(t);
}

bool symmetries_2_c::isTransformationUnique(symmetries_t s, unsigned int t) const {
  const group_t& g = group(s, "s < NUM_SYMMETRY_GROUPS");
  zx_assert(t < NUM_TRANSFORMATIONS_MIRROR);
  return g.unique.get(t);
}

unsigned char symmetries_2_c::transAdd(unsigned char t1, unsigned char t2) const {
  zx_assert(t1 < NUM_TRANSFORMATIONS_MIRROR);
  zx_assert(t2 < NUM_TRANSFORMATIONS_MIRROR);
  return tables().product[t1][t2];
}

unsigned char symmetries_2_c::minimizeTransformation(symmetries_t s, unsigned char trans) const {
  const group_t& g = group(s, "s < NUM_SYMMETRY_GROUPS");
  zx_assert(trans < NUM_TRANSFORMATIONS_MIRROR);
  return g.minimal[trans];
}

unsigned int symmetries_2_c::countSymmetryIntersection(symmetries_t res, symmetries_t s2) const {
  const group_t& r = group(res, "res < NUM_SYMMETRY_GROUPS");
  const group_t& g = group(s2, "s2 < NUM_SYMMETRY_GROUPS");
  return (g.members & r.conjugates).count();
}

bool symmetries_2_c::symmetriesLeft(symmetries_t resultSym, symmetries_t s2) const {
  const group_t& r = group(resultSym, "resultSym < NUM_SYMMETRY_GROUPS");
  const group_t& g = group(s2, "s2 < NUM_SYMMETRY_GROUPS");
  tset shared = r.members & g.conjugates;
  return shared.count() > (shared.get(0) ? 1u : 0u);
}

bool symmetries_2_c::symmetryContainsMirror(symmetries_t sym) const {
  const group_t& g = group(sym, "sym < NUM_SYMMETRY_GROUPS");
  for (unsigned t = NUM_TRANSFORMATIONS; t < NUM_TRANSFORMATIONS_MIRROR; t++)
    if (g.members.get(t)) return true;
  return false;
}

symmetries_t symmetries_2_c::calculateSymmetry(const voxel_c* pp) const {
  zx_assert(pp);
  return tables().classify(selfSymmetrySet(pp));
}

bool symmetries_2_c::symmetryKnown(const voxel_c* pp) const {
  zx_assert(pp);
  return tables().findFixed(selfSymmetrySet(pp)) >= 0;
}
