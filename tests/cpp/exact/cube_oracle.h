#ifndef ZARVIX_CUBE_ORACLE_H
#define ZARVIX_CUBE_ORACLE_H

/* A brute-force reference for small exact-cover problems on the cube grid.
 * It shares nothing with the solver but the shapes' cells: orientations come
 * from its own 48 signed permutation matrices, placements from trying every
 * translation, and the assemblies from a plain recursive search. Assemblies
 * are compared as the sets of result cells each piece covers.
 */

#include "test_puzzles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace zxtest {

using Cell = std::array<int, 3>;
using CellSet = std::vector<Cell>;
struct SignedPermutation {
  std::array<int, 3> axis;  // output coordinate i takes input coordinate axis[i]
  std::array<int, 3> sign;
  bool mirror;

  Cell apply(const Cell& c) const { return {sign[0] * c[axis[0]], sign[1] * c[axis[1]], sign[2] * c[axis[2]]}; }
};

/* The 24 rotations of the cube, then the 24 mirrored transformations. */
inline std::vector<SignedPermutation> cubeTransformations() {
  std::vector<SignedPermutation> rotations, mirrors;
  std::array<int, 3> axis = {0, 1, 2};
  do {
    // The parity of the permutation times the product of the signs is the determinant.
    int inversions = 0;
    for (int i = 0; i < 3; i++)
      for (int j = i + 1; j < 3; j++) inversions += axis[i] > axis[j];
    for (int s = 0; s < 8; s++) {
      const std::array<int, 3> sign = {s & 1 ? -1 : 1, s & 2 ? -1 : 1, s & 4 ? -1 : 1};
      const int det = (inversions % 2 ? -1 : 1) * sign[0] * sign[1] * sign[2];
      (det > 0 ? rotations : mirrors).push_back({axis, sign, det < 0});
    }
  } while (std::next_permutation(axis.begin(), axis.end()));
  rotations.insert(rotations.end(), mirrors.begin(), mirrors.end());
  return rotations;
}

/* The cells moved so that their smallest coordinates are 0, sorted. */
inline CellSet normalized(CellSet cells) {
  Cell low = cells.empty() ? Cell{0, 0, 0} : cells[0];
  for (const Cell& c : cells)
    for (int a = 0; a < 3; a++) low[a] = std::min(low[a], c[a]);
  for (Cell& c : cells)
    for (int a = 0; a < 3; a++) c[a] -= low[a];
  std::sort(cells.begin(), cells.end());
  return cells;
}

inline CellSet cellsWithState(const voxel_c* shape, int state) {
  CellSet cells;
  for (unsigned z = 0; z < shape->getZ(); z++)
    for (unsigned y = 0; y < shape->getY(); y++)
      for (unsigned x = 0; x < shape->getX(); x++)
        if (shape->getState(x, y, z) == state) cells.push_back({int(x), int(y), int(z)});
  return cells;
}

/* The search of the oracles: every way to give each piece one placement
 * (a mask of result cells) so that every filled cell is covered once and no
 * cell twice. It branches on the first uncovered filled cell and, once those
 * are covered, on the placements of the first unused piece, so each
 * assembly is reached once.
 */
class PlacementSearch {
public:
  using Choice = std::vector<std::pair<unsigned, uint64_t>>;

  PlacementSearch(unsigned cells, uint64_t filled, unsigned pieces)
      : filled(filled), pieces(pieces), byCell(cells), perPiece(pieces) {}

  void add(unsigned piece, uint64_t mask) {
    const unsigned id = placements.size();
    placements.push_back({piece, mask});
    perPiece[piece].push_back(id);
    for (unsigned b = 0; b < byCell.size(); b++)
      if (mask >> b & 1) byCell[b].push_back(id);
  }

  size_t count(unsigned piece) const { return perPiece[piece].size(); }

  /* Calls found(choice) once per assembly. */
  template <class Found>
  void run(Found&& found) {
    Choice choice;
    search(0, 0, choice, found);
  }

private:
  template <class Found>
  void tryPlacement(unsigned id, uint64_t covered, uint32_t used, Choice& choice, Found& found) {
    const auto& [piece, mask] = placements[id];
    if ((used >> piece & 1) || (mask & covered)) return;
    choice.push_back(placements[id]);
    search(covered | mask, used | uint32_t(1) << piece, choice, found);
    choice.pop_back();
  }

