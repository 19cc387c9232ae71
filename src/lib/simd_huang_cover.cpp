/*
 * Searches for sets of rows that meet each piece's minimum and maximum, cover the required columns
 * and stay within a range and a hole budget, by depth-first branching. Rows are filed once into
 * several parallel arrays under one index, and the bounds must be set before the rows, because
 * filing reads them. At each node the search picks a column, tries its rows one by one, filters
 * the candidate list into the next depth's list and undoes the choice on the way back. What
 * changes during a search lives in a context passed along, so threads share the engine read-only.
 * The parallel solve cuts the top of the tree into contexts of their own and runs each as a task,
 * and a task that a stop leaves open is named by the node ids that led to it.
 */
#include "simd_huang_cover.h"

#include "assembler.h"
#include "assemblytaskpool.h"
#include "parallelrun.h"
#include "simd_bit_counts.h"
#include "simd_filter.h"
#include "vector_kernels.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>

namespace {

/* The integer tests of the row filter, made before the bit test, in three
 * forms (see withRowTests). Bitwise, not short-circuit: the filter runs them
 * for every row, and branches on their parts would be mispredicted. They
 * are copied into the filter: its stores of kept rows could alias them
 * there and force a reload per row.
 */

/* On the packed keys: a row of the chosen piece is barred when its key lies
 * in [barredFrom, barredFrom + barredSpan): the whole piece when it is full,
 * its keys up to the chosen one's on a piece column's branch, none otherwise.
 */
template <class Key>
struct keyTests {
  const Key* keys;
  // Tested apart from the key interval, since an interval of span 0 bars no row, not even the
  // chosen one.
  uint32_t chosen;
  // The largest 32-bit value when no range is active, which every weight passes.
  uint32_t rangeLimit;
  uint64_t barredFrom;
  uint64_t barredSpan;

  // One unsigned comparison tests both ends of the interval, as a key below barredFrom wraps to a
  // huge difference. With piece 2 and order key 5 on a piece branch, barredFrom is 2 * 2^32 and
  // the span 6: order key 5 of piece 2 gives 5 and is barred, order key 6 gives 6 and passes, and
  // a key of piece 1 wraps and passes.
  bool operator()(uint32_t r, const auto&) const {
    const Key& key = keys[r];
    return (r != chosen) & (key.pieceOrder - barredFrom >= barredSpan) & (key.rangeWeight <= rangeLimit);
  }
};

/* The barred rows, the chosen one among them, are the indices first to first + count - 1. */
struct indexTests {
  uint32_t first;
  uint32_t count;

  // An index below first wraps to a large number and passes. With first 10 and count 4, rows 10 to
  // 13 give 0 to 3 and are barred, while row 9 gives 2^32 - 1.
  bool operator()(uint32_t r, const auto&) const { return r - first >= count; }
};

/* As indexTests, with the range's weight limit. */
template <class Key>
struct indexAndRangeTests {
  const Key* keys;
  indexTests barred;
  uint32_t rangeLimit;

  bool operator()(uint32_t r, const auto& row) const { return barred(r, row) & (keys[r].rangeWeight <= rangeLimit); }
};

/* Appends to `out` the rows of `active` that filter(keep) keeps, and
 * replaces `dropped`, when given, with the others; room for every row is
 * made in advance. The filter returns its keep.
 */
template <class Filter>
void appendKept(size_t most, std::vector<uint32_t>& out, std::vector<uint32_t>* dropped, Filter filter) {
  // What `out` already holds stays in front; the kept rows go behind it.
  const size_t base = out.size();
  // The keeps write each row before they know whether it counts, so there must be room for `most`
  // rows even if few are kept. The vector is cut to the real number afterwards.
  out.resize(base + most);
  if (dropped == nullptr) {
    out.resize(base + filter(KeptRows{out.data() + base}).numKept);
  } else {
    // Unlike `out`, this list is overwritten from its start. It needs full room too, because each
    // row is written to both lists and only one of the two counters moves on.
    dropped->resize(most);
    const KeptAndDroppedRows split = filter(KeptAndDroppedRows{out.data() + base, dropped->data()});
    out.resize(base + split.numKept);
    dropped->resize(split.numDropped);
  }
}

/* Adds sign times the amounts of every listed row r, entries[starts[r]] to
 * entries[starts[r + 1]], to their columns' sums.
 */
template <int sign, class ColumnAmount>
void addListedAmounts(const ColumnAmount* entries, const uint32_t* starts, const std::vector<uint32_t>& list,
                      uint32_t* sums) {
  // With sign -1 the product wraps modulo 2^32, so adding it subtracts the amount. Adding a list
  // and then subtracting it restores the sums exactly.
  for (uint32_t r : list) {
    // Bounds in locals: the sums could alias them, and would force a reload per entry.
    const ColumnAmount* entry = entries + starts[r];
    const ColumnAmount* end = entries + starts[r + 1];
    for (; entry != end; entry++) sums[entry->column] += sign * entry->amount;
  }
}

// Starting value of a best score; comparisons are strict, so a lower score replaces it.
constexpr uint32_t NO_SCORE = std::numeric_limits<uint32_t>::max();

}  // namespace

// Columns are numbered from 1 and column c owns bit c - 1, so the bitset needs num_cols bits while
// the bounds need num_cols + 1 slots. The vector forms are settled here and only read by the
// searches.
template <class B>
SimdHuangCover<B>::SimdHuangCover(uint32_t num_cols, uint32_t shapes)
    : num_columns(num_cols),
      num_shapes(shapes),
      min_pieces(0),
      holes(0),
      range_column(0),
      has_range(false),
      task_memory_budget(std::numeric_limits<uint64_t>::max()) {
  zx_assert(num_cols <= BitsetType::NUM_WORDS * 64);
  bounds.resize(size_t(num_cols) + 1);
  const VectorKernels kernels = selectEngineKernels();
  use_avx2 = kernels.avx2;
  use_avx512 = kernels.avx512;
}

