#ifndef ZARVIX_SIMD_HUANG_COVER_H
#define ZARVIX_SIMD_HUANG_COVER_H

#include "simd_bitset.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <unordered_map>
#include <vector>

class ThreadBudget;

/* The bitset engines of the bounded cover search, reached through this
 * interface whatever their width. Columns carry a minimum and a maximum;
 * voxel columns live in the rows' bit sets, part columns and the range
 * column in short lists of amounts. Loading ends before the first search;
 * searches only read the engine, so several threads may search it at once.
 */
class ISimdHuangCover {
public:
  /* Receives the node ids of one solution; the engines ignore the answer. */
  using SolutionCallback = std::function<bool(const std::vector<uint32_t>&)>;

  virtual ~ISimdHuangCover() = default;

  virtual void setColumnBounds(uint32_t col, uint32_t min_w, uint32_t max_w, bool is_voxel, bool is_piece,
                               bool is_range, bool is_hole) = 0;
  virtual void setHoles(uint32_t holes) = 0;
  virtual uint32_t addRow(uint32_t node, uint32_t pieceIndex, uint32_t pieceColumn, uint32_t orderKey,
                          uint32_t rangeWeight, const std::vector<uint32_t>& columns,
                          const std::vector<uint32_t>& amounts) = 0;
  virtual void registerNodeAlias(uint32_t node, uint32_t row) = 0;

  /* Searches the whole tree on the calling thread until it is exhausted or
   * stop is requested; search nodes are added to `iterations`.
   */
  virtual void solve(SolutionCallback callback, std::stop_token stop, std::atomic<uint64_t>& iterations) const = 0;
  /* Replays `prefix` over the rows not named in `excluded`, then searches below it. */
  virtual void solveSubtree(const std::vector<uint32_t>& prefix, const std::vector<uint32_t>& excluded,
                            SolutionCallback callback, std::stop_token stop,
                            std::atomic<uint64_t>& iterations) const = 0;
  /* Searches subtree tasks on numThreads threads, the caller's included.
   * A fresh start cuts the tree; a resume rebuilds the tasks from
   * resumePrefixes. After a stop the starting prefixes of the tasks that did
   * not finish are appended to unfinishedPrefixes.
   */
  virtual void parallelSolve(uint32_t numThreads, SolutionCallback callback, std::stop_source& stopSource,
                             std::atomic<uint64_t>& iterationCounter, std::atomic<uint64_t>& totalTasks,
                             std::atomic<uint64_t>& finishedTasks, ThreadBudget* budget,
                             const std::vector<std::vector<uint32_t>>* resumePrefixes,
                             std::vector<std::vector<uint32_t>>* unfinishedPrefixes) const = 0;

  virtual uint32_t getNumRows() const = 0;
  virtual uint32_t getNumColumns() const = 0;
  virtual uint32_t getNumShapes() const = 0;
  /* "avx512", "avx2" or "scalar": the row filter in use. */
  virtual const char* activeKernel() const = 0;

  /* The bytes that the subtree tasks of a parallel solve may take together;
   * task generation cuts the tree less deeply when its tasks would need more.
   * Unlimited until set.
   */
  virtual void setTaskMemoryBudget(uint64_t bytes) = 0;
};

template <class B>
class alignas(64) SimdHuangCover : public ISimdHuangCover {
public:
  using BitsetType = B;

  struct ColumnBound {
    uint32_t min = 1;
    uint32_t max = 1;
    bool is_voxel = false;
    bool is_piece = false;
    bool is_range = false;
    bool is_hole = false;
  };

  struct Row {
    BitsetType bits;
    uint32_t node;
    uint32_t pieceIndex;
    uint32_t pieceColumn;
    uint32_t orderKey;
    uint32_t rangeWeight;
    std::vector<uint32_t> columns;
    std::vector<uint32_t> amounts;
  };

