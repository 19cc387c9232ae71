#ifndef ZARVIX_HUANG_FIXTURES_H
#define ZARVIX_HUANG_FIXTURES_H

/* Small cube-grid puzzles for the bounded cover solver, a brute-force
 * oracle that enumerates their assemblies independently of the solver's
 * matrix, and a probe that opens the solver's state to the tests.
 */

#include "assembler_1.h"
#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include "../common/shared_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace huangtest {

/* x, y, z and the voxel byte of one cell. */
struct Cell {
  int x, y, z;
  voxel_type value = voxel_c::FILLED;
};
using Cells = std::vector<Cell>;

using zxshared::ScopedEnv;

inline voxel_type coloured(int colour, voxel_type state = voxel_c::FILLED) { return voxel_type(state | colour << 2); }

/* Cells of an x by y by z box, all holding value. */
inline Cells box(int x, int y, int z, voxel_type value = voxel_c::FILLED) {
  Cells cells;
  for (int k = 0; k < z; k++)
    for (int j = 0; j < y; j++)
      for (int i = 0; i < x; i++) cells.push_back({i, j, k, value});
  return cells;
}

/* A cube-grid puzzle with one problem whose parts are added directly. */
struct Puzzle {
  std::unique_ptr<puzzle_c> puzzle;
  problem_c* problem;

  Puzzle() : puzzle(std::make_unique<puzzle_c>(std::make_unique<gridType_c>(gridType_c::GRID_CUBES))) {
    problem = puzzle->getProblem(puzzle->addProblem());
  }

  unsigned shape(const Cells& cells) {
    int sx = 1, sy = 1, sz = 1;
    for (const Cell& c : cells) {
      sx = std::max(sx, c.x + 1);
      sy = std::max(sy, c.y + 1);
      sz = std::max(sz, c.z + 1);
    }
    const unsigned id = puzzle->addShape(sx, sy, sz);
    for (const Cell& c : cells) puzzle->getShape(id)->set(c.x, c.y, c.z, c.value);
    return id;
  }
  unsigned result(const Cells& cells) {
    const unsigned id = shape(cells);
    problem->setResultId(id);
    return id;
  }
  /* A part of the given shape used min to max times. */
  unsigned part(const Cells& cells, unsigned min, unsigned max) {
    const unsigned id = shape(cells);
    problem->parts.push_back(std::make_unique<part_c>(id, min, max));
    return id;
  }
};

/* Shapes used throughout. */
inline Cells monomino() { return {{0, 0, 0}}; }
inline Cells domino() { return {{0, 0, 0}, {1, 0, 0}}; }
inline Cells trominoI() { return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}; }
inline Cells trominoL() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}; }

/* The twelve pentominoes, flat in the xy plane. */
inline std::vector<Cells> pentominoes() {
  std::vector<Cells> shapes;
  for (const zxshared::PentominoCells& p : zxshared::pentominoCells()) {
    Cells cells;
    for (const auto& c : p) cells.push_back({c[0], c[1], c[2]});
    shapes.push_back(cells);
  }
  return shapes;
}

/* A 1 x n strip of monominoes and dominoes, each used 0 to n times. */
inline Puzzle strip(int n) {
  Puzzle p;
  p.result(box(n, 1, 1));
  p.part(monomino(), 0, n);
  p.part(domino(), 0, n);
  return p;
}

/* Opens the solver's matrix, settings and stacks to the tests. */
class Probe : public assembler_1_c {
public:
  using assembler_1_c::assembler_1_c;
  using assembler_1_c::checkReportedHashes;
  using assembler_1_c::checkTransformed;
  using assembler_1_c::colCount;
  using assembler_1_c::colMax;
  using assembler_1_c::colMin;
  using assembler_1_c::down;
  using assembler_1_c::firstRowNode;
  using assembler_1_c::holeColumns;
  using assembler_1_c::holes;
  using assembler_1_c::left;
  using assembler_1_c::mirrorPairs;
  using assembler_1_c::nodeStack;
  using assembler_1_c::piecePositions;
  using assembler_1_c::pivotPiece;
  using assembler_1_c::progressCount;
  using assembler_1_c::progressPos;
  using assembler_1_c::removeDominatedRows;
  using assembler_1_c::reportedHashes;
  using assembler_1_c::right;
  using assembler_1_c::rowStack;
  using assembler_1_c::searchFinished;
  using assembler_1_c::stateStack;
  using assembler_1_c::trialPlacementPass;
  using assembler_1_c::up;
  using assembler_1_c::weight;