// Sets or replaces the bounds of one column. Call it before addRow: rows are split by the column
// kinds known when they are added and are not filed again later.
template <class B>
void SimdHuangCover<B>::setColumnBounds(uint32_t col, uint32_t min_w, uint32_t max_w, bool is_voxel,
                                        bool is_piece, bool is_range, bool is_hole) {
  zx_assert(col <= num_columns);
  zx_assert(col <= BitsetType::NUM_WORDS * 64);
  // A bit can record one covering only, so a voxel column cannot ask for more than one.
  zx_assert(!is_voxel || min_w <= 1);
  if (bounds.size() <= col) bounds.resize(size_t(col) + 1);
  ColumnBound& b = bounds[col];
  // A column set again first gives back what it added to the sum. Going from a minimum of 2 to 3
  // adds 3 - 2 = 1; a decrease wraps and still ends at the right sum.
  const uint32_t oldContribution = b.is_piece ? b.min : 0;
  b = ColumnBound{min_w, max_w, is_voxel, is_piece, is_range, is_hole};
  min_pieces += (is_piece ? min_w : 0) - oldContribution;
  if (is_range) {
    has_range = true;
    range_column = col;
  }
  // Listed once however often the column is set, because emptyHoles counts list entries and a
  // double one would use up the hole budget twice.
  if (is_hole && std::find(holeColumns.begin(), holeColumns.end(), col) == holeColumns.end())
    holeColumns.push_back(col);
  // Column 0 has no bit, so it cannot be required this way.
  if (min_w != 0 && col != 0 && is_voxel) required_columns.set(col - 1);
  column_order.push_back(col);
}

// Files one row into the parallel arrays and returns its index. Each array must grow by the same
// row here, since the filter, the sums and the search address them all by that index.
template <class B>
uint32_t SimdHuangCover<B>::addRow(uint32_t node, uint32_t pieceIndex, uint32_t pieceColumn, uint32_t orderKey,
                                   uint32_t rangeWeight, const std::vector<uint32_t>& columns,
                                   const std::vector<uint32_t>& amounts) {
  Row row{BitsetType{}, node, pieceIndex, pieceColumn, orderKey, rangeWeight, columns, amounts};
  // Fixed by the first row: the range amounts of all rows are summed into this single column, so
  // it must not change once a row has been split by it. It stays 0 when there is no range.
  if (rows.empty()) range_sum_column = has_range ? range_column : 0;
  fileEntries(row);
  const uint32_t index = rows.size();
  // Adding a second row with the same node id redirects the id to the newer row.
  node_rows[node] = index;
  notePieceRow(pieceIndex, index);
  // Lets withRowTests leave out the weight test while the range still has room for the heaviest
  // row.
  max_range_weight = std::max(max_range_weight, rangeWeight);
  dense_rows.emplace_back();
  std::copy(row.bits.words, row.bits.words + BitsetType::NUM_WORDS, dense_rows.back().bits.words);
  rows.push_back(std::move(row));
  // Pushed after fileEntries, so it marks the end of this row's entries and the start of the next
  // row's.
  rest_starts.push_back(rest_entries.size());
  // The piece index fills the upper half and the order key the lower, so the rows of one piece
  // form one interval of keys, sorted by order key. Piece 3 with order key 7 becomes 3 * 2^32 + 7.
  filter_keys.push_back(FilterKey{uint64_t(pieceIndex) << 32 | orderKey, rangeWeight, pieceColumn});
  entry_starts.push_back(flat_entries.size());
  return index;
}

// Files a row's amounts twice: whole in the flat entries, and split into bits, own amounts and a
// rest for the vector sums. Both filings must add up to the same sum in each column, because
// addEntries uses one or the other.
template <class B>
void SimdHuangCover<B>::fileEntries(Row& row) {
  OwnAmounts own{0, 0, 0};
  for (size_t i = 0; i < row.columns.size(); i++) {
    const uint32_t c = row.columns[i], amount = row.amounts[i];
    zx_assert(c <= num_columns);
    zx_assert(c <= BitsetType::NUM_WORDS * 64);
    // The scalar sums and the choosing and unchoosing of single rows read these, whatever the
    // split below does.
    flat_entries.push_back(ColumnAmount{c, amount});
    // A bit counts 1 for its column's first entry; the rest of the amounts
    // are added apart. Sums wrap, so an amount of 0 takes that 1 back.
    if (c != 0 && bounds[c].is_voxel && !row.bits.test(c - 1)) {
      // Column 5 with amount 1 sets bit 4 and needs nothing more; with amount 3 it also leaves a
      // rest of 2. A second entry for column 5 finds the bit set and is filed whole by the
      // branches below.
      row.bits.set(c - 1);
      if (amount != 1) rest_entries.push_back(ColumnAmount{c, amount - 1});
    } else if (c == row.pieceColumn) {
      own.pieceColumn = c;
      own.piece += amount;
    } else if (c == range_sum_column && c != 0) {
      // The test for 0 keeps amounts of column 0 apart from a range column of 0, which stands for
      // no range.
      own.range += amount;
    } else {
      rest_entries.push_back(ColumnAmount{c, amount});
    }
  }
  // One is filed even for a row without such amounts, so that the row index fits; its zeros then
  // change no sum.
  own_amounts.push_back(own);
  // Remembers how many leading words any row uses, so the bit counts can skip the empty ones
  // behind. A row reaching column 70 sets bit 69 in word 1 and raises this to at least 2.
  for (unsigned w = bit_words; w < BitsetType::NUM_WORDS; w++)
    if (row.bits.words[w] != 0) bit_words = w + 1;
}

