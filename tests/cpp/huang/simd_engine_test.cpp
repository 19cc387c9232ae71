/* The bitset engine of the bounded cover search on hand-made matrices:
 * loading, the row filter in its three forms, the search, subtree tasks with
 * prefix replay, and the parallel solve.
 */
#include "assertion.h"
#include "simd_huang_cover.h"
#include "threadbudget.h"
#include "vector_kernels.h"

#include "../common/shared_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Ids = std::vector<uint32_t>;

using Env = zxshared::ScopedEnv;

/* A strip of `cells` cells (voxel columns 3 ..) tiled by dominoes (part
 * column 1, at most maxDominoes) and monominoes (part column 2): the tilings
 * are the solutions. Row k gets node id 100 + k and the alias 500 + k; with
 * `range` the dominoes also put 2 into a range column (the last column).
 */
template <class E>
void loadStrip(E& e, uint32_t cells, uint32_t maxDominoes, uint32_t maxMonominoes,
               std::optional<std::pair<uint32_t, uint32_t>> range = {}) {
  // The four flags of setColumnBounds are voxel, part, range and hole, in this order. Cell c is
  // column 3 + c; column 3 + cells becomes the range column if a range is given and is otherwise
  // left unconfigured.
  e.setHoles(0);
  e.setColumnBounds(1, 0, maxDominoes, false, true, false, false);
  e.setColumnBounds(2, 0, maxMonominoes, false, true, false, false);
  for (uint32_t c = 0; c < cells; c++) e.setColumnBounds(3 + c, 1, 1, true, false, false, false);
  const uint32_t rangeColumn = 3 + cells;
  if (range) e.setColumnBounds(rangeColumn, range->first, range->second, false, false, true, false);
  uint32_t row = 0;
  // Rows are numbered in the order of the calls, dominoes first. For 4 cells the dominoes are 100
  // to 102 and the monominoes 103 to 106, and later tests name rows by these ids.
  auto add = [&](uint32_t piece, uint32_t key, Ids cols, Ids amounts, uint32_t rw) {
    const uint32_t index = e.addRow(100 + row, piece, piece + 1, key, rw, cols, amounts);
    e.registerNodeAlias(500 + row, index);
    row++;
  };
  // The domino at c covers c and c + 1, so it starts at most at the last cell but one. The bound
  // is written as c + 1 < cells to avoid the wrap of cells - 1 for 0 cells. With a range, the
  // weight 2 is given twice: as an amount for the column sums and as the row's own weight for the
  // filter.
  for (uint32_t c = 0; c + 1 < cells; c++) {
    if (range)
      add(0, c, {1, 3 + c, 4 + c, rangeColumn}, {1, 1, 1, 2}, 2);
    else
      add(0, c, {1, 3 + c, 4 + c}, {1, 1, 1}, 0);
  }
  for (uint32_t c = 0; c < cells; c++) add(1, c, {2, 3 + c}, {1, 1}, 0);
}

/* Every solution of a run as sorted node-id sets, and how often each came. */
struct Collector {
  // Worker threads of a parallel solve call the callback at the same time, so the insertion is
  // guarded.
  std::mutex mutex;
  std::multiset<Ids> found;
  ISimdHuangCover::SolutionCallback callback() {
    return [this](const Ids& nodes) {
      Ids sorted = nodes;
      // Rows arrive in the order they were chosen, which may differ between runs. Sorting makes
      // equal selections compare equal, and the multiset still shows a solution that is reported
      // twice.
      std::sort(sorted.begin(), sorted.end());
      std::lock_guard<std::mutex> lock(mutex);
      found.insert(sorted);
      return true;
    };
  }
  std::set<Ids> distinct() const { return {found.begin(), found.end()}; }
};

// Counts the tilings of a strip of n cells: 1, 1, 2, 3, 5 for n = 0 to 4. In each step b takes the
// old a while a becomes their sum, so b lags one step behind a.
uint32_t fibonacci(uint32_t n) {
  uint32_t a = 1, b = 1;
  for (uint32_t i = 0; i < n; i++) b = std::exchange(a, a + b);
  return b;
}

// The typed tests below run once for each width listed in Widths.
template <class E>
class EngineWidth : public ::testing::Test {};

using Widths = ::testing::Types<SimdHuangCover<SimdBitset<4>>, SimdHuangCover<SimdBitset<8>>,
                                SimdHuangCover<SimdBitset<16>>, SimdHuangCover<SimdBitset<32>>,
                                SimdHuangCover<SimdBitset<64>>, SimdHuangCover<SimdBitset<128>>,
                                SimdHuangCover<SimdBitset<256>>, SimdHuangCover<SimdBitset<512>>>;
TYPED_TEST_SUITE(EngineWidth, Widths);

// Columns count from 1 and bits from 0, so the last column of a width, 256 for four words, sits on
// bit 255. One column more would have no bit and is refused by the constructor.
TYPED_TEST(EngineWidth, ColumnLimitIsTheWidth) {
  constexpr uint32_t limit = TypeParam::BitsetType::NUM_WORDS * 64;
  TypeParam full(limit, 1);
  EXPECT_EQ(full.getNumColumns(), limit);
  full.setColumnBounds(limit, 1, 1, true, false, false, false);
  EXPECT_TRUE(full.required_columns.test(limit - 1));
  try {
    TypeParam over(limit + 1, 1);
    // FAIL records the failure and returns, so an accepted width does not pass silently just
    // because nothing was thrown.
    FAIL() << "accepted " << limit + 1 << " columns";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "num_cols <= BitsetType::NUM_WORDS * 64");
  }
}

TYPED_TEST(EngineWidth, EveryWidthFindsTheSameTilings) {
  TypeParam e(3 + 7, 2);
  loadStrip(e, 7, 7, 7);
  Collector c;
  std::atomic<uint64_t> nodes{0};
  e.solve(c.callback(), std::stop_token(), nodes);
  // 21 tilings for 7 cells. The multiset has the same size as the set of distinct ones, so none is
  // reported twice.
  EXPECT_EQ(c.found.size(), fibonacci(7));
  EXPECT_EQ(c.distinct().size(), c.found.size());
  EXPECT_GT(nodes.load(), c.found.size());
}

/* Random rows over every column of a width, one of them only on the last
 * bit, filtered by one form; the scalar form is the reference.
 */
