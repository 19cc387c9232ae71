/*
 * Checks the reports of solveSerial against a CubeOracle built for the same problem. Reported
 * placements become cover sets, which are looked up in the oracle's assemblies and then reduced to
 * one canonical form per symmetry class, so that the number of reports can be held against the
 * number of classes for different search flags. The fixture makes puzzle and oracle before each
 * parameterised test, while the plain tests at the end pin the counts of the Soma cube and the
 * effect of an unused part.
 */
#include "cube_oracle.h"

#include <gtest/gtest.h>

#include <regex>

using namespace zxtest;

namespace {

struct OracleCase {
  const char* name;
  TestPuzzle (*make)();
};

class OracleCounts : public ::testing::TestWithParam<OracleCase> {
protected:
  void SetUp() override {
    puzzle = GetParam().make();
    oracle = std::make_unique<CubeOracle>(*puzzle.problem);
    // With no assemblies at all, zero reports would match zero classes and the tests would pass
    // without checking anything.
    ASSERT_FALSE(oracle->assemblies().empty());
  }

  /* The reported assemblies as cover sets, each checked to be a real assembly. */
  std::vector<CoverSets> reported(SolveOptions options) {
    std::vector<CoverSets> result;
    for (const Placements& p : solveSerial(*puzzle.problem, options)) {
      result.push_back(coverSetsOf(*puzzle.problem, p));
      // A fatal ASSERT needs a function returning void, so a wrong assembly is recorded here and
      // the search result is still returned in full.
      EXPECT_TRUE(oracle->assemblies().count(result.back())) << "reported something that is no assembly";
    }
    return result;
  }

  /* The classes the assemblies fall into; each class is hit once at most. */
  std::set<CoverSets> classesHitOnce(const std::vector<CoverSets>& found, bool withMirrors) {
    std::set<CoverSets> classes;
    for (const CoverSets& a : found)
      EXPECT_TRUE(classes.insert(oracle->canonical(a, withMirrors)).second) << "two assemblies of one class";
    return classes;
  }