// Tracks whether each piece's rows lie in one unbroken run of indices, which allows the cheap
// index tests. Rows of pieces 0, 0, 1, 1 give the runs (0, 2) and (2, 2); another row of piece 0
// at index 4 does not continue its run at 2, and the flag is lost for good.
template <class B>
void SimdHuangCover<B>::notePieceRow(uint32_t pieceIndex, uint32_t index) {
  if (pieceIndex >= num_shapes) {
    pieces_grouped = false;
    return;
  }
  if (piece_rows.empty()) piece_rows.assign(num_shapes, RowRun{0, 0});
  RowRun& run = piece_rows[pieceIndex];
  // Starting the run at this index makes the test below hold for a piece's first row.
  if (run.count == 0) run.first = index;
  if (run.first + run.count == index)
    run.count++;
  else
    pieces_grouped = false;  // another piece's rows came between
}

// Asks in the same order as filterRows, so it names the form that runs there.
template <class B>
const char* SimdHuangCover<B>::activeKernel() const {
  if constexpr (BitsetType::NUM_WORDS >= 8) {
    if (use_avx512) return "avx512";
  }
  return use_avx2 ? "avx2" : "scalar";
}

// Sums the maximums of the piece columns 1 to num_shapes. rowFitsMaximums admits no row beyond its
// piece's maximum, so this limits how deep a search can go, and initContext sizes the lists by it.
template <class B>
uint32_t SimdHuangCover<B>::searchDepthBound() const {
  uint32_t sum = 0;
  for (uint32_t k = 1; k <= num_shapes && k < bounds.size(); k++) sum += bounds[k].max;
  return sum;
}

/* ---- row filter ---- */

template <class B>
void SimdHuangCover<B>::filterRows(const std::vector<uint32_t>& active, uint32_t chosen, const BitsetType& mask,
                                   uint32_t piece, bool pieceFull, bool branchIsPiece, uint32_t orderKey,
                                   bool rangeActive, uint32_t rangeRemaining, std::vector<uint32_t>& out,
                                   std::vector<uint32_t>* dropped) const {
  if constexpr (BitsetType::NUM_WORDS >= 8) {
    if (use_avx512)
      return filterRowsAvx512(active, chosen, mask, piece, pieceFull, branchIsPiece, orderKey, rangeActive,
                              rangeRemaining, out, dropped);
  }
  if (use_avx2)
    return filterRowsAvx2(active, chosen, mask, piece, pieceFull, branchIsPiece, orderKey, rangeActive,
                          rangeRemaining, out, dropped);
  filterRowsScalar(active, chosen, mask, piece, pieceFull, branchIsPiece, orderKey, rangeActive, rangeRemaining,
                   out, dropped);
}

template <class B>
void SimdHuangCover<B>::filterRowsScalar(const std::vector<uint32_t>& active, uint32_t chosen,
                                         const BitsetType& mask, uint32_t piece, bool pieceFull,
                                         bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                                         uint32_t rangeRemaining, std::vector<uint32_t>& out,
                                         std::vector<uint32_t>* dropped) const {
  withRowTests(chosen, piece, pieceFull, branchIsPiece, orderKey, rangeActive, rangeRemaining, [&](auto pass) {
    appendKept(active.size(), out, dropped, [&](auto keep) {
      for (uint32_t r : active) {
        const Row& row = rows[r];
        keep(r, pass(r, row) && is_disjoint_scalar(row.bits, mask));
      }
      return keep;
    });
  });
}

template <class B>
void SimdHuangCover<B>::filterRowsAvx2(const std::vector<uint32_t>& active, uint32_t chosen,
                                       const BitsetType& mask, uint32_t piece, bool pieceFull, bool branchIsPiece,
                                       uint32_t orderKey, bool rangeActive, uint32_t rangeRemaining,
                                       std::vector<uint32_t>& out, std::vector<uint32_t>* dropped) const {
  withRowTests(chosen, piece, pieceFull, branchIsPiece, orderKey, rangeActive, rangeRemaining, [&](auto pass) {
    appendKept(active.size(), out, dropped,
               [&](auto keep) { return filterDisjointAvx2(dense_rows.data(), active, mask, pass, keep); });
  });
}

// The kernel tests N / 8 blocks, which would be none for four words, so that width takes the AVX2
// form.
template <class B>
void SimdHuangCover<B>::filterRowsAvx512(const std::vector<uint32_t>& active, uint32_t chosen,
                                         const BitsetType& mask, uint32_t piece, bool pieceFull,
                                         bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                                         uint32_t rangeRemaining, std::vector<uint32_t>& out,
                                         std::vector<uint32_t>* dropped) const {
  if constexpr (BitsetType::NUM_WORDS >= 8) {
    withRowTests(chosen, piece, pieceFull, branchIsPiece, orderKey, rangeActive, rangeRemaining, [&](auto pass) {
      appendKept(active.size(), out, dropped,
                 [&](auto keep) { return filterDisjointAvx512(dense_rows.data(), active, mask, pass, keep); });
    });
  } else {
    filterRowsAvx2(active, chosen, mask, piece, pieceFull, branchIsPiece, orderKey, rangeActive, rangeRemaining,
                   out, dropped);
  }
}