template <class E>
class FilterBench {
public:
  static constexpr uint32_t limit = E::BitsetType::NUM_WORDS * 64;
  E e{limit, 2};
  typename E::BitsetType mask;
  Ids active;

  FilterBench() {
    // Columns 1 and 2 are the part columns and are not configured as voxels, so they give the rows
    // no bits.
    for (uint32_t c = 3; c <= limit; c++) e.setColumnBounds(c, 1, 1, true, false, false, false);
    // The fixed seed depends on the width alone, so every bench of one width holds the same rows
    // and mask and the results of two forms can be compared.
    std::mt19937 random(limit);
    for (uint32_t r = 0; r < 200; r++) {
      Ids cols{1 + r % 2};
      for (int k = 0; k < 3; k++) cols.push_back(3 + random() % (limit - 2));
      // Row r belongs to part r % 2, its order keys run from 0 to 99 within the part, and its
      // range weight is r % 7. Every filter rule thus has rows on both sides of its limit.
      e.addRow(r + 1, r % 2, 1 + r % 2, r / 2, r % 7, cols, Ids(cols.size(), 1));
    }
    // This row passes every other test of run(): its key 500 is above 40 and its weight 0 is
    // within 4. Only the common last bit can drop it, so a form that misses the end of the top
    // word is caught.
    e.addRow(999, 0, 1, 500, 0, {1, limit}, {1, 1});
    for (int k = 0; k < 6; k++) mask.set(2 + random() % (limit - 2));
    mask.set(limit - 1);
    active.resize(e.getNumRows());
    for (uint32_t r = 0; r < active.size(); r++) active[r] = r;
  }

  Ids run(bool avx2, bool avx512) {
    e.use_avx2 = avx2;
    e.use_avx512 = avx512;
    Ids out{77};  // kept indices are appended behind what is there
    // The arguments are the chosen row 5, part 0, not full, branching on the part with order key
    // 40, and an active range with 4 left.
    e.filterRows(active, 5, mask, 0, false, true, 40, true, 4, out);
    return out;
  }
};

TYPED_TEST(EngineWidth, ScalarFilterKeepsWhatMayFollow) {
  FilterBench<TypeParam> f;
  const Ids scalar = f.run(false, false);
  ASSERT_EQ(scalar.front(), 77u);
  // Guards against a bench in which the filter drops nearly everything, since the comparisons
  // between the forms would then show little.
  EXPECT_GT(scalar.size(), 20u);
  EXPECT_EQ(std::count(scalar.begin(), scalar.end(), f.active.size() - 1), 0);  // only the last bit in common
  EXPECT_EQ(std::count(scalar.begin(), scalar.end(), 5u), 0);
  // Starts at 1 because the first entry is the 77 placed there by run(), not a row index.
  for (size_t i = 1; i < scalar.size(); i++) {
    const auto& row = f.e.rows[scalar[i]];
    EXPECT_TRUE(is_disjoint_scalar(row.bits, f.mask));
    EXPECT_LE(row.rangeWeight, 4u);
    // The order rule binds the part being branched on, here part 0. Rows of part 1 stay whatever
    // their key.
    if (row.pieceIndex == 0) {
      EXPECT_GT(row.orderKey, 40u);
    }
  }
}

TYPED_TEST(EngineWidth, Avx2FilterMatchesScalar) {
  // The switch is set by hand in run(), past the engine's own choice of a kernel, so the processor
  // has to be checked here first.
  if (!processorHasAvx2()) GTEST_SKIP() << "processor without AVX2";
  FilterBench<TypeParam> f;
  EXPECT_EQ(f.run(true, false), f.run(false, false));
}

TYPED_TEST(EngineWidth, Avx512FilterMatchesScalar) {
  if (!processorHasAvx512f()) GTEST_SKIP() << "processor without AVX-512";
  FilterBench<TypeParam> f;
  EXPECT_EQ(f.run(false, true), f.run(false, false));
}

/* Random rows over every word of a width: parts 0 and 1 (columns 1 and 2),
 * a range column 3, a plain column 4, voxel columns from 5. Their entries
 * take every shape the sums must add: voxel amounts of 0 and 2, a voxel
 * twice, column 0, a part amount of 2, rows without a range entry. With
 * `grouped` each part's rows come one after another, else they alternate.
 */
template <class E>
void loadRandomRows(E& e, uint32_t count, bool grouped) {
  const uint32_t limit = E::BitsetType::NUM_WORDS * 64;
  e.setColumnBounds(1, 0, 1, false, true, false, false);
  e.setColumnBounds(2, 0, 1, false, true, false, false);
  e.setColumnBounds(3, 0, 40, false, false, true, false);
  for (uint32_t c = 5; c <= limit; c++) e.setColumnBounds(c, 0, 1, true, false, false, false);
  std::mt19937 random(count + grouped);
  for (uint32_t k = 0; k < count; k++) {
    // For 120 grouped rows k * 2 / count is 0 up to row 59 and 1 from row 60; ungrouped, even rows
    // belong to part 0 and odd ones to part 1.
    const uint32_t piece = grouped ? k * 2 / count : k % 2;
    Ids cols{piece + 1}, amounts{1 + uint32_t(random() % 5 == 0)};
    for (int v = 0; v < 3; v++) {
      // Voxel columns run from 5 to limit, the last column included.
      cols.push_back(5 + random() % (limit - 4));
      amounts.push_back(random() % 7 == 0 ? random() % 3 : 1);
    }
    // Repeats the row's first voxel column, so its sum must grow by both entries although the bit
    // is set once.
    if (random() % 4 == 0) cols.push_back(cols[1]), amounts.push_back(1);
    if (random() % 5 == 0) cols.push_back(random() % 2 == 0 ? 0 : 4), amounts.push_back(3);
    const uint32_t weight = random() % 4;
    // A weight of 0 gives no range entry at all, while the row's own weight is passed in either
    // case.
    if (weight != 0) cols.push_back(3), amounts.push_back(weight);
    e.addRow(k + 1, piece, piece + 1, k, weight, cols, amounts);
  }
}

