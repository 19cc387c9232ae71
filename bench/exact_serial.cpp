// Serial linked exact-cover search on two well-known puzzles: the twelve
// pentominoes in a 6x10 box and the Soma cube, and the whole Soma solve on
// one thread as a solve runs it (the bitset engine where it fits). Each run
// prints the number of assemblies, the search steps and the seconds from
// building the matrix to the end of the search.

#include "../tests/cpp/exact/test_puzzles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

void solveSerially(benchmark::State& state, zxtest::TestPuzzle (*make)(), const char* name, bool linked = true) {
  zxtest::TestPuzzle puzzle = make();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    assembler_0_c solver(*puzzle.problem);
    if (solver.createMatrix(false, false, false) != assembler_c::ERR_NONE) {
      state.SkipWithError("matrix not built");
      return;
    }
    size_t assemblies = 0;
    if (linked) {
      assemblies = zxtest::collect(solver).size();
    } else {
      solver.setNumThreads(1);
      solver.assemble([&](std::unique_ptr<assembly_c>) {
        assemblies++;
        return true;
      });
    }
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

void somaCubeWholeSolve(benchmark::State& state) {
  solveSerially(state, zxtest::somaCube, "soma cube, whole solve", false);
}

}  // namespace

BENCHMARK(pentominoes6x10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(somaCube)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(somaCubeWholeSolve)->Unit(benchmark::kMillisecond)->Iterations(15);

BENCHMARK_MAIN();
