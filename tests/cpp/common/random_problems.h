#ifndef ZARVIX_RANDOM_PROBLEMS_H
#define ZARVIX_RANDOM_PROBLEMS_H

/* Small random cube-grid problems for comparing a solver's searches with
 * each other. The result is 3 to 10 cells of a box of at most 4 x 3 x 2, a
 * few of them variable, cut into random pieces of one to four cells, so
 * that every problem has an assembly: the cut itself.
 */

#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include "../exact/cube_oracle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zxshared {

class RandomProblems {
public:
  enum class Counts {
    /* Every piece its own part, used exactly once; no two pieces are congruent. */
    SINGLE,
    /* The congruent pieces of the cut in one part, used as often as the cut has them. */
    FIXED,
    /* As FIXED, with each part's count widened to a random range, and up to
     * three further parts of one to five cells with minimum 0, which may fit
     * nowhere.
     */
    RANGED,
  };

  struct Problem {
    std::unique_ptr<puzzle_c> puzzle;
    problem_c* problem;
    /* The cells and parts, for failure messages. */
    std::string text;
  };

  explicit RandomProblems(uint32_t seed) : rng(seed) {}

  Problem next(Counts counts) {
    std::vector<Cell> cells;
    unsigned holes;
    std::vector<Cells> cutPieces, pieces;
    std::map<Cells, unsigned> congruent;  // by the smallest turn of the piece
    do {
      cells = resultCells();
      holes = 0;
      cutPieces = cut(cells, holes);
      pieces.clear();
      congruent.clear();
      for (const Cells& piece : cutPieces)
        if (congruent[smallestTurn(piece)]++ == 0) pieces.push_back(piece);
    } while (cutPieces.empty() || (counts == Counts::SINGLE && pieces.size() != cutPieces.size()));

    Problem made{std::make_unique<puzzle_c>(std::make_unique<gridType_c>(gridType_c::GRID_CUBES)), nullptr, ""};
    made.problem = made.puzzle->getProblem(made.puzzle->addProblem());
    made.problem->setResultId(addShape(*made.puzzle, cells));
    made.text = "result " + describe(cells);
    for (const Cells& piece : pieces) {
      const unsigned n = congruent[smallestTurn(piece)];
      if (counts == Counts::RANGED)
        addPart(made, piece, below(n + 1), n + below(2));
      else
        addPart(made, piece, n, n);
    }
    if (counts == Counts::RANGED) {
      for (unsigned extra = below(4); extra > 0; extra--) addPart(made, randomPolycube(1 + below(5)), 0, 1 + below(2));
      // A limit that the cut meets, or none.
      if (below(2) == 0) made.problem->maxHoles = holes + below(2);
    }
    return made;
  }

private:
  using Coordinates = zxtest::Cell;
  struct Cell {
    Coordinates at;
    bool variable;
  };
  using Cells = zxtest::CellSet;

  unsigned below(unsigned n) { return rng() % n; }

  std::vector<Cell> resultCells() {
    for (;;) {
      const int sx = 1 + below(4), sy = 1 + below(3), sz = 1 + below(2);
      const bool withVariable = below(3) == 0;
      std::vector<Cell> cells;
      for (int z = 0; z < sz; z++)
        for (int y = 0; y < sy; y++)
          for (int x = 0; x < sx; x++)
            if (below(8) != 0) cells.push_back({{x, y, z}, withVariable && below(4) == 0});
      if (cells.size() >= 3 && cells.size() <= 10) return cells;
    }
  }

  /* Cuts the cells into connected pieces, each moved to the origin; some
   * variable cells are left out as holes.
   */
  std::vector<Cells> cut(const std::vector<Cell>& cells, unsigned& holes) {
    std::vector<Coordinates> open;
    for (const Cell& c : cells) {
      if (c.variable && below(2) == 0)
        holes++;
      else
        open.push_back(c.at);
    }
    std::vector<Cells> pieces;
    while (!open.empty()) {
      Cells piece{take(open, below(open.size()))};
      for (unsigned size = 1 + below(4); piece.size() < size;) {
        std::vector<size_t> next;
        for (size_t i = 0; i < open.size(); i++)
          if (touches(piece, open[i])) next.push_back(i);
        if (next.empty()) break;
        piece.push_back(take(open, next[below(next.size())]));
      }
      pieces.push_back(zxtest::normalized(piece));
    }
    return pieces;
  }

  Cells randomPolycube(unsigned size) {
    Cells piece{{0, 0, 0}};
    while (piece.size() < size) {
      Coordinates c = piece[below(piece.size())];
      c[below(3)] += below(2) == 0 ? 1 : -1;
      if (std::find(piece.begin(), piece.end(), c) == piece.end()) piece.push_back(c);
    }
    return zxtest::normalized(piece);
  }

  /* The smallest of the piece's 24 turns, each moved to the origin. */
  static Cells smallestTurn(const Cells& piece) {
    static const std::vector<zxtest::SignedPermutation> transformations = zxtest::cubeTransformations();
    Cells smallest;
    for (const zxtest::SignedPermutation& t : transformations) {
      if (t.mirror) continue;
      Cells turned;
      for (const Coordinates& c : piece) turned.push_back(t.apply(c));
      turned = zxtest::normalized(turned);
      if (smallest.empty() || turned < smallest) smallest = turned;
    }
    return smallest;
  }

  static Coordinates take(std::vector<Coordinates>& cells, size_t i) {
    const Coordinates c = cells[i];
    cells.erase(cells.begin() + i);
    return c;
  }

  static bool touches(const Cells& piece, const Coordinates& c) {
    return std::any_of(piece.begin(), piece.end(), [&](const Coordinates& p) {
      return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) == 1;
    });
  }

  static unsigned addShape(puzzle_c& puzzle, const std::vector<Cell>& cells) {
    Coordinates size{1, 1, 1};
    for (const Cell& c : cells)
      for (int axis = 0; axis < 3; axis++) size[axis] = std::max(size[axis], c.at[axis] + 1);
    const unsigned id = puzzle.addShape(size[0], size[1], size[2]);
    for (const Cell& c : cells)
      puzzle.getShape(id)->set(c.at[0], c.at[1], c.at[2], c.variable ? voxel_c::VARIABLE : voxel_c::FILLED);
    return id;
  }

  static void addPart(Problem& made, const Cells& piece, unsigned min, unsigned max) {
    std::vector<Cell> cells;
    for (const Coordinates& c : piece) cells.push_back({c, false});
    const unsigned id = addShape(*made.puzzle, cells);
    made.problem->parts.push_back(std::make_unique<part_c>(id, min, max));
    made.text += "; part " + describe(cells) + " " + std::to_string(min) + ".." + std::to_string(max);
  }

  static std::string describe(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& c : cells)
      text += "(" + std::to_string(c.at[0]) + "," + std::to_string(c.at[1]) + "," + std::to_string(c.at[2]) +
              (c.variable ? ",v)" : ")");
    return text;
  }

  std::mt19937 rng;
};

}  // namespace zxshared

#endif
