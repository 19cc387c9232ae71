// The bitset exact-cover engines: search rules, reporting, iteration counts,
// subtree replay, the row-filter kernels and the choice of width and kernel.

#include "simd_exact_cover.h"
#include "vector_kernels.h"

#include "../common/shared_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <string>

namespace {

using Solutions = std::vector<std::vector<uint32_t>>;
using Engine4 = SimdExactCover<SimdBitset<4>>;
using Widths = ::testing::Types<SimdBitset<4>, SimdBitset<8>, SimdBitset<16>, SimdBitset<32>,
                                SimdBitset<64>, SimdBitset<128>, SimdBitset<256>, SimdBitset<512>>;

struct SearchRun {
  Solutions solutions;
  // Search nodes as the engine added them to the counter, the root included.
  uint64_t iterations = 0;
};

// Collects the solutions in the order of the reports, each with its ids in the order the rows were
// chosen. The default stop token can never ask for a stop, so the run goes to its end.
SearchRun solveAll(const ISimdExactCover& e) {
  SearchRun run;
  std::atomic<uint64_t> counter{0};
  e.solve(
      [&](const std::vector<uint32_t>& ids) {
        run.solutions.push_back(ids);
        return true;
      },
      {}, counter);
  run.iterations = counter;
  return run;
}

// Like solveAll, but starts below `prefix`, which names rows by id or alias and not by row index.
SearchRun solveBelow(const ISimdExactCover& e, const std::vector<unsigned>& prefix) {
  SearchRun run;
  std::atomic<uint64_t> counter{0};
  e.solveSubtree(
      prefix,
      [&](const std::vector<uint32_t>& ids) {
        run.solutions.push_back(ids);
        return true;
      },
      {}, counter);
  run.iterations = counter;
  return run;
}

// Rows given as column lists; row i gets id 100 + i.
void fill(ISimdExactCover& e, const std::vector<unsigned>& required,
          const std::vector<unsigned>& optional, unsigned holes,
          const std::vector<std::vector<unsigned>>& rows) {
  // The order of `required` matters: it becomes the order of required_list, which decides between
  // columns with equal counts.
  for (unsigned c : required) e.setRequiredColumn(c);
  for (unsigned c : optional) e.setOptionalColumn(c);
  e.setHoleBudget(holes);
  for (unsigned i = 0; i < rows.size(); i++) e.addRow(100 + i, i, rows[i]);
}

// Gives the text of the failed check, or an empty string when f passes. Exceptions of another type
// go through to the test.
std::string checkText(const std::function<void()>& f) {
  try {
    f();
  } catch (const assert_exception& e) {
    return e.what();
  }
  return "";
}

TEST(SimdEngine, NothingToSearch) {
  Engine4 noRows(4, 1);
  noRows.setRequiredColumn(0);
  Engine4 noRequired(4, 1);
  noRequired.setOptionalColumn(0);
  noRequired.addRow(1, 0, {0});
  // One engine has a required column but no row, the other a row but no required column. Both end
  // before the root is counted, unlike a search with rows whose required column cannot be covered,
  // which counts one node.
  for (const Engine4* e : {&noRows, &noRequired}) {
    EXPECT_TRUE(solveAll(*e).solutions.empty());
    EXPECT_EQ(solveAll(*e).iterations, 0u);
    EXPECT_EQ(solveBelow(*e, {}).iterations, 0u);
  }
}

// Small cases of the search rules, each with the solutions and node count
// the rules give.
struct RuleCase {
  const char* name;
  std::vector<unsigned> required, optional;
  unsigned holes;
  std::vector<std::vector<unsigned>> rows;
  Solutions solutions;
  // The root counts as one node, and each row chosen on the way adds one, whether it leads to a
  // solution or to a dead end.
  uint64_t iterations;
};

// The last case shows the order in full. Columns 0 and 2 have two rows each, so column 0 is taken
// first. Row 100 leaves column 2 to row 101. Row 102 leaves columns 1 and 2 with two rows each;
// column 1 is taken, where 103 completes a cover and 104 still needs 101. With the root that makes
// 1 + 2 + 4 = 7 nodes.
TEST(SimdEngine, SearchRules) {
  // With equal counts and the declaration {1, 0}, column 1 is branched on first, so its rows 101
  // and 103 lead the solutions: 1 root, 2 rows of column 1 and 2 rows of column 0 below each give
  // 7 nodes. In the case of the single candidate, column 0 with one row is preferred to column 1
  // with none, so the dead end is met only at the second node.
  const std::vector<RuleCase> cases = {
      {"uncoverable required column ends at the root", {0, 1}, {}, 0, {{0}, {0}}, {}, 1},
      {"single candidate chosen before a later empty column", {0, 1, 2}, {}, 0, {{0}}, {}, 2},
      {"equal counts: first declared column wins",
       {1, 0},
       {},
       0,
       {{0}, {1}, {0}, {1}},
       {{101, 100}, {101, 102}, {103, 100}, {103, 102}},
       7},
      {"three holes over a budget of two are cut", {0}, {1, 2, 3}, 2, {{0}}, {}, 1},
      {"two holes within a budget of two", {0}, {1, 2}, 2, {{0}}, {{100}}, 2},
      {"optional columns may stay empty at a solution", {0}, {1}, 0, {{0}, {1}}, {{100}}, 2},
      {"optional columns are covered at most once",
       {0, 1},
       {2},
       1,
       {{0, 2}, {1, 2}, {1}},
       {{100, 102}},
       3},
      {"depth-first order, rows in index order",
       {0, 1, 2},
       {},
       0,
       {{0, 1}, {2}, {0}, {1, 2}, {1}},
       {{100, 101}, {102, 103}, {102, 104, 101}},
       7},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine per case, because declarations and rows add up. The cases stay within columns 0
    // to 3, well inside the eight given here.
    Engine4 e(8, 4);
    fill(e, c.required, c.optional, c.holes, c.rows);
    const SearchRun run = solveAll(e);
    EXPECT_EQ(run.solutions, c.solutions);
    EXPECT_EQ(run.iterations, c.iterations);
  }
}

TEST(SimdEngine, ColumnDeclarations) {
  Engine4 e(10, 2);
  e.setRequiredColumn(3);
  e.setRequiredColumn(1);
  e.setRequiredColumn(3);
  // The list keeps the order of declaration, not the numeric one, and a repeated column enters
  // once.
  EXPECT_EQ(e.required_list, (std::vector<uint32_t>{3, 1}));
  e.setOptionalColumn(5);
  e.setOptionalColumn(5);
  e.setRequiredColumn(5);  // accepted although optional
  EXPECT_EQ(e.optional_list, (std::vector<uint32_t>{5}));
  // The rule is one-sided: a required column cannot become optional, while an optional one may be
  // declared required.
  EXPECT_EQ(checkText([&] { e.setOptionalColumn(1); }), "!required_columns.test(col)");
  EXPECT_EQ(checkText([&] { e.setRequiredColumn(10); }), "col < num_columns");
  EXPECT_EQ(checkText([&] { e.setOptionalColumn(10); }), "col < num_columns");
  // Column 2 is valid and stands first, so the refusal comes in the middle of the list; the row
  // count below shows that no partial row remains.
  EXPECT_EQ(checkText([&] { e.addRow(1, 0, {2, 10}); }), "c < num_columns");
  EXPECT_EQ(e.getNumRows(), 0u);  // a refused row leaves the engine as it was
  // Four words hold 4 * 64 = 256 columns, so 257 is refused by the constructor and 256 just fits.
  EXPECT_EQ(checkText([] { Engine4 big(257, 1); }), "num_columns <= BitsetType::NUM_WORDS * 64");
  EXPECT_EQ(checkText([] { Engine4 full(256, 1); }), "");
}

TEST(SimdEngine, RequiredColumnsFromASet) {
  Engine4 e(10, 2);
  SimdBitset<4> set;
  set.set(7);
  set.set(2);
  set.set(100);  // beyond num_columns: kept in the set, not in the list
  e.setRequiredColumns(set);
  // Taken from a set, the list comes out in ascending order, although 7 was set before 2.
  EXPECT_EQ(e.required_list, (std::vector<uint32_t>{2, 7}));
  EXPECT_TRUE(e.required_columns.test(100));
}

TEST(SimdEngine, RowsAndIds) {
  Engine4 e(4, 2);
  e.setRequiredColumn(0);
  e.setRequiredColumn(1);
  // addRow returns the index of the new row, counted from 0, and not the id passed in.
  EXPECT_EQ(e.addRow(7, 0, {0}), 0u);
  // The same id may be given twice. Both rows stay, with indexes 0 and 1.
  EXPECT_EQ(e.addRow(7, 0, {0, 1}), 1u);
  EXPECT_EQ(e.addRow(9, 1, {1}), 2u);
  EXPECT_EQ(e.getNumRows(), 3u);
  EXPECT_EQ(e.getNumColumns(), 4u);
  EXPECT_EQ(e.getNumPieces(), 2u);
  // The id now names the later row, which covers both columns alone.
  EXPECT_EQ(solveBelow(e, {7}).solutions, (Solutions{{7}}));
  // An alias may replace an existing binding. Id 7 now leads to row 0, which covers column 0 only,
  // so row 9 is needed for column 1.
  e.registerNodeAlias(7, 0);
  EXPECT_EQ(solveBelow(e, {7}).solutions, (Solutions{{7, 9}}));
}

TEST(SimdEngine, SubtreeReplay) {
  Engine4 e(6, 3);
  fill(e, {0, 1, 2}, {}, 0, {{0, 1}, {2}, {0}, {1, 2}, {1}});
  e.registerNodeAlias(500, 1);  // another node of row 1
  e.registerNodeAlias(501, 9);  // a row that does not exist

  const SearchRun whole = solveAll(e);
  // An empty prefix is the whole search, with the same order and the same node count.
  const SearchRun empty = solveBelow(e, {});
  EXPECT_EQ(empty.solutions, whole.solutions);
  EXPECT_EQ(empty.iterations, whole.iterations);

  // These are the solutions of the full search that begin with 102, in the same order.
  EXPECT_EQ(solveBelow(e, {102}).solutions, (Solutions{{102, 103}, {102, 104, 101}}));
  // The prefix is taken as given, and an alias reports the row's own id.
  EXPECT_EQ(solveBelow(e, {500}).solutions, (Solutions{{101, 100}, {101, 102, 104}}));
  // The prefixes fail in different ways: an unknown id, two rows that both cover column 0, an
  // alias to row 9 where only five rows exist, and a good row followed by an unknown id. None of
  // them counts a node, so the last one is given up as a whole and not searched below 102.
  for (const std::vector<unsigned>& bad : std::vector<std::vector<unsigned>>{
           {999}, {100, 102}, {501}, {102, 999}}) {
    const SearchRun run = solveBelow(e, bad);
    EXPECT_TRUE(run.solutions.empty());
    EXPECT_EQ(run.iterations, 0u);
  }
}

TEST(SimdEngine, IterationsFlushedBeforeEachReportAndAtTheEnd) {
  constexpr unsigned k = 300;
  Engine4 e(1, 1);
  e.setRequiredColumn(0);
  for (unsigned i = 0; i < k; i++) e.addRow(i, 0, {0});
  // Starts at 5 to show that solve adds to the counter and does not overwrite it.
  std::atomic<uint64_t> counter{5};
  unsigned reports = 0;
  bool inStep = true;
  e.solve(
      [&](const std::vector<uint32_t>&) {
        reports++;
        // At report r the counter must already hold the start value, the root and r solution
        // nodes: 5 + 1 + 1 = 7 at the first. A flush after the callback, or only in batches, would
        // lag behind here.
        inStep = inStep && counter.load() == 5 + 1 + reports;
        return true;
      },
      {}, counter);
  EXPECT_EQ(reports, k);
  EXPECT_TRUE(inStep);
  EXPECT_EQ(counter.load(), 5u + 1 + k);
}

TEST(SimdEngine, IterationsInBatchesWithoutReports) {
  // The root branches on column 1 into 599 dead ends: 600 search nodes and
  // no report, so only the batches and the final flush reach the counter.
  Engine4 e(3, 1);
  for (unsigned c : {0, 1, 2}) e.setRequiredColumn(c);
  // A row {0, 1} excludes all rows {0, 2} through column 0, which leaves column 2 without a row: a
  // dead end one level below the root.
  for (unsigned i = 0; i < 599; i++) e.addRow(i, 0, {0, 1});
  // One row more than column 1 has, so column 1 has the fewest: 599 against 600 for column 2 and
  // 1199 for column 0.
  for (unsigned i = 0; i < 600; i++) e.addRow(1000 + i, 0, {0, 2});
  std::atomic<uint64_t> counter{0};
  e.solve([](const std::vector<uint32_t>&) { return true; }, {}, counter);
  EXPECT_EQ(counter.load(), 600u);
}

TEST(SimdEngine, OnlyTheStopTokenStops) {
  Engine4 e(1, 1);
  e.setRequiredColumn(0);
  for (unsigned i = 0; i < 5; i++) e.addRow(i, 0, {0});
  std::atomic<uint64_t> counter{0};
  unsigned reports = 0;
  e.solve(
      [&](const std::vector<uint32_t>&) {
        reports++;
        // The callback's result does not end the search; all five solutions still arrive.
        return false;
      },
      {}, counter);
  EXPECT_EQ(reports, 5u);

  std::stop_source source;
  reports = 0;
  counter = 0;
  e.solve(
      [&](const std::vector<uint32_t>&) {
        // The stop is asked for inside the second report and takes effect before a third: the root
        // and two solution nodes make the 3 nodes expected below.
        if (++reports == 2) source.request_stop();
        return true;
      },
      source.get_token(), counter);
  EXPECT_EQ(reports, 2u);
  EXPECT_EQ(counter.load(), 3u);
  reports = 0;
  // The token is still in the stopped state, so this search must end before its first report.
  e.solveSubtree({}, [&](const std::vector<uint32_t>&) { return ++reports > 0; },
                 source.get_token(), counter);
  EXPECT_EQ(reports, 0u);
}

TEST(SimdEngine, EmptyCallbackThrowsAtTheFirstSolution) {
  Engine4 e(1, 1);
  e.setRequiredColumn(0);
  e.addRow(1, 0, {0});
  std::atomic<uint64_t> counter{0};
  EXPECT_THROW(e.solve(nullptr, {}, counter), std::bad_function_call);
  // The root and the solution node are flushed before the callback is called, so the count
  // survives the exception.
  EXPECT_EQ(counter.load(), 2u);
}

// Random instances against an enumeration of all sets of disjoint rows that
// each meet a required column (the search branches on required columns
// only): every such cover within the hole budget is reported, nothing else
// but such covers, and nothing twice.
struct Instance {
  unsigned numColumns;
  std::vector<unsigned> required, optional;
  unsigned holes;
  std::vector<std::vector<unsigned>> rows;
};

// Builds an instance that fills exactly `width` words with column numbers but uses only 4 to 10
// required and 0 to 3 optional columns, few enough for a full enumeration. The result depends on
// the state of rng, so the order of the draws is part of what a seed reproduces.
Instance randomInstance(std::mt19937& rng, unsigned width) {
  Instance in;
  in.numColumns = width * 64;
  std::vector<unsigned> cols(in.numColumns);
  for (unsigned i = 0; i < cols.size(); i++) cols[i] = i;
  // The shuffle scatters the used columns over the words of the set; taking the first numbers
  // would leave the upper words empty at large widths.
  std::shuffle(cols.begin(), cols.end(), rng);
  const unsigned nr = 4 + rng() % 7, no = rng() % 4;
  in.required.assign(cols.begin(), cols.begin() + nr);
  in.optional.assign(cols.begin() + nr, cols.begin() + nr + no);
  in.holes = rng() % 3;
  const std::vector<unsigned> used(cols.begin(), cols.begin() + nr + no);
  const unsigned numRows = 10 + rng() % 12;
  for (unsigned r = 0; r < numRows; r++) {
    std::vector<unsigned> row;
    const unsigned len = 1 + rng() % 3;
    for (unsigned k = 0; k < len; k++) {
      const unsigned c = used[rng() % used.size()];
      // A column drawn twice is entered once, so a row has one to three distinct columns. It may
      // hold optional columns only.
      if (std::find(row.begin(), row.end(), c) == row.end()) row.push_back(c);
    }
    in.rows.push_back(row);
  }
  return in;
}

// Goes through sets of disjoint rows in ascending row order, so one set is not reached in two
// orders. `covered` and `chosen` are shared by all levels and restored after each call. `any`
// receives the covers regardless of holes, `within` those whose uncovered optional columns fit the
// budget.
void enumerateCovers(const Instance& in, unsigned next, std::set<unsigned>& covered,
                     std::vector<uint32_t>& chosen, std::set<std::vector<uint32_t>>& within,
                     std::set<std::vector<uint32_t>>& any) {
  const bool all = std::all_of(in.required.begin(), in.required.end(),
                               [&](unsigned c) { return covered.count(c) > 0; });
  if (all) {
    std::vector<uint32_t> s = chosen;
    std::sort(s.begin(), s.end());
    any.insert(s);
    const auto empty = std::count_if(in.optional.begin(), in.optional.end(),
                                     [&](unsigned c) { return covered.count(c) == 0; });
    if (unsigned(empty) <= in.holes) within.insert(s);
  }
  // No return is needed after a cover: with all required columns covered, a further row either
  // meets one of them or has none, and both kinds are skipped below.
  for (unsigned r = next; r < in.rows.size(); r++) {
    const auto& row = in.rows[r];
    if (std::any_of(row.begin(), row.end(), [&](unsigned c) { return covered.count(c) > 0; }))
      continue;
    // Such a row is never chosen by the search, so a cover containing it must not be expected.
    if (std::none_of(row.begin(), row.end(), [&](unsigned c) {
          return std::find(in.required.begin(), in.required.end(), c) != in.required.end();
        }))
      continue;
    for (unsigned c : row) covered.insert(c);
    chosen.push_back(100 + r);
    enumerateCovers(in, r + 1, covered, chosen, within, any);
    chosen.pop_back();
    // Erasing is exact because the row was disjoint from `covered` before it was added; no column
    // of an earlier row is lost.
    for (unsigned c : row) covered.erase(c);
  }
}

TEST(SimdEngine, AgreesWithEnumerationOnRandomInstances) {
  // The fixed seed gives the same instances in each run.
  std::mt19937 rng(12345);
  for (unsigned width : {4u, 8u, 32u, 512u}) {
    for (int trial = 0; trial < 60; trial++) {
      const Instance in = randomInstance(rng, width);
      // The factory picks the width from the column count, so width * 64 columns lead to the
      // engine of `width` words: 256 columns to 4, 32768 to 512.
      auto e = createSimdExactCover(in.numColumns, in.required.size());
      fill(*e, in.required, in.optional, in.holes, in.rows);
      std::set<std::vector<uint32_t>> within, any, reported;
      std::set<unsigned> covered;
      std::vector<uint32_t> chosen;
      enumerateCovers(in, 0, covered, chosen, within, any);
      for (auto s : solveAll(*e).solutions) {
        std::sort(s.begin(), s.end());
        EXPECT_TRUE(reported.insert(s).second) << "reported twice";
        EXPECT_TRUE(any.count(s)) << "not an exact cover";
      }
      // The two directions use different sets. A report may exceed the hole budget, because an
      // optional column can stay uncovered at a solution while a row for it is still available; so
      // reports are checked against `any`, and only the covers in `within` are demanded.
      for (const auto& s : within) EXPECT_TRUE(reported.count(s)) << "cover missed";
    }
  }
}

TEST(SimdEngine, WidthAtColumnCountBoundaries) {
  const std::vector<std::pair<unsigned, unsigned>> cases = {
      {1, 4},       {256, 4},     {257, 8},     {512, 8},       {513, 16},
      {1024, 16},   {1025, 32},   {2048, 32},   {2049, 64},     {4096, 64},
      {4097, 128},  {8192, 128},  {8193, 256},  {16384, 256},   {16385, 512},
      {32768, 512}};
  // The pairs stand on both sides of each step: 256 columns still take 4 words, 257 take 8.
  for (auto [columns, words] : cases) {
    SCOPED_TRACE(columns);
    EXPECT_EQ(simdWordsForColumns(columns), words);
    auto e = createSimdExactCover(columns, 1);
    EXPECT_EQ(e->getNumColumns(), columns);
    // The interface does not tell the width, so the concrete type is checked, one cast per width.
    const bool right =
        (words == 4 && dynamic_cast<SimdExactCover<SimdBitset<4>>*>(e.get())) ||
        (words == 8 && dynamic_cast<SimdExactCover<SimdBitset<8>>*>(e.get())) ||
        (words == 16 && dynamic_cast<SimdExactCover<SimdBitset<16>>*>(e.get())) ||
        (words == 32 && dynamic_cast<SimdExactCover<SimdBitset<32>>*>(e.get())) ||
        (words == 64 && dynamic_cast<SimdExactCover<SimdBitset<64>>*>(e.get())) ||
        (words == 128 && dynamic_cast<SimdExactCover<SimdBitset<128>>*>(e.get())) ||
        (words == 256 && dynamic_cast<SimdExactCover<SimdBitset<256>>*>(e.get())) ||
        (words == 512 && dynamic_cast<SimdExactCover<SimdBitset<512>>*>(e.get()));
    EXPECT_TRUE(right);
    // The object holds bit sets with an alignment of 64, so its heap storage must have it too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e.get()) % 64, 0u);
  }
  // Beyond 512 * 64 = 32768 columns there is no wider set, and the capacity check of the
  // constructor refuses.
  EXPECT_EQ(checkText([] { createSimdExactCover(32769, 1); }),
            "num_columns <= BitsetType::NUM_WORDS * 64");
}

TEST(SimdEngine, KernelChoiceFollowsProcessorAndSwitches) {
  // The expectations start from what this processor has, so the test holds on machines with and
  // without the vector units.
  const bool avx2 = processorHasAvx2(), avx512 = processorHasAvx512f();
  const std::vector<const char*> names = {"ZARVIX_NO_VECTOR", "ZARVIX_NO_SIMD", "ZARVIX_NO_AVX2",
                                          "ZARVIX_NO_AVX512"};
  struct Case {
    const char* set;  // the one switch present, or null
    // The presence of a switch counts, not its value: an empty text, "0" and "no" switch off as
    // well as "1".
    const char* value;
    bool avx2, avx512;
  };
  // Switching off AVX-512 leaves AVX2 as the processor has it, while switching off AVX2 takes
  // AVX-512 with it.
  const std::vector<Case> cases = {
      {nullptr, "", avx2, avx512},
      {"ZARVIX_NO_AVX512", "", avx2, false},
      {"ZARVIX_NO_AVX512", "0", avx2, false},
      {"ZARVIX_NO_AVX2", "", false, false},
      {"ZARVIX_NO_SIMD", "no", false, false},
      {"ZARVIX_NO_VECTOR", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set ? c.set : "none");
    // Every switch but the case's own is absent for this scope.
    std::deque<zxshared::ScopedEnv> env;
    for (const char* n : names) env.emplace_back(n, c.set && std::string(c.set) == n ? c.value : nullptr);
    // Built after the switches are in place, since the flags are compared as construction left
    // them.
    Engine4 e4(4, 1);
    SimdExactCover<SimdBitset<64>> e64(4, 1);
    EXPECT_EQ(e4.use_avx2, c.avx2);
    // The flag may be true at width four as well; it tells what is allowed, not which form
    // filterRows runs at this width.
    EXPECT_EQ(e4.use_avx512, c.avx512);
    EXPECT_EQ(e64.use_avx2, c.avx2);
    EXPECT_EQ(e64.use_avx512, c.avx512);
  }
}

// The kernels of one width against the scalar form, on random rows whose
// bits are spread over every word, with masks that meet rows in any chunk.
template <class B>
class SimdKernelTest : public ::testing::Test {
protected:
  using Engine = SimdExactCover<B>;