  /* The whole mutable state of one search. */
  struct SearchContext {
    BitsetType covered;
    std::vector<uint32_t> counts;
    std::vector<std::vector<uint32_t>> scratch_active_rows;
    std::vector<uint32_t> solution;
    std::vector<uint32_t> available;
    // Per depth, the sums of that depth's list while its branches run: each
    // child's sums are derived from them. Scratch, as is `dropped`: the rows
    // the last filter did not keep.
    std::vector<std::vector<uint32_t>> parent_available;
    std::vector<uint32_t> dropped;
    uint64_t iterations = 0;
    uint64_t flushed_iterations = 0;
  };

  /* One subtree: the search state at its root, `depth` rows chosen. */
  struct SubtreeTask {
    uint32_t depth = 0;
    SearchContext ctx;
  };

  uint32_t num_columns;
  uint32_t num_shapes;
  uint32_t min_pieces;
  uint32_t holes;
  uint32_t range_column;
  bool has_range;
  BitsetType required_columns;
  std::vector<ColumnBound> bounds;
  std::vector<Row> rows;
  std::vector<uint32_t> column_order;
  std::vector<uint32_t> holeColumns;
  std::unordered_map<uint32_t, uint32_t> node_rows;
  /* Every row's columns with their amounts back to back, row r's from
   * entry_starts[r] to entry_starts[r + 1]: the sums read them without a
   * pointer per row.
   */
  struct ColumnAmount {
    uint32_t column;
    uint32_t amount;
  };
  std::vector<ColumnAmount> flat_entries;
  std::vector<uint32_t> entry_starts{0};
  /* Every row's bits again, back to back for the vector filter, the sums
   * and the branch loop: at the narrowest width 32 bytes a row, where the
   * rows lie 192 bytes apart.
   */
  struct DenseBits {
    alignas(BitsetType::NUM_WORDS >= 8 ? 64 : 32) uint64_t words[BitsetType::NUM_WORDS];
  };
  struct DenseRow {
    DenseBits bits;
  };
  std::vector<DenseRow> dense_rows;
  /* The entries that the rows' bits do not count, laid out the same way:
   * the vector sums count each voxel column once from the bits and add
   * these.
   */
  std::vector<ColumnAmount> rest_entries;
  std::vector<uint32_t> rest_starts{0};
  /* Nor do they count these, the amounts of each row's entries in its own
   * piece's column and in range_sum_column (the range column when the
   * first row came, else 0 with nothing in it).
   */
  struct OwnAmounts {
    uint32_t pieceColumn;  // 0 when the row has no entry there
    uint32_t piece;
    uint32_t range;
  };
  std::vector<OwnAmounts> own_amounts;
  uint32_t range_sum_column = 0;
  /* The words of the rows' bits that hold a set bit, from the first. */
  unsigned bit_words = 0;
  /* What the row filter's integer tests and the branch loop read of each
   * row, packed: the rows themselves hold these past their bits, on a
   * second cache line.
   */
  struct FilterKey {
    uint64_t pieceOrder;  // pieceIndex in the high half, orderKey in the low
    uint32_t rangeWeight;
    uint32_t pieceColumn;
  };
  std::vector<FilterKey> filter_keys;
  /* Rows first to first + count - 1. */
  struct RowRun {
    uint32_t first;
    uint32_t count;
  };
  /* While pieces_grouped holds, each piece's rows were added one after
   * another, and piece_rows holds their run by piece index: the rows that a
   * full piece bars are tested by index alone.
   */
  bool pieces_grouped = true;
  std::vector<RowRun> piece_rows;
  uint32_t max_range_weight = 0;
  bool use_avx2;
  bool use_avx512;
  uint64_t task_memory_budget;

  SimdHuangCover(uint32_t num_cols, uint32_t num_shapes);

