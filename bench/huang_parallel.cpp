/* The bounded cover solver's bitset and parallel searches on ranged
 * problems: the bitset engine on 1 to 8 threads (one thread is its serial
 * search), and the linked-matrix search on 1 and 8 threads for comparison.
 */

#include "huang_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using huangbench::Puzzle;

void run(benchmark::State& state, Puzzle (*make)(), bool bitset) {
  const unsigned threads = state.range(0);
  if (bitset)
    unsetenv("ZARVIX_NO_SIMD");
  else
    setenv("ZARVIX_NO_SIMD", "1", 1);
  unsetenv("ZARVIX_HUANG_MEM_MB");
  Puzzle p = make();
  huangbench::Figures figures;
  for (auto _ : state) figures = huangbench::solveOnce(*p.problem, threads);
  state.counters["assemblies"] = double(figures.assemblies);
  state.counters["steps"] = double(figures.steps);
}

Puzzle pentominoes5x12() { return huangbench::rangedPentominoes(12, 5); }
Puzzle pentominoes4x15() { return huangbench::rangedPentominoes(15, 4); }

}  // namespace

BENCHMARK_CAPTURE(run, bitset_pentominoes_ranged_5x12, pentominoes5x12, true)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(run, bitset_pentominoes_ranged_4x15, pentominoes4x15, true)
    ->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(run, linked_pentominoes_ranged_5x12, pentominoes5x12, false)
    ->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
