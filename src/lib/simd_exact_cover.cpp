#include "simd_exact_cover.h"

#include "assembler.h"
#include "simd_filter.h"
#include "vector_kernels.h"

#include <algorithm>

namespace {

// Every row passes to the bit test: the engine has no other test.
constexpr auto anyRow = [](unsigned, const auto&) { return true; };

}  // namespace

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
  required_list.push_back(col);
}

template <class BitsetType>
void SimdExactCover<BitsetType>::setRequiredColumns(const BitsetType& columns) {
  required_columns = columns;
  required_list.clear();
  for (unsigned bit = 0; bit < num_columns; bit++)
    if (required_columns.test(bit)) required_list.push_back(bit);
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
  row.columns = columns;
  const uint32_t index = rows.size();
  rows.push_back(std::move(row));
  node_rows[id] = index;
  return index;
}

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
  ctx.candidates.resize(levels);
  ctx.solution.assign(num_pieces, 0);
  ctx.counts.assign(num_columns, 0);
  std::vector<uint32_t>& root = ctx.candidates[0];
  root.resize(rows.size());
  for (uint32_t r = 0; r < rows.size(); r++) root[r] = r;
  return ctx;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::solve(SolutionCallback callback, std::stop_token stop,
                                       std::atomic<uint64_t>& iterations) const {
  if (rows.empty() || required_list.empty()) return;
  SearchContext ctx = makeContext(0);
  search(0, BitsetType(), ctx, callback, stop, iterations);
  flushIterations(ctx, iterations);
}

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

template <class BitsetType>
void SimdExactCover<BitsetType>::placeRow(unsigned depth, const Row& row,
                                          SearchContext& ctx) const {
  if (ctx.solution.size() <= depth) ctx.solution.resize(depth + 1);
  ctx.solution[depth] = row.id;
  std::vector<uint32_t>& next = ctx.candidates[depth + 1];
  next.clear();
  filterRows(ctx.candidates[depth], row.bits, next);
}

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

template <class BitsetType>
bool SimdExactCover<BitsetType>::tooManyHoles(const BitsetType& covered,
                                              const SearchContext& ctx) const {
  unsigned holes = 0;
  for (unsigned c : optional_list)
    if (!covered.test(c) && ctx.counts[c] == 0 && ++holes > allowed_holes) return true;
  return false;
}

template <class BitsetType>
bool SimdExactCover<BitsetType>::chooseColumn(const BitsetType& covered, const SearchContext& ctx,
                                              unsigned& chosen) const {
  bool found = false;
  uint32_t best = 0;
  for (unsigned c : required_list) {
    if (covered.test(c)) continue;
    const uint32_t count = ctx.counts[c];
    if (count == 0) return false;
    if (!found || count < best) {
      found = true;
      best = count;
      chosen = c;
      if (count == 1) break;
    }
  }
  return found;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::search(unsigned depth, const BitsetType& covered,
                                        SearchContext& ctx, SolutionCallback& callback,
                                        const std::stop_token& stop,
                                        std::atomic<uint64_t>& iterations) const {
  if (stop.stop_requested()) return;
  countIteration(ctx, iterations);
  if (covered.containsAll(required_columns)) {
    ctx.solution.resize(depth);
    flushIterations(ctx, iterations);
    callback(ctx.solution);
    return;
  }
  const std::vector<uint32_t>& candidates = ctx.candidates[depth];
  if (candidates.empty()) return;
  std::fill(ctx.counts.begin(), ctx.counts.end(), 0);
  for (uint32_t r : candidates)
    for (uint32_t c : rows[r].columns) ctx.counts[c]++;
  if (tooManyHoles(covered, ctx)) return;
  unsigned column;
  if (!chooseColumn(covered, ctx, column)) return;
  for (uint32_t r : candidates) {
    const Row& row = rows[r];
    if (!row.bits.test(column)) continue;
    placeRow(depth, row, ctx);
    search(depth + 1, covered | row.bits, ctx, callback, stop, iterations);
    if (stop.stop_requested()) return;
  }
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRows(const std::vector<unsigned>& candidates,
                                            const BitsetType& mask,
                                            std::vector<unsigned>& out) const {
  if constexpr (BitsetType::NUM_WORDS >= 8) {
    if (use_avx512) return filterRowsAvx512(candidates, mask, out);
  }
  if (use_avx2) return filterRowsAvx2(candidates, mask, out);
  filterRowsScalar(candidates, mask, out);
}

template <class BitsetType>
template <class Kernel>
void SimdExactCover<BitsetType>::appendKept(const std::vector<unsigned>& candidates,
                                            std::vector<unsigned>& out, Kernel kernel) const {
  // The kernels write into room made in advance: a call per kept index
  // would cost more than the test itself.
  const size_t base = out.size();
  out.resize(base + candidates.size());
  out.resize(base + kernel(out.data() + base));
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsScalar(const std::vector<unsigned>& candidates,
                                                  const BitsetType& mask,
                                                  std::vector<unsigned>& out) const {
  appendKept(candidates, out, [&](unsigned* to) {
    size_t kept = 0;
    for (unsigned r : candidates) {
      to[kept] = r;
      kept += is_disjoint_scalar(mask, rows[r].bits);
    }
    return kept;
  });
}

template <class BitsetType>
template <bool wide>
size_t SimdExactCover<BitsetType>::keptDisjoint(const std::vector<unsigned>& candidates, const BitsetType& mask,
                                                unsigned* to) const {
  size_t kept = 0;
  // Every index is written and only the kept ones counted: no branch.
  auto keep = [&](unsigned r, bool disjoint) {
    to[kept] = r;
    kept += disjoint;
  };
  if constexpr (wide)
    filterDisjointAvx512(rows.data(), candidates, mask, anyRow, keep);
  else
    filterDisjointAvx2(rows.data(), candidates, mask, anyRow, keep);
  return kept;
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsAvx2(const std::vector<unsigned>& candidates,
                                                const BitsetType& mask,
                                                std::vector<unsigned>& out) const {
  appendKept(candidates, out,
             [&](unsigned* to) { return keptDisjoint<false>(candidates, mask, to); });
}

template <class BitsetType>
void SimdExactCover<BitsetType>::filterRowsAvx512(const std::vector<unsigned>& candidates,
                                                  const BitsetType& mask,
                                                  std::vector<unsigned>& out) const {
  if constexpr (BitsetType::NUM_WORDS >= 8)
    appendKept(candidates, out,
               [&](unsigned* to) { return keptDisjoint<true>(candidates, mask, to); });
  else
    filterRowsAvx2(candidates, mask, out);
}

ZARVIX_INSTANTIATE_SIMD_WIDTHS(SimdExactCover);

std::unique_ptr<ISimdExactCover> createSimdExactCover(unsigned num_columns, unsigned num_pieces) {
  return makeSimdEngine<SimdExactCover, ISimdExactCover>(num_columns, num_pieces);
}
