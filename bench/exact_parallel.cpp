// The exact-cover solver's search roads on two pentomino puzzles: the
// linked serial search against the bitset engine on one thread, the scalar
// against the AVX2 row filter, and the parallel search on 2 to 8 threads.

#include "assembler_0.h"
#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Cells = std::vector<std::array<unsigned, 3>>;

const std::vector<Cells>& pentominoes() {
  static const std::vector<Cells> shapes = {
      {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}},  // F
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},  // I
      {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 3, 0}},  // L
      {{1, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}},  // N
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}},  // P
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}},  // T
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},  // U
      {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}},  // V
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}},  // W
      {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},  // X
      {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}},  // Y
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}},  // Z
  };
  return shapes;
}

unsigned addShape(puzzle_c& puz, const Cells& cells) {
  unsigned sx = 1, sy = 1, sz = 1;
  for (const auto& c : cells) {
    sx = std::max(sx, c[0] + 1);
    sy = std::max(sy, c[1] + 1);
    sz = std::max(sz, c[2] + 1);
  }
  const unsigned id = puz.addShape(sx, sy, sz);
  for (const auto& c : cells) puz.getShape(id)->set(c[0], c[1], c[2], voxel_c::FILLED);
  return id;
}

/* The twelve pentominoes in an x by y by z box. */
struct PentominoBox {
  std::unique_ptr<puzzle_c> puzzle;
  problem_c* problem;

  PentominoBox(unsigned x, unsigned y, unsigned z)
      : puzzle(std::make_unique<puzzle_c>(std::make_unique<gridType_c>(gridType_c::GRID_CUBES))) {
    problem = puzzle->getProblem(puzzle->addProblem());
    Cells box;
    for (unsigned k = 0; k < z; k++)
      for (unsigned j = 0; j < y; j++)
        for (unsigned i = 0; i < x; i++) box.push_back({i, j, k});
    problem->setResultId(addShape(*puzzle, box));
    for (const Cells& c : pentominoes()) problem->setShapeMinimum(addShape(*puzzle, c), 1);
  }
};

const PentominoBox& puzzleFor(int which) {
  static const PentominoBox flat(6, 10, 1), box(3, 4, 5);
  return which == 0 ? flat : box;
}

/* Sets or clears one switch for the life of the object. */
class envSwitch {
public:
  envSwitch(const char* name, bool on) : name(name) {
    if (on)
      setenv(name, "1", 1);
    else
      unsetenv(name);
  }
  ~envSwitch() { unsetenv(name); }
  envSwitch(const envSwitch&) = delete;
  envSwitch& operator=(const envSwitch&) = delete;

private:
  const char* name;
};

/* One whole search per benchmark iteration; the matrix is built untimed. */
void runSearch(benchmark::State& state, bool linked, bool scalar) {
  const PentominoBox& p = puzzleFor(state.range(0));
  const unsigned threads = state.range(1);
  const envSwitch simd("ZARVIX_NO_SIMD", linked);
  const envSwitch avx2("ZARVIX_NO_AVX2", scalar);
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
