#ifndef ZARVIX_HUANG_BENCH_H
#define ZARVIX_HUANG_BENCH_H

/* The puzzles and the one timed run the bounded cover benchmarks share. */

#include "../tests/cpp/huang/huang_fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace huangbench {

using huangtest::Puzzle;

/* The twelve pentominoes, each used at most once, in an x by y box. */
inline Puzzle rangedPentominoes(int x, int y) {
  Puzzle p;
  p.result(huangtest::box(x, y, 1));
  for (const huangtest::Cells& c : huangtest::pentominoes()) p.part(c, 0, 1);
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
  quietStderr(const quietStderr&) = delete;
  quietStderr& operator=(const quietStderr&) = delete;

private:
  int saved;
};

struct Figures {
  uint64_t assemblies = 0;
  uint64_t steps = 0;
};

/* One whole search of the problem on `threads` threads, matrix included. */
inline Figures solveOnce(const problem_c& problem, unsigned threads, bool keepRotations = false,
                         bool reduce = false) {
  assembler_1_c solver(problem);
  {
    const quietStderr quiet;
    solver.createMatrix(false, keepRotations, false);
    if (reduce) solver.reduce();
  }
  solver.setNumThreads(threads);
  std::atomic<uint64_t> found{0};
  solver.assemble([&](std::unique_ptr<assembly_c>) { return ++found, true; });
  return {found, solver.getIterations()};
}

}  // namespace huangbench

#endif
