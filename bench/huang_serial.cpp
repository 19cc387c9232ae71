/* The serial bounded cover search on ranged problems, identical pieces and
 * variable cells, with and without matrix reduction.
 */

#include "huang_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using huangbench::Puzzle;
using huangtest::box;
using huangtest::Cells;

/* Identical L trominoes filling a box. */
Puzzle trominoes(int x, int y, int z) {
  Puzzle p;
  p.result(box(x, y, z));
  // Three cells per piece, so 3 x 3 x 2 gives 18 / 3 = 6. The same number is the minimum and the
  // maximum, so all six copies must be placed; a volume that 3 does not divide would round down
  // and leave cells over.
  const unsigned count = x * y * z / 3;
  p.part(huangtest::trominoL(), count, count);
  return p;
}

/* A box whose top layer is variable, with dominoes 0..n and two holes allowed. */
Puzzle variableTop(int x, int y) {
  Puzzle p;
  Cells cells = box(x, y, 1);
  // The second layer reuses the flat box's x and y but is lifted to z = 1, and keeps each cell's
  // variable state.
  for (const huangtest::Cell& c : box(x, y, 1, voxel_c::VARIABLE)) cells.push_back({c.x, c.y, 1, c.value});
  p.result(cells);
  // The two layers have 2 * x * y cells and a domino takes two, so x * y is the most that can fit:
  // 12 for the 4 x 3 box.
  p.part(huangtest::domino(), 0, x * y);
  p.problem->maxHoles = 2;
  return p;
}

void run(benchmark::State& state, Puzzle (*make)(), bool keepRotations, bool reduce) {
  // Must come before solveOnce, which constructs the solver, so that the setting is in place for
  // the whole run.
  setenv("ZARVIX_NO_SIMD", "1", 1);
  Puzzle p = make();
  huangbench::Figures figures;
  // The puzzle is shared by the iterations, but solveOnce makes a new solver each time, so the
  // time covers building the matrix and, if asked for, reducing it.
  for (auto _ : state) figures = huangbench::solveOnce(*p.problem, 1, keepRotations, reduce);
  state.counters["assemblies"] = double(figures.assemblies);
  state.counters["steps"] = double(figures.steps);
  // The figures are those of the last iteration alone; this flag multiplies them by the iteration
  // count before dividing by the time, matrix building included.
  state.counters["steps/s"] =
      benchmark::Counter(double(figures.steps), benchmark::Counter::kIsIterationInvariantRate);
}

// The box has 60 cells, just what twelve pentominoes cover, so a full cover needs every piece
// although each may be left out.
Puzzle pentominoes3x20() { return huangbench::rangedPentominoes(20, 3); }
Puzzle pentominoes5x12() { return huangbench::rangedPentominoes(12, 5); }
Puzzle strip24() { return huangtest::strip(24); }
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
