/* The serial bounded cover search on ranged problems, identical pieces and
 * variable cells, with and without matrix reduction.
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
  unsigned shape(const Cells& cells, voxel_type value = voxel_c::FILLED) {
    int sx = 1, sy = 1, sz = 1;
    for (const auto& c : cells) {
      sx = std::max(sx, c[0] + 1);
      sy = std::max(sy, c[1] + 1);
      sz = std::max(sz, c[2] + 1);
    }
    const unsigned id = puzzle->addShape(sx, sy, sz);
    for (const auto& c : cells) puzzle->getShape(id)->set(c[0], c[1], c[2], value);
    return id;
  }
  void result(const Cells& cells, voxel_type value = voxel_c::FILLED) { problem->setResultId(shape(cells, value)); }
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
  p.result(box(x, y, 1));
  for (const Cells& c : pentominoes) p.part(c, 0, 1);
  return p;
}

/* A 1 x n strip of monominoes and dominoes, each used 0 to n times. */
Puzzle strip(int n) {
  Puzzle p;
  p.result(box(n, 1, 1));
  p.part({{0, 0, 0}}, 0, n);
  p.part({{0, 0, 0}, {1, 0, 0}}, 0, n);
  return p;
}

/* Identical L trominoes filling a box. */
Puzzle trominoes(int x, int y, int z) {
  Puzzle p;
  p.result(box(x, y, z));
  const unsigned count = x * y * z / 3;
  p.part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, count, count);
  return p;
}

/* A box whose top layer is variable, with dominoes 0..n and two holes allowed. */
Puzzle variableTop(int x, int y) {
  Puzzle p;
  Cells filled = box(x, y, 1), top;
  for (int j = 0; j < y; j++)
    for (int i = 0; i < x; i++) top.push_back({i, j, 1});
  const unsigned id = p.puzzle->addShape(x, y, 2);
  for (const auto& c : filled) p.puzzle->getShape(id)->set(c[0], c[1], c[2], voxel_c::FILLED);
  for (const auto& c : top) p.puzzle->getShape(id)->set(c[0], c[1], c[2], voxel_c::VARIABLE);
  p.problem->setResultId(id);
  p.part({{0, 0, 0}, {1, 0, 0}}, 0, x * y);
  p.problem->maxHoles = 2;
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

void run(benchmark::State& state, Puzzle (*make)(), bool keepRotations, bool reduce) {
  setenv("ZARVIX_NO_SIMD", "1", 1);
  Puzzle p = make();
  uint64_t assemblies = 0, iterations = 0;
  for (auto _ : state) {
    assembler_1_c solver(*p.problem);
    {
      const quietStderr quiet;
      solver.createMatrix(false, keepRotations, false);
      if (reduce) solver.reduce();
    }
    solver.setNumThreads(1);
    assemblies = 0;
    solver.assemble([&](std::unique_ptr<assembly_c>) { return ++assemblies, true; });
    iterations = solver.getIterations();
  }
  state.counters["assemblies"] = double(assemblies);
  state.counters["steps"] = double(iterations);
  state.counters["steps/s"] = benchmark::Counter(double(iterations), benchmark::Counter::kIsIterationInvariantRate);
}

Puzzle pentominoes3x20() { return rangedPentominoes(20, 3); }
Puzzle pentominoes5x12() { return rangedPentominoes(12, 5); }
Puzzle strip24() { return strip(24); }
Puzzle trominoes3x3x2() { return trominoes(3, 3, 2); }
Puzzle variableTop4x3() { return variableTop(4, 3); }

BENCHMARK_CAPTURE(run, pentominoes_ranged_3x20, pentominoes3x20, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, pentominoes_ranged_3x20_reduced, pentominoes3x20, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, pentominoes_ranged_5x12, pentominoes5x12, false, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(run, pentominoes_ranged_5x12_reduced, pentominoes5x12, false, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(run, strip_24_all_turns, strip24, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, identical_trominoes_3x3x2, trominoes3x3x2, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, variable_top_4x3_two_holes, variableTop4x3, false, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