template <class B>
template <class Run>
void SimdHuangCover<B>::withRowTests(uint32_t chosen, uint32_t piece, bool pieceFull, bool branchIsPiece,
                                     uint32_t orderKey, bool rangeActive, uint32_t rangeRemaining, Run run) const {
  // The cheaper forms where they say the same: when the rows a full piece
  // bars, or the chosen row alone, are one run of indices holding the
  // chosen row, and when no row weighs more than the range has left.
  const bool rangeTested = rangeActive && rangeRemaining < max_range_weight;
  // A piece branch with room left is excluded here: it bars rows by order key, and those need not
  // follow the index.
  if (pieces_grouped && (pieceFull || !branchIsPiece)) {
    indexTests barred{chosen, 1};
    if (pieceFull) {
      // A piece without a known run gets an empty one, which the check below refuses, so the key
      // tests take over.
      const RowRun ofPiece = piece < piece_rows.size() ? piece_rows[piece] : RowRun{chosen, 0};
      barred = indexTests{ofPiece.first, ofPiece.count};
    }
    // The index tests do not look at the chosen row separately, so it must lie in the barred run
    // or it would stay a candidate. With a run of 4 from 10, row 12 gives 2 and is accepted, while
    // row 9 wraps and is not.
    if (chosen - barred.first < barred.count) {
      if (!rangeTested) return run(barred);
      return run(indexAndRangeTests<FilterKey>{filter_keys.data(), barred, rangeRemaining});
    }
  }
  // 2^32 spans every order key of one piece. The + 1 is made in 64 bits, because an order key of
  // 2^32 - 1 would otherwise wrap to a span of 0 and bar nothing.
  const uint64_t span = pieceFull ? uint64_t(1) << 32 : branchIsPiece ? uint64_t(orderKey) + 1 : 0;
  run(keyTests<FilterKey>{filter_keys.data(), chosen,
                          rangeActive ? rangeRemaining : std::numeric_limits<uint32_t>::max(), uint64_t(piece) << 32,
                          span});
}

/* ---- search ---- */

template <class B>
void SimdHuangCover<B>::initContext(SearchContext& ctx) const {
  // One candidate list per depth, all made up front: branches hold references to a list while
  // deeper nodes fill the next ones, so the outer vector must not be resized during a search.
  ctx.scratch_active_rows.resize(std::min(num_columns, searchDepthBound()) + size_t(16));
  ctx.solution.reserve(num_columns);
  // Indexed by column number, hence one slot more than there are columns. Slot 0 takes the sums
  // that belong to no column.
  ctx.counts.assign(size_t(num_columns) + 1, 0);
  ctx.available.assign(size_t(num_columns) + 1, 0);
  ctx.flushed_iterations = 0;
}

// The root list holds every row in ascending index order. The filters keep that order, so rows of
// one piece that were added together stay neighbours at each depth.
template <class B>
void SimdHuangCover<B>::rootContext(SearchContext& ctx) const {
  initContext(ctx);
  std::vector<uint32_t>& root = ctx.scratch_active_rows[0];
  root.resize(rows.size());
  for (uint32_t r = 0; r < rows.size(); r++) root[r] = r;
}

// Adds only the difference since the last flush, so it may be called at any time without counting
// a node twice.
template <class B>
void SimdHuangCover<B>::flushIterations(SearchContext& ctx, std::atomic<uint64_t>& counter) {
  if (ctx.iterations == ctx.flushed_iterations) return;
  counter.fetch_add(ctx.iterations - ctx.flushed_iterations);
  ctx.flushed_iterations = ctx.iterations;
}

template <class B>
void SimdHuangCover<B>::solve(SolutionCallback callback, std::stop_token stop,
                              std::atomic<uint64_t>& iterations) const {
  if (rows.empty() || column_order.empty()) return;
  SearchContext ctx;
  rootContext(ctx);
  search(0, ctx, callback, stop, iterations);
  flushIterations(ctx, iterations);
}

// With countAvailable, counts the holes that no remaining candidate can fill, which rules out a
// subtree; without it, counts the holes empty now, which judges a finished solution.
template <class B>
uint32_t SimdHuangCover<B>::emptyHoles(const SearchContext& ctx, bool countAvailable) const {
  uint32_t empty = 0;
  for (uint32_t c : holeColumns)
    if (ctx.counts[c] == 0 && (!countAvailable || ctx.available[c] == 0)) empty++;
  return empty;
}

template <class B>
bool SimdHuangCover<B>::solutionFound(const SearchContext& ctx) const {
  // The cheapest and most telling test comes first.
  if (!ctx.covered.containsAll(required_columns)) return false;
  for (uint32_t k = 1; k <= num_shapes; k++)
    if (ctx.counts[k] < bounds[k].min || ctx.counts[k] > bounds[k].max) return false;
  if (has_range) {
    const ColumnBound& b = bounds[range_column];
    if (ctx.counts[range_column] < b.min || ctx.counts[range_column] > b.max) return false;
  }
  // With no more hole columns than the budget allows, even all of them empty would do, so the
  // count is skipped.
  return holeColumns.size() <= holes || emptyHoles(ctx, false) <= holes;
}

template <class B>
void SimdHuangCover<B>::sumAvailable(const std::vector<uint32_t>& list, SearchContext& ctx) const {
  std::fill(ctx.available.begin(), ctx.available.end(), 0);
  addEntries<1>(list, ctx.available);
}

// The per-row helpers below are inline: the shared library could otherwise
// have each of their calls from the search go through the PLT.
template <class B>
template <int sign>
inline void SimdHuangCover<B>::addEntries(const std::vector<uint32_t>& list, std::vector<uint32_t>& sums) const {
  uint32_t* sum = sums.data();
  // Without AVX2 the flat entries give the complete sums in one pass. The three steps below give
  // the same sums from the split filing, and none of them may be left out or run beside this one.
  if (!use_avx2) return addListedAmounts<sign>(flat_entries.data(), entry_starts.data(), list, sum);
  addBitCountsAvx2<sign>(dense_rows.data(), list, bit_words, num_columns, sum);
  if (!rest_entries.empty()) addListedAmounts<sign>(rest_entries.data(), rest_starts.data(), list, sum);
  addOwnAmounts<sign>(list, sum);
}