  template <class Found>
  void search(uint64_t covered, uint32_t used, Choice& choice, Found& found) {
    const uint64_t open = filled & ~covered;
    if (open != 0) {
      for (unsigned id : byCell[__builtin_ctzll(open)]) tryPlacement(id, covered, used, choice, found);
      return;
    }
    if (used + 1 == uint32_t(1) << pieces) {
      found(choice);
      return;
    }
    unsigned p = 0;
    while (used >> p & 1) p++;
    for (unsigned id : perPiece[p]) tryPlacement(id, covered, used, choice, found);
  }

  uint64_t filled;
  unsigned pieces;
  std::vector<std::pair<unsigned, uint64_t>> placements;
  std::vector<std::vector<unsigned>> byCell, perPiece;
};

class CubeOracle {
public:
  /* Every part of the problem must be used exactly once, the pieces must be
   * pairwise different under rotation, and the result may have at most 64
   * non-empty cells.
   */
  explicit CubeOracle(const problem_c& problem) : transformations(cubeTransformations()) {
    const voxel_c* result = getResultShape(problem);
    sx = result->getX();
    sy = result->getY();
    for (unsigned i = 0; i < result->getXYZ(); i++)
      if ((result->get(i) & 3) != voxel_c::EMPTY) {
        bit[i] = cells.size();
        cells.push_back(i);
        if ((result->get(i) & 3) == voxel_c::FILLED) filledMask |= uint64_t(1) << bit[i];
      }
    if (cells.size() > 64) throw std::invalid_argument("oracle result too large");

    for (unsigned p = 0; p < problem.parts.size(); p++) {
      if (problem.getPartMinimum(p) != 1 || problem.getPartMaximum(p) != 1)
        throw std::invalid_argument("oracle needs parts used once");
      pieceCells.push_back(cellsWithState(problem.getPartShape(p), voxel_c::FILLED));
    }
    for (unsigned p = 0; p < pieceCells.size(); p++) {
      orientations.push_back(orientationsOf(pieceCells[p], false));
      for (unsigned q = 0; q < p; q++)
        if (orientations[q].count(normalized(pieceCells[p])))
          throw std::invalid_argument("oracle needs pieces that differ under rotation");
    }
    findPartners();
    findResultSymmetries(result);
    PlacementSearch search(cells.size(), filledMask, pieceCells.size());
    findPlacements(search);
    search.run([this](const PlacementSearch::Choice& choice) { record(choice); });
  }

  /* Every assembly, without any symmetry folding. */
  const std::set<CoverSets>& assemblies() const { return all; }

  /* Whether mirrored assemblies are assemblies of the same pieces: every
   * piece is its own mirror image or has a mirror partner.
   */
  bool mirrorsFold() const { return mirrorPartnersComplete; }

  /* The smallest image of an assembly under the result's rotations (and
   * mirrored transformations with `withMirrors`).
   */
  CoverSets canonical(const CoverSets& a, bool withMirrors) const {
    CoverSets best = a;
    for (const Symmetry& s : symmetries) {
      if (s.mirror && !withMirrors) continue;
      CoverSets image(a.size());
      for (unsigned p = 0; p < a.size(); p++) {
        std::vector<unsigned>& block = image[s.mirror ? partner[p] : p];
        for (unsigned cell : a[p]) block.push_back(s.cellMap.at(cell));
        std::sort(block.begin(), block.end());
      }
      best = std::min(best, image);
    }
    return best;
  }

  /* The number of classes of assemblies under the result's symmetries. */
  size_t classCount(bool withMirrors) const {
    std::set<CoverSets> classes;
    for (const CoverSets& a : all) classes.insert(canonical(a, withMirrors));
    return classes.size();
  }

  /* The number of placements of a piece: distinct orientations times the
   * translations where each fits.
   */
  size_t placementCount(unsigned piece) const { return placementCounts[piece]; }

  /* Whether the result has a symmetry besides the identity. */
  bool resultSymmetric() const { return symmetries.size() > 1; }

private:
  struct Symmetry {
    std::map<unsigned, unsigned> cellMap;
    bool mirror;
  };

  std::set<CellSet> orientationsOf(const CellSet& shape, bool withMirrors) const {
    std::set<CellSet> result;
    for (const SignedPermutation& t : transformations) {
      if (t.mirror && !withMirrors) continue;
      CellSet turned;
      for (const Cell& c : shape) turned.push_back(t.apply(c));
      result.insert(normalized(turned));
    }
    return result;
  }

