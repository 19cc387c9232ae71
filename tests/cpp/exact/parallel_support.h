#ifndef ZARVIX_PARALLEL_SUPPORT_H
#define ZARVIX_PARALLEL_SUPPORT_H

/* Helpers for the parallel, bitset and saved-position tests: a solver with
 * its run state opened, searches with a chosen thread count and engine,
 * stopping after a number of reports, and the resume text of a solver.
 */

#include "test_puzzles.h"
#include "xmlwriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace zxtest {

using zxshared::kInstrumented;
#define ZX_SKIP_LARGE_WHEN_INSTRUMENTED()                                          \
  do {                                                                             \
    if (kInstrumented) GTEST_SKIP() << "too large a search for a sanitizer build"; \
  } while (0)

/* Opens the state of the parallel, bitset and resumable searches. */
class runProbe : public assembler_0_c {
public:
  using assembler_0_c::assembler_0_c;
  using assembler_0_c::colCount;
  using assembler_0_c::columns;
  using assembler_0_c::doneWeight;
  using assembler_0_c::finished;
  using assembler_0_c::finishedFraction;
  using assembler_0_c::iterations;
  using assembler_0_c::left;
  using assembler_0_c::pieces;
  using assembler_0_c::pos;
  using assembler_0_c::reportedHashes;
  using assembler_0_c::right;
  using assembler_0_c::rows;
  using assembler_0_c::savedTasks;
  using assembler_0_c::stoppedParallel;
  using assembler_0_c::upDown;

  std::array<std::vector<uint32_t>, 4> links() const { return {left, right, upDown, colCount}; }
  bool stopSourceStopped() const { return stopSource.stop_requested(); }
  uint64_t total() const { return totalTasks; }
  uint64_t done() const { return finishedTasks; }

  /* Progress records of the running parallel search: one per thread. */
  size_t runningThreads() const {
    std::lock_guard<std::mutex> lock(progressMutex);
    return workerProgress.size();
  }

  float savedWeight() const {
    float sum = 0;
    for (const SubtreeTask& t : savedTasks) sum += t.weight;
    return sum;
  }
};

/* Which search a run uses: the thread count, and the linked matrix or the
 * bitset engine.
 */
struct Road {
  const char* name;
  unsigned threads;
  bool linked;
};

/* A solver for the problem, built with the default flags. */
inline std::unique_ptr<runProbe> makeSolver(const problem_c& problem, SolveOptions options = {}) {
  auto solver = std::make_unique<runProbe>(problem);
  EXPECT_EQ(solver->createMatrix(options.dropMirror, options.keepRotations, options.complete),
            assembler_c::ERR_NONE);
  if (options.reduce) solver->reduce();
  return solver;
}

/* Runs the search on `road`, stopping after `limit` reports (0: never). */
inline std::vector<Placements> runOn(assembler_c& solver, const Road& road, size_t limit = 0) {
  const ScopedEnv simd("ZARVIX_NO_SIMD", road.linked ? "1" : nullptr);
  solver.setNumThreads(road.threads);
  std::vector<Placements> found;
  solver.assemble([&](std::unique_ptr<assembly_c> a) {
    found.push_back(placementsOf(*a));
    return limit == 0 || found.size() < limit;
  });
  return found;
}

/* The content of the solver's `assembler` element. */
inline std::string resumeText(const assembler_c& solver) {
  std::ostringstream out;
  {
    xmlWriter_c xml(out);
    solver.save(xml);
  }
  const std::string doc = out.str();
  const std::string open = "<assembler version=\"1.6\">", close = "</assembler>";
  const size_t from = doc.find(open);
  const size_t to = doc.find(close);
  if (from == std::string::npos || to == std::string::npos) return "<no content>";
  return doc.substr(from + open.size(), to - from - open.size());
}

}  // namespace zxtest

#endif