template <class B>
template <int sign>
inline void SimdHuangCover<B>::addOwnAmounts(const std::vector<uint32_t>& list, uint32_t* sums) const {
  // In registers: every row adds to the range's sum, and the rows of one
  // piece, which mostly come one after another, to their piece's; added to
  // the sums one by one, each would wait for the one before.
  uint32_t range = 0, piece = 0, pieceColumn = 0;
  for (uint32_t r : list) {
    const OwnAmounts& own = own_amounts[r];
    // The gathered amount is written when the piece column changes. Rows of columns 1, 1, 2 with
    // amount 1 each write 2 to column 1 at the third row and 1 to column 2 behind the loop. The
    // first change writes 0 to slot 0.
    if (own.pieceColumn != pieceColumn) {
      sums[pieceColumn] += sign * piece;
      pieceColumn = own.pieceColumn;
      piece = 0;
    }
    piece += own.piece;
    range += own.range;
  }
  sums[pieceColumn] += sign * piece;
  // Without a range this adds 0 to slot 0.
  sums[range_sum_column] += sign * range;
}

template <class B>
template <int sign>
inline void SimdHuangCover<B>::addRowEntries(uint32_t r, uint32_t* sums) const {
  // Bounds in locals: the sums could alias them, and would force a reload per entry.
  const ColumnAmount* entry = flat_entries.data() + entry_starts[r];
  const ColumnAmount* end = flat_entries.data() + entry_starts[r + 1];
  for (; entry != end; entry++) sums[entry->column] += sign * entry->amount;
}

// Picks the column with the fewest ways on. False means some need can no longer be met; true with
// chosen 0 means that nothing is left to branch on. Ctx.available must hold the sums of the
// current candidate list.
template <class B>
bool SimdHuangCover<B>::chooseSearchColumn(const SearchContext& ctx, uint32_t& chosen) const {
  uint32_t best = NO_SCORE;
  chosen = 0;
  auto offer = [&](uint32_t col, uint32_t score) {
    // Strict, so a tie stays with the earlier offer: piece columns, then the range, then the
    // voxels in ascending order.
    if (score < best) {
      best = score;
      chosen = col;
    }
  };
  for (uint32_t k = 1; k <= num_shapes; k++) {
    const uint32_t n = ctx.counts[k], lo = bounds[k].min;
    if (n >= lo) continue;
    if (n + ctx.available[k] < lo) return false;
    // The candidates are weighed by how many are still needed. Four candidates for two missing
    // pieces score 8 and lose to a voxel column with three candidates, which scores 3.
    offer(k, ctx.available[k] * (lo - n));
  }
  if (has_range) {
    const uint32_t n = ctx.counts[range_column], lo = bounds[range_column].min;
    if (n < lo) {
      // An unreachable range minimum ends the node in any case, but the range is a column to
      // branch on only when there are hole columns.
      if (n + ctx.available[range_column] < lo) return false;
      if (!holeColumns.empty()) offer(range_column, ctx.available[range_column] * (lo - n));
    }
  }
  for (unsigned w = 0; w < BitsetType::NUM_WORDS; w++) {
    // The required columns still uncovered, one bit each.
    uint64_t open = required_columns.words[w] & ~ctx.covered.words[w];
    while (open != 0) {
      // Bit 2 of word 1 is column 64 + 2 + 1 = 67.
      const uint32_t col = w * 64 + __builtin_ctzll(open) + 1;
      // Clears the lowest set bit, the one just read.
      open &= open - 1;
      if (ctx.available[col] == 0) return false;
      offer(col, ctx.available[col]);
    }
  }
  return true;
}

// Tells whether a row counts toward the branch column. It reads the packed arrays instead of the
// large Row, since it runs for each candidate of a node. The voxel case needs col to be at least
// 1; both callers of forEachBranch leave before it when the column is 0.
template <class B>
inline bool SimdHuangCover<B>::rowQualifies(uint32_t r, const ColumnBound& b, uint32_t col) const {
  if (b.is_piece) return filter_keys[r].pieceColumn == col;
  if (b.is_voxel) return (dense_rows[r].bits.words[(col - 1) / 64] >> ((col - 1) % 64)) & 1;
  return filter_keys[r].rangeWeight != 0;
}

// Still needed beside the filter: the root list is unfiltered, and replayed prefixes name rows
// without looking at a list.
template <class B>
inline bool SimdHuangCover<B>::rowFitsMaximums(uint32_t r, const SearchContext& ctx) const {
  const FilterKey& key = filter_keys[r];
  if (ctx.counts[key.pieceColumn] + 1 > bounds[key.pieceColumn].max) return false;
  return !has_range || ctx.counts[range_column] + key.rangeWeight <= bounds[range_column].max;
}

// Changes covered, counts and solution together; unchooseRow takes them back, and the two must
// stay mirror images.
template <class B>
void SimdHuangCover<B>::chooseRow(uint32_t r, SearchContext& ctx) const {
  ctx.covered |= rows[r].bits;
  addRowEntries<1>(r, ctx.counts.data());
  ctx.solution.push_back(rows[r].node);
}

template <class B>
void SimdHuangCover<B>::unchooseRow(uint32_t r, SearchContext& ctx) const {
  ctx.solution.pop_back();
  addRowEntries<-1>(r, ctx.counts.data());
  // The exclusive or undoes the earlier or only because the row shared no bit with what was
  // covered: the filter drops overlapping rows, and replayPrefix tests for them.
  ctx.covered ^= rows[r].bits;
}

// Builds the list of depth + 1 from that of depth. It must run after chooseRow, because the piece
// and range counts have to include the row.
template <class B>
void SimdHuangCover<B>::nextList(unsigned depth, uint32_t r, bool branchIsPieceColumn, SearchContext& ctx) const {
  const Row& row = rows[r];
  const bool pieceFull = ctx.counts[row.pieceColumn] >= bounds[row.pieceColumn].max;
  // Cannot go below 0, as rowFitsMaximums let the row through before it was chosen.
  const uint32_t rangeRemaining = has_range ? bounds[range_column].max - ctx.counts[range_column] : 0;
  std::vector<uint32_t>& out = ctx.scratch_active_rows[depth + 1];
  // filterRows appends, and a sibling branch may have left its rows here.
  out.clear();
  // The mask is this row's bits alone, since rows meeting earlier choices are already gone from
  // the list. On a piece branch, rows up to the chosen order key are barred too, so rows with keys
  // 4 and 9 are found as 4 then 9 and not again as 9 then 4.
  filterRows(ctx.scratch_active_rows[depth], r, row.bits, row.pieceIndex, pieceFull,
             !pieceFull && branchIsPieceColumn, row.orderKey, has_range, rangeRemaining, out, &ctx.dropped);
}