/* The sums of one list, as the search computes them at its first node. */
template <class E>
Ids searchSums(E& e, const Ids& list) {
  typename E::SearchContext ctx;
  e.initContext(ctx);
  // Replaces the list that initContext prepared for depth 0, so the search adds up exactly these
  // rows.
  ctx.scratch_active_rows[0] = list;
  std::stop_source stopped;
  // With the stop already requested the search ends at its first node, and available still holds
  // the sums of the given list, not those of a deeper one.
  stopped.request_stop();
  Collector c;
  auto cb = c.callback();
  std::atomic<uint64_t> nodes{0};
  e.search(0, ctx, cb, stopped.get_token(), nodes);
  return ctx.available;
}

TYPED_TEST(EngineWidth, SumsAddEveryEntryOfTheList) {
  TypeParam e(TypeParam::BitsetType::NUM_WORDS * 64, 2);
  loadRandomRows(e, 600, true);
  Ids every(e.getNumRows()), some;
  for (uint32_t r = 0; r < every.size(); r++) every[r] = r;
  for (uint32_t r = 0; r < every.size(); r += 3) some.push_back(r);
  // Longer lists than a byte lane counts, a column in more of their rows
  // than it counts, and the empty list.
  for (const Ids& list : {every, some, Ids(300, 7), Ids{7}, Ids{}}) {
    // Columns count from 1 and rows may also name column 0, so one more slot than columns is
    // needed.
    Ids expected(e.getNumColumns() + 1, 0);
    for (uint32_t r : list)
      for (size_t i = 0; i < e.rows[r].columns.size(); i++) expected[e.rows[r].columns[i]] += e.rows[r].amounts[i];
    // The same list goes through the scalar and the AVX2 sums. The repeated row 7 must be added
    // 300 times, as a list may not be reduced to its distinct rows.
    for (bool avx2 : {false, true}) {
      if (avx2 && !processorHasAvx2()) continue;
      e.use_avx2 = avx2;
      e.use_avx512 = false;
      EXPECT_EQ(searchSums(e, list), expected) << list.size() << " rows, avx2 " << avx2;
    }
  }
}

