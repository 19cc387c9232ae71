// The exact-cover solver's search roads on two pentomino puzzles: the
// linked serial search against the bitset engine on one thread, the scalar
// against the AVX2 row filter, and the parallel search on 2 to 8 threads.

#include "../tests/cpp/exact/test_puzzles.h"

#include <benchmark/benchmark.h>

namespace {

const zxtest::TestPuzzle& puzzleFor(int which) {
  static const zxtest::TestPuzzle flat = zxtest::pentominoes(6, 10), box = zxtest::pentominoes(3, 4, 5);
  return which == 0 ? flat : box;
}

/* One whole search per benchmark iteration; the matrix is built untimed. */
void runSearch(benchmark::State& state, bool linked, bool scalar) {
  const zxtest::TestPuzzle& p = puzzleFor(state.range(0));
  const unsigned threads = state.range(1);
  const zxtest::ScopedEnv simd("ZARVIX_NO_SIMD", linked ? "1" : nullptr);
  const zxtest::ScopedEnv avx2("ZARVIX_NO_AVX2", scalar ? "1" : nullptr);
  size_t found = 0;
  uint64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    assembler_0_c solver(*p.problem);
    solver.createMatrix(false, false, false);
    solver.setNumThreads(threads);
    found = 0;
    state.ResumeTiming();
    solver.assemble([&](std::unique_ptr<assembly_c>) {
      found++;
      return true;
    });
    steps = solver.getIterations();
  }
  state.counters["assemblies"] = found;
  state.counters["iterations"] = steps;
}

void BM_Linked(benchmark::State& s) { runSearch(s, true, false); }
void BM_BitsetAvx2(benchmark::State& s) { runSearch(s, false, false); }
void BM_BitsetScalar(benchmark::State& s) { runSearch(s, false, true); }

// range(0): 0 = 6x10 flat, 1 = 3x4x5 box; range(1): threads.
void puzzles(benchmark::internal::Benchmark* b, std::vector<int> threads) {
  for (int puzzle : {0, 1})
    for (int t : threads) b->Args({puzzle, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_Linked)->Apply([](auto* b) { puzzles(b, {1, 8}); });
BENCHMARK(BM_BitsetAvx2)->Apply([](auto* b) { puzzles(b, {1, 2, 4, 8}); });
BENCHMARK(BM_BitsetScalar)->Apply([](auto* b) { puzzles(b, {1, 8}); });

}  // namespace

BENCHMARK_MAIN();