template <class B>
void SimdHuangCover<B>::search(unsigned depth, SearchContext& ctx, SolutionCallback& callback,
                               const std::stop_token& stop, std::atomic<uint64_t>& counter) const {
  // searchNode relies on the sums matching its list; below this first node deriveAvailable keeps
  // them so.
  sumAvailable(ctx.scratch_active_rows[depth], ctx);
  searchNode(depth, ctx, callback, stop, counter);
}

// One node of the search. Whatever it does to covered, counts and solution is undone when it
// returns, also after a stop.
template <class B>
void SimdHuangCover<B>::searchNode(unsigned depth, SearchContext& ctx, SolutionCallback& callback,
                                   const std::stop_token& stop, std::atomic<uint64_t>& counter) const {
  if (stop.stop_requested()) return;
  // The shared counter is touched once per batch, not per node, which spares the threads from
  // contending for it.
  if (++ctx.iterations - ctx.flushed_iterations >= assembler_c::engineFlushBatch) {
    counter.fetch_add(assembler_c::engineFlushBatch);
    ctx.flushed_iterations += assembler_c::engineFlushBatch;
  }

  // Comparing the number of rows with the summed piece minimums is cheap and avoids the full test
  // at most shallow nodes.
  if (ctx.solution.size() >= min_pieces && solutionFound(ctx)) {
    // Flushed first, so that the callback sees a count that includes the nodes up to this
    // solution.
    flushIterations(ctx, counter);
    // The callback's result is not read here; a search is ended early through the stop token. A
    // solution is not extended further.
    callback(ctx.solution);
    return;
  }

  // Must come before the tests below: deriveAvailable leaves the sums stale when the list is
  // empty.
  if (ctx.scratch_active_rows[depth].empty()) return;
  // Holes that are empty and out of reach stay empty, so more of them than the budget make the
  // subtree hopeless.
  if (holeColumns.size() > holes && emptyHoles(ctx, true) > holes) return;
  uint32_t col;
  if (!chooseSearchColumn(ctx, col) || col == 0) return;
  zx_assert(depth + 1 < ctx.scratch_active_rows.size());

  if (ctx.parent_available.size() <= depth) ctx.parent_available.resize(depth + size_t(1));
  // The branches overwrite ctx.available, so the sums are kept per depth as the base from which
  // each child's are derived. They need not be put back, as no later step of this node reads them.
  ctx.parent_available[depth] = ctx.available;
  forEachBranch(depth, col, ctx, [&] {
    deriveAvailable(depth, ctx);
    searchNode(depth + 1, ctx, callback, stop, counter);
    return !stop.stop_requested();
  });
}

// Must run before the descent, since ctx.dropped is shared by all depths and the next nextList
// overwrites it.
template <class B>
void SimdHuangCover<B>::deriveAvailable(unsigned depth, SearchContext& ctx) const {
  const std::vector<uint32_t>& kept = ctx.scratch_active_rows[depth + 1];
  if (kept.empty()) return;  // the search reads no sums below an empty list
  // The parent's sums less the dropped rows are the kept rows' sums: the
  // shorter of the two lists is walked.
  if (ctx.dropped.size() < kept.size()) {
    // With 1000 candidates of which 900 were kept, subtracting the 100 dropped ones replaces
    // adding up 900.
    ctx.available = ctx.parent_available[depth];
    addEntries<-1>(ctx.dropped, ctx.available);
  } else {
    // At an equal length this way wins, as it needs no copy of the parent's sums.
    sumAvailable(kept, ctx);
  }
}

template <class B>
template <class Descend>
void SimdHuangCover<B>::forEachBranch(unsigned depth, uint32_t col, SearchContext& ctx, Descend&& descend) const {
  // A copy: the branches' writes to the context could alias the bounds.
  const ColumnBound bound = bounds[col];
  // Deeper nodes write only to the lists below this depth, so the list stays unchanged while it is
  // walked.
  for (uint32_t r : ctx.scratch_active_rows[depth]) {
    if (!rowQualifies(r, bound, col) || !rowFitsMaximums(r, ctx)) continue;
    chooseRow(r, ctx);
    nextList(depth, r, bound.is_piece, ctx);
    const bool goOn = descend();
    // Undone before the early return, so the context is whole again even when the walk is cut
    // short.
    unchooseRow(r, ctx);
    if (!goOn) return;
  }
}

/* ---- subtree tasks ---- */

template <class B>
bool SimdHuangCover<B>::chooseTaskColumn(const SearchContext& ctx, uint32_t& chosen) const {
  // Dead ends are looked for in a pass of their own, because the choice below skips some columns
  // and may stop early.
  for (uint32_t c : column_order) {
    const ColumnBound& b = bounds[c];
    const uint32_t n = ctx.counts[c];
    if (n < b.min && n + ctx.available[c] < b.min) return false;
    if (b.min != 0 && b.is_voxel && !ctx.covered.test(c - 1) && ctx.available[c] == 0) return false;
  }
  uint32_t best = NO_SCORE;
  chosen = 0;
  for (uint32_t c : column_order) {
    const ColumnBound& b = bounds[c];
    const uint32_t n = ctx.counts[c];
    // Hole columns are never branched on, and columns that have reached their minimum need no more
    // rows.
    if (b.is_hole || b.min <= n) continue;
    if (b.is_voxel && ctx.covered.test(c - 1)) continue;
    if (b.is_range && holeColumns.empty()) continue;
    if (ctx.available[c] == 0) return false;
    const uint32_t score = ctx.available[c] * (b.min - n);
    if (score < best) {
      best = score;
      chosen = c;
      // Candidates and need are both at least 1 here, so a score of 1 cannot be beaten.
      if (score < 2) break;
    }
  }
  return true;
}