TYPED_TEST(EngineWidth, EveryFilterFormKeepsWhatTheRowTestsAllow) {
  for (bool grouped : {true, false}) {
    TypeParam e(TypeParam::BitsetType::NUM_WORDS * 64, 2);
    loadRandomRows(e, 120, grouped);
    Ids all(e.getNumRows());
    for (uint32_t r = 0; r < all.size(); r++) all[r] = r;
    struct Case {
      uint32_t chosen, piece;
      bool pieceFull, branchIsPiece, rangeActive;
      uint32_t orderKey, rangeRemaining;
    };
    // Chosen rows inside and outside the part's rows, range limits below
    // and at the heaviest row.
    const std::vector<Case> cases = {
        {10, 0, true, false, false, 10, 0}, {10, 0, true, false, true, 10, 2},  {10, 1, true, false, true, 10, 3},
        {70, 0, false, false, true, 70, 1}, {70, 1, false, true, false, 70, 0}, {70, 1, false, true, true, 40, 9},
        {5, 1, true, true, false, 5, 0},    {119, 1, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
      const auto& chosen = e.rows[c.chosen];
      // The expected list is built row by row from the rules themselves and in list order, so a
      // form that keeps the right rows in another order fails as well.
      Ids expected;
      for (uint32_t r : all) {
        const auto& row = e.rows[r];
        const bool barred =
            row.pieceIndex == c.piece && (c.pieceFull || (c.branchIsPiece && row.orderKey <= c.orderKey));
        // A key equal to the branch key is barred, while a weight equal to the range left still
        // passes.
        if (r != c.chosen && !barred && (!c.rangeActive || row.rangeWeight <= c.rangeRemaining) &&
            is_disjoint_scalar(row.bits, chosen.bits))
          expected.push_back(r);
      }
      for (int form = 0; form < 3; form++) {
        if (form == 1 && !processorHasAvx2()) continue;
        if (form == 2 && !processorHasAvx512f()) continue;
        e.use_avx2 = form == 1;
        e.use_avx512 = form == 2;
        Ids out, dropped;
        e.filterRows(all, c.chosen, chosen.bits, c.piece, c.pieceFull, c.branchIsPiece, c.orderKey, c.rangeActive,
                     c.rangeRemaining, out, &dropped);
        EXPECT_EQ(out, expected) << "grouped " << grouped << ", chosen " << c.chosen << ", form " << form;
        // Every input row ends up in one of the two lists. The chosen row is never kept, so it
        // counts among the dropped.
        EXPECT_EQ(out.size() + dropped.size(), all.size());
      }
    }
  }
}

// Four words are 256 bits, so the call to the AVX-512 entry needs no more than AVX2, and that is
// all the skip checks.
TEST(RowFilter, NarrowestWidthForwardsItsWideEntry) {
  if (!processorHasAvx2()) GTEST_SKIP() << "processor without AVX2";
  FilterBench<SimdHuangCover<SimdBitset<4>>> f;
  const Ids scalar = f.run(false, false);
  Ids out{77};
  f.e.filterRowsAvx512(f.active, 5, f.mask, 0, false, true, 40, true, 4, out);
  EXPECT_EQ(out, scalar);
}

TEST(EngineLoading, ColumnBoundsAndTheirChecks) {
  SimdHuangCover<SimdBitset<4>> e(6, 2);
  // One entry more than columns, because index 0 is not a real column. An unconfigured column has
  // a minimum of 1 but is no voxel.
  EXPECT_EQ(e.bounds.size(), 7u);
  EXPECT_EQ(e.bounds[3].min, 1u);
  EXPECT_FALSE(e.bounds[3].is_voxel);

  e.setColumnBounds(1, 2, 4, false, true, false, false);
  e.setColumnBounds(1, 3, 4, false, true, false, false);
  EXPECT_EQ(e.min_pieces, 3u);  // the second configuration replaces the first
  // The minimum 5 of a range column is not added to min_pieces, which sums the part columns.
  e.setColumnBounds(2, 5, 9, false, false, true, false);
  EXPECT_EQ(e.min_pieces, 3u);
  EXPECT_TRUE(e.has_range);
  EXPECT_EQ(e.range_column, 2u);

  e.setColumnBounds(4, 0, 1, true, false, false, true);
  e.setColumnBounds(4, 0, 1, true, false, false, true);
  // Configuring a hole column twice lists it once as a hole, so it cannot count as two holes,
  // while column_order takes both entries.
  EXPECT_EQ(e.holeColumns, Ids{4});
  EXPECT_EQ(std::count(e.column_order.begin(), e.column_order.end(), 4u), 2);

  e.setColumnBounds(5, 1, 1, true, false, false, false);
  e.setColumnBounds(5, 0, 1, true, false, false, false);
  EXPECT_TRUE(e.required_columns.test(4));  // required bits are never cleared
  EXPECT_FALSE(e.required_columns.test(3));

  // The voxel minimum may not exceed 1, since a cell is covered at most once. The expected texts
  // are the asserted conditions themselves, so rewording a condition breaks this test.
  const std::vector<std::pair<std::function<void()>, const char*>> refused = {
      {[&] { e.setColumnBounds(7, 0, 1, false, false, false, false); }, "col <= num_columns"},
      {[&] { e.setColumnBounds(6, 2, 2, true, false, false, false); }, "!is_voxel || min_w <= 1"},
      {[&] { e.addRow(1, 0, 1, 0, 0, {1, 7}, {1, 1}); }, "c <= num_columns"},
  };
  for (const auto& [call, text] : refused) {
    try {
      call();
      ADD_FAILURE() << "accepted: " << text;
    } catch (const assert_exception& ex) {
      EXPECT_STREQ(ex.what(), text);
    }
  }
  // The refused addRow must leave no partial row behind.
  EXPECT_EQ(e.getNumRows(), 0u);
  e.setColumnBounds(6, 2, 5, false, true, false, false);  // a part column takes any minimum
}

TEST(EngineLoading, RowsKeepTheirListsAndVoxelBits) {
  SimdHuangCover<SimdBitset<4>> e(5, 1);
  e.setColumnBounds(1, 0, 2, false, true, false, false);
  e.setColumnBounds(2, 1, 1, true, false, false, false);
  e.setColumnBounds(3, 0, 1, true, false, false, true);
  e.setColumnBounds(5, 0, 9, false, false, true, false);
  // The returned value is the row's index, counted from 0, not its node id 40. Column 0 stays in
  // the lists but gives no bit.
  EXPECT_EQ(e.addRow(40, 0, 1, 0, 3, {0, 1, 2, 3, 5}, {1, 1, 1, 1, 3}), 0u);
  EXPECT_EQ(e.addRow(41, 0, 1, 1, 0, {1, 4}, {1, 1}), 1u);  // column 4 was never configured as voxel
  EXPECT_EQ(e.getNumRows(), 2u);
  const auto& r = e.rows[0];
  EXPECT_EQ(r.columns, (Ids{0, 1, 2, 3, 5}));
  // Columns 2 and 3 are voxels and land on bits 1 and 2.
  EXPECT_TRUE(r.bits.test(1));
  EXPECT_TRUE(r.bits.test(2));
  EXPECT_FALSE(r.bits.test(0));  // part column
  EXPECT_FALSE(r.bits.test(4));  // range column
  EXPECT_FALSE(e.rows[1].bits.test(3));
  // 40 was the id of row 0; registering it again makes it name row 1.
  e.registerNodeAlias(40, 1);
  EXPECT_EQ(e.node_rows.at(40), 1u);
  EXPECT_EQ(e.searchDepthBound(), 2u);
  SimdHuangCover<SimdBitset<4>> none(5, 0);
  EXPECT_EQ(none.searchDepthBound(), 0u);
}

TEST(EngineLoading, KernelFollowsTheSwitches) {
  // All four switches are put into a known state first, so the environment the tests are started
  // in does not decide the result.
  const Env a("ZARVIX_NO_SIMD", nullptr), b("ZARVIX_NO_VECTOR", nullptr), c("ZARVIX_NO_AVX2", nullptr),
      d("ZARVIX_NO_AVX512", nullptr);
  const char* best = processorHasAvx512f() ? "avx512" : processorHasAvx2() ? "avx2" : "scalar";
  EXPECT_STREQ(SimdHuangCover<SimdBitset<8>>(10, 1).activeKernel(), best);
  // The narrowest width does not choose the AVX-512 kernel on any processor.
  EXPECT_STRNE(SimdHuangCover<SimdBitset<4>>(10, 1).activeKernel(), "avx512");
  {
    const Env off("ZARVIX_NO_AVX512", "");
    EXPECT_STREQ(SimdHuangCover<SimdBitset<8>>(10, 1).activeKernel(), processorHasAvx2() ? "avx2" : "scalar");
  }
  for (const char* sw : {"ZARVIX_NO_AVX2", "ZARVIX_NO_VECTOR", "ZARVIX_NO_SIMD"}) {
    // The value 0 switches the kernels off as well: being set is what counts, not the value.
    const Env off(sw, "0");
    EXPECT_STREQ(SimdHuangCover<SimdBitset<16>>(10, 1).activeKernel(), "scalar") << sw;
  }
  // The checks above have already run. Without AVX2 every expected answer was the scalar kernel,
  // so the test is marked as skipped to show that it could not tell the switches apart.
  if (!processorHasAvx2()) GTEST_SKIP() << "processor without AVX2";
}

/* The row filter's tests, each case on a fresh list of four rows. */
TEST(RowFilter, PartOrderRangeAndChosenRow) {
  SimdHuangCover<SimdBitset<8>> e(20, 2);
  for (uint32_t c = 3; c <= 20; c++) e.setColumnBounds(c, 1, 1, true, false, false, false);
  e.addRow(1, 0, 1, 4, 2, {1, 3}, {1, 1});   // 0: part 0, key 4
  e.addRow(2, 0, 1, 5, 3, {1, 4}, {1, 1});   // 1: part 0, key 5
  e.addRow(3, 1, 2, 0, 4, {2, 5}, {1, 1});   // 2: part 1
  e.addRow(4, 1, 2, 1, 0, {2, 20}, {1, 1});  // 3: part 1, last column
  const Ids all{0, 1, 2, 3};
  SimdBitset<8> none, last;
  // Bit 19 is column 20, which of the four rows only row 3 covers.
  last.set(19);
  struct Case {
    const char* name;
    Ids active;
    uint32_t chosen;
    const SimdBitset<8>* mask;
    bool pieceFull, branchIsPiece, rangeActive;
    uint32_t rangeRemaining;
    Ids kept;
  };
  // Chosen index 9 matches none of the rows, so in those cases another rule must explain each
  // missing row. With 3 left in the range the weights 2, 3, 4 and 0 lose only row 2.
  const std::vector<Case> cases = {
      {"empty list", {}, 0, &none, false, false, false, 0, {}},
      {"only the chosen row", {2}, 2, &none, false, false, false, 0, {}},
      {"chosen row never kept", all, 1, &none, false, false, false, 0, {0, 2, 3}},
      {"order key equal dropped, greater kept", all, 9, &none, false, true, false, 0, {1, 2, 3}},
      {"part full drops every row of the part", all, 9, &none, true, false, false, 0, {2, 3}},
      {"no order rule without branching on the part", all, 9, &none, false, false, false, 0, all},
      {"range equal passes, above dropped", all, 9, &none, false, false, true, 3, {0, 1, 3}},
      {"range off ignores the weights", all, 9, &none, false, false, false, 0, all},
      {"common last bit dropped", all, 9, &last, false, false, false, 0, {0, 1, 2}},
  };
  for (const Case& c : cases)
    for (int form = 0; form < 3; form++) {
      if (form == 1 && !processorHasAvx2()) continue;
      if (form == 2 && !processorHasAvx512f()) continue;
      e.use_avx2 = form == 1;
      e.use_avx512 = form == 2;
      Ids out;
      // Part 0 and order key 4 are the same in every case, which is why row 0 with key 4 falls to
      // the order rule and row 1 with key 5 does not.
      e.filterRows(c.active, c.chosen, *c.mask, 0, c.pieceFull, c.branchIsPiece, 4, c.rangeActive,
                   c.rangeRemaining, out);
      EXPECT_EQ(out, c.kept) << c.name << ", form " << form;
    }
}

TEST(EngineSearch, EmptyEnginesAndEarlyStops) {
  Collector c;
  std::atomic<uint64_t> nodes{0};
  SimdHuangCover<SimdBitset<4>> noRows(4, 1);
  noRows.setColumnBounds(1, 0, 1, false, true, false, false);
  noRows.solve(c.callback(), std::stop_token(), nodes);
  // This engine has a row but no configured column, the counterpart of the one before. Neither may
  // count a node or report the empty selection.
  SimdHuangCover<SimdBitset<4>> noColumns(4, 1);
  noColumns.addRow(7, 0, 1, 0, 0, {1}, {1});
  noColumns.solve(c.callback(), std::stop_token(), nodes);
  EXPECT_EQ(nodes.load(), 0u);

  SimdHuangCover<SimdBitset<4>> strip(3 + 5, 2);
  loadStrip(strip, 5, 5, 5);
  std::stop_source stopped;
  stopped.request_stop();
  strip.solve(c.callback(), stopped.get_token(), nodes);
  EXPECT_EQ(nodes.load(), 0u);
  EXPECT_TRUE(c.found.empty());

  // A callback answering false does not end the search.
  uint32_t calls = 0;
  // The callback's answer is ignored: all 8 tilings are still reported. Ending a search takes the
  // stop token.
  strip.solve([&](const Ids&) { return ++calls, false; }, std::stop_token(), nodes);
  EXPECT_EQ(calls, fibonacci(5));
}

// No column has a minimum left to fill, so the root itself is the solution and the one node
// counted. The search does not go on to try row 9, although it would fit.
TEST(EngineSearch, EmptySelectionCanBeTheOnlySolution) {
  SimdHuangCover<SimdBitset<4>> e(4, 1);
  e.setColumnBounds(1, 0, 2, false, true, false, false);
  e.setColumnBounds(2, 0, 1, true, false, false, false);
  e.addRow(9, 0, 1, 0, 0, {1, 2}, {1, 1});
  Collector c;
  std::atomic<uint64_t> nodes{0};
  e.solve(c.callback(), std::stop_token(), nodes);
  EXPECT_EQ(c.found, (std::multiset<Ids>{Ids{}}));
  EXPECT_EQ(nodes.load(), 1u);
}

TEST(EngineSearch, MinimumsRangeAndHoles) {
  // Exactly one domino (min 1 = max 1) in a strip of 4: 3 tilings.
  SimdHuangCover<SimdBitset<4>> one(3 + 4, 2);
  // Loaded by hand because loadStrip gives the part columns a minimum of 0. The domino can start
  // at cell 0, 1 or 2 and monominoes fill the other two cells.
  one.setColumnBounds(1, 1, 1, false, true, false, false);
  one.setColumnBounds(2, 0, 4, false, true, false, false);
  for (uint32_t c = 3; c <= 6; c++) one.setColumnBounds(c, 1, 1, true, false, false, false);
  for (uint32_t c = 0; c < 3; c++) one.addRow(100 + c, 0, 1, c, 0, {1, 3 + c, 4 + c}, {1, 1, 1});
  for (uint32_t c = 0; c < 4; c++) one.addRow(200 + c, 1, 2, c, 0, {2, 3 + c}, {1, 1});
  Collector c1;
  std::atomic<uint64_t> nodes{0};
  one.solve(c1.callback(), std::stop_token(), nodes);
  EXPECT_EQ(c1.found.size(), 3u);

  // A range column of domino volume at most 2 allows one domino at most.
  SimdHuangCover<SimdBitset<4>> ranged(3 + 4 + 1, 2);
  // A domino puts 2 into the range column, so a second one would make 4 and exceed the maximum of
  // 2, although the part itself allows two.
  loadStrip(ranged, 4, 2, 4, std::make_pair(0u, 2u));
  Collector c2;
  ranged.solve(c2.callback(), std::stop_token(), nodes);
  EXPECT_EQ(c2.found.size(), 4u);  // MMMM and three with one domino

  // Two hole cells after the strip, at most one may stay empty.
  SimdHuangCover<SimdBitset<4>> holey(3 + 4, 2);
  holey.setHoles(1);
  holey.setColumnBounds(1, 0, 2, false, true, false, false);
  holey.setColumnBounds(2, 0, 4, false, true, false, false);
  // Columns 3 and 4 must be covered. Columns 5 and 6 are optional cells marked as holes, and
  // setHoles(1) limits how many of them stay empty.
  holey.setColumnBounds(3, 1, 1, true, false, false, false);
  holey.setColumnBounds(4, 1, 1, true, false, false, false);
  holey.setColumnBounds(5, 0, 1, true, false, false, true);
  holey.setColumnBounds(6, 0, 1, true, false, false, true);
  for (uint32_t c = 0; c < 3; c++) holey.addRow(100 + c, 0, 1, c, 0, {1, 3 + c, 4 + c}, {1, 1, 1});
  for (uint32_t c = 0; c < 4; c++) holey.addRow(200 + c, 1, 2, c, 0, {2, 3 + c}, {1, 1});
  Collector c3;
  holey.solve(c3.callback(), std::stop_token(), nodes);
  for (const Ids& s : c3.found) {
    uint32_t coveredHoles = 0;
    // Domino 102 covers both hole cells. Domino 101 and monomino 202 cover the first, monomino 203
    // the second. With two hole cells and one allowed to be empty, every solution must cover at
    // least one.
    for (uint32_t id : s) coveredHoles += id == 102 ? 2 : (id == 101 || id == 202 || id == 203) ? 1 : 0;
    EXPECT_GE(coveredHoles, 1u);
  }
  EXPECT_EQ(c3.distinct().size(), c3.found.size());
  EXPECT_FALSE(c3.found.empty());
}

TEST(EngineTasks, GenerationLevelsAndItsEdges) {
  // Starts with three stale tasks, so the empty result also shows that generateTasks clears what
  // it is given.
  std::vector<SimdHuangCover<SimdBitset<4>>::SubtreeTask> tasks(3);
  SimdHuangCover<SimdBitset<4>> empty(4, 1);
  empty.generateTasks(16, tasks);
  EXPECT_TRUE(tasks.empty());

  // Nothing has a deficit: one task at the root with an empty prefix.
  SimdHuangCover<SimdBitset<4>> free(4, 1);
  free.setColumnBounds(1, 0, 2, false, true, false, false);
  free.setColumnBounds(2, 0, 1, true, false, false, false);
  free.addRow(9, 0, 1, 0, 0, {1, 2}, {1, 1});
  free.generateTasks(16, tasks);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].depth, 0u);
  EXPECT_TRUE(tasks[0].ctx.solution.empty());

  // The strip's first cell has two candidates: level 1 gives 2 tasks, a
  // second pass their children.
  SimdHuangCover<SimdBitset<4>> strip(3 + 8, 2);
  loadStrip(strip, 8, 8, 8);
  strip.generateTasks(2, tasks);
  ASSERT_EQ(tasks.size(), 2u);
  for (const auto& t : tasks) EXPECT_EQ(t.depth, 1u);
  strip.generateTasks(16, tasks);
  // Four tasks are fewer than the 16 asked for: generation ends after the second level instead of
  // going on until the target is met.
  EXPECT_EQ(tasks.size(), 4u);
  for (const auto& t : tasks) {
    EXPECT_EQ(t.depth, 2u);
    EXPECT_EQ(t.ctx.solution.size(), 2u);
    // Steps spent on generating are not charged to the task.
    EXPECT_EQ(t.ctx.iterations, 0u);
  }
  // A target of 0 still expands the first level.
  strip.generateTasks(0, tasks);
  EXPECT_EQ(tasks.size(), 2u);

  // The tasks together find exactly the solutions of one solve.
  Collector whole, parts;
  std::atomic<uint64_t> nodes{0};
  strip.solve(whole.callback(), std::stop_token(), nodes);
  // The tasks are generated again because the call with target 0 replaced them.
  strip.generateTasks(16, tasks);
  auto cb = parts.callback();
  for (auto& t : tasks) strip.search(t.depth, t.ctx, cb, std::stop_token(), nodes);
  // Comparing multisets also shows that no solution is found by two tasks.
  EXPECT_EQ(parts.found, whole.found);

  // A dead root: a required cell without any row.
  SimdHuangCover<SimdBitset<4>> dead(3, 1);
  dead.setColumnBounds(1, 0, 1, false, true, false, false);
  dead.setColumnBounds(2, 1, 1, true, false, false, false);
  dead.setColumnBounds(3, 1, 1, true, false, false, false);
  dead.addRow(5, 0, 1, 0, 0, {1, 2}, {1, 1});
  dead.generateTasks(16, tasks);
  EXPECT_TRUE(tasks.empty());
}

