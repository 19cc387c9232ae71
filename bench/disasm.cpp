// Disassembly speed: every assembly of a six-piece burr whose first piece
// comes out after seven moves, and a 4 x 4 x 4 cube of unit cubes (64
// pieces, where the closure kernels carry the load); each with the vector
// kernels and without them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler.h"
#include "assembly.h"
#include "disassembler_0.h"
#include "disassembly.h"
#include "gridtype.h"
#include "movementanalysator.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "voxel.h"

namespace {

// Reaches the move generator's node count.
class countingDisassembler : public disassembler_0_c {
public:
  using disassembler_0_c::disassembler_0_c;
  uint64_t searchedNodes() { return analysator().getSearchedNodes(); }
};

// The six 2 x 2 x 8 sticks of the burr in an 8 x 8 x 8 box: the axis of the
// stick and the lower corner of its cross-section within the central
// 4 x 4 x 4 cube (first the lower, then the higher of the other two axes).
struct stick_s {
  int axis, a, b;
};
const stick_s sticks[6] = {{0, 0, 1}, {0, 2, 1}, {1, 1, 0}, {1, 1, 2}, {2, 0, 1}, {2, 2, 1}};

// Which of the 16 middle cubes of each stick are kept: along the stick,
// then across it, '#' for a kept cube. Both ends of every stick are whole.
const char* const burrPieces[6] = {
    "##..##..#...#...", "..##..#...#...#.", "..#...#...#.#.#.",
    ".###.#.#.#.#####", "###.##.##...##..", "..###.#.#.#...##",
};

constexpr int burrSize = 8, middle = 2;

void setFilled(voxel_c* v, const int* p) { v->setState(p[0], p[1], p[2], voxel_c::FILLED); }

// Adds the burr's pieces and its assembled shape; returns the problem.
problem_c& buildBurr(puzzle_c& puzzle) {
  const unsigned int result = puzzle.addShape(burrSize, burrSize, burrSize);
  problem_c& problem = *puzzle.getProblem(puzzle.addProblem());
  for (unsigned int i = 0; i < 6; i++) {
    const stick_s& s = sticks[i];
    const int u = s.axis == 0 ? 1 : 0, w = s.axis == 2 ? 1 : 2;
    const unsigned int id = puzzle.addShape(burrSize, burrSize, burrSize);
    voxel_c* piece = puzzle.getShape(id);
    for (int along = 0; along < burrSize; along++)
      for (int du = 0; du < 2; du++)
        for (int dw = 0; dw < 2; dw++) {
          int p[3];
          p[s.axis] = along;
          p[u] = middle + s.a + du;
          p[w] = middle + s.b + dw;
          const bool inMiddle = along >= middle && along < middle + 4;
          // The middle of the assembled shape may hold any stick or stay
          // empty, so the pieces fit in more than one way.
          puzzle.getShape(result)->setState(p[0], p[1], p[2], inMiddle ? voxel_c::VARIABLE : voxel_c::FILLED);
          if (inMiddle && burrPieces[i][(along - middle) * 4 + du * 2 + dw] != '#') continue;
          setFilled(piece, p);
        }
    problem.setShapeMinimum(id, 1);
  }
  problem.setResultId(result);
  return problem;
}

// A 4 x 4 x 4 cube of 64 unit cubes, and its single assembly.
problem_c& buildCubeOfCubes(puzzle_c& puzzle, std::vector<std::unique_ptr<assembly_c>>& assemblies) {
  const unsigned int cube = puzzle.addShape(1, 1, 1);
  puzzle.getShape(cube)->setState(0, 0, 0, voxel_c::FILLED);
  problem_c& problem = *puzzle.getProblem(puzzle.addProblem());
  problem.setShapeMinimum(cube, 64);
  auto a = std::make_unique<assembly_c>(puzzle.getGridType()->getSymmetries());
  for (int z = 0; z < 4; z++)
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) a->addPlacement(0, x, y, z);
  assemblies.push_back(std::move(a));
  return problem;
}

std::vector<std::unique_ptr<assembly_c>> allAssemblies(const problem_c& problem) {
  std::unique_ptr<assembler_c> solver = gridType_c::findAssembler(problem);
  if (!solver || solver->createMatrix(false, false, false) != assembler_c::ERR_NONE)
    throw std::runtime_error("the burr cannot be solved");
  std::vector<std::unique_ptr<assembly_c>> found;
  solver->assemble([&](std::unique_ptr<assembly_c> a) {
    found.push_back(std::move(a));
    return true;
  });
  return found;
}

// Disassembles every assembly once per iteration; state.range(0) 1 turns
// the vector kernels off.
void runDisassemblies(benchmark::State& state, const problem_c& problem,
                      const std::vector<std::unique_ptr<assembly_c>>& assemblies) {
  if (state.range(0))
    setenv("ZARVIX_NO_DISASM_SIMD", "", 1);
  else
    unsetenv("ZARVIX_NO_DISASM_SIMD");
  uint64_t nodes = 0, apart = 0;
  unsigned int maxLevel = 0;
  for (auto _ : state) {
    // A new disassembler per round, so that every round starts with an
    // empty movement cache, as a new solve does.
    countingDisassembler d(problem);
    apart = 0;
    maxLevel = 0;
    for (const auto& a : assemblies)
      if (std::unique_ptr<separation_c> tree = d.disassemble(a.get())) {
        apart++;
        maxLevel = std::max(maxLevel, unsigned(tree->states.size() - 1));
      }
    nodes = d.searchedNodes();
  }
  unsetenv("ZARVIX_NO_DISASM_SIMD");
  state.SetLabel(state.range(0) ? "plain kernels" : "vector kernels");
  state.counters["assemblies"] = double(assemblies.size());
  state.counters["apart"] = double(apart);
  state.counters["maxLevel"] = maxLevel;
  state.counters["nodes"] = double(nodes);
  state.counters["nodesPerSecond"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SixPieceBurr(benchmark::State& state) {
  puzzle_c puzzle(new gridType_c(gridType_c::GRID_CUBES));
  problem_c& problem = buildBurr(puzzle);
  const std::vector<std::unique_ptr<assembly_c>> assemblies = allAssemblies(problem);
  runDisassemblies(state, problem, assemblies);
}

void BM_CubeOfCubes(benchmark::State& state) {
  puzzle_c puzzle(new gridType_c(gridType_c::GRID_CUBES));
  std::vector<std::unique_ptr<assembly_c>> assemblies;
  problem_c& problem = buildCubeOfCubes(puzzle, assemblies);
  runDisassemblies(state, problem, assemblies);
}

}  // namespace

BENCHMARK(BM_SixPieceBurr)->ArgName("noVectorKernels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CubeOfCubes)->ArgName("noVectorKernels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
