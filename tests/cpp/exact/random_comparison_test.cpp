/* Random small problems solved on the bitset engine and on the linked
 * matrix, on one thread and on several, each on the reduced matrix and on
 * the full one: every run must report exactly the assemblies of the serial
 * linked search of the full matrix.
 */
#include "parallel_support.h"

#include "../common/random_problems.h"

#include <gtest/gtest.h>

using namespace zxtest;

namespace {

/* The sanitizer builds solve every tenth problem of the plain build's set. */
constexpr unsigned kProblems = kInstrumented ? 30 : 300;

TEST(RandomProblems, SingleCopiesGiveTheSameAssembliesOnEveryRoad) {
  const Road roads[] = {{"bitset_1", 1, false}, {"bitset_4", 4, false}, {"linked_1", 1, true}, {"linked_4", 4, true}};
  zxshared::RandomProblems problems(0x5eed0003);
  unsigned bitsetRuns = 0;
  for (unsigned i = 0; i < kProblems; i++) {
    const zxshared::RandomProblems::Problem made = problems.next(zxshared::RandomProblems::Counts::SINGLE);
    ASSERT_TRUE(assembler_0_c::canHandle(*made.problem)) << made.text;
    testing::internal::CaptureStderr();
    const std::vector<Placements> expected = solveSerial(*made.problem);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(expected.empty()) << made.text;
    ASSERT_EQ(asSet(expected).size(), expected.size()) << made.text;
    for (const Road& road : roads)
      for (bool reduce : {false, true}) {
        testing::internal::CaptureStderr();
        auto solver = makeSolver(*made.problem, {.reduce = reduce});
        testing::internal::GetCapturedStderr();
        bitsetRuns += !road.linked && solver->canUseSimd();
        const std::vector<Placements> found = runOn(*solver, road);
        EXPECT_EQ(found.size(), expected.size()) << road.name << (reduce ? ", reduced: " : ": ") << made.text;
        EXPECT_EQ(asSet(found), asSet(expected)) << road.name << (reduce ? ", reduced: " : ": ") << made.text;
      }
  }
  EXPECT_EQ(bitsetRuns, 4 * kProblems) << "every such problem fits the bitset engine";
}

}  // namespace