TEST(EngineTasks, TaskCopiesStayWithinTheirBudget) {
  SimdHuangCover<SimdBitset<4>> strip(3 + 12, 2);
  loadStrip(strip, 12, 12, 12);
  std::vector<SimdHuangCover<SimdBitset<4>>::SubtreeTask> tasks;
  strip.generateTasks(16, tasks);
  const size_t unlimited = tasks.size();
  EXPECT_EQ(unlimited, 4u);

  strip.setTaskMemoryBudget(0);
  strip.generateTasks(16, tasks);
  // A budget too small for any split does not fail; it falls back to the root task, which still
  // covers the whole search.
  ASSERT_EQ(tasks.size(), 1u);  // the whole tree as one task
  EXPECT_EQ(tasks[0].depth, 0u);

  // Room for the level-1 tasks but not for their children.
  strip.setTaskMemoryBudget(std::numeric_limits<uint64_t>::max());
  strip.generateTasks(2, tasks);
  uint64_t levelOne = 0;
  for (const auto& t : tasks) {
    // Adds up a task's size: the object itself, 4 bytes for every reserved entry of its three
    // arrays, and below that the list headers and the lists. Capacities are used rather than sizes
    // because reserved memory is what the budget has to hold.
    levelOne += sizeof(t) + 4 * (t.ctx.counts.capacity() + t.ctx.available.capacity() + t.ctx.solution.capacity());
    levelOne += sizeof(std::vector<uint32_t>) * t.ctx.scratch_active_rows.size();
    for (const auto& l : t.ctx.scratch_active_rows) levelOne += 4 * l.capacity();
  }
  strip.setTaskMemoryBudget(levelOne);
  strip.generateTasks(16, tasks);
  // The budget equals the two level-1 tasks exactly, so the second level does not fit and the
  // first one is kept.
  EXPECT_EQ(tasks.size(), 2u);

  // Capped tasks still find every solution.
  Collector whole, parts;
  std::atomic<uint64_t> nodes{0};
  strip.solve(whole.callback(), std::stop_token(), nodes);
  auto cb = parts.callback();
  for (auto& t : tasks) strip.search(t.depth, t.ctx, cb, std::stop_token(), nodes);
  EXPECT_EQ(parts.found, whole.found);
}