  /* The link and count vectors, for comparing states of the matrix. */
  std::array<std::vector<uint32_t>, 6> links() const { return {left, right, up, down, colCount, weight}; }
  /* The part columns' rows as placement records, in column order. */
  std::vector<piecePosition> rowsOfPart(uint32_t part) const {
    std::vector<piecePosition> rows;
    for (uint32_t n = down[part + 1]; n != part + 1; n = down[n])
      for (const piecePosition& p : piecePositions)
        if (p.node == n) rows.push_back(p);
    return rows;
  }
};

/* One placed piece: its part and the result cells it covers with the
 * piece's colour on each.
 */
struct Placed {
  unsigned part;
  std::vector<std::pair<unsigned, unsigned>> cells;  // (result index, piece colour), sorted
  auto operator<=>(const Placed&) const = default;
};

/* An assembly as the sorted list of its placed pieces. */
using Assembly = std::vector<Placed>;

/* What the solver reported, as covered cells, so that it compares with the oracle. */
inline Assembly placedPieces(const problem_c& problem, const assembly_c& a) {
  const voxel_c* result = getResultShape(problem);
  Assembly placed;
  unsigned piece = 0;
  for (unsigned p = 0; p < problem.parts.size(); p++)
    for (unsigned k = 0; k < problem.getPartMaximum(p); k++, piece++) {
      if (!a.isPlaced(piece)) continue;
      const voxel_c* shape = problem.getPartShape(p);
      std::unique_ptr<voxel_c> turned(shape->getGridType()->getVoxel(shape));
      if (!turned->transform(a.getTransformation(piece))) throw std::logic_error("impossible transformation");
      Placed one{p, {}};
      for (unsigned z = 0; z < turned->getZ(); z++)
        for (unsigned y = 0; y < turned->getY(); y++)
          for (unsigned x = 0; x < turned->getX(); x++) {
            if (turned->getState(x, y, z) != voxel_c::FILLED) continue;
            const int rx = int(x) - turned->getHx() + a.getX(piece);
            const int ry = int(y) - turned->getHy() + a.getY(piece);
            const int rz = int(z) - turned->getHz() + a.getZ(piece);
            one.cells.push_back({result->getIndex(rx, ry, rz), turned->getColor(x, y, z)});
          }
      std::sort(one.cells.begin(), one.cells.end());
      placed.push_back(one);
    }
  std::sort(placed.begin(), placed.end());
  return placed;
}

/* Options of one solver run, as the module's solve gives them. */
struct Run {
  bool dropMirror = false;
  bool keepRotations = false;
  bool reduce = false;
};

/* Everything one serial linked-matrix run reports, in report order. */
inline std::vector<Assembly> solve(const problem_c& problem, Run run = {}) {
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  assembler_1_c solver(problem);
  if (solver.createMatrix(run.dropMirror, run.keepRotations, false) != assembler_c::ERR_NONE) return {};
  if (run.reduce) solver.reduce();
  solver.setNumThreads(1);
  std::vector<Assembly> found;
  solver.assemble([&](std::unique_ptr<assembly_c> a) {
    found.push_back(placedPieces(problem, *a));
    return true;
  });
  return found;
}

/* Enumerates every assembly of a small cube-grid problem by brute force:
 * every placement of every part in all 24 rotations, then every set of
 * disjoint placements that covers the filled cells within the part counts
 * and the hole limit. Assemblies are then grouped by the symmetries of the
 * result (with or without reflections).
 */
class Oracle {
public:
  explicit Oracle(const problem_c& problem) : problem(problem), result(getResultShape(problem)) {
    makeMatrices();
    symmetries[0] = resultSymmetries(false);
    symmetries[1] = resultSymmetries(true);
    findPlacements();
    countVolumes();
    byFirstCell.resize(result->getXYZ());
    for (unsigned i = 0; i < placements.size(); i++) byFirstCell[placements[i].cells.front().first].push_back(i);
    std::vector<unsigned> chosen;
    std::vector<bool> used(result->getXYZ(), false);
    std::vector<unsigned> counts(problem.parts.size(), 0);
    search(0, 0, chosen, used, counts);
  }

  /* Every assembly, each set of placements once. */
  const std::set<Assembly>& all() const { return assemblies; }