  TestPuzzle puzzle;
  std::unique_ptr<CubeOracle> oracle;
};

// Three checks together give exactly one report per class: each report is a real assembly, no two
// share a class, and the number of reports equals the number of classes.
TEST_P(OracleCounts, DefaultFlagsReportEachClassOnce) {
  const bool mirrors = oracle->mirrorsFold();
  const std::vector<CoverSets> found = reported({});
  EXPECT_EQ(classesHitOnce(found, mirrors).size(), found.size());
  EXPECT_EQ(found.size(), oracle->classCount(mirrors));
}

TEST_P(OracleCounts, DropMirrorFoldsRotationsOnly) {
  const std::vector<CoverSets> found = reported({.dropMirror = true});
  classesHitOnce(found, false);
  // classesHitOnce notices only a class hit twice; a class that was never reached shows up in this
  // count.
  EXPECT_EQ(found.size(), oracle->classCount(false));
}

TEST_P(OracleCounts, KeepRotationsStillReachesEveryClass) {
  for (bool dropMirror : {false, true}) {
    SCOPED_TRACE(dropMirror);
    const std::vector<CoverSets> found = reported({.dropMirror = dropMirror, .keepRotations = true});
    // Several reports may share a class here, so only identical cover sets count as duplicates.
    std::set<CoverSets> distinct(found.begin(), found.end());
    EXPECT_EQ(distinct.size(), found.size()) << "an assembly was reported twice";
    std::set<CoverSets> classes;
    for (const CoverSets& a : found) classes.insert(oracle->canonical(a, false));
    EXPECT_EQ(classes.size(), oracle->classCount(false));
    // The report count is only bounded: one per class at least, all assemblies at most. For the
    // Soma cube that is 480 to 11520.
    EXPECT_GE(found.size(), oracle->classCount(false));
    EXPECT_LE(found.size(), oracle->assemblies().size());
  }
}

TEST_P(OracleCounts, ReduceKeepsTheSetOfAssemblies) {
  for (bool keepRotations : {false, true}) {
    SCOPED_TRACE(keepRotations);
    const SolveOptions plain{.keepRotations = keepRotations};
    SolveOptions reduced = plain;
    reduced.reduce = true;
    ::testing::internal::CaptureStderr();
    const std::set<Placements> withReduce = asSet(solveSerial(*puzzle.problem, reduced));
    const std::string line = ::testing::internal::GetCapturedStderr();
    // regex_match has to match the whole captured text, so any further output on stderr during the
    // reduced search fails the test.
    EXPECT_TRUE(std::regex_match(line, std::regex("removed [0-9]+ rows and [0-9]+ columns\n"))) << line;
    EXPECT_EQ(withReduce, asSet(solveSerial(*puzzle.problem, plain)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cube, OracleCounts,
    ::testing::Values(
        OracleCase{"soma", somaCube},
        OracleCase{"line_with_variable_cells", lineWithVariableCells},
        OracleCase{"box_2x3x3_five_pieces", [] { return randomPuzzle({1, 2, 3, 3, 5, 0, 0, false}); }},
        OracleCase{"box_3x3x3_six_pieces", [] { return randomPuzzle({2, 3, 3, 3, 6, 0, 0, false}); }},
        OracleCase{"flat_4x4_four_pieces", [] { return randomPuzzle({3, 4, 4, 1, 4, 0, 0, false}); }},
        OracleCase{"box_3x3x2_with_gaps", [] { return randomPuzzle({4, 3, 3, 2, 4, 2, 0, false}); }},
        OracleCase{"box_4x2x2_hole_block", [] { return randomPuzzle({5, 4, 2, 2, 3, 0, 0, true}); }},
        OracleCase{"box_2x2x4_spare_variable", [] { return randomPuzzle({6, 2, 2, 4, 3, 0, 2, true}); }},
        OracleCase{"flat_5x3_variable_only_spare", [] { return randomPuzzle({7, 5, 3, 1, 3, 0, 3, false}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Oracle, SomaCubeHasItsWellKnownCounts) {
  TestPuzzle t = somaCube();
  const CubeOracle oracle(*t.problem);
  // The three counts fit together: 11520 is 240 times the 48 symmetries of a cube and 480 times
  // its 24 rotations.
  EXPECT_EQ(oracle.assemblies().size(), 11520u);
  EXPECT_TRUE(oracle.mirrorsFold());
  EXPECT_EQ(oracle.classCount(true), 240u);
  EXPECT_EQ(oracle.classCount(false), 480u);
}

/* Soma with an unused part in front: a chiral shape without any symmetry,
 * which would be the pivot if it counted as a piece.
 */
TEST(Oracle, UnusedPartBeforeThePivotChangesNothing) {
  TestPuzzle plain = somaCube(), withUnused = somaCube();
  const unsigned unused = addShape(*withUnused.puzzle, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 1}});
  withUnused.problem->parts.insert(withUnused.problem->parts.begin(), std::make_unique<part_c>(unused, 0, 0));
  // The oracle knows only the plain puzzle, so the cover sets taken from the longer part list must
  // equal those without the unused part.
  const CubeOracle oracle(*plain.problem);
  for (bool dropMirror : {false, true}) {
    SCOPED_TRACE(dropMirror);
    const bool withMirrors = !dropMirror && oracle.mirrorsFold();
    std::set<CoverSets> classes;
    const std::vector<Placements> found = solveSerial(*withUnused.problem, {.dropMirror = dropMirror});
    for (const Placements& p : found) {
      const CoverSets a = coverSetsOf(*withUnused.problem, p);
      EXPECT_TRUE(oracle.assemblies().count(a)) << "reported something that is no assembly";
      EXPECT_TRUE(classes.insert(oracle.canonical(a, withMirrors)).second) << "two assemblies of one class";
    }
    EXPECT_EQ(found.size(), oracle.classCount(withMirrors));
  }
}

}  // namespace