TEST(EngineTasks, PrefixReplayAndItsRefusals) {
  SimdHuangCover<SimdBitset<4>> e(3 + 6 + 1, 2);
  loadStrip(e, 6, 2, 6, std::make_pair(0u, 2u));  // dominoes 100..104, monominoes 105..110
  SimdHuangCover<SimdBitset<4>>::SubtreeTask task;
  // A marker value: a refused prefix must leave the depth as it was.
  task.depth = 77;
  struct Case {
    const char* name;
    Ids prefix;
  };
  // Dominoes 100 and 102 cover cells 0-1 and 2-3, so they do not overlap and stay within the
  // part's maximum of 2; their range sum 4 above the limit 2 is the sole reason for the refusal.
  // Rows 100 and 106 both cover cell 1.
  const std::vector<Case> refused = {
      {"unknown id", {100, 4242}},
      {"the same row twice", {105, 105}},
      {"overlapping rows", {100, 106}},
      {"range above its maximum", {100, 102}},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(e.taskFromPrefix(c.prefix, task)) << c.name;
    EXPECT_EQ(task.depth, 77u) << c.name;
  }
  SimdHuangCover<SimdBitset<4>> twoMonos(3 + 4, 2);
  // The monominoes are 103 to 106 here and at most two may be used, so the third one in the prefix
  // is too many although their cells are distinct.
  loadStrip(twoMonos, 4, 1, 2);
  EXPECT_FALSE(twoMonos.taskFromPrefix({103, 104, 105}, task)) << "more rows of a part than its maximum";

  ASSERT_TRUE(e.taskFromPrefix({}, task));
  EXPECT_EQ(task.depth, 0u);
  // An empty prefix rebuilds the root, where no row has been filtered out yet.
  EXPECT_EQ(task.ctx.scratch_active_rows[0].size(), e.getNumRows());

  // Aliases name rows; the context holds their own ids. Order of the rows is free.
  ASSERT_TRUE(e.taskFromPrefix({510, 502}, task));
  EXPECT_EQ(task.depth, 2u);
  // 510 names row 10, the monomino on cell 5, and 502 names row 2, the domino on cells 2 and 3.
  // The solution keeps the order of the prefix.
  EXPECT_EQ(task.ctx.solution, (Ids{110, 102}));
  EXPECT_EQ(task.ctx.counts[1], 1u);
  // Column 9 is the range column, and the one domino has already used up its maximum of 2.
  EXPECT_EQ(task.ctx.counts[9], 2u);

  // Searching the rebuilt task finds the completions of its rows.
  Collector c;
  std::atomic<uint64_t> nodes{0};
  auto cb = c.callback();
  e.search(task.depth, task.ctx, cb, std::stop_token(), nodes);
  // Cells 0, 1 and 4 are still open. Domino 100 would fit on cells 0 and 1 but exceeds the range,
  // so monominoes 105, 106 and 109 are the only completion.
  EXPECT_EQ(c.distinct(), (std::set<Ids>{{102, 105, 106, 109, 110}}));
  // The search takes back every row it added, so the context ends with the prefix it started from.
  EXPECT_EQ(task.ctx.solution, (Ids{110, 102}));
}