template <class B>
void SimdHuangCover<B>::emitTask(uint32_t depth, const SearchContext& ctx, std::vector<SubtreeTask>& tasks) const {
  // The task gets a full copy of the context, because the caller goes on to undo its choices and
  // try the next branch.
  tasks.push_back(SubtreeTask{depth, ctx});
  dropUnreadLists(tasks.back());
}

template <class B>
void SimdHuangCover<B>::dropUnreadLists(SubtreeTask& task) {
  // A task's search reads only the list at its own depth and rewrites the
  // deeper ones; the lists above it are dead weight in every task's copy.
  for (uint32_t d = 0; d < task.depth && d < task.ctx.scratch_active_rows.size(); d++)
    std::vector<uint32_t>().swap(task.ctx.scratch_active_rows[d]);
  // Swapping with an empty vector frees the memory, which clear would keep. The emptied lists keep
  // their places, so a list is still found by its depth.
  for (size_t d = task.depth + size_t(1); d < task.ctx.scratch_active_rows.size(); d++)
    std::vector<uint32_t>().swap(task.ctx.scratch_active_rows[d]);
  // Both are scratch: the next filter refills the one, and searchNode grows the other as it
  // descends.
  std::vector<uint32_t>().swap(task.ctx.dropped);
  std::vector<std::vector<uint32_t>>().swap(task.ctx.parent_available);
}

// Estimates the memory from capacities, at 4 bytes per entry. The buffers that dropUnreadLists
// empties are left out.
template <class B>
uint64_t SimdHuangCover<B>::taskBytes(const std::vector<SubtreeTask>& tasks) {
  uint64_t bytes = 0;
  for (const SubtreeTask& t : tasks) {
    const SearchContext& c = t.ctx;
    bytes += sizeof(SubtreeTask) + 4 * (uint64_t(c.counts.capacity()) + c.available.capacity() + c.solution.capacity());
    bytes += sizeof(std::vector<uint32_t>) * uint64_t(c.scratch_active_rows.size());
    for (const std::vector<uint32_t>& l : c.scratch_active_rows) bytes += 4 * uint64_t(l.capacity());
  }
  return bytes;
}

// Walks the tree down to the target depth and turns what it reaches into tasks. Dead ends yield
// none; a node without candidates or without a column to branch on becomes a task early, since it
// may be a solution, and the task's own search decides that.
template <class B>
void SimdHuangCover<B>::expandLevel(uint32_t depth, SearchContext& ctx, uint32_t target,
                                    std::vector<SubtreeTask>& tasks) const {
  if (depth == target) return emitTask(depth, ctx, tasks);
  const std::vector<uint32_t>& list = ctx.scratch_active_rows[depth];
  if (list.empty()) return emitTask(depth, ctx, tasks);
  // Summed afresh at each level; the parent's sums are not kept here, and a task's search sums
  // again at its start.
  sumAvailable(list, ctx);
  uint32_t col;
  if (!chooseTaskColumn(ctx, col)) return;
  if (col == 0) return emitTask(depth, ctx, tasks);
  zx_assert(depth + 1 < ctx.scratch_active_rows.size());

  forEachBranch(depth, col, ctx, [&] {
    expandLevel(depth + 1, ctx, target, tasks);
    return true;
  });
}

template <class B>
void SimdHuangCover<B>::generateTasks(uint32_t wanted, std::vector<SubtreeTask>& tasks) const {
  tasks.clear();
  if (rows.empty() || column_order.empty()) return;
  SearchContext root;
  rootContext(root);
  expandLevel(0, root, 1, tasks);
  if (taskBytes(tasks) > task_memory_budget) {
    // Even one level of copies does not fit: the whole tree is one task.
    tasks.clear();
    // The expansion undid all its choices, so the root context is back at its first state, with
    // its full list.
    emitTask(0, root, tasks);
    return;
  }
  if (tasks.empty() || tasks.size() >= wanted) return;

  std::vector<SubtreeTask> deeper;
  for (SubtreeTask& t : tasks) {
    // The level-1 task's own lists were trimmed; list 0 is not read below it.
    expandLevel(t.depth, t.ctx, 2, deeper);
    // The level-1 tasks remain usable, because expanding them also undid every choice made in
    // their contexts.
    if (taskBytes(deeper) > task_memory_budget) return;  // keep the level-1 tasks
  }
  // Nothing is lost by the exchange: a level-1 task that could not be expanded was emitted again
  // into the deeper list.
  tasks = std::move(deeper);
}

// Chooses the rows named by the node ids in turn, building each depth's list on the way. On false
// the context is left partly replayed and must not be searched.
template <class B>
bool SimdHuangCover<B>::replayPrefix(const std::vector<uint32_t>& prefix, SearchContext& ctx) const {
  for (size_t i = 0; i < prefix.size(); i++) {
    const auto it = node_rows.find(prefix[i]);
    if (it == node_rows.end()) return false;
    const uint32_t r = it->second;
    const Row& row = rows[r];
    // A prefix comes from outside the search, so what the filter otherwise ensures is tested here;
    // chooseRow and unchooseRow depend on the bits being disjoint.
    if (!is_disjoint_scalar(row.bits, ctx.covered) || !rowFitsMaximums(r, ctx)) return false;
    if (i + 1 >= ctx.scratch_active_rows.size()) return false;
    chooseRow(r, ctx);
    nextList(unsigned(i), r, false, ctx);
  }
  return true;
}