  void setColumnBounds(uint32_t col, uint32_t min_w, uint32_t max_w, bool is_voxel, bool is_piece, bool is_range,
                       bool is_hole) override;
  void setHoles(uint32_t h) override { holes = h; }
  uint32_t addRow(uint32_t node, uint32_t pieceIndex, uint32_t pieceColumn, uint32_t orderKey,
                  uint32_t rangeWeight, const std::vector<uint32_t>& columns,
                  const std::vector<uint32_t>& amounts) override;
  void registerNodeAlias(uint32_t node, uint32_t row) override { node_rows[node] = row; }

  void solve(SolutionCallback callback, std::stop_token stop, std::atomic<uint64_t>& iterations) const override;
  void solveSubtree(const std::vector<uint32_t>& prefix, const std::vector<uint32_t>& excluded,
                    SolutionCallback callback, std::stop_token stop,
                    std::atomic<uint64_t>& iterations) const override;
  void parallelSolve(uint32_t numThreads, SolutionCallback callback, std::stop_source& stopSource,
                     std::atomic<uint64_t>& iterationCounter, std::atomic<uint64_t>& totalTasks,
                     std::atomic<uint64_t>& finishedTasks, ThreadBudget* budget,
                     const std::vector<std::vector<uint32_t>>* resumePrefixes,
                     std::vector<std::vector<uint32_t>>* unfinishedPrefixes) const override;

  uint32_t getNumRows() const override { return rows.size(); }
  uint32_t getNumColumns() const override { return num_columns; }
  uint32_t getNumShapes() const override { return num_shapes; }
  const char* activeKernel() const override;
  void setTaskMemoryBudget(uint64_t bytes) override { task_memory_budget = bytes; }

  /* The largest number of rows a solution can hold. */
  uint32_t searchDepthBound() const;

  /* The search. */
  void initContext(SearchContext& ctx) const;
  void search(unsigned depth, SearchContext& ctx, SolutionCallback& callback, const std::stop_token& stop,
              std::atomic<uint64_t>& counter) const;
  static void flushIterations(SearchContext& ctx, std::atomic<uint64_t>& counter);

  /* Appends to `out`, in the order of `active`, the rows that can follow the
   * chosen one, and replaces `dropped`, when given, with the others. The
   * three forms give the same lists.
   */
  void filterRows(const std::vector<uint32_t>& active, uint32_t chosen, const BitsetType& mask, uint32_t piece,
                  bool pieceFull, bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                  uint32_t rangeRemaining, std::vector<uint32_t>& out,
                  std::vector<uint32_t>* dropped = nullptr) const;
  void filterRowsAvx2(const std::vector<uint32_t>& active, uint32_t chosen, const BitsetType& mask,
                      uint32_t piece, bool pieceFull, bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                      uint32_t rangeRemaining, std::vector<uint32_t>& out,
                      std::vector<uint32_t>* dropped = nullptr) const;
  /* Width 4 has no 512-bit form: it forwards to the 256-bit one. */
  void filterRowsAvx512(const std::vector<uint32_t>& active, uint32_t chosen, const BitsetType& mask,
                        uint32_t piece, bool pieceFull, bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                        uint32_t rangeRemaining, std::vector<uint32_t>& out,
                        std::vector<uint32_t>* dropped = nullptr) const;

  /* Subtree tasks. */
  void generateTasks(uint32_t wanted, std::vector<SubtreeTask>& tasks) const;
  bool taskFromPrefix(const std::vector<uint32_t>& prefix, SubtreeTask& task) const;
  bool replayPrefix(const std::vector<uint32_t>& prefix, SearchContext& ctx) const;

private:
  void filterRowsScalar(const std::vector<uint32_t>& active, uint32_t chosen, const BitsetType& mask,
                        uint32_t piece, bool pieceFull, bool branchIsPiece, uint32_t orderKey, bool rangeActive,
                        uint32_t rangeRemaining, std::vector<uint32_t>& out,
                        std::vector<uint32_t>* dropped = nullptr) const;