  // 200 rows of one to six drawn columns. A column may be drawn twice for one row, and no column
  // is declared, as the filters work on rows and mask alone.
  static std::unique_ptr<Engine> randomRows(std::mt19937& rng) {
    auto e = std::make_unique<Engine>(B::NUM_WORDS * 64, 4);
    for (unsigned r = 0; r < 200; r++) {
      std::vector<unsigned> cols;
      const unsigned n = 1 + rng() % 6;
      for (unsigned k = 0; k < n; k++) cols.push_back(rng() % (B::NUM_WORDS * 64));
      e->addRow(r, 0, cols);
    }
    return e;
  }

  // Draws up to four bits per word, fewer where draws coincide. The count may be 0, so empty masks
  // occur too.
  static B randomMask(std::mt19937& rng) {
    B mask;
    const unsigned n = rng() % (B::NUM_WORDS * 4);
    for (unsigned k = 0; k < n; k++) mask.set(rng() % (B::NUM_WORDS * 64));
    return mask;
  }

  using Form = void (Engine::*)(const std::vector<unsigned>&, const B&,
                                std::vector<unsigned>&) const;

  // Runs one vector form and the scalar form on the same candidates and mask and requires the same
  // rows in the same order. About a third of the rows is left out at random in each trial, so list
  // lengths and gaps vary.
  static void compareWithScalar(Form form) {
    std::mt19937 rng(99 + B::NUM_WORDS);
    auto e = randomRows(rng);
    std::vector<unsigned> all(e->getNumRows());
    for (unsigned i = 0; i < all.size(); i++) all[i] = i;
    unsigned kept = 0;
    for (int trial = 0; trial < 200; trial++) {
      std::vector<unsigned> candidates;
      for (unsigned r : all)
        if (rng() % 3) candidates.push_back(r);
      const B mask = randomMask(rng);
      std::vector<unsigned> scalar{7}, vec{7};  // both append behind an entry
      e->filterRowsScalar(candidates, mask, scalar);
      (e.get()->*form)(candidates, mask, vec);
      ASSERT_EQ(vec, scalar);
      // The leading 7 is not a kept row and is taken off.
      kept += scalar.size() - 1;
    }
    // If every trial rejected every row, the forms would agree without showing anything; some rows
    // must have passed.
    EXPECT_GT(kept, 0u);
  }
};

TYPED_TEST_SUITE(SimdKernelTest, Widths);

TYPED_TEST(SimdKernelTest, Avx2FormEqualsScalar) {
  if (!processorHasAvx2()) GTEST_SKIP() << "processor without AVX2";
  TestFixture::compareWithScalar(&TestFixture::Engine::filterRowsAvx2);
}

TYPED_TEST(SimdKernelTest, Avx512FormEqualsScalar) {
  if (!processorHasAvx512f()) GTEST_SKIP() << "processor without AVX-512";
  TestFixture::compareWithScalar(&TestFixture::Engine::filterRowsAvx512);
}

TYPED_TEST(SimdKernelTest, SameSolutionsOrderAndIterationsOnEveryKernel) {
  std::mt19937 rng(7 + TypeParam::NUM_WORDS);
  for (int trial = 0; trial < 20; trial++) {
    const Instance in = randomInstance(rng, TypeParam::NUM_WORDS);
    typename TestFixture::Engine e(in.numColumns, in.required.size());
    fill(e, in.required, in.optional, in.holes, in.rows);
    // The flags are plain members read by later searches, so one engine can run with each kernel
    // in turn. Both must be off for the scalar reference, whatever construction chose.
    e.use_avx2 = false;
    e.use_avx512 = false;
    const SearchRun scalar = solveAll(e);
    if (processorHasAvx2()) {
      e.use_avx2 = true;
      const SearchRun avx2 = solveAll(e);
      // Compared as lists and not as sets, so the order of the reports and of the ids within them
      // must agree too.
      EXPECT_EQ(avx2.solutions, scalar.solutions);
      EXPECT_EQ(avx2.iterations, scalar.iterations);
    }
    if (processorHasAvx512f()) {
      e.use_avx512 = true;
      const SearchRun avx512 = solveAll(e);
      EXPECT_EQ(avx512.solutions, scalar.solutions);
      EXPECT_EQ(avx512.iterations, scalar.iterations);
    }
  }
}

TEST(SimdEngine, WidthFourNeverRunsTheAvx512Form) {
  // On a processor without AVX-512 a 512-bit instruction would kill the test.
  std::mt19937 rng(5);
  Engine4 e(256, 1);
  for (unsigned r = 0; r < 50; r++) e.addRow(r, 0, {unsigned(rng() % 256), unsigned(rng() % 256)});
  std::vector<unsigned> all(50);
  for (unsigned i = 0; i < 50; i++) all[i] = i;
  SimdBitset<4> mask;
  mask.set(3);
  mask.set(200);
  std::vector<unsigned> expected, got;
  e.filterRowsScalar(all, mask, expected);
  e.use_avx2 = false;
  // A combination that leaves AVX-512 as the only vector unit allowed; filterRows must still give
  // the scalar result at four words.
  e.use_avx512 = true;
  e.filterRows(all, mask, got);
  EXPECT_EQ(got, expected);
  // The guard asks for AVX2 only: called directly, the AVX-512 form of width four has to work
  // without AVX-512.
  if (processorHasAvx2()) {
    got.clear();
    e.filterRowsAvx512(all, mask, got);
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
