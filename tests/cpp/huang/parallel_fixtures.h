#ifndef ZARVIX_PARALLEL_FIXTURES_H
#define ZARVIX_PARALLEL_FIXTURES_H

/* The four searches of the bounded cover solver side by side: a table of
 * small problems, a run of one chosen search in a clean environment, and a
 * probe that opens the run state of the parallel and bitset searches.
 */

#include "huang_fixtures.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace huangtest {

class RunProbe : public assembler_1_c {
public:
  using assembler_1_c::assembler_1_c;
  using assembler_1_c::bitsetSearchDone;
  using assembler_1_c::checkReportedHashes;
  using assembler_1_c::columnStack;
  using assembler_1_c::finishedTasks;
  using assembler_1_c::firstRowNode;
  using assembler_1_c::hiddenRowStack;
  using assembler_1_c::nodeStack;
  using assembler_1_c::progressCount;
  using assembler_1_c::progressPos;
  using assembler_1_c::reportedHashes;
  using assembler_1_c::rowStack;
  using assembler_1_c::savedPrefixes;
  using assembler_1_c::savedTasks;
  using assembler_1_c::searchFinished;
  using assembler_1_c::simdMatrixSize;
  using assembler_1_c::stacksStale;
  using assembler_1_c::stateStack;
  using assembler_1_c::totalTasks;
};

enum class Path { SerialLinked, SerialBitset, ParallelLinked, ParallelBitset };

inline const char* pathName(Path p) {
  switch (p) {
    case Path::SerialLinked: return "serial linked";
    case Path::SerialBitset: return "serial bitset";
    case Path::ParallelLinked: return "parallel linked";
    default: return "parallel bitset";
  }
}

/* The environment that selects one search; everything else is cleared. */
class PathEnv {
public:
  explicit PathEnv(Path p)
      : noSimd("ZARVIX_NO_SIMD", p == Path::SerialLinked ? "1" : nullptr),
        mem("ZARVIX_HUANG_MEM_MB", p == Path::ParallelLinked ? "0" : nullptr),
        threads("ZARVIX_THREADS", nullptr),
        vector("ZARVIX_NO_VECTOR", nullptr),
        avx2("ZARVIX_NO_AVX2", nullptr) {}

  static unsigned threadsFor(Path p) { return p == Path::SerialLinked || p == Path::SerialBitset ? 1 : 4; }
  static bool bitset(Path p) { return p == Path::SerialBitset || p == Path::ParallelBitset; }

private:
  ScopedEnv noSimd, mem, threads, vector, avx2;
};

/* A problem of the table, built into its own puzzle. */
struct Case {
  std::string name;
  std::function<void(Puzzle&)> build;
  /* Variable cells beside ranged parts keep the bitset engine out. */
  bool bitsetAllowed = true;
};

inline std::vector<Case> searchCases() {
  return {
      {"Ranged",
       [](Puzzle& p) {
         p.result(box(3, 3, 1));
         p.part(domino(), 0, 4);
         p.part(trominoL(), 0, 3);
         p.part(monomino(), 1, 3);
       }},
      {"FixedCountsAboveOne",
       [](Puzzle& p) {
         p.result(box(4, 3, 1));
         p.part(trominoL(), 2, 2);
         p.part(domino(), 3, 3);
       }},
      {"VariableCellsFixedParts",
       [](Puzzle& p) {
         Cells cells = box(3, 3, 1);
         cells[0].value = voxel_c::VARIABLE;
         cells[8].value = voxel_c::VARIABLE;
         cells[2].value = voxel_c::VARIABLE;
         p.result(cells);
         p.part(trominoL(), 2, 2);
         p.part(domino(), 1, 1);
       }},
      {"VariableCellsRangedParts",
       [](Puzzle& p) {
         Cells cells = box(4, 2, 1);
         cells[3].value = voxel_c::VARIABLE;
         cells[7].value = voxel_c::VARIABLE;
         p.result(cells);
         p.part(domino(), 1, 4);
         p.part(monomino(), 0, 2);
         p.problem->maxHoles = 1;
       },
       false},
  };
}

/* A problem large enough for many tasks and a few hundred assemblies. */
inline void largeRanged(Puzzle& p) {
  p.result(box(5, 3, 1));
  p.part(domino(), 0, 7);
  p.part(trominoL(), 0, 5);
  p.part(trominoI(), 0, 2);
}

/* A solver whose matrix is built, optionally reduced, for one search. */
inline std::unique_ptr<RunProbe> prepared(const problem_c& problem, Path path, bool reduce) {
  auto s = std::make_unique<RunProbe>(problem);
  if (s->createMatrix(false, false, false) != assembler_c::ERR_NONE) return nullptr;
  if (reduce) s->reduce();
  s->setNumThreads(PathEnv::threadsFor(path));
  return s;
}

/* Collects what a run reports; `limit` answers false at that report. */
struct Reports {
  std::vector<Assembly> found;
  size_t limit = 0;
  const problem_c* problem = nullptr;
  std::function<bool(std::unique_ptr<assembly_c>)> callback() {
    return [this](std::unique_ptr<assembly_c> a) {
      found.push_back(placedPieces(*problem, *a));
      return limit == 0 || found.size() < limit;
    };
  }
  std::set<Assembly> distinct() const { return {found.begin(), found.end()}; }
};

}  // namespace huangtest

#endif
