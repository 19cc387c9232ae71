// Random pairs of pieces on the cube and the prism grid: whether they come
// apart, and after how many moves, agrees with a plain breadth-first search
// over the offset of one piece from the other.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "disasm_fixtures.h"
#include "disassembler_0.h"

using namespace disasm_test;

namespace {

typedef std::array<int, 3> vec3;

vec3 operator+(const vec3& a, const vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

std::vector<vec3> filledCells(const voxel_c* s) {
  std::vector<vec3> cells;
  for (int z = 0; z < int(s->getZ()); z++)
    for (int y = 0; y < int(s->getY()); y++)
      for (int x = 0; x < int(s->getX()); x++)
        if (s->getState(x, y, z) == voxel_c::FILLED) cells.push_back({x, y, z});
  return cells;
}

// One unit step along a grid direction: the vector, and the cell a prism
// passes on its way, which depends on the orientation of its triangle (the
// parity of x + y); a cube passes none.
struct unitStep {
  vec3 v;
  vec3 passEven, passOdd;
  bool passes;
};

const std::vector<unitStep> cubeSteps = {
    {{1, 0, 0}, {}, {}, false}, {{0, 1, 0}, {}, {}, false}, {{0, 0, 1}, {}, {}, false}};
const std::vector<unitStep> prismSteps = {{{0, 0, 1}, {}, {}, false},
                                          {{2, 0, 0}, {1, 0, 0}, {1, 0, 0}, true},
                                          {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, true},
                                          {{-1, 1, 0}, {-1, 0, 0}, {0, 1, 0}, true}};

// The fewest moves that take b away from a, where a move slides b by any
// number of unit steps along a direction, or a the same way, which moves b
// against it; the last move takes the piece away for good. 0 when the
// pieces never come apart.
class pairSearch {
public:
  pairSearch(const std::vector<unitStep>& steps, const std::vector<vec3>& a, const std::vector<vec3>& b)
      : steps(steps), a(a), b(b) {}

  unsigned int movesApart(const vec3& start) {
    std::map<vec3, unsigned int> dist = {{start, 0}};
    std::queue<vec3> todo;
    todo.push(start);
    while (!todo.empty()) {
      const vec3 o = todo.front();
      todo.pop();
      for (const unitStep& s : steps)
        for (bool bMoves : {true, false}) {
          const vec3 shift = bMoves ? s.v : vec3{-s.v[0], -s.v[1], -s.v[2]};
          vec3 p = o;
          for (int k = 1;; k++) {
            if (blocked(s, bMoves, p)) break;
            p = p + shift;
            if (k > farAway) return dist[o] + 1;
            if (dist.emplace(p, dist[o] + 1).second) todo.push(p);
          }
        }
    }
    return 0;
  }

private:
  // Beyond this many steps the small pieces have passed each other.
  static constexpr int farAway = 12;
  const std::vector<unitStep>& steps;
  std::vector<vec3> a, b;

  // Whether one step of the moving piece (b, or a) runs into the other one,
  // b standing at offset o from a.
  bool blocked(const unitStep& s, bool bMoves, const vec3& o) const {
    std::set<vec3> still;
    for (const vec3& c : bMoves ? a : b) still.insert(bMoves ? c : c + o);
    for (const vec3& c : bMoves ? b : a) {
      const vec3 at = bMoves ? c + o : c;
      const vec3& pass = (c[0] + c[1]) % 2 ? s.passOdd : s.passEven;
      if (still.count(at + s.v) || (s.passes && still.count(at + pass))) return true;
    }
    return false;
  }
};

struct pairGrid {
  const char* name;
  gridType_c::gridType grid;
  unsigned int sx, sy, sz;
  const std::vector<unitStep>* steps;
  vec3 shift;  // a shift of the second piece that keeps the grid's cells
};

void PrintTo(const pairGrid& g, std::ostream* os) { *os << g.name; }

class DisassemblerPairs : public ::testing::TestWithParam<pairGrid> {};

}  // namespace

TEST_P(DisassemblerPairs, AgreeWithAPlainSearchOverOffsets) {
  const pairGrid& g = GetParam();
  std::mt19937 rng(4242);
  const int cells = int(g.sx * g.sy * g.sz);
  unsigned int apart = 0, stuck = 0, longer = 0, checked = 0;
  while (checked < 400) {
    // The cells of a box dealt out to the two pieces, some left empty; the
    // second piece stays or is shifted, where it fits.
    puzzleFixture f(g.grid);
    const unsigned int ids[2] = {f.puzzle.addShape(g.sx, g.sy, g.sz), f.puzzle.addShape(g.sx, g.sy, g.sz)};
    for (int c = 0; c < cells; c++) {
      const unsigned int roll = rng() % 100;
      if (roll < 75)
        f.puzzle.getShape(ids[roll % 2])->setState(c % g.sx, (c / g.sx) % g.sy, c / (g.sx * g.sy), voxel_c::FILLED);
    }
    f.puzzle.getShape(ids[0])->setState(0, 0, 0, voxel_c::FILLED);
    f.puzzle.getShape(ids[1])->setState(g.sx - 1, g.sy - 1, g.sz - 1, voxel_c::FILLED);
    f.part(ids[0], 1);
    f.part(ids[1], 1);
    const vec3 offset = rng() % 2 ? g.shift : vec3{0, 0, 0};
    const std::vector<vec3> a = filledCells(f.puzzle.getShape(ids[0]));
    const std::vector<vec3> b = filledCells(f.puzzle.getShape(ids[1]));
    const std::set<vec3> cellsOfA(a.begin(), a.end());
    bool overlap = false;
    for (const vec3& c : b) overlap |= cellsOfA.count(c + offset) > 0;
    if (overlap) continue;
    checked++;

    // Both shapes have their hotspot at their origin: placements are the
    // shapes' origins.
    auto assembly = std::make_unique<assembly_c>(f.puzzle.getGridType()->getSymmetries());
    assembly->addPlacement(0, 0, 0, 0);
    assembly->addPlacement(0, offset[0], offset[1], offset[2]);
    disassembler_0_c d(f.problem());
    const std::unique_ptr<separation_c> tree = d.disassemble(assembly.get());
    const unsigned int expected = pairSearch(*g.steps, a, b).movesApart(offset);
    ASSERT_EQ(tree ? level(*tree) : 0u, expected) << "case " << checked;
    if (tree) {
      EXPECT_EQ(tree->sumMoves(), expected);
    }
    (expected == 0 ? stuck : apart)++;
    if (expected > 1) longer++;
  }
  // The random pairs must cover all three kinds of answer.
  EXPECT_GT(apart, 0u);
  EXPECT_GT(stuck, 0u);
  EXPECT_GT(longer, 0u);
}

INSTANTIATE_TEST_SUITE_P(Grids, DisassemblerPairs,
                         ::testing::Values(pairGrid{"cubes", gridType_c::GRID_CUBES, 3, 3, 3, &cubeSteps, {1, 0, 0}},
                                           pairGrid{"prisms", gridType_c::GRID_PRISMS, 4, 3, 2, &prismSteps,
                                                    {2, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });
