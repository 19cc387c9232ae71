#ifndef ZARVIX_TEST_PUZZLES_H
#define ZARVIX_TEST_PUZZLES_H

/* Puzzles with well-known assembly counts, and helpers to build small
 * puzzles and to collect what a solver reports.
 */

#include "assembler_0.h"
#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include "../common/shared_fixtures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace zxtest {

using Cells = std::vector<std::array<unsigned, 3>>;

/* ThreadSanitizer slows a search on one thread many times over and finds
 * nothing in it; the largest serial searches are left to the other builds.
 */
#ifdef __SANITIZE_THREAD__
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif

using zxshared::ScopedEnv;

/* Adds a shape whose listed cells hold `value`; the box is the cells' extent. */
inline unsigned addShape(puzzle_c& puz, const Cells& cells, voxel_type value = voxel_c::FILLED) {
  unsigned sx = 1, sy = 1, sz = 1;
  for (const auto& c : cells) {
    sx = std::max(sx, c[0] + 1);
    sy = std::max(sy, c[1] + 1);
    sz = std::max(sz, c[2] + 1);
  }
  const unsigned id = puz.addShape(sx, sy, sz);
  for (const auto& c : cells) puz.getShape(id)->set(c[0], c[1], c[2], value);
  return id;
}

/* Adds a box of the given size, every cell holding `value`. */
inline unsigned addBox(puzzle_c& puz, unsigned x, unsigned y, unsigned z, voxel_type value = voxel_c::FILLED) {
  Cells cells;
  for (unsigned k = 0; k < z; k++)
    for (unsigned j = 0; j < y; j++)
      for (unsigned i = 0; i < x; i++) cells.push_back({i, j, k});
  return addShape(puz, cells, value);
}

/* A puzzle with one problem; shapes are added by the caller. */
struct TestPuzzle {
  std::unique_ptr<puzzle_c> puzzle;
  problem_c* problem = nullptr;

  explicit TestPuzzle(gridType_c::gridType type = gridType_c::GRID_CUBES)
      : puzzle(std::make_unique<puzzle_c>(std::make_unique<gridType_c>(type))) {
    problem = puzzle->getProblem(puzzle->addProblem());
  }
  unsigned result(const Cells& cells, voxel_type value = voxel_c::FILLED) {
    const unsigned id = addShape(*puzzle, cells, value);
    problem->setResultId(id);
    return id;
  }
  unsigned resultBox(unsigned x, unsigned y, unsigned z, voxel_type value = voxel_c::FILLED) {
    const unsigned id = addBox(*puzzle, x, y, z, value);
    problem->setResultId(id);
    return id;
  }
  /* A piece used exactly once. */
  unsigned piece(const Cells& cells, voxel_type value = voxel_c::FILLED) {
    const unsigned id = addShape(*puzzle, cells, value);
    problem->setShapeMinimum(id, 1);
    return id;
  }
};

/* The seven Soma pieces in a 3x3x3 cube. */
inline TestPuzzle somaCube() {
  TestPuzzle t;
  t.resultBox(3, 3, 3);
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});                        // V
  t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}});             // L
  t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});             // T
  t.piece({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});             // Z
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}});             // screw
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}});             // other screw
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});             // corner
  return t;
}

/* The twelve pentominoes, flat in the xy plane. */
inline std::vector<Cells> pentominoShapes() {
  std::vector<Cells> shapes;
  for (const zxshared::PentominoCells& p : zxshared::pentominoCells()) {
    Cells cells;
    for (const auto& c : p) cells.push_back({unsigned(c[0]), unsigned(c[1]), unsigned(c[2])});
    shapes.push_back(cells);
  }
  return shapes;
}

/* The twelve pentominoes in an x by y by z box. */
inline TestPuzzle pentominoes(unsigned x, unsigned y, unsigned z = 1) {
  TestPuzzle t;
  t.resultBox(x, y, z);
  for (const Cells& c : pentominoShapes()) t.piece(c);
  return t;
}

