// Serial linked exact-cover search on two well-known puzzles: the twelve
// pentominoes in a 6x10 box and the Soma cube. Each run prints the number of
// assemblies, the search steps and the seconds of the search.

#include "../tests/cpp/exact/test_puzzles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

void solveSerially(benchmark::State& state, zxtest::TestPuzzle (*make)(), const char* name) {
  zxtest::TestPuzzle puzzle = make();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    assembler_0_c solver(*puzzle.problem);
    if (solver.createMatrix(false, false, false) != assembler_c::ERR_NONE) {
      state.SkipWithError("matrix not built");
      return;
    }
    const size_t assemblies = zxtest::collect(solver).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["assemblies"] = double(assemblies);
    state.counters["iterations"] = double(solver.getIterations());
    std::printf("%s: %zu assemblies, %llu iterations, %.3f s\n", name, assemblies,
                static_cast<unsigned long long>(solver.getIterations()), seconds);
  }
}

void pentominoes6x10(benchmark::State& state) {
  solveSerially(state, [] { return zxtest::pentominoes(6, 10); }, "pentominoes 6x10");
}

void somaCube(benchmark::State& state) { solveSerially(state, zxtest::somaCube, "soma cube"); }

}  // namespace

BENCHMARK(pentominoes6x10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(somaCube)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
