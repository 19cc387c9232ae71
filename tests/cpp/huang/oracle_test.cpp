/* The solver's assemblies against a brute-force enumeration, on a table of
 * tiny cube-grid problems, under every combination of the duplicate filters
 * and with and without reduction.
 */

#include "assembler_0.h"
#include "huang_fixtures.h"

#include <functional>

using namespace huangtest;

namespace {

// The name becomes part of a test name, so it may hold only letters, digits and underscores and
// must be unique. The problem built must have at least one assembly, or the test stops at its own
// precondition.
struct Case {
  const char* name;
  std::function<void(Puzzle&)> build;
};

// Test parameters carry an index into this table, and both the test body and caseName resolve it
// here.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"RangedMonominoesAndDominoes",
       [](Puzzle& p) {
         p.result(box(3, 2, 1));
         p.part(monomino(), 0, 6);
         p.part(domino(), 0, 3);
       }},
      {"RangedWithMinimum",
       [](Puzzle& p) {
         // Two counts fill the 6 cells: 3 dominoes alone, or 2 dominoes and 2 monominoes.
         p.result(box(3, 2, 1));
         p.part(monomino(), 0, 2);
         p.part(domino(), 2, 3);
       }},
      {"IdenticalLTrominoes",
       [](Puzzle& p) {
         p.result(box(3, 2, 1));
         p.part(trominoL(), 2, 2);
       }},
      {"IdenticalDominoesInACube",
       [](Puzzle& p) {
         p.result(box(2, 2, 2));
         p.part(domino(), 4, 4);
       }},
      {"RangedInACube",
       [](Puzzle& p) {
         // The 8 cells allow three mixes of trominoes, dominoes and monominoes: 1, 2, 1, then 0,
         // 3, 2, and 2, 0, 2.
         p.result(box(2, 2, 2));
         p.part(trominoL(), 0, 2);
         p.part(domino(), 0, 4);
         p.part(monomino(), 1, 2);
       }},
      {"FixedPartsBesideRangedOnes",
       [](Puzzle& p) {
         // The fixed tromino leaves 5 cells, filled as 3 + 2 or as 2 + 2 + 1.
         p.result(box(4, 2, 1));
         p.part(trominoI(), 1, 1);
         p.part(trominoL(), 0, 1);
         p.part(domino(), 0, 2);
         p.part(monomino(), 0, 1);
       }},
      {"VariableCellsWithHoleLimit",
       [](Puzzle& p) {
         // Three cells are filled and three variable. With one hole allowed the pieces must cover
         // 5 or 6 cells, so 2 dominoes with the monomino, or 3 dominoes.
         Cells cells = box(3, 2, 1);
         for (Cell& c : cells)
           if (c.y == 1) c.value = voxel_c::VARIABLE;
         p.result(cells);
         p.part(domino(), 1, 3);
         p.part(monomino(), 0, 1);
         p.problem->maxHoles = 1;
       }},
      {"VariableCellsWithoutHoleLimit",
       [](Puzzle& p) {
         // Only the middle column must be covered, so a single upright domino is already an
         // assembly.
         Cells cells = box(3, 2, 1);
         for (Cell& c : cells)
           if (c.x != 1) c.value = voxel_c::VARIABLE;
         p.result(cells);
         p.part(domino(), 0, 3);
         p.part(monomino(), 0, 1);
       }},
      {"VariableCellsFixedVolume",
       [](Puzzle& p) {
         // Two trominoes cover 6 of 8 cells, so 2 of the 3 variable cells stay empty in each
         // assembly.
         Cells cells = box(4, 2, 1);
         for (Cell& c : cells)
           if (c.x == 3 || (c.x == 0 && c.y == 0)) c.value = voxel_c::VARIABLE;
         p.result(cells);
         p.part(trominoL(), 2, 2);
       }},
      {"VariableTwinsMergedByReduction",
       [](Puzzle& p) {
         // The two variable cells are covered by exactly the same placement.
         p.result({{0, 0, 0}, {1, 0, 0}, {0, 2, 0, voxel_c::VARIABLE}, {1, 2, 0, voxel_c::VARIABLE}});
         // One domino alone leaves both variable cells empty, which is 2 holes and over the limit.
         // Once the twins share a column, counting that column as a single hole would wrongly
         // accept it.
         p.part(domino(), 1, 2);
         p.problem->maxHoles = 1;
       }},
      {"PartWithoutPieces",
       [](Puzzle& p) {
         p.result(box(2, 2, 1));
         // A maximum of 0 gives a part that must stay out although it would fit.
         p.part(monomino(), 0, 0);
         p.part(domino(), 2, 2);
       }},
      {"ChiralPieceAndAsymmetricPartWithoutPieces",
       [](Puzzle& p) {
         p.result(box(2, 2, 2));
         p.part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 1, 1);
         p.part(domino(), 2, 2);
         p.part({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 0, 0);
       }},
      {"ScrewAndItsMirrorImage",
       [](Puzzle& p) {
         // The two screws and two dominoes fill 4 + 4 + 2 * 2 = 12 cells. Mirroring an assembly
         // swaps the roles of the screws.
         p.result(box(2, 2, 3));
         p.part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 1, 1);
         p.part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}}, 1, 1);
         p.part(domino(), 2, 2);
       }},
      {"Colours",
       [](Puzzle& p) {
         p.puzzle->addColor(255, 0, 0);
         p.puzzle->addColor(0, 0, 255);
         Cells cells = box(3, 2, 1);
         // The two cells at x = 0 take colour 1, the other four colour 2. The coloured end of a
         // domino is bound to its own colour, its plain end is not.
         for (Cell& c : cells) c.value = coloured(c.x == 0 ? 1 : 2);
         p.result(cells);
         p.part({{0, 0, 0, coloured(1)}}, 0, 2);
         p.part({{0, 0, 0, coloured(2)}, {1, 0, 0}}, 0, 3);
         p.part(monomino(), 0, 1);
         p.problem->allowPlacement(1, 1);
         p.problem->allowPlacement(2, 2);
       }},
      {"ColouredPieceTurnsMatter",
       [](Puzzle& p) {
         // The red end of the two-coloured domino must lie on a red cell.
         p.puzzle->addColor(255, 0, 0);
         p.puzzle->addColor(0, 0, 255);
         Cells cells = box(4, 1, 1, coloured(2));
         // The red cells are the two ends of the line. Either a coloured domino lies at each end,
         // or one lies at an end with the plain domino beside it.
         cells[0].value = cells[3].value = coloured(1);
         p.result(cells);
         p.part({{0, 0, 0, coloured(1)}, {1, 0, 0}}, 1, 2);
         p.part(domino(), 0, 1);
         p.problem->allowPlacement(1, 1);
       }},
  };
  return table;
}