/* A 1x4 line with two filled and two variable cells, a domino and a monomino. */
inline TestPuzzle lineWithVariableCells() {
  TestPuzzle t;
  const unsigned r = t.result({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  t.puzzle->getShape(r)->setState(2, 0, 0, voxel_c::VARIABLE);
  t.puzzle->getShape(r)->setState(3, 0, 0, voxel_c::VARIABLE);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  t.piece({{0, 0, 0}});
  return t;
}

/* One assembly as (transformation, x, y, z) per piece, -1 for unplaced. */
using Placements = std::vector<std::array<int, 4>>;

inline Placements placementsOf(const assembly_c& a) {
  Placements p;
  for (unsigned i = 0; i < a.placementCount(); i++) {
    if (a.isPlaced(i))
      p.push_back({a.getTransformation(i), a.getX(i), a.getY(i), a.getZ(i)});
    else
      p.push_back({-1, 0, 0, 0});
  }
  return p;
}

/* Runs one search on the linked matrix, on the calling thread only, and
 * returns every reported assembly in report order.
 */
inline std::vector<Placements> collect(assembler_c& solver) {
  const ScopedEnv linkedOnly("ZARVIX_NO_SIMD", "1");
  solver.setNumThreads(1);
  std::vector<Placements> found;
  solver.assemble([&](std::unique_ptr<assembly_c> a) {
    found.push_back(placementsOf(*a));
    return true;
  });
  return found;
}

struct SolveOptions {
  bool dropMirror = false;
  bool keepRotations = false;
  bool complete = false;
  bool reduce = false;
};

/* Every assembly of the problem found by the linked serial search. */
inline std::vector<Placements> solveSerial(const problem_c& problem, SolveOptions options = {}) {
  assembler_0_c solver(problem);
  if (solver.createMatrix(options.dropMirror, options.keepRotations, options.complete) != assembler_c::ERR_NONE)
    throw std::logic_error("matrix not built");
  if (options.reduce) solver.reduce();
  return collect(solver);
}

/* Opens the solver's matrix and state to tests. */
class matrixProbe : public assembler_0_c {
public:
  using assembler_0_c::assembler_0_c;
  using assembler_0_c::avoidTransformedAssemblies;
  using assembler_0_c::avoidTransformedMirror;
  using assembler_0_c::avoidTransformedPivot;
  using assembler_0_c::colCount;
  using assembler_0_c::columns;
  using assembler_0_c::finished;
  using assembler_0_c::holes;
  using assembler_0_c::left;
  using assembler_0_c::optionalHead;
  using assembler_0_c::optionalStart;
  using assembler_0_c::piecePositions;
  using assembler_0_c::pieces;
  using assembler_0_c::pos;
  using assembler_0_c::reinsert_row;
  using assembler_0_c::remove_row;
  using assembler_0_c::right;
  using assembler_0_c::rows;
  using assembler_0_c::upDown;

  /* The four link vectors, for comparing states of the matrix. */
  std::array<std::vector<uint32_t>, 4> links() const { return {left, right, upDown, colCount}; }
};

inline std::set<Placements> asSet(const std::vector<Placements>& list) { return {list.begin(), list.end()}; }

/* Per piece the sorted linear indices of the result cells it covers. */
using CoverSets = std::vector<std::vector<unsigned>>;

/* The result cells each placed piece of an assembly covers. */
inline CoverSets coverSetsOf(const problem_c& problem, const Placements& p) {
  const voxel_c* result = getResultShape(problem);
  CoverSets covered(p.size());
  for (unsigned i = 0; i < p.size(); i++) {
    if (p[i][0] < 0) continue;
    const voxel_c* shape = problem.getPartShape(problem.getPartIdToPieceId(i));
    std::unique_ptr<voxel_c> turned(shape->getGridType()->getVoxel(shape));
    if (!turned->transform(p[i][0])) throw std::logic_error("reported transformation impossible");
    for (unsigned z = 0; z < turned->getZ(); z++)
      for (unsigned y = 0; y < turned->getY(); y++)
        for (unsigned x = 0; x < turned->getX(); x++) {
          if (turned->getState(x, y, z) != voxel_c::FILLED) continue;
          const int rx = int(x) - turned->getHx() + p[i][1];
          const int ry = int(y) - turned->getHy() + p[i][2];
          const int rz = int(z) - turned->getHz() + p[i][3];
          covered[i].push_back(result->getIndex(rx, ry, rz));
        }
    std::sort(covered[i].begin(), covered[i].end());
  }
  return covered;
}

}  // namespace zxtest

#endif
