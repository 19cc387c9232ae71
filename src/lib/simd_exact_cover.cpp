/*
 * Finds sets of mutually disjoint rows that cover every required column, by depth-first search.
 * Columns and rows are registered first; solve and solveSubtree then build a SearchContext
 * holding, per depth, the rows that still fit and how many of them cover each column. At each step
 * search picks an open required column with few candidate rows, and placeRow filters the
 * candidates against the chosen row and derives the counts for the next depth. The changing state
 * of a search lives in its context, while the rows and column lists are only read.
 */
#include "simd_exact_cover.h"

#include "assembler.h"
#include "simd_filter.h"
#include "vector_kernels.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace {

// Every row passes to the bit test: the engine has no other test.
constexpr auto anyRow = [](unsigned, const auto&) { return true; };

/* True when the row has no bit of the mask; stops at the first common bit. */
template <class BitsetType, class RowT>
bool disjointScalar(const BitsetType& mask, const RowT& row) {
  for (unsigned i = 0; i < BitsetType::NUM_WORDS; i++)
    if (mask.words[i] & row.bits.words[i]) return false;
  return true;
}

}  // namespace

// The hole budget starts at 0: unless setHoleBudget raises it, a single open optional column
// without a candidate row ends a branch. The processor's vector support is looked up once and kept
// in two flags for the later dispatch.
template <class BitsetType>
SimdExactCover<BitsetType>::SimdExactCover(unsigned num_columns, unsigned num_pieces)
    : num_columns(num_columns), num_pieces(num_pieces), allowed_holes(0) {
  zx_assert(num_columns <= BitsetType::NUM_WORDS * 64);
  const VectorKernels kernels = selectEngineKernels();
  use_avx2 = kernels.avx2;
  use_avx512 = kernels.avx512;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::setRequiredColumn(unsigned col) {
  zx_assert(col < num_columns);
  zx_assert(col < BitsetType::NUM_WORDS * 64);
  if (required_columns.test(col)) return;
  required_columns.set(col);
  // The list keeps the order of the calls, and the flag records whether that order is ascending.
  // Columns 5, 9, 7 clear it at 7, since 7 < 9; from then on the column choice has to walk the
  // list instead of the bits.
  if (!required_list.empty() && col < required_list.back()) required_ascending = false;
  required_list.push_back(col);
  listed_required.set(col);
}

template <class BitsetType>
void SimdExactCover<BitsetType>::setRequiredColumns(const BitsetType& columns) {
  required_columns = columns;
  required_list.clear();
  listed_required = BitsetType();
  for (unsigned bit = 0; bit < num_columns; bit++)
    if (required_columns.test(bit)) {
      required_list.push_back(bit);
      listed_required.set(bit);
    }
  // The loop above visits bits upwards, so the rebuilt list is ascending whatever earlier calls to
  // setRequiredColumn left in the flag.
  required_ascending = true;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::setOptionalColumn(unsigned col) {
  zx_assert(col < num_columns);
  zx_assert(col < BitsetType::NUM_WORDS * 64);
  zx_assert(!required_columns.test(col));
  if (optional_columns.test(col)) return;
  optional_columns.set(col);
  optional_list.push_back(col);
}

template <class BitsetType>
void SimdExactCover<BitsetType>::setHoleBudget(unsigned budget) {
  allowed_holes = budget;
}

// Stores a row in three parallel forms sharing one index: the full Row, its bits alone in
// packed_rows for filtering, and its column numbers in flat_columns for counting. The columns
// should be distinct, as a repeated one sets a single bit but is counted twice by addCounts. An id
// used again makes node_rows point to the newer row.
template <class BitsetType>
uint32_t SimdExactCover<BitsetType>::addRow(unsigned id, unsigned piece,
                                            const std::vector<unsigned>& columns) {
  Row row;
  for (unsigned c : columns) {
    zx_assert(c < num_columns);
    zx_assert(c < BitsetType::NUM_WORDS * 64);
    row.bits.set(c);
  }
  row.id = id;
  row.piece = piece;
  // The row of none behind the rows becomes this row.
  std::copy(row.bits.words, row.bits.words + BitsetType::NUM_WORDS, packed_rows.back().bits.words);
  // Puts a new empty row at the back, so packed_rows stays one longer than rows and
  // packed_rows[rows.size()] has no bits.
  packed_rows.emplace_back();
  const uint32_t index = rows.size();
  rows.push_back(std::move(row));
  flat_columns.insert(flat_columns.end(), columns.begin(), columns.end());
  // The end of this row is also the start of the next: first rows of 3 and 4 columns give the
  // starts 0, 3, 7, and row r spans starts[r] to starts[r + 1].
  column_starts.push_back(flat_columns.size());
  node_rows[id] = index;
  return index;
}

// Lets a prefix given to solveSubtree name a row by a further number. The row index is not checked
// until solveSubtree looks it up, and the solution reports the row's own id, not the alias.
template <class BitsetType>
void SimdExactCover<BitsetType>::registerNodeAlias(unsigned node, unsigned row) {
  node_rows[node] = row;
}

template <class BitsetType>
typename SimdExactCover<BitsetType>::SearchContext SimdExactCover<BitsetType>::makeContext(
    std::size_t prefixLength) const {
  SearchContext ctx;
  // Every row chosen below the prefix covers a further required column, so
  // the search never goes deeper than this, whatever rows it was given.
  const std::size_t levels =
      std::max<std::size_t>(num_pieces + 4, prefixLength + required_list.size() + 2);
  // The outer vectors get their full length here and must keep it: search holds references to one
  // level's list and counts while deeper calls fill the next levels. With 5 pieces, a prefix of 2
  // and 10 required columns there are max(9, 14) = 14 levels.
  ctx.candidates.resize(levels);
  ctx.solution.assign(num_pieces, 0);
  ctx.counts.resize(levels);
  std::vector<uint32_t>& root = ctx.candidates[0];
  root.resize(rows.size());
  for (uint32_t r = 0; r < rows.size(); r++) root[r] = r;
  countRows(root, ctx.counts[0]);
  return ctx;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::solve(SolutionCallback callback, std::stop_token stop,
                                       std::atomic<uint64_t>& iterations) const {
  // Without this test an engine with no required column would report an empty cover at once, since
  // containsAll holds for an empty set. As it is, the callback is not called.
  if (rows.empty() || required_list.empty()) return;
  SearchContext ctx = makeContext(0);
  search(0, BitsetType(), ctx, callback, stop, iterations);
  flushIterations(ctx, iterations);
}

// Replays the prefix through placeRow, so that the lists and counts at its depth are those search
// would have built by choosing the same rows. An unknown node number, or a row that overlaps an
// earlier one of the prefix, ends the call without a solution.
template <class BitsetType>
void SimdExactCover<BitsetType>::solveSubtree(const std::vector<unsigned>& prefix,
                                              SolutionCallback callback, std::stop_token stop,
                                              std::atomic<uint64_t>& iterations) const {
  if (rows.empty() || required_list.empty()) return;
  SearchContext ctx = makeContext(prefix.size());
  BitsetType covered;
  for (unsigned i = 0; i < prefix.size(); i++) {
    const auto it = node_rows.find(prefix[i]);
    if (it == node_rows.end() || it->second >= rows.size()) return;
    const Row& row = rows[it->second];
    if (!is_disjoint_scalar(row.bits, covered)) return;
    covered |= row.bits;
    placeRow(i, row, ctx);
  }
  search(prefix.size(), covered, ctx, callback, stop, iterations);
  flushIterations(ctx, iterations);
}

// Records the row at this depth and prepares depth + 1. The list at this depth is left unchanged,
// because the caller is still looping over it. The placed row shares its columns with the mask and
// so drops out of the kept list itself.
template <class BitsetType>
void SimdExactCover<BitsetType>::placeRow(unsigned depth, const Row& row,
                                          SearchContext& ctx) const {
  // Reporting a solution cuts the vector to that solution's depth, so a deeper placement
  // afterwards may have to grow it again.
  if (ctx.solution.size() <= depth) ctx.solution.resize(depth + 1);
  ctx.solution[depth] = row.id;
  std::vector<uint32_t>& kept = ctx.candidates[depth + 1];
  if constexpr (SLICED_COUNTS) {
    // Bit-sliced counts of the kept rows cost less than listing the dropped ones.
    withFilterForm([&](auto form) { writeKept<decltype(form)::value>(ctx.candidates[depth], row.bits, kept, 0); });
  } else {
    // The dropped list is one buffer for all depths. It is valid just until deriveCounts below has
    // used it, as the next placement overwrites it.
    withFilterForm([&](auto form) {
      splitRows<decltype(form)::value>(ctx.candidates[depth], row.bits, kept, ctx.dropped);
    });
  }
  deriveCounts(depth, ctx);
}

template <class BitsetType>
template <int step>
void SimdExactCover<BitsetType>::addCounts(const std::vector<unsigned>& list,
                                           std::vector<uint32_t>& counts) const {
  const uint32_t* starts = column_starts.data();
  const uint32_t* columns = flat_columns.data();
  uint32_t* count = counts.data();
  for (unsigned r : list) {
    // Bounds in locals: the counts could alias them, and would force a reload per column.
    const uint32_t* column = columns + starts[r];
    const uint32_t* end = columns + starts[r + 1];
    // With step -1 the unsigned addition wraps and so subtracts: 3 + 4294967295 gives 2.
    for (; column != end; column++) count[*column] += step;
  }
}

template <class BitsetType>
void SimdExactCover<BitsetType>::deriveCounts(unsigned depth, SearchContext& ctx) const {
  const std::vector<uint32_t>& kept = ctx.candidates[depth + 1];
  if (kept.empty()) return;  // the search reads no counts below an empty list
  ColumnCounts& next = ctx.counts[depth + 1];
  // Of 100 parent rows with 80 kept, the 20 dropped ones are subtracted from a copy of the
  // parent's counts; with 20 kept, those 20 are counted afresh. This branch must agree with the
  // one in placeRow, which fills the dropped list only when the counts are not sliced.
  if constexpr (SLICED_COUNTS) {
    countRows(kept, next);
  } else if (ctx.dropped.size() < kept.size()) {
    // The parent's counts less the dropped rows are the kept rows' counts:
    // the shorter of the two lists is walked.
    next = ctx.counts[depth];
    addCounts<-1>(ctx.dropped, next);
  } else {
    countRows(kept, next);
  }
}

template <class BitsetType>
void SimdExactCover<BitsetType>::countRows(const std::vector<unsigned>& list, ColumnCounts& counts) const {
  if constexpr (SLICED_COUNTS) {
    counts.reserveFor(rows.size());
    // The index rows.size() passed here is that of the empty row behind the real ones.
    counts.assignSum(packed_rows.data(), list.data(), list.size(), rows.size(), use_avx2);
  } else {
    counts.assign(num_columns, 0);
    addCounts<1>(list, counts);
  }
}

// Tallies steps in the context and adds them to the shared counter a batch at a time, which spares
// an atomic operation per step. The equality test suffices because the difference grows by one per
// call and returns to 0 at each flush. Relaxed order is enough for a plain tally.
template <class BitsetType>
void SimdExactCover<BitsetType>::countIteration(SearchContext& ctx,
                                                std::atomic<uint64_t>& iterations) const {
  ctx.iterations++;
  if (ctx.iterations - ctx.flushed == assembler_c::engineFlushBatch) {
    iterations.fetch_add(assembler_c::engineFlushBatch, std::memory_order_relaxed);
    ctx.flushed += assembler_c::engineFlushBatch;
  }
}

template <class BitsetType>
void SimdExactCover<BitsetType>::flushIterations(SearchContext& ctx,
                                                 std::atomic<uint64_t>& iterations) {
  if (ctx.iterations == ctx.flushed) return;
  iterations.fetch_add(ctx.iterations - ctx.flushed, std::memory_order_relaxed);
  ctx.flushed = ctx.iterations;
}

// Candidate lists only shrink on the way down, so an open optional column without a candidate
// stays a hole in the whole subtree. With a budget of 1, two such columns end the branch.
template <class BitsetType>
bool SimdExactCover<BitsetType>::tooManyHoles(const BitsetType& covered, const ColumnCounts& counts) const {
  unsigned holes = 0;
  if constexpr (SLICED_COUNTS) {
    if (optional_list.empty()) return false;
    BitsetType uncounted, once;
    counts.scarceColumns(uncounted, once);
    for (unsigned w = 0; w < BitsetType::NUM_WORDS; w++)
      holes += std::popcount(optional_columns.words[w] & ~covered.words[w] & uncounted.words[w]);
    return holes > allowed_holes;
  } else {
    for (unsigned c : optional_list)
      if (!covered.test(c) && counts[c] == 0 && ++holes > allowed_holes) return true;
    return false;
  }
}

template <class BitsetType>
bool SimdExactCover<BitsetType>::chooseColumn(const BitsetType& covered, const ColumnCounts& counts,
                                              unsigned& chosen) const {
  if constexpr (SLICED_COUNTS)
    return chooseSlicedColumn(covered, counts, chosen);
  else
    return chooseWalkedColumn(covered, counts, chosen);
}

// Takes the first column with the least count, ties going to the earlier one: counts 4, 2, 2
// choose the second column. A count of 0 is a dead end and returns false; a count of 1 stops the
// walk, so a 0 further on shows up at a later depth. The value of chosen means something only when
// the result is true.
template <class BitsetType>
bool SimdExactCover<BitsetType>::chooseWalkedColumn(const BitsetType& covered, const std::vector<uint32_t>& counts,
                                                    unsigned& chosen) const {
  bool found = false, dead = false;
  uint32_t best = 0;
  // Answers whether the walk goes on.
  auto consider = [&](unsigned c) {
    const uint32_t count = counts[c];
    if (count == 0) {
      dead = true;
      return false;
    }
    if (!found || count < best) {
      found = true;
      best = count;
      chosen = c;
      if (count == 1) return false;
    }
    return true;
  };
  // Clearing the lowest set bit with open & (open - 1) visits the columns upwards; bit 6 of word 1
  // is column 1 * 64 + 6 = 70.
  if (required_ascending) {
    // The list's own order is ascending: its open columns are the set bits.
    for (unsigned w = 0; w < BitsetType::NUM_WORDS; w++)
      for (uint64_t open = listed_required.words[w] & ~covered.words[w]; open != 0; open &= open - 1)
        if (!consider(w * 64 + __builtin_ctzll(open))) return !dead;
  } else {
    for (unsigned c : required_list)
      if (!covered.test(c) && !consider(c)) return !dead;
  }
  return found;
}

template <class BitsetType>
bool SimdExactCover<BitsetType>::chooseSlicedColumn(const BitsetType& covered,
                                                    const SlicedCounts<BitsetType::NUM_WORDS>& counts,
                                                    unsigned& chosen) const {
  // The walk stops at the first open column counted once or never: a dead
  // end at a column never counted, else that column. Without one it takes
  // the first column of the least count.
  BitsetType open, decisive, never, once;
  counts.scarceColumns(never, once);
  for (unsigned w = 0; w < BitsetType::NUM_WORDS; w++) {
    open.words[w] = listed_required.words[w] & ~covered.words[w];
    decisive.words[w] = open.words[w] & (never.words[w] | once.words[w]);
  }
  unsigned first;
  // Order matters here: with a once-counted column ahead of a never-counted one, the first is
  // chosen, just as chooseWalkedColumn would do. Both forms must keep the same stopping rule to
  // search the same tree.
  if (firstInWalk(decisive, first)) {
    if (never.test(first)) return false;
    chosen = first;
    return true;
  }
  return firstInWalk(counts.least(open), chosen);
}

// Finds the member of the set that comes first in the order of required_list. For an ascending
// list that is the lowest set bit, so the list need not be read. An empty set gives false and
// leaves column untouched.
template <class BitsetType>
bool SimdExactCover<BitsetType>::firstInWalk(const BitsetType& set, unsigned& column) const {
  if (required_ascending) {
    for (unsigned w = 0; w < BitsetType::NUM_WORDS; w++)
      if (set.words[w] != 0) {
        column = w * 64 + __builtin_ctzll(set.words[w]);
        return true;
      }
    return false;
  }
  for (unsigned c : required_list)
    if (set.test(c)) {
      column = c;
      return true;
    }
  return false;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::search(unsigned depth, const BitsetType& covered,
                                        SearchContext& ctx, SolutionCallback& callback,
                                        const std::stop_token& stop,
                                        std::atomic<uint64_t>& iterations) const {
  if (stop.stop_requested()) return;
  countIteration(ctx, iterations);
  // Must come before the test for empty candidates: the row that completes a cover often leaves no
  // row that fits, and the solution would be lost.
  if (covered.containsAll(required_columns)) {
    ctx.solution.resize(depth);
    // Brings the shared counter up to date before the callback runs.
    flushIterations(ctx, iterations);
    callback(ctx.solution);
    return;
  }
  const std::vector<uint32_t>& candidates = ctx.candidates[depth];
  if (candidates.empty()) return;
  const ColumnCounts& counts = ctx.counts[depth];
  if (tooManyHoles(covered, counts)) return;
  unsigned column;
  if (!chooseColumn(covered, counts, column)) return;
  const unsigned word = column / 64;
  const uint64_t bit = uint64_t(1) << (column % 64);
  // Every cover below this point holds exactly one row with the chosen column, so trying these
  // rows in turn misses no cover and reaches no set of rows twice.
  for (uint32_t r : candidates) {
    if (!(packed_rows[r].bits.words[word] & bit)) continue;
    const Row& row = rows[r];
    placeRow(depth, row, ctx);
    search(depth + 1, covered | row.bits, ctx, callback, stop, iterations);
    if (stop.stop_requested()) return;
  }
}

// Turns the run-time flags into a compile-time constant, so the choice is made once per filtered
// list and not per row. Sets of 4 words fill just half a 512-bit register and therefore never take
// that form.
template <class BitsetType>
template <class Form>
void SimdExactCover<BitsetType>::withFilterForm(Form form) const {
  if constexpr (BitsetType::NUM_WORDS >= 8) {
    if (use_avx512) return form(std::integral_constant<FilterForm, FilterForm::avx512>());
  }
  if (use_avx2) return form(std::integral_constant<FilterForm, FilterForm::avx2>());
  form(std::integral_constant<FilterForm, FilterForm::scalar>());
}

// Passes each candidate to keep along with whether it is disjoint from the mask. The functor is
// taken by value and gathers its totals in itself, so callers must read them from the returned
// one.
template <class BitsetType>
template <typename SimdExactCover<BitsetType>::FilterForm form, class Keep>
Keep SimdExactCover<BitsetType>::testRows(const std::vector<unsigned>& candidates, const BitsetType& mask,
                                          Keep keep) const {
  if constexpr (form == FilterForm::avx512)
    return filterDisjointAvx512(packed_rows.data(), candidates, mask, anyRow, keep);
  else if constexpr (form == FilterForm::avx2)
    return filterDisjointAvx2(packed_rows.data(), candidates, mask, anyRow, keep);
  for (unsigned r : candidates) keep(r, disjointScalar(mask, packed_rows[r]));
  return keep;
}

template <class BitsetType>
template <typename SimdExactCover<BitsetType>::FilterForm form>
void SimdExactCover<BitsetType>::writeKept(const std::vector<unsigned>& candidates, const BitsetType& mask,
                                           std::vector<unsigned>& out, size_t from) const {
  // Makes room for the case that every candidate is kept, then cuts to what was written: from 2
  // with 10 candidates and 4 kept, the size goes to 12 and then 6. The data pointer is taken after
  // growing, which may move the buffer. Since candidates is read after that, out must be a
  // different vector.
  out.resize(from + candidates.size());
  out.resize(from + testRows<form>(candidates, mask, KeptRows{out.data() + from}).numKept);
}

template <class BitsetType>
template <typename SimdExactCover<BitsetType>::FilterForm form>
void SimdExactCover<BitsetType>::splitRows(const std::vector<unsigned>& candidates, const BitsetType& mask,
                                           std::vector<unsigned>& kept, std::vector<unsigned>& dropped) const {
  // Either list may receive all the rows, so both get full length first; 10 candidates might end
  // as 7 kept and 3 dropped.
  kept.resize(candidates.size());
  dropped.resize(candidates.size());
  const KeptAndDroppedRows split =
      testRows<form>(candidates, mask, KeptAndDroppedRows{kept.data(), dropped.data()});
  kept.resize(split.numKept);
  dropped.resize(split.numDropped);
}

// Appends to what out already holds, unlike placeRow, which starts writing at 0.
template <class BitsetType>
void SimdExactCover<BitsetType>::filterRows(const std::vector<unsigned>& candidates,
                                            const BitsetType& mask,
                                            std::vector<unsigned>& out) const {
  withFilterForm([&](auto form) { writeKept<decltype(form)::value>(candidates, mask, out, out.size()); });
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsScalar(const std::vector<unsigned>& candidates,
                                                  const BitsetType& mask,
                                                  std::vector<unsigned>& out) const {
  writeKept<FilterForm::scalar>(candidates, mask, out, out.size());
}

// Runs the AVX2 form without looking at use_avx2, so the caller must know that the processor has
// it. The same goes for filterRowsAvx512, which uses the AVX2 form for sets of 4 words.
template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsAvx2(const std::vector<unsigned>& candidates,
                                                const BitsetType& mask,
                                                std::vector<unsigned>& out) const {
  writeKept<FilterForm::avx2>(candidates, mask, out, out.size());
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsAvx512(const std::vector<unsigned>& candidates,
                                                  const BitsetType& mask,
                                                  std::vector<unsigned>& out) const {
  if constexpr (BitsetType::NUM_WORDS >= 8)
    writeKept<FilterForm::avx512>(candidates, mask, out, out.size());
  else
    filterRowsAvx2(candidates, mask, out);
}

ZARVIX_INSTANTIATE_SIMD_WIDTHS(SimdExactCover);

// Picks the narrowest set that fits: 300 columns get 8 words, or 512 bits. Above 512 * 64 = 32768
// columns the widest engine is still chosen, and the assertion in its constructor does not hold.
std::unique_ptr<ISimdExactCover> createSimdExactCover(unsigned num_columns, unsigned num_pieces) {
  return makeSimdEngine<SimdExactCover, ISimdExactCover>(num_columns, num_pieces);
}