TEST(EngineTasks, SolveSubtreeLeavesRowsOut) {
  SimdHuangCover<SimdBitset<4>> e(3 + 4, 2);
  loadStrip(e, 4, 4, 4);  // dominoes 100..102, monominoes 103..106
  Collector all, without, refused;
  std::atomic<uint64_t> nodes{0};
  // Left-out ids that name no row, 0 among them, are ignored, so all 5 tilings remain.
  e.solveSubtree({}, {0, 4242}, all.callback(), std::stop_token(), nodes);
  EXPECT_EQ(all.found.size(), fibonacci(4));
  e.solveSubtree({103}, {101, 0}, without.callback(), std::stop_token(), nodes);
  // Monomino 103 fixes cell 0. Of the three ways to tile cells 1 to 3, the one with domino 101 on
  // cells 1 and 2 is left out.
  EXPECT_EQ(without.distinct(), (std::set<Ids>{{102, 103, 104}, {103, 104, 105, 106}}));
  // A left-out row named in the prefix is still applied.
  Collector kept;
  e.solveSubtree({100}, {100}, kept.callback(), std::stop_token(), nodes);
  EXPECT_EQ(kept.distinct(), (std::set<Ids>{{100, 102}, {100, 105, 106}}));
  const uint64_t before = nodes.load();
  // A prefix that cannot be applied ends the call without a search: no report, and the node count
  // stays.
  e.solveSubtree({100, 100}, {}, refused.callback(), std::stop_token(), nodes);
  EXPECT_TRUE(refused.found.empty());
  EXPECT_EQ(nodes.load(), before);
}

class ParallelSolve : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ParallelSolve, FindsWhatSolveFindsAndCountsEveryStep) {
  SimdHuangCover<SimdBitset<4>> e(3 + 14, 2);
  loadStrip(e, 14, 14, 14);
  Collector serial, parallel;
  // The two counters start at 99 to show that a run from the root sets them anew instead of adding
  // to them.
  std::atomic<uint64_t> serialNodes{0}, nodes{0}, total{99}, finished{99};
  e.solve(serial.callback(), std::stop_token(), serialNodes);
  std::stop_source source;
  std::vector<Ids> unfinished;
  e.parallelSolve(GetParam(), parallel.callback(), source, nodes, total, finished, nullptr, nullptr, &unfinished);
  EXPECT_EQ(parallel.found, serial.found);
  EXPECT_EQ(parallel.found.size(), fibonacci(14));
  std::vector<SimdHuangCover<SimdBitset<4>>::SubtreeTask> tasks;
  // Must match the number of tasks that parallelSolve asks for: at least 16, or four per thread,
  // which makes 32 for 8 threads.
  e.generateTasks(std::max(16u, 4 * GetParam()), tasks);
  EXPECT_EQ(total.load(), tasks.size());
  EXPECT_EQ(finished.load(), total.load());
  EXPECT_TRUE(unfinished.empty());
  // Tasks start below the root, so the parallel count lacks only the nodes above them.
  EXPECT_LE(nodes.load(), serialNodes.load());
  // Each split gives up few nodes: four tasks on level 2 leave out the root and its two children,
  // three nodes, well within two per task.
  EXPECT_GE(nodes.load() + 2 * total.load(), serialNodes.load());
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelSolve, ::testing::Values(1u, 3u, 8u));