template <class B>
bool SimdHuangCover<B>::taskFromPrefix(const std::vector<uint32_t>& prefix, SubtreeTask& task) const {
  if (rows.empty() || column_order.empty()) return false;
  SearchContext ctx;
  rootContext(ctx);
  if (!replayPrefix(prefix, ctx)) return false;
  // After the replay, the candidates below the prefix are in the list at this depth. An empty
  // prefix gives the whole tree.
  task.depth = prefix.size();
  task.ctx = std::move(ctx);
  dropUnreadLists(task);
  return true;
}

template <class B>
void SimdHuangCover<B>::solveSubtree(const std::vector<uint32_t>& prefix, const std::vector<uint32_t>& excluded,
                                     SolutionCallback callback, std::stop_token stop,
                                     std::atomic<uint64_t>& iterations) const {
  if (rows.empty() || column_order.empty()) return;
  SearchContext ctx;
  initContext(ctx);
  std::vector<bool> left(rows.size(), false);
  // Excluded ids of 0 or without a row are passed over. The exclusion applies to the candidate
  // list only, so the prefix can still name such a row.
  for (uint32_t id : excluded) {
    if (id == 0) continue;
    const auto it = node_rows.find(id);
    if (it != node_rows.end()) left[it->second] = true;
  }
  for (uint32_t r = 0; r < rows.size(); r++)
    if (!left[r]) ctx.scratch_active_rows[0].push_back(r);
  // The flush below follows either way and adds nothing when the prefix failed.
  if (replayPrefix(prefix, ctx)) search(prefix.size(), ctx, callback, stop, iterations);
  flushIterations(ctx, iterations);
}

/* ---- parallel solve ---- */

template <class B>
void SimdHuangCover<B>::parallelSolve(uint32_t numThreads, SolutionCallback callback, std::stop_source& stopSource,
                                      std::atomic<uint64_t>& iterationCounter, std::atomic<uint64_t>& totalTasks,
                                      std::atomic<uint64_t>& finishedTasks, ThreadBudget* budget,
                                      const std::vector<std::vector<uint32_t>>* resumePrefixes,
                                      std::vector<std::vector<uint32_t>>* unfinishedPrefixes) const {
  const std::stop_token token = stopSource.get_token();
  // An empty list of prefixes counts as none, and the tree is then split anew.
  const bool resume = resumePrefixes != nullptr && !resumePrefixes->empty();

  std::vector<SubtreeTask> tasks;
  if (resume) {
    for (const std::vector<uint32_t>& prefix : *resumePrefixes) {
      SubtreeTask t;
      // A prefix that cannot be replayed yields no task.
      if (taskFromPrefix(prefix, t)) tasks.push_back(std::move(t));
    }
  } else {
    generateTasks(huangTaskTarget(numThreads), tasks);
    // Set only for a fresh split; when resuming, both counters keep the values the caller gave
    // them.
    totalTasks = tasks.size();
    finishedTasks = 0;
  }

  if (tasks.empty() || token.stop_requested()) {
    // A stop before any worker started leaves all tasks open. A task at the root has no node ids
    // to name it and is not saved.
    if (token.stop_requested() && unfinishedPrefixes != nullptr)
      for (const SubtreeTask& t : tasks)
        if (!t.ctx.solution.empty()) unfinishedPrefixes->push_back(t.ctx.solution);
    return;
  }

  AssemblyTaskPool<SubtreeTask> pool;
  pool.seed(std::move(tasks));
  pool.budget = budget;
  std::mutex saveMutex;

  auto taskWorker = [&](unsigned, std::stop_token own) {
    pool.runTasks(token, own, [&](SubtreeTask& slot) {
      std::vector<uint32_t> startPrefix;
      // Copied before the search works on the solution, and only when someone wants the open
      // prefixes.
      if (unfinishedPrefixes != nullptr) startPrefix = slot.ctx.solution;
      // Local to the task: the search flushes its batches here, and they reach the shared counter
      // before each solution and at the end of the task.
      std::atomic<uint64_t> pendingIterations{0};
      SolutionCallback onTaskSolution = [&](const std::vector<uint32_t>& nodes) {
        iterationCounter.fetch_add(pendingIterations.exchange(0));
        return callback(nodes);
      };
      search(slot.depth, slot.ctx, onTaskSolution, token, pendingIterations);
      flushIterations(slot.ctx, pendingIterations);
      iterationCounter.fetch_add(pendingIterations.load());
      if (token.stop_requested() || own.stop_requested()) {
        if (unfinishedPrefixes != nullptr && !startPrefix.empty()) {
          // Several workers may append at the same time.
          std::lock_guard<std::mutex> lock(saveMutex);
          // The task is saved by its start, not by how far it came, so resuming searches it again
          // from there.
          unfinishedPrefixes->push_back(std::move(startPrefix));
        }
      } else {
        finishedTasks.fetch_add(1);
      }
    });
  };

  {
    // Registered before the workers start, so that a stop also wakes those waiting in the pool for
    // a task; they would not notice the token while asleep.
    std::stop_callback wakePoolWaiters(token, [&] { pool.notifyAll(); });
    // An exception in one worker requests a stop for the whole solve, and it is thrown on from
    // here once the run has returned.
    const std::exception_ptr firstException =
        runParallel(numThreads, taskWorker, [&stopSource] { stopSource.request_stop(); });
    if (firstException) std::rethrow_exception(firstException);
    // What is still in the pool was never started, so its solution is still the prefix itself and
    // can be moved out.
    if (unfinishedPrefixes != nullptr)
      for (SubtreeTask& t : pool.drain())
        if (!t.ctx.solution.empty()) unfinishedPrefixes->push_back(std::move(t.ctx.solution));
  }
}

// The member templates are defined in this source file, so the widths that others link against are
// instantiated here.
ZARVIX_INSTANTIATE_SIMD_WIDTHS(SimdHuangCover);

std::unique_ptr<ISimdHuangCover> createSimdHuangCover(uint32_t num_cols, uint32_t num_shapes) {
  return makeSimdEngine<SimdHuangCover, ISimdHuangCover>(num_cols, num_shapes);
}