  void findPartners() {
    const SignedPermutation& reflection = transformations[24];
    for (unsigned p = 0; p < pieceCells.size(); p++) {
      CellSet mirrored;
      for (const Cell& c : pieceCells[p]) mirrored.push_back(reflection.apply(c));
      mirrored = normalized(mirrored);
      unsigned found = pieceCells.size();
      for (unsigned q = 0; q < pieceCells.size(); q++)
        if (orientations[q].count(mirrored)) found = q;
      partner.push_back(found);
      if (found == pieceCells.size()) mirrorPartnersComplete = false;
    }
    if (!mirrorPartnersComplete) partner.assign(pieceCells.size(), 0);
  }

  void findResultSymmetries(const voxel_c* result) {
    std::map<Cell, int> states;
    for (unsigned i : cells) states[cellOf(i)] = result->get(i) & 3;
    for (const SignedPermutation& t : transformations) {
      if (t.mirror && !mirrorPartnersComplete) continue;
      CellSet moved;
      for (unsigned i : cells) moved.push_back(t.apply(cellOf(i)));
      Cell low = moved[0], origin = cellOf(cells[0]);
      for (const Cell& c : moved)
        for (int a = 0; a < 3; a++) low[a] = std::min(low[a], c[a]);
      for (unsigned i : cells)
        for (int a = 0; a < 3; a++) origin[a] = std::min(origin[a], cellOf(i)[a]);
      Symmetry s{{}, t.mirror};
      bool maps = true;
      for (unsigned k = 0; k < cells.size() && maps; k++) {
        Cell c = moved[k];
        for (int a = 0; a < 3; a++) c[a] += origin[a] - low[a];
        const auto it = states.find(c);
        maps = it != states.end() && it->second == (result->get(cells[k]) & 3);
        if (maps) s.cellMap[cells[k]] = unsigned(c[0] + sx * (c[1] + sy * c[2]));
      }
      if (maps) symmetries.push_back(std::move(s));
    }
  }

  Cell cellOf(unsigned index) const { return {int(index % sx), int(index / sx % sy), int(index / sx / sy)}; }

  void findPlacements(PlacementSearch& search) {
    for (unsigned p = 0; p < pieceCells.size(); p++) {
      for (const CellSet& o : orientations[p])
        for (unsigned anchor : cells) {
          // Put the orientation's first cell on every non-empty result cell.
          const Cell at = cellOf(anchor);
          uint64_t mask = 0;
          bool fits = true;
          for (const Cell& c : o) {
            const Cell r = {at[0] + c[0] - o[0][0], at[1] + c[1] - o[0][1], at[2] + c[2] - o[0][2]};
            const bool inside = r[0] >= 0 && r[1] >= 0 && r[2] >= 0 && unsigned(r[0]) < sx && unsigned(r[1]) < sy &&
                                bit.count(unsigned(r[0] + sx * (r[1] + sy * r[2])));
            if (!inside) {
              fits = false;
              break;
            }
            mask |= uint64_t(1) << bit.at(unsigned(r[0] + sx * (r[1] + sy * r[2])));
          }
          if (fits) search.add(p, mask);
        }
      placementCounts.push_back(search.count(p));
    }
  }

  void record(const PlacementSearch::Choice& choice) {
    CoverSets a(pieceCells.size());
    for (const auto& [piece, mask] : choice)
      for (unsigned b = 0; b < cells.size(); b++)
        if (mask >> b & 1) a[piece].push_back(cells[b]);
    all.insert(a);
  }

  std::vector<SignedPermutation> transformations;
  unsigned sx = 0, sy = 0;
  std::vector<unsigned> cells;      // non-empty result cells by linear index
  std::map<unsigned, unsigned> bit;  // linear index -> bit
  uint64_t filledMask = 0;
  std::vector<CellSet> pieceCells;
  std::vector<std::set<CellSet>> orientations;
  std::vector<unsigned> partner;
  bool mirrorPartnersComplete = true;
  std::vector<Symmetry> symmetries;
  std::vector<size_t> placementCounts;
  std::set<CoverSets> all;
};