TEST(ParallelSolveStops, StopBeforeAndDuringAndResume) {
  SimdHuangCover<SimdBitset<4>> e(3 + 14, 2);
  loadStrip(e, 14, 14, 14);
  Collector serial;
  std::atomic<uint64_t> nodes{0}, total{0}, finished{0};
  e.solve(serial.callback(), std::stop_token(), nodes);

  // Stopped before the call: every task's prefix in task order, nothing searched.
  std::stop_source before;
  before.request_stop();
  std::vector<Ids> prefixes;
  Collector none;
  e.parallelSolve(4, none.callback(), before, nodes, total, finished, nullptr, nullptr, &prefixes);
  EXPECT_TRUE(none.found.empty());
  // The tasks are counted before any is run, so total is set although finished stays at 0.
  EXPECT_EQ(prefixes.size(), total.load());
  EXPECT_EQ(finished.load(), 0u);
  std::vector<SimdHuangCover<SimdBitset<4>>::SubtreeTask> tasks;
  e.generateTasks(16, tasks);
  ASSERT_EQ(prefixes.size(), tasks.size());
  // A prefix is the list of rows a task has already chosen, which is what taskFromPrefix needs to
  // rebuild it.
  for (size_t i = 0; i < tasks.size(); i++) EXPECT_EQ(prefixes[i], tasks[i].ctx.solution);

  // Stopped by its callback after a few solutions; the prefixes then resume the rest.
  Collector first;
  std::stop_source during;
  std::atomic<int> seen{0};
  auto collect = first.callback();
  std::vector<Ids> unfinished;
  e.parallelSolve(
      3,
      [&](const Ids& s) {
        collect(s);
        // The atomic increment lets one thread alone see the value 40. Solutions from other
        // threads may still arrive after the stop, so no exact number is expected.
        if (++seen == 40) during.request_stop();
        return true;
      },
      during, nodes, total, finished, nullptr, nullptr, &unfinished);
  ASSERT_FALSE(unfinished.empty());
  EXPECT_LT(finished.load(), total.load());
  // The resumed run is given the same two counters and carries them on, so their values are saved
  // first.
  const uint64_t totalBefore = total.load(), finishedBefore = finished.load();

  Collector second;
  std::stop_source resume;
  std::vector<Ids> more;
  e.parallelSolve(3, second.callback(), resume, nodes, total, finished, nullptr, &unfinished, &more);
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(total.load(), totalBefore);
  // Each resumed prefix that runs to its end adds one to finished, while total still describes the
  // first run.
  EXPECT_EQ(finished.load(), finishedBefore + unfinished.size());
  // A task stopped halfway is searched again from its prefix, so the second run may repeat
  // solutions of the first. The comparison therefore uses sets, not counts.
  std::set<Ids> union_ = first.distinct();
  for (const Ids& s : second.found) union_.insert(s);
  EXPECT_EQ(union_, serial.distinct());

  // Every prefix refused: nothing runs and the counters stay.
  Collector nothing;
  // One prefix names an unknown row and the other the same row twice.
  const std::vector<Ids> bad{{4242}, {100, 100}};
  e.parallelSolve(2, nothing.callback(), resume, nodes, total, finished, nullptr, &bad, &more);
  EXPECT_TRUE(nothing.found.empty());
  EXPECT_EQ(total.load(), totalBefore);
}

TEST(ParallelSolveStops, FirstExceptionIsRethrownAfterTheJoins) {
  SimdHuangCover<SimdBitset<4>> e(3 + 12, 2);
  loadStrip(e, 12, 12, 12);
  std::atomic<uint64_t> nodes{0}, total{0}, finished{0};
  std::stop_source source;
  std::vector<Ids> unfinished;
  // An exception that left a worker's thread function would end the whole process, so it has to
  // reach the caller on the calling thread instead. Every call throws here, yet one exception
  // arrives.
  EXPECT_THROW(e.parallelSolve(
                   4, [](const Ids&) -> bool { throw std::runtime_error("callback failed"); }, source, nodes,
                   total, finished, nullptr, nullptr, &unfinished),
               std::runtime_error);
  // The first failure also requests the stop, so the other workers do not search on to the end.
  EXPECT_TRUE(source.stop_requested());
}

TEST(ParallelSolveStops, BudgetLimitsTheRunningTasks) {
  SimdHuangCover<SimdBitset<4>> e(3 + 14, 2);
  loadStrip(e, 14, 14, 14);
  ThreadBudget budget(2);
  std::atomic<int> running{0}, most{0};
  std::atomic<uint64_t> nodes{0}, total{0}, finished{0};
  std::stop_source source;
  std::atomic<uint32_t> count{0};
  // Only threads that hold a slot search, so only they can be inside the callback.
  e.parallelSolve(
      6,
      [&](const Ids&) {
        const int now = ++running;
        int seen = most.load();
        // Raises most to now unless another thread has stored a higher value. A failed exchange
        // reloads seen, so the loop compares with the current maximum again.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Gives other threads a chance to enter the callback while this one is counted, which
        // makes a breach of the limit more likely to show.
        std::this_thread::yield();
        --running;
        count++;
        return true;
      },
      source, nodes, total, finished, &budget, nullptr, nullptr);
  EXPECT_EQ(count.load(), fibonacci(14));
  EXPECT_LE(most.load(), 2);
  // Both slots are back after the run, so the same budget can serve the next one.
  EXPECT_EQ(budget.freeSlots, 2u);
}

TEST(EngineFactory, SmallestWidthThatHoldsTheColumns) {
  // The widths double from 4 words, and each word holds 64 columns: 256 columns still fit 4 words
  // while 257 need 8. The table takes both sides of several borders, and 0 columns get the
  // smallest width.
  const std::vector<std::pair<uint32_t, unsigned>> widths = {{0, 4},      {256, 4},     {257, 8},     {512, 8},
                                                             {1024, 16},  {2048, 32},   {4096, 64},   {4097, 128},
                                                             {16384, 256}, {16385, 512}, {32768, 512}};
  for (const auto& [cols, words] : widths) {
    EXPECT_EQ(simdWordsForColumns(cols), words) << cols;
    const auto e = createSimdHuangCover(cols, 1);
    EXPECT_EQ(e->getNumColumns(), cols);
    EXPECT_EQ(e->getNumShapes(), 1u);
  }
}

}  // namespace