  /* The number of classes of assemblies that the result's symmetries map onto each other. */
  size_t classes(bool withMirrors) const {
    std::map<Assembly, Assembly> parent;
    for (const Assembly& a : assemblies) parent[a] = a;
    const auto root = [&](Assembly a) {
      while (parent[a] != a) a = parent[a];
      return a;
    };
    for (const Assembly& a : assemblies)
      for (const auto& m : symmetries[withMirrors]) {
        const std::optional<Assembly> b = mapped(a, m);
        if (!b || !assemblies.count(*b)) continue;
        const Assembly ra = root(a), rb = root(*b);
        if (ra != rb) parent[ra] = rb;
      }
    std::set<Assembly> roots;
    for (const Assembly& a : assemblies) roots.insert(root(a));
    return roots.size();
  }

  /* The class of an assembly: the smallest member of its orbit. */
  Assembly classOf(const Assembly& a, bool withMirrors) const {
    std::set<Assembly> orbit{a}, todo{a};
    while (!todo.empty()) {
      const Assembly next = *todo.begin();
      todo.erase(todo.begin());
      for (const auto& m : symmetries[withMirrors]) {
        const std::optional<Assembly> b = mapped(next, m);
        if (b && assemblies.count(*b) && orbit.insert(*b).second) todo.insert(*b);
      }
    }
    return *orbit.begin();
  }

private:
  using Matrix = std::array<std::array<int, 3>, 3>;
  struct Symmetry {
    Matrix m;
    std::array<int, 3> shift;
  };

  void makeMatrices() {
    std::array<int, 3> perm{0, 1, 2};
    do {
      for (int signs = 0; signs < 8; signs++) {
        Matrix m{};
        for (int r = 0; r < 3; r++) m[r][perm[r]] = (signs >> r & 1) ? -1 : 1;
        const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        (det > 0 ? rotations : reflections).push_back(m);
      }
    } while (std::next_permutation(perm.begin(), perm.end()));
  }