  /* Sets the row's voxel bits and files its entries in flat_entries and,
   * for the vector sums, in rest_entries and own_amounts.
   */
  void fileEntries(Row& row);
  void notePieceRow(uint32_t pieceIndex, uint32_t index);
  /* Calls run(pass) with the integer tests of the row filter for these
   * arguments, in the cheapest form that gives its answers.
   */
  template <class Run>
  void withRowTests(uint32_t chosen, uint32_t piece, bool pieceFull, bool branchIsPiece, uint32_t orderKey,
                    bool rangeActive, uint32_t rangeRemaining, Run run) const;

  /* A context sized for this engine whose root list holds every row. */
  void rootContext(SearchContext& ctx) const;
  bool solutionFound(const SearchContext& ctx) const;
  void sumAvailable(const std::vector<uint32_t>& list, SearchContext& ctx) const;
  /* Adds sign times each listed row's amounts to `sums`. */
  template <int sign>
  void addEntries(const std::vector<uint32_t>& list, std::vector<uint32_t>& sums) const;
  template <int sign>
  void addRowEntries(uint32_t r, uint32_t* sums) const;
  /* The part of addEntries that own_amounts holds. */
  template <int sign>
  void addOwnAmounts(const std::vector<uint32_t>& list, uint32_t* sums) const;
  /* The sums of list depth + 1, just filtered from list depth. */
  void deriveAvailable(unsigned depth, SearchContext& ctx) const;
  /* search() below its entry: ctx.available already holds the sums of list depth. */
  void searchNode(unsigned depth, SearchContext& ctx, SolutionCallback& callback, const std::stop_token& stop,
                  std::atomic<uint64_t>& counter) const;
  uint32_t emptyHoles(const SearchContext& ctx, bool countAvailable) const;
  /* The column the search branches on; false when the node is a dead end. */
  bool chooseSearchColumn(const SearchContext& ctx, uint32_t& chosen) const;
  /* The same choice made over column_order, as task generation makes it;
   * false for a dead end, true with 0 when no column has a deficit.
   */
  bool chooseTaskColumn(const SearchContext& ctx, uint32_t& chosen) const;
  /* Whether row r can cover col, whose bound is b. */
  bool rowQualifies(uint32_t r, const ColumnBound& b, uint32_t col) const;
  bool rowFitsMaximums(uint32_t r, const SearchContext& ctx) const;
  void chooseRow(uint32_t r, SearchContext& ctx) const;
  void unchooseRow(uint32_t r, SearchContext& ctx) const;
  /* Builds list depth + 1 for the row at index r, chosen at depth. */
  void nextList(unsigned depth, uint32_t r, bool branchIsPieceColumn, SearchContext& ctx) const;
  /* Chooses in turn each row of list depth that can cover col, builds the
   * next list and calls descend(); stops when descend() answers false.
   */
  template <class Descend>
  void forEachBranch(unsigned depth, uint32_t col, SearchContext& ctx, Descend&& descend) const;

  void expandLevel(uint32_t depth, SearchContext& ctx, uint32_t target, std::vector<SubtreeTask>& tasks) const;
  void emitTask(uint32_t depth, const SearchContext& ctx, std::vector<SubtreeTask>& tasks) const;
  /* Keeps of a task only the list its search reads. */
  static void dropUnreadLists(SubtreeTask& task);
  static uint64_t taskBytes(const std::vector<SubtreeTask>& tasks);
};

ZARVIX_DECLARE_SIMD_WIDTHS(SimdHuangCover);

/* The number of tasks a fresh parallel run of the solver starts with, on
 * the linked matrix or on the engine: its tasks are never split again and
 * each holds a copy of the search state, so a few per thread suffice.
 */
inline uint32_t huangTaskTarget(uint32_t threads) { return std::max<uint32_t>(16, 4 * threads); }

/* A new engine of the smallest width that holds `num_cols` columns
 * (simdWordsForColumns).
 */
std::unique_ptr<ISimdHuangCover> createSimdHuangCover(uint32_t num_cols, uint32_t num_shapes);

#endif
