/* Random small problems, with fixed counts and with ranges and optional
 * parts by turns, solved on every search of the bounded cover solver, each
 * on the reduced matrix and on the full one: every run must report exactly
 * the assemblies of the serial linked-matrix search of the full matrix.
 */
#include "parallel_fixtures.h"

#include "../common/random_problems.h"

#include <gtest/gtest.h>

namespace huangtest {
namespace {

using zxshared::RandomProblems;

/* The sanitizer builds solve every tenth problem of the plain build's set. */
constexpr unsigned kProblems = zxshared::kInstrumented ? 30 : 300;

struct Found {
  std::vector<Assembly> list;
  bool bitset = false;
};

Found solveOn(const problem_c& problem, Path path, bool reduce) {
  const PathEnv env(path);
  testing::internal::CaptureStderr();
  auto s = prepared(problem, path, reduce);
  testing::internal::GetCapturedStderr();
  if (!s) {
    ADD_FAILURE() << "no matrix";
    return {};
  }
  Found found{{}, s->canUseSimd()};
  Reports r{{}, 0, &problem};
  s->assemble(r.callback());
  found.list = std::move(r.found);
  return found;
}

TEST(RandomProblems, EverySearchFindsTheSameAssemblies) {
  RandomProblems problems(0x5eed0001);
  unsigned rangedBitsetRuns = 0;
  for (unsigned i = 0; i < kProblems; i++) {
    const RandomProblems::Counts counts = i % 2 ? RandomProblems::Counts::RANGED : RandomProblems::Counts::FIXED;
    const RandomProblems::Problem made = problems.next(counts);
    const std::vector<Assembly> expected = solveOn(*made.problem, Path::SerialLinked, false).list;
    ASSERT_FALSE(expected.empty()) << made.text;
    const std::set<Assembly> expectedSet(expected.begin(), expected.end());
    ASSERT_EQ(expectedSet.size(), expected.size()) << made.text;
    for (Path path : {Path::SerialLinked, Path::SerialBitset, Path::ParallelLinked, Path::ParallelBitset})
      for (bool reduce : {false, true}) {
        if (path == Path::SerialLinked && !reduce) continue;
        const std::string run =
            "problem " + std::to_string(i) + ", " + pathName(path) + (reduce ? ", reduced: " : ": ") + made.text;
        const Found found = solveOn(*made.problem, path, reduce);
        // Fixed counts always fit the bitset engine; ranges beside variable cells do not.
        if (counts == RandomProblems::Counts::FIXED) {
          EXPECT_EQ(found.bitset, PathEnv::bitset(path)) << run;
        } else {
          rangedBitsetRuns += found.bitset;
        }
        EXPECT_EQ(found.list.size(), expected.size()) << run;
        EXPECT_EQ(std::set<Assembly>(found.list.begin(), found.list.end()), expectedSet) << run;
      }
  }
  // Of the ranged half, on both bitset paths, with and without reduction.
  EXPECT_GT(rangedBitsetRuns, kProblems) << "the bitset engine searched too few ranged problems";
}

}  // namespace
}  // namespace huangtest