struct Mode {
  bool dropMirror;
  bool keepRotations;
  bool reduce;
};

class OracleTest : public testing::TestWithParam<std::tuple<size_t, Mode>> {};

TEST_P(OracleTest, SolverFindsEveryClassOnce) {
  const auto& [index, mode] = GetParam();
  Puzzle p;
  cases()[index].build(p);
  // A problem that the other solver can handle would be no fair sample for this one.
  ASSERT_FALSE(assembler_0_c::canHandle(*p.problem)) << "not a problem for the bounded cover solver";
  const Oracle oracle(*p.problem);
  // With no assemblies to find, the loop and the counts below would pass without testing anything.
  ASSERT_FALSE(oracle.all().empty());

  testing::internal::CaptureStderr();
  const std::vector<Assembly> found = solve(*p.problem, {mode.dropMirror, mode.keepRotations, mode.reduce});
  testing::internal::GetCapturedStderr();

  std::set<Assembly> distinct, classes;
  for (const Assembly& a : found) {
    ASSERT_TRUE(oracle.all().count(a)) << "reported assembly is none of the problem";
    EXPECT_TRUE(distinct.insert(a).second) << "assembly reported twice";
    // Mirror images fall into one class only in the mode that filters both turns and mirrors;
    // otherwise classes are formed by rotations alone.
    const bool newClass = classes.insert(oracle.classOf(a, !mode.dropMirror && !mode.keepRotations)).second;
    if (!mode.keepRotations) {
      EXPECT_TRUE(newClass) << "two assemblies of one class";
    }
  }
  if (!mode.keepRotations) {
    // Each report opened a new class above, so an equal count means that every class was found
    // exactly once.
    EXPECT_EQ(found.size(), oracle.classes(!mode.dropMirror));
    return;
  }
  // Without the duplicate test every class is still found; a single
  // unranged pivot piece keeps one orientation per class of the result's
  // rotations, so only with a ranged part is every assembly found.
  EXPECT_EQ(classes.size(), oracle.classes(false));
  bool ranged = false;
  // A part is ranged when its minimum and maximum differ; one such part is enough.
  for (unsigned part = 0; part < p.problem->parts.size(); part++)
    ranged |= p.problem->getPartMinimum(part) != p.problem->getPartMaximum(part);
  if (ranged) {
    EXPECT_EQ(found.size(), oracle.all().size());
  }
}

std::string caseName(const testing::TestParamInfo<std::tuple<size_t, Mode>>& info) {
  const auto& [index, mode] = info.param;
  std::string name = cases()[index].name;
  // Keeping rotations outranks dropping mirrors in the name, so a mode with both set would clash
  // with the one that only keeps rotations. An example is RangedWithMinimum_AllTurns_Reduced.
  name += mode.keepRotations ? "_AllTurns" : mode.dropMirror ? "_Rotations" : "_RotationsAndMirrors";
  if (mode.reduce) name += "_Reduced";
  return name;
}

// Each of the 15 problems runs in each of the 5 modes, which makes 75 tests. A new table entry
// joins through the size of the table.
INSTANTIATE_TEST_SUITE_P(Table, OracleTest,
                         testing::Combine(testing::Range<size_t>(0, cases().size()),
                                          testing::Values(Mode{false, false, false}, Mode{true, false, false},
                                                          Mode{false, true, false}, Mode{false, false, true},
                                                          Mode{false, true, true})),
                         caseName);

}  // namespace
