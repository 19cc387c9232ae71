#ifndef ZARVIX_SIMD_EXACT_COVER_H
#define ZARVIX_SIMD_EXACT_COVER_H

#include "simd_bitset.h"
#include "simd_sliced_counts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <unordered_map>
#include <vector>

/* The bitset exact-cover engines, reached through this interface whatever
 * their width. An engine knows columns (required: covered exactly once;
 * optional: at most once), a hole budget and rows named by the caller's node
 * ids; it reports each exact cover as the ids of its rows in the order the
 * search chose them. Filling must end before the first search; searches only
 * read the engine, so several threads may search one engine at once.
 */
class ISimdExactCover {
public:
  using SolutionCallback = std::function<bool(const std::vector<uint32_t>&)>;

  virtual ~ISimdExactCover() = default;

  virtual void setRequiredColumn(unsigned col) = 0;
  virtual void setOptionalColumn(unsigned col) = 0;
  virtual void setHoleBudget(unsigned budget) = 0;
  virtual uint32_t addRow(unsigned id, unsigned piece, const std::vector<unsigned>& columns) = 0;
  virtual void registerNodeAlias(unsigned node, unsigned row) = 0;

  /* Searches the whole tree; returns when it is exhausted or stop is
   * requested. Search nodes are added to `iterations`.
   */
  virtual void solve(SolutionCallback callback, std::stop_token stop,
                     std::atomic<uint64_t>& iterations) const = 0;

  /* Replays the prefix of node ids, then searches the subtree below it. A
   * prefix with an unknown id or overlapping rows reports nothing.
   */
  virtual void solveSubtree(const std::vector<unsigned>& prefix, SolutionCallback callback,
                            std::stop_token stop, std::atomic<uint64_t>& iterations) const = 0;

  virtual uint32_t getNumRows() const = 0;
  virtual uint32_t getNumColumns() const = 0;
  virtual uint32_t getNumPieces() const = 0;
};

template <class BitsetType>
class SimdExactCover : public ISimdExactCover {
public:
  struct Row {
    BitsetType bits;
    uint32_t id;
    uint32_t piece;
  };

  /* A row's bits alone, without the padding of a BitsetType: the array the
   * row filter and the counts read.
   */
  struct PackedRow {
    struct {
      alignas(BitsetType::NUM_WORDS >= 8 ? 64 : 32) uint64_t words[BitsetType::NUM_WORDS];
    } bits;
  };

  // Narrow rows are counted bit-sliced, wider ones column by column.
  static constexpr bool SLICED_COUNTS = BitsetType::NUM_WORDS == 4;
  using ColumnCounts =
      std::conditional_t<SLICED_COUNTS, SlicedCounts<BitsetType::NUM_WORDS>, std::vector<uint32_t>>;

  /* The state of one solve or solveSubtree call. */
  struct SearchContext {
    std::vector<std::vector<uint32_t>> candidates;
    std::vector<uint32_t> solution;
    // Per depth, per column, the candidates of that depth that cover the
    // column, allocated when the search first reaches the depth. Counts per
    // column are derived from the parent's as the rows are filtered;
    // bit-sliced ones are summed over the kept rows.
    std::vector<ColumnCounts> counts;
    // The candidates the last filter dropped, where counts are per column.
    std::vector<uint32_t> dropped;
    uint64_t iterations = 0;
    uint64_t flushed = 0;
  };

  uint32_t num_columns;
  uint32_t num_pieces;
  BitsetType required_columns;
  BitsetType optional_columns;
  std::vector<uint32_t> optional_list;
  uint32_t allowed_holes;
  std::vector<Row> rows;
  std::vector<uint32_t> required_list;
  // The columns of required_list as bits, and whether the list ascends: the
  // column choice then walks the bits instead of the list.
  BitsetType listed_required;
  bool required_ascending = true;
  std::unordered_map<uint32_t, uint32_t> node_rows;
  // Every row's columns back to back, row r's from column_starts[r] to
  // column_starts[r + 1]: the counts read them without a pointer per row.
  std::vector<uint32_t> flat_columns;
  std::vector<uint32_t> column_starts{0};
  // The bits of every row, and behind them one row of none.
  std::vector<PackedRow> packed_rows{PackedRow{}};
  // The row filter's vector forms; chosen once, at construction.
  bool use_avx2;
  bool use_avx512;

  SimdExactCover(unsigned num_columns, unsigned num_pieces);

  void setRequiredColumn(unsigned col) override;
  void setRequiredColumns(const BitsetType& columns);
  void setOptionalColumn(unsigned col) override;
  void setHoleBudget(unsigned budget) override;
  uint32_t addRow(unsigned id, unsigned piece, const std::vector<unsigned>& columns) override;
  void registerNodeAlias(unsigned node, unsigned row) override;