  static std::array<int, 3> apply(const Matrix& m, int x, int y, int z) {
    std::array<int, 3> r;
    for (int i = 0; i < 3; i++) r[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
    return r;
  }

  bool inside(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && unsigned(x) < result->getX() && unsigned(y) < result->getY() &&
           unsigned(z) < result->getZ();
  }

  void findPlacements() {
    std::set<Placed> unique;
    for (unsigned p = 0; p < problem.parts.size(); p++) {
      const voxel_c* shape = problem.getPartShape(p);
      for (const Matrix& m : rotations) {
        // The turned cells, moved so that their smallest coordinates are 0.
        std::vector<std::pair<std::array<int, 3>, unsigned>> cells;
        for (unsigned z = 0; z < shape->getZ(); z++)
          for (unsigned y = 0; y < shape->getY(); y++)
            for (unsigned x = 0; x < shape->getX(); x++)
              if (shape->getState(x, y, z) == voxel_c::FILLED)
                cells.push_back({apply(m, x, y, z), shape->getColor(x, y, z)});
        std::array<int, 3> low{1 << 20, 1 << 20, 1 << 20};
        for (const auto& c : cells)
          for (int i = 0; i < 3; i++) low[i] = std::min(low[i], c.first[i]);
        for (auto& c : cells)
          for (int i = 0; i < 3; i++) c.first[i] -= low[i];
        for (int tz = 0; tz < int(result->getZ()); tz++)
          for (int ty = 0; ty < int(result->getY()); ty++)
            for (int tx = 0; tx < int(result->getX()); tx++) {
              Placed one{p, {}};
              bool fits = !cells.empty();
              for (const auto& c : cells) {
                const int x = c.first[0] + tx, y = c.first[1] + ty, z = c.first[2] + tz;
                if (!inside(x, y, z) || result->getState(x, y, z) == voxel_c::EMPTY ||
                    !problem.placementAllowed(c.second, result->getColor(x, y, z))) {
                  fits = false;
                  break;
                }
                one.cells.push_back({result->getIndex(x, y, z), c.second});
              }
              if (!fits) continue;
              std::sort(one.cells.begin(), one.cells.end());
              unique.insert(one);
            }
      }
    }
    placements.assign(unique.begin(), unique.end());
    for (unsigned i = 0; i < placements.size(); i++) byCells.emplace(placements[i].cells, i);
  }

  void countVolumes() {
    unsigned minVol = 0, maxVol = 0;
    for (unsigned p = 0; p < problem.parts.size(); p++) {
      const unsigned vol = problem.getPartShape(p)->countState(voxel_c::FILLED);
      minVol += vol * problem.getPartMinimum(p);
      maxVol += vol * problem.getPartMaximum(p);
    }
    // With a fixed volume the number of empty variable cells is fixed too.
    if (minVol != maxVol && problem.maxHoles >= 0) holeLimit = problem.maxHoles;
  }

  void search(unsigned cell, unsigned holes, std::vector<unsigned>& chosen, std::vector<bool>& used,
              std::vector<unsigned>& counts) {
    while (cell < result->getXYZ() && (used[cell] || (result->get(cell) & 3) == voxel_c::EMPTY)) cell++;
    if (cell == result->getXYZ()) {
      for (unsigned p = 0; p < counts.size(); p++)
        if (counts[p] < problem.getPartMinimum(p)) return;
      Assembly a;
      for (unsigned i : chosen) a.push_back(placements[i]);
      std::sort(a.begin(), a.end());
      assemblies.insert(a);
      return;
    }
    if ((result->get(cell) & 3) == voxel_c::VARIABLE && (!holeLimit || holes < *holeLimit))
      search(cell + 1, holes + 1, chosen, used, counts);
    for (unsigned i : byFirstCell[cell]) {
      const Placed& pl = placements[i];
      if (counts[pl.part] >= problem.getPartMaximum(pl.part)) continue;
      if (std::any_of(pl.cells.begin(), pl.cells.end(), [&](const auto& c) { return used[c.first]; })) continue;
      for (const auto& c : pl.cells) used[c.first] = true;
      counts[pl.part]++;
      chosen.push_back(i);
      search(cell + 1, holes, chosen, used, counts);
      chosen.pop_back();
      counts[pl.part]--;
      for (const auto& c : pl.cells) used[c.first] = false;
    }
  }

  /* The transformations, each with its shift, that map the result onto itself. */
  std::vector<Symmetry> resultSymmetries(bool withMirrors) const {
    std::vector<Symmetry> found;
    std::vector<Matrix> all = rotations;
    if (withMirrors) all.insert(all.end(), reflections.begin(), reflections.end());
    for (const Matrix& m : all) {
      const std::array<int, 3> corner = apply(m, result->getX() - 1, result->getY() - 1, result->getZ() - 1);
      std::array<int, 3> shift;
      for (int i = 0; i < 3; i++) shift[i] = -std::min(0, corner[i]);
      bool same = true;
      for (unsigned z = 0; z < result->getZ() && same; z++)
        for (unsigned y = 0; y < result->getY() && same; y++)
          for (unsigned x = 0; x < result->getX() && same; x++) {
            const auto t = apply(m, x, y, z);
            const int tx = t[0] + shift[0], ty = t[1] + shift[1], tz = t[2] + shift[2];
            same = inside(tx, ty, tz) && result->get(tx, ty, tz) == result->get(x, y, z);
          }
      if (same) found.push_back({m, shift});
    }
    return found;
  }

  /* The assembly turned by a symmetry; nothing when a turned piece is no placement of any part. */
  std::optional<Assembly> mapped(const Assembly& a, const Symmetry& s) const {
    Assembly b;
    for (const Placed& pl : a) {
      Placed turned{0, {}};
      for (const auto& c : pl.cells) {
        unsigned x, y, z;
        result->indexToXYZ(c.first, &x, &y, &z);
        const auto t = apply(s.m, x, y, z);
        turned.cells.push_back({result->getIndex(t[0] + s.shift[0], t[1] + s.shift[1], t[2] + s.shift[2]), c.second});
      }
      std::sort(turned.cells.begin(), turned.cells.end());
      const auto match = byCells.find(turned.cells);
      if (match == byCells.end()) return std::nullopt;
      b.push_back(placements[match->second]);
    }
    std::sort(b.begin(), b.end());
    return b;
  }

  const problem_c& problem;
  const voxel_c* result;
  std::vector<Matrix> rotations, reflections;
  std::vector<Placed> placements;
  /* The placement covering a set of cells; the test problems' parts are never congruent. */
  std::map<std::vector<std::pair<unsigned, unsigned>>, unsigned> byCells;
  std::vector<std::vector<unsigned>> byFirstCell;
  std::optional<unsigned> holeLimit;
  std::array<std::vector<Symmetry>, 2> symmetries;
  std::set<Assembly> assemblies;
};

}  // namespace huangtest

#endif
