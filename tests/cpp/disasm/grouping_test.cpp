// The group budget of the pieces that must stay together.

#include <gtest/gtest.h>

#include <vector>

#include "disasm_fixtures.h"
#include "grouping.h"

using namespace disasm_test;

namespace {

// Checks that grouping_c accepts pieces set by set as long as the sets can be spread over the
// groups without exceeding a count. Each case gives rows, entered once through addPieces, and
// sets, requested piece by piece after newSet; a row allows count pieces of a part in a group. An
// earlier set may be reassigned when a later one needs its group, and a refused piece makes the
// following requests fail until reSet.
struct row {
  unsigned int part, group, count;
};

// A set of pieces given by their parts, with the answer expected for each.
struct setRequest {
  std::vector<unsigned int> parts;
  // Read with the same index as parts, so both vectors need the same length.
  std::vector<bool> accepted;
};

struct budgetCase {
  const char* what;
  std::vector<row> rows;
  std::vector<setRequest> sets;
};

const unsigned int P = 0, Q = 1;

const budgetCase budgetCases[] = {
    {"two sets of two fit into two groups of two", {{P, 1, 2}, {P, 2, 2}}, {{{P, P}, {true, true}}, {{P, P}, {true, true}}}},
    {"the second set does not fit into a group of one",
     {{P, 1, 2}, {P, 2, 1}},
     {{{P, P}, {true, true}}, {{P, P}, {true, false}}}},
    {"rows of group 0 are ignored", {{P, 0, 5}}, {{{P}, {false}}}},
    {"rows of one part and group add up",
     {{P, 1, 1}, {P, 1, 1}},
     {{{P, P}, {true, true}}, {{P}, {false}}}},
    {"a later set moves an earlier one into another group",
     {{P, 1, 1}, {P, 2, 1}, {Q, 1, 1}},
     {{{P}, {true}}, {{P, Q}, {true, true}}, {{Q}, {false}}}},
    {"after a failure every request fails",
     {{P, 1, 1}, {Q, 1, 5}},
     {{{P, P}, {true, false}}, {{Q}, {false}}, {{Q, Q}, {false, false}}}},
    {"a part without rows never fits", {{P, 1, 3}}, {{{P, Q}, {true, false}}}},
};

class GroupBudget : public ::testing::TestWithParam<budgetCase> {};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// budgetCase.
void PrintTo(const budgetCase& c, std::ostream* os) { *os << c.what; }

}  // namespace

TEST_P(GroupBudget, SetsAreAcceptedWhileTheBudgetAllows) {
  const budgetCase& c = GetParam();
  grouping_c g;
  for (const row& r : c.rows) g.addPieces(r.part, r.group, r.count);
  // The second round shows that reSet gives every count back and clears a
  // failure.
  for (int round = 0; round < 2; round++) {
    g.reSet();
    for (size_t s = 0; s < c.sets.size(); s++) {
      g.newSet();
      for (size_t k = 0; k < c.sets[s].parts.size(); k++)
        EXPECT_EQ(g.addPieceToSet(c.sets[s].parts[k]), c.sets[s].accepted[k])
            << "round " << round << ", set " << s << ", piece " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupBudget, ::testing::ValuesIn(budgetCases));

TEST(Grouping, APieceWithoutASetIsAFailedCheck) {
  grouping_c g;
  // Only one piece is allowed, so the accepted request at the end also shows that the failed check
  // used up nothing.
  g.addPieces(P, 1, 1);
  EXPECT_EQ(failedCheck([&] { g.addPieceToSet(P); }), "sets.size() > 0");
  g.newSet();
  EXPECT_TRUE(g.addPieceToSet(P));
}