  void solve(SolutionCallback callback, std::stop_token stop,
             std::atomic<uint64_t>& iterations) const override;
  void solveSubtree(const std::vector<unsigned>& prefix, SolutionCallback callback,
                    std::stop_token stop, std::atomic<uint64_t>& iterations) const override;

  uint32_t getNumRows() const override { return rows.size(); }
  uint32_t getNumColumns() const override { return num_columns; }
  uint32_t getNumPieces() const override { return num_pieces; }

  /* One search node at `depth` over the candidates of that depth. */
  void search(unsigned depth, const BitsetType& covered, SearchContext& ctx,
              SolutionCallback& callback, const std::stop_token& stop,
              std::atomic<uint64_t>& iterations) const;

  /* Appends to `out`, in their order, the candidates whose bits share no bit
   * with `mask`. The three forms give the same result.
   */
  void filterRows(const std::vector<unsigned>& candidates, const BitsetType& mask,
                  std::vector<unsigned>& out) const;
  void filterRowsScalar(const std::vector<unsigned>& candidates, const BitsetType& mask,
                        std::vector<unsigned>& out) const;
  void filterRowsAvx2(const std::vector<unsigned>& candidates, const BitsetType& mask,
                      std::vector<unsigned>& out) const;
  /* Width 4 has no 512-bit form: it forwards to the AVX2 form. */
  void filterRowsAvx512(const std::vector<unsigned>& candidates, const BitsetType& mask,
                        std::vector<unsigned>& out) const;

  /* Adds what the context counted and has not yet added to `iterations`. */
  static void flushIterations(SearchContext& ctx, std::atomic<uint64_t>& iterations);

private:
  enum class FilterForm { scalar, avx2, avx512 };

  /* Calls form(std::integral_constant<FilterForm, F>) with the form chosen
   * at construction; width 4 has no 512-bit form.
   */
  template <class Form>
  void withFilterForm(Form form) const;
  /* Tells keep(r, disjoint), for every candidate r in order, whether its
   * bits miss every bit of the mask; returns keep.
   */
  template <FilterForm form, class Keep>
  Keep testRows(const std::vector<unsigned>& candidates, const BitsetType& mask, Keep keep) const;
  /* Writes to `out` from index `from` on, in their order, the candidates
   * that miss the mask, and ends it behind them.
   */
  template <FilterForm form>
  void writeKept(const std::vector<unsigned>& candidates, const BitsetType& mask, std::vector<unsigned>& out,
                 std::size_t from) const;
  /* Replaces `kept` with the candidates that miss the mask and `dropped`
   * with the others, both in candidate order.
   */
  template <FilterForm form>
  void splitRows(const std::vector<unsigned>& candidates, const BitsetType& mask, std::vector<unsigned>& kept,
                 std::vector<unsigned>& dropped) const;
  /* Adds `step` to the counts of every column of each listed row. */
  template <int step>
  void addCounts(const std::vector<unsigned>& list, std::vector<uint32_t>& counts) const;
  /* The counts of depth + 1, once its candidates were filtered from depth's. */
  void deriveCounts(unsigned depth, SearchContext& ctx) const;
  /* The counts of the listed rows. */
  void countRows(const std::vector<unsigned>& list, ColumnCounts& counts) const;
  /* A context for a search whose first `prefixLength` rows are given. */
  SearchContext makeContext(std::size_t prefixLength) const;
  void countIteration(SearchContext& ctx, std::atomic<uint64_t>& iterations) const;
  bool tooManyHoles(const BitsetType& covered, const ColumnCounts& counts) const;
  /* The required column to branch on; false for a dead end. */
  bool chooseColumn(const BitsetType& covered, const ColumnCounts& counts, unsigned& chosen) const;
  /* chooseColumn walking the columns' counts in the required list's order. */
  bool chooseWalkedColumn(const BitsetType& covered, const std::vector<uint32_t>& counts, unsigned& chosen) const;
  /* chooseColumn on bit-sliced counts: the walk's answer read from column sets. */
  bool chooseSlicedColumn(const BitsetType& covered, const SlicedCounts<BitsetType::NUM_WORDS>& counts,
                          unsigned& chosen) const;
  /* The first column of `set` in the order chooseColumn walks them. */
  bool firstInWalk(const BitsetType& set, unsigned& column) const;
  void placeRow(unsigned depth, const Row& row, SearchContext& ctx) const;
};

ZARVIX_DECLARE_SIMD_WIDTHS(SimdExactCover);

/* A new engine of the smallest width that holds `num_columns` columns
 * (simdWordsForColumns), for `num_pieces` pieces.
 */
std::unique_ptr<ISimdExactCover> createSimdExactCover(unsigned num_columns, unsigned num_pieces);

#endif