/* How to make one random puzzle: a box, some of whose cells are left out,
 * cut into connected pieces; `holeBlock` turns one more block into variable
 * cells instead of a piece, and `spareVariable` cells under pieces become
 * variable too.
 */
struct RandomPuzzle {
  unsigned seed, x, y, z, pieces, emptyCells, spareVariable;
  bool holeBlock;
};

/* Neighbour steps of the cube grid's cells. */
inline const std::vector<Cell>& faceSteps() {
  static const std::vector<Cell> steps = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  return steps;
}

/* The space cut into connected blocks (cells joined by `steps`), or nothing when the cut failed. */
inline std::vector<CellSet> cutIntoBlocks(std::mt19937& rng, const std::set<Cell>& space, unsigned blocks,
                                          const std::vector<Cell>& steps = faceSteps()) {
  std::vector<Cell> open(space.begin(), space.end());
  std::shuffle(open.begin(), open.end(), rng);
  if (open.size() < blocks) return {};
  std::vector<CellSet> result(blocks);
  std::set<Cell> free(space.begin(), space.end());
  for (unsigned b = 0; b < blocks; b++) {
    result[b].push_back(open[b]);
    free.erase(open[b]);
  }
  while (!free.empty()) {
    std::vector<std::pair<unsigned, Cell>> growth;
    for (unsigned b = 0; b < blocks; b++)
      for (const Cell& c : result[b])
        for (const Cell& d : steps) {
          const Cell n = {c[0] + d[0], c[1] + d[1], c[2] + d[2]};
          if (free.count(n)) growth.push_back({b, n});
        }
    if (growth.empty()) return {};
    // The smallest blocks grow first, so the pieces stay of similar size.
    size_t smallest = space.size();
    for (const auto& g : growth) smallest = std::min(smallest, result[g.first].size());
    std::vector<std::pair<unsigned, Cell>> candidates;
    for (const auto& g : growth)
      if (result[g.first].size() == smallest) candidates.push_back(g);
    const auto& pick = candidates[rng() % candidates.size()];
    result[pick.first].push_back(pick.second);
    free.erase(pick.second);
  }
  return result;
}

inline bool congruentPair(const std::vector<CellSet>& pieces) {
  const std::vector<SignedPermutation> turns = cubeTransformations();
  for (unsigned p = 0; p < pieces.size(); p++)
    for (unsigned q = 0; q < p; q++)
      for (unsigned t = 0; t < 24; t++) {
        CellSet turned;
        for (const Cell& c : pieces[p]) turned.push_back(turns[t].apply(c));
        if (normalized(turned) == normalized(pieces[q])) return true;
      }
  return false;
}

inline TestPuzzle randomPuzzle(const RandomPuzzle& recipe) {
  std::mt19937 rng(recipe.seed);
  while (true) {
    std::set<Cell> space;
    for (unsigned k = 0; k < recipe.z; k++)
      for (unsigned j = 0; j < recipe.y; j++)
        for (unsigned i = 0; i < recipe.x; i++) space.insert({int(i), int(j), int(k)});
    for (unsigned e = 0; e < recipe.emptyCells; e++) {
      auto it = space.begin();
      std::advance(it, rng() % space.size());
      space.erase(it);
    }
    std::vector<CellSet> blocks = cutIntoBlocks(rng, space, recipe.pieces + (recipe.holeBlock ? 1 : 0));
    if (blocks.empty()) continue;
    CellSet variable;
    if (recipe.holeBlock) {
      variable = blocks.back();
      blocks.pop_back();
    }
    if (congruentPair(blocks)) continue;
    for (unsigned v = 0; v < recipe.spareVariable; v++) {
      const CellSet& b = blocks[rng() % blocks.size()];
      variable.push_back(b[rng() % b.size()]);
    }

    TestPuzzle t;
    Cells all;
    for (const Cell& c : space) all.push_back({unsigned(c[0]), unsigned(c[1]), unsigned(c[2])});
    voxel_c* result = t.puzzle->getShape(t.result(all));
    for (const Cell& c : variable) result->setState(c[0], c[1], c[2], voxel_c::VARIABLE);
    for (const CellSet& b : blocks) {
      Cells cells;
      for (const Cell& c : normalized(b)) cells.push_back({unsigned(c[0]), unsigned(c[1]), unsigned(c[2])});
      t.piece(cells);
    }
    return t;
  }
}

}  // namespace zxtest

#endif
