/* The bounded cover solver's bitset and parallel searches on ranged
 * problems: the bitset engine on 1 to 8 threads (one thread is its serial
 * search), and the linked-matrix search on 1 and 8 threads for comparison.
 */

#include "assembler_1.h"
#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Cells = std::vector<std::array<int, 3>>;

struct Puzzle {
  std::unique_ptr<puzzle_c> puzzle;
  problem_c* problem;

  Puzzle() : puzzle(std::make_unique<puzzle_c>(std::make_unique<gridType_c>(gridType_c::GRID_CUBES))) {
    problem = puzzle->getProblem(puzzle->addProblem());
  }
  unsigned shape(const Cells& cells) {
    int sx = 1, sy = 1, sz = 1;
    for (const auto& c : cells) {
      sx = std::max(sx, c[0] + 1);
      sy = std::max(sy, c[1] + 1);
      sz = std::max(sz, c[2] + 1);
    }
    const unsigned id = puzzle->addShape(sx, sy, sz);
    for (const auto& c : cells) puzzle->getShape(id)->set(c[0], c[1], c[2], voxel_c::FILLED);
    return id;
  }
  void part(const Cells& cells, unsigned min, unsigned max) {
    problem->parts.push_back(std::make_unique<part_c>(shape(cells), min, max));
  }
};

Cells box(int x, int y, int z) {
  Cells cells;
  for (int k = 0; k < z; k++)
    for (int j = 0; j < y; j++)
      for (int i = 0; i < x; i++) cells.push_back({i, j, k});
  return cells;
}

const std::vector<Cells> pentominoes = {
    {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
    {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 3, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}},
    {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}},
    {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}}, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
    {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}},
};

/* The twelve pentominoes, each used at most once, in an x by y box. */
Puzzle rangedPentominoes(int x, int y) {
  Puzzle p;
  p.problem->setResultId(p.shape(box(x, y, 1)));
  for (const Cells& c : pentominoes) p.part(c, 0, 1);
  return p;
}

/* Sends standard error to /dev/null for its lifetime: the solver's
 * diagnostic lines would be repeated at every iteration.
 */
class quietStderr {
public:
  quietStderr() : saved(dup(2)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~quietStderr() {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }

private:
  int saved;
};

void run(benchmark::State& state, Puzzle (*make)(), bool bitset) {
  const unsigned threads = state.range(0);
  if (bitset)
    unsetenv("ZARVIX_NO_SIMD");
  else
    setenv("ZARVIX_NO_SIMD", "1", 1);
  unsetenv("ZARVIX_HUANG_MEM_MB");
  Puzzle p = make();
  uint64_t assemblies = 0, iterations = 0;
  for (auto _ : state) {
    assembler_1_c solver(*p.problem);
    {
      const quietStderr quiet;
      solver.createMatrix(false, false, false);
    }
    solver.setNumThreads(threads);
    std::atomic<uint64_t> found{0};
    solver.assemble([&](std::unique_ptr<assembly_c>) { return ++found, true; });
    assemblies = found;
    iterations = solver.getIterations();
  }
  state.counters["assemblies"] = double(assemblies);
  state.counters["steps"] = double(iterations);
}

Puzzle pentominoes5x12() { return rangedPentominoes(12, 5); }
Puzzle pentominoes4x15() { return rangedPentominoes(15, 4); }

}  // namespace

BENCHMARK_CAPTURE(run, bitset_pentominoes_ranged_5x12, pentominoes5x12, true)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(run, bitset_pentominoes_ranged_4x15, pentominoes4x15, true)
    ->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(run, linked_pentominoes_ranged_5x12, pentominoes5x12, false)
    ->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
