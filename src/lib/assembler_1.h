#ifndef ZARVIX_ASSEMBLER_1_H
#define ZARVIX_ASSEMBLER_1_H

#include "assembler.h"
#include "assertion.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stop_token>
#include <unordered_set>
#include <vector>

class assembly_c;
class ISimdHuangCover;
class mirrorInfo_c;
class problem_c;
class voxel_c;

/* The state of one level of the search's stacks: what the next step at that
 * level does. The numbers stand in saved positions and tasks.
 */
enum levelState : uint32_t {
  LEVEL_ENTER = 0,             // hole test, then the level's column or a column choice
  LEVEL_COLUMN_CHOSEN = 1,     // a column was chosen and taken out: put it back and leave
  LEVEL_COLUMN_FULFILLED = 2,  // searched deeper with the column's rows covered: now its rows
  LEVEL_FIRST_ROW = 3,         // take the first row of the level's column
  LEVEL_ADD_ROW = 4,           // add the row on top of rowStack, descend when the bounds allow
  LEVEL_ROW_ADDED = 5,         // searched deeper with the row: show the hidden rows, next row
  LEVEL_NEXT_ROW = 6,          // take the tried row away and hide it, try the next one
  LEVEL_EXHAUSTED = 7          // the column's rows are all tried: leave
};

/* The operations of one search over a bounded cover matrix, written once for
 * every owner of a copy of the links. S provides the links (left, right, up,
 * down, colCount, weight), the bounds (colMin, colMax, heaviestNode,
 * holeColumns, holes, firstRowNode) and the stacks (stateStack, nodeStack,
 * columnStack, rowStack, hiddenRowStack).
 *
 * A header node's colCount is the total weight still linked in its column
 * and its weight the amount the chosen rows have put into it; a row node's
 * colCount is its column and its weight the amount it puts there.
 */
template <class S>
class huangSearch_c {
public:
  static constexpr uint32_t NO_COLUMN = 0xffffffff;

  /* Bound tests of one column. */
  bool column_condition_fulfilled(uint32_t col) const;
  bool column_condition_fulfillable(uint32_t col) const;
  /* Every column of the header row can still meet its bounds. */
  bool open_column_conditions_fulfillable() const;

  /* The open column to branch on; NO_COLUMN for an empty header row. */
  uint32_t find_best_unclosed_column() const;

  void cover_column_rows(int col);
  void uncover_column_rows(int col);
  void cover_column_only(uint32_t col);
  void uncover_column_only(uint32_t col);
  void hiderow(int r);
  void unhiderow(int r);
  /* Hides, as one group on hiddenRowStack, the rows that no longer fit next to row. */
  void hiderows(uint32_t row);
  void unhiderows();

  /* Adds a row's amounts to its columns, or takes them away again. */
  void addRowWeights(uint32_t row);
  void removeRowWeights(uint32_t row);

  /* More hole columns are dead (closed or unreachable, and empty) than allowed. */
  bool tooManyHoles() const;

  /* One step of the search's state machine on the top level of the stacks.
   * The hooks H receive the events in which the owners differ: trace lines,
   * complete assemblies, progress bookkeeping and where a subtree is cut off.
   */
  template <class H>
  void step(H& hooks);

private:
  S& self() { return static_cast<S&>(*this); }
  const S& self() const { return static_cast<const S&>(*this); }

  template <class H>
  void leave(H& hooks);
  template <class H>
  void pushLevel(H& hooks, uint32_t state, uint32_t node);
  template <class H>
  void enterLevel(H& hooks, uint32_t node);
  template <class H>
  void enterColumnChoice(H& hooks);
  template <class H>
  void addRow(H& hooks, uint32_t node);
  template <class H>
  void nextRow(H& hooks);
};

/* The solver for problems with piece-count ranges, several identical pieces,
 * variable result cells with a hole allowance and colour rules: a search
 * over a bounded cover matrix whose columns carry a minimum and a maximum.
 *
 * Columns: one per part (bounds = the part's counts), one per filled or
 * variable result cell in cell order (bounds 1..1, or 0..1 for a variable
 * cell), and, when some part has a range, a range column bounding the total
 * volume of the ranged parts' pieces. A row is one placement: its piece node
 * in the part column, then one node per covered cell, then its volume in the
 * range column when its part is ranged.
 */
class assembler_1_c : public assembler_c, public huangSearch_c<assembler_1_c> {
public:
  /* One subtree of the search: the stacks at the subtree's root. */
  struct SubtreeTask_1 {
    std::vector<uint32_t> stateStack;
    std::vector<uint32_t> nodeStack;
    std::vector<uint32_t> columnStack;
    std::vector<uint32_t> rowStack;
    std::vector<uint32_t> hiddenRowStack;
  };

  /* Progress of one thread of a parallel run: the part of its current task done. */
  struct WorkerProgress {
    std::atomic<float> fraction{0.0f};
  };

  /* Where a row places its piece. */
  struct piecePosition {
    int32_t x, y, z;
    uint8_t transformation;
    uint32_t node;
    uint32_t part;
  };

  explicit assembler_1_c(const problem_c& problem);
  ~assembler_1_c() override;

  static bool canHandle(const problem_c& problem);

  errState createMatrix(bool dropMirror, bool keepRotations, bool complete) override;
  void reduce() override;
  void assemble(assembler_cb* cb) override;
  using assembler_c::assemble;
  void setNumThreads(unsigned n) override;
  uint32_t getRunThreads() const override;
  float getFinished() const override;
  bool stopped() const override { return !searchRunning.load(); }
  bool getPiecePlacementSupported() const override { return true; }
  uint32_t getPiecePlacementCount(unsigned piece) const override;
  uint32_t getPiecePlacement(unsigned node, int delta, unsigned piece, unsigned char* tran, int* x,
                             int* y, int* z) const override;
  void debug_step(unsigned long steps) override;
  std::unique_ptr<assembly_c> getAssembly() override;

  /* Matrix building. */
  uint32_t GenerateFirstRow(uint32_t columns);
  uint32_t AddPieceNode(uint32_t part, uint32_t trans, uint32_t x, uint32_t y, uint32_t z);
  void AddVoxelNode(uint32_t col, uint32_t piecenode);
  void AddRangeNode(uint32_t col, uint32_t piecenode, uint32_t weight);
  int prepare(bool rangeFlag, uint32_t rangeMin, uint32_t rangeMax);

  /* The placement of the row that holds node. */
  void getPieceInformation(uint32_t node, uint32_t& part, uint8_t& trans, int32_t& x, int32_t& y,
                           int32_t& z) const;
  /* Whether shape fits the result at offset (x, y, z). */
  bool canPlace(const voxel_c* shape, int32_t x, int32_t y, int32_t z) const;
  void checkForTransformedAssemblies(uint32_t pivot, std::unique_ptr<mirrorInfo_c> mirror);

  /* The serial search from the position on the stacks. */
  void iterative();
  /* Reports the assembly of the rows on rowStack. */
  void solution();
  /* The assembly of the rows in nodes, one node per placed piece. */
  std::unique_ptr<assembly_c> buildAssembly(const std::vector<uint32_t>& nodes) const;

  /* Progress levels of the serial search. */
  void pushFinished(uint32_t alternatives);
  void popFinished();

  bool willRunParallel(uint32_t threads) const;

  /* Saved search position. */
  errState setPosition(const char* text, const char* version) override;
  void save(xmlWriter_c& xml) const override;

  /* Bitset engine: whether it may run, building it, the serial search on it. */
  bool canUseSimd() const;
  std::unique_ptr<ISimdHuangCover> createSimdSolver() const;
  void simdSearch();

  /* Parallel search. */
  void parallelMultiSearch(unsigned threads);
  void generateSubtreeTasks(std::vector<SubtreeTask_1>& tasks, unsigned target, unsigned maxDepth);
  void generateTasksAtDepth(unsigned depth, std::vector<SubtreeTask_1>& tasks);
  /* The engine's solution callback of a parallel bitset run. */
  bool reportSimdSolution(const std::vector<uint32_t>& nodes, const std::stop_source& source);

  /* Matrix reduction. */
  uint32_t clumpify();
  void remove_row(uint32_t r);
  void remove_column(uint32_t col);

protected:
  friend class huangSearch_c<assembler_1_c>;
  friend class assemblerWorker_1;

  /* Receives the state machine's events during a serial run. */
  struct serialHooks;
  /* Receives the state machine's events while the tree is cut into tasks. */
  struct taskHooks;

  /* The search stands at its root, as right after a successful createMatrix. */
  bool atRoot() const;
  /* The serial search of one run, holding a slot of the callback's thread budget. */
  void serialRun(const std::stop_token& token);
  /* A copy of the current stop source's token, taken under the stop mutex. */
  std::stop_token currentStopToken() const;

  /* Matrix preparation helpers. */
  void choosePivot(uint8_t resultSym, uint32_t& pivotPart, uint32_t& pivotFirst) const;
  void findMirrorPairs(uint8_t resultSym, bool ranged, uint32_t pivotFirst);
  /* No orientation in seen is identical to shape. */
  bool isNewOrientation(const std::vector<std::unique_ptr<voxel_c>>& seen, const voxel_c* shape) const;
  /* Adds to seen the orientations that the result's rotations make of the
   * pivot part's orientation trans, so that they are skipped later.
   */
  void markPivotOrientations(std::vector<std::unique_ptr<voxel_c>>& seen, uint32_t part, uint32_t trans,
                             uint8_t resultSym) const;
  uint32_t partOfPiece(uint32_t piece) const;

  /* Reports an assembly of a parallel search under the report mutex;
   * false when the run is to end.
   */
  bool reportParallel(const std::vector<uint32_t>& nodes, const std::stop_token& token);
  /* Rows and further nodes of the matrix, as the bitset engine would load them. */
  void simdMatrixSize(uint64_t& rows, uint64_t& nodes) const;
  void parallelBitsetRun(unsigned threads, const std::stop_source& source);
  void parallelLinkedRun(unsigned threads, const std::stop_source& source);
  /* Keeps a stopped run's saved work for resuming, or clears all of it after a finished one. */
  void endParallelRun(bool stopped);
  /* Forgets the saved tasks and prefixes and the hashes of reported assemblies. */
  void dropSavedWork();
  /* Links as the run started, stacks at the root. */
  void resetToRunStart();
  /* Checks saved stacks against the matrix and, with apply, brings the links
   * into the state they describe. A task's stacks end in a level at LEVEL_ENTER.
   */
  bool replayStacks(const SubtreeTask_1& stacks, bool taskForm, bool apply);
  /* setPosition's three stages: read the text (flagged: it starts with the
   * parallel flag), check it against the matrix, then take it over; nothing
   * changes before the last.
   */
  struct SavedPosition;
  errState parsePosition(const char* text, bool flagged, SavedPosition& saved) const;
  errState validatePosition(SavedPosition& saved);
  void installPosition(SavedPosition& saved);
  /* A saved prefix names linked, distinct rows that keep every column within its maximum. */
  bool prefixFits(const std::vector<uint32_t>& prefix) const;

  /* Reduction steps. */
  uint32_t removeDominatedRows();
  uint32_t trialPlacementPass();
  bool rowStillLinked(uint32_t r) const;

  const problem_c& problem;

  std::vector<uint32_t> left;
  std::vector<uint32_t> right;
  std::vector<uint32_t> up;
  std::vector<uint32_t> down;
  std::vector<uint32_t> colCount;
  std::vector<uint32_t> weight;
  std::vector<uint32_t> colMin;
  std::vector<uint32_t> colMax;
  /* Per column the largest weight of its nodes. */
  std::vector<uint32_t> heaviestNode;

  /* Columns of the variable result cells, in cell order. A cell column that
   * reduction merges into an identical column is replaced here by that
   * column, which is then listed once per cell it stands for.
   */
  std::vector<uint32_t> holeColumns;
  /* Hole columns that may stay empty; 0xffffff for no limit. */
  uint32_t holes;

  std::atomic<bool> searchRunning;
  std::vector<SubtreeTask_1> savedTasks;
  std::unordered_set<uint64_t> reportedHashes;
  bool parallelRun;
  mutable std::mutex workerProgressMutex;
  std::vector<std::unique_ptr<WorkerProgress>> workerProgress;
  std::atomic<bool> searchFinished;
  bool checkReportedHashes;
  std::vector<std::vector<uint32_t>> savedPrefixes;
  bool stacksStale;
  std::atomic<bool> bitsetSearchDone;

  /* left, right, up, down, colCount and weight when the last run started. */
  std::array<std::vector<uint32_t>, 6> startLinks;

  std::vector<uint32_t> rowStack;
  /* Per progress level: alternatives finished, and alternatives in all. The
   * top of progressPos is raised without the mutex, through relaxed atomic
   * access; pushes and pops hold progressMutex.
   */
  std::vector<uint32_t> progressPos;
  std::vector<uint32_t> progressCount;
  mutable std::mutex progressMutex;
  std::vector<uint32_t> hiddenRowStack;
  std::vector<uint32_t> stateStack;
  std::vector<uint32_t> nodeStack;
  std::vector<uint32_t> columnStack;

  uint32_t firstRowNode;
  uint32_t pieceCount;
  std::vector<piecePosition> piecePositions;

  bool checkTransformed;
  uint32_t pivotPiece;
  std::unique_ptr<mirrorInfo_c> mirrorPairs;

  bool debugMode;


  /* Set, under progressMutex, while the serial search moves the stacks, so
   * that getFinished reads nodeStack only while nobody writes it.
   */
  std::atomic<bool> serialSearchActive;
};

/* The memory budget of the bitset engine. */
namespace huang_memory {
/* Bytes counted for one engine row of a matrix with `columns` columns. */
uint64_t tierRowBytes(uint32_t columns);
/* ZARVIX_HUANG_MEM_MB in bytes; 256 MiB when absent or unreadable. */
uint64_t budgetBytes();
/* Bytes counted for the engine's copy of a matrix. */
uint64_t engineBytes(uint32_t columns, uint64_t rows, uint64_t nodes);
bool fitsMemoryBudget(uint32_t columns, uint64_t rows, uint64_t nodes);
}  // namespace huang_memory

/* Dumps a matrix to standard output after checking its links. */
void printMatrix(const std::vector<uint32_t>& up, const std::vector<uint32_t>& down,
                 const std::vector<uint32_t>& left, const std::vector<uint32_t>& right,
                 const std::vector<uint32_t>& colCount, const std::vector<uint32_t>& weight,
                 const std::vector<uint32_t>& colMin, const std::vector<uint32_t>& colMax);

/* ---- the state machine, shared by the solver and its workers ---- */

template <class S>
bool huangSearch_c<S>::column_condition_fulfilled(uint32_t col) const {
  const S& s = self();
  return s.colMin[col] <= s.weight[col] && s.weight[col] <= s.colMax[col];
}

template <class S>
bool huangSearch_c<S>::column_condition_fulfillable(uint32_t col) const {
  const S& s = self();
  // The sum is taken in 64 bits: a range column's totals may come close to the limit.
  return s.weight[col] <= s.colMax[col] && uint64_t(s.weight[col]) + s.colCount[col] >= s.colMin[col];
}

template <class S>
bool huangSearch_c<S>::open_column_conditions_fulfillable() const {
  const S& s = self();
  for (uint32_t col = s.right[0]; col != 0; col = s.right[col])
    if (!column_condition_fulfillable(col)) return false;
  return true;
}

template <class S>
uint32_t huangSearch_c<S>::find_best_unclosed_column() const {
  const S& s = self();
  uint32_t col = s.right[0];
  if (col == 0) return NO_COLUMN;
  uint32_t best = col;
  // Products of two 32-bit values compared exactly in 64 bits, so that they never wrap.
  uint64_t bestRoom = s.colMax[best] - s.weight[best];
  uint64_t bestCount = s.colCount[best];
  for (col = s.right[col]; col != 0; col = s.right[col]) {
    if (s.colCount[col] == 0) return col;
    const uint64_t room = s.colMax[col] - s.weight[col];
    if (s.colCount[col] * room < bestRoom * bestCount) {
      best = col;
      bestRoom = room;
      bestCount = s.colCount[col];
    }
  }
  return best;
}

template <class S>
void huangSearch_c<S>::cover_column_rows(int col) {
  S& s = self();
  for (uint32_t r = s.down[col]; r != uint32_t(col); r = s.down[r]) {
    s.colCount[col] -= s.weight[r];
    for (uint32_t n = s.right[r]; n != r; n = s.right[n]) {
      s.up[s.down[n]] = s.up[n];
      s.down[s.up[n]] = s.down[n];
      s.colCount[s.colCount[n]] -= s.weight[n];
    }
  }
}

template <class S>
void huangSearch_c<S>::uncover_column_rows(int col) {
  S& s = self();
  for (uint32_t r = s.up[col]; r != uint32_t(col); r = s.up[r]) {
    for (uint32_t n = s.left[r]; n != r; n = s.left[n]) {
      s.colCount[s.colCount[n]] += s.weight[n];
      s.up[s.down[n]] = n;
      s.down[s.up[n]] = n;
    }
    s.colCount[col] += s.weight[r];
  }
}

template <class S>
void huangSearch_c<S>::cover_column_only(uint32_t col) {
  S& s = self();
  s.right[s.left[col]] = s.right[col];
  s.left[s.right[col]] = s.left[col];
}

template <class S>
void huangSearch_c<S>::uncover_column_only(uint32_t col) {
  S& s = self();
  s.right[s.left[col]] = col;
  s.left[s.right[col]] = col;
}

template <class S>
void huangSearch_c<S>::hiderow(int r) {
  S& s = self();
  uint32_t n = s.right[r];
  for (;;) {
    s.up[s.down[n]] = s.up[n];
    s.down[s.up[n]] = s.down[n];
    s.colCount[s.colCount[n]] -= s.weight[n];
    if (n == uint32_t(r)) break;
    n = s.right[n];
  }
}

template <class S>
void huangSearch_c<S>::unhiderow(int r) {
  S& s = self();
  uint32_t n = r;
  do {
    s.colCount[s.colCount[n]] += s.weight[n];
    s.up[s.down[n]] = n;
    s.down[s.up[n]] = n;
    n = s.left[n];
  } while (n != uint32_t(r));
}

template <class S>
void huangSearch_c<S>::hiderows(uint32_t row) {
  S& s = self();
  s.hiddenRowStack.push_back(0);
  for (uint32_t n = s.right[row]; n != row; n = s.right[n]) {
    const uint32_t col = s.colCount[n];
    // Skip columns that no node can overfill, a range column mostly.
    if (uint64_t(s.weight[col]) + s.heaviestNode[col] <= s.colMax[col]) continue;
    for (uint32_t m = s.down[col]; m != col; m = s.down[m]) {
      if (uint64_t(s.weight[col]) + s.weight[m] > s.colMax[col]) {
        hiderow(m);
        s.hiddenRowStack.push_back(m);
      }
    }
  }
}

template <class S>
void huangSearch_c<S>::unhiderows() {
  S& s = self();
  while (s.hiddenRowStack.back() != 0) {
    unhiderow(s.hiddenRowStack.back());
    s.hiddenRowStack.pop_back();
  }
  s.hiddenRowStack.pop_back();
}

template <class S>
void huangSearch_c<S>::addRowWeights(uint32_t row) {
  S& s = self();
  uint32_t n = row;
  do {
    s.weight[s.colCount[n]] += s.weight[n];
    n = s.right[n];
  } while (n != row);
}

template <class S>
void huangSearch_c<S>::removeRowWeights(uint32_t row) {
  S& s = self();
  uint32_t n = s.left[row];
  for (;;) {
    s.weight[s.colCount[n]] -= s.weight[n];
    if (n == row) break;
    n = s.left[n];
  }
}

template <class S>
bool huangSearch_c<S>::tooManyHoles() const {
  const S& s = self();
  if (s.holeColumns.size() <= s.holes) return false;
  uint32_t dead = 0;
  for (uint32_t col : s.holeColumns)
    if (s.colCount[col] == 0 && s.weight[col] == 0) dead++;
  return dead > s.holes;
}

template <class S>
template <class H>
void huangSearch_c<S>::leave(H& hooks) {
  S& s = self();
  hooks.levelLeft();
  s.stateStack.pop_back();
  s.nodeStack.pop_back();
}

template <class S>
template <class H>
void huangSearch_c<S>::pushLevel(H& hooks, uint32_t state, uint32_t node) {
  S& s = self();
  s.stateStack.push_back(state);
  s.nodeStack.push_back(node);
  hooks.levelPushed();
}

/* LEVEL_ENTER: hole test, then the level's column (row node) or a column choice (node 0). */
template <class S>
template <class H>
void huangSearch_c<S>::enterLevel(H& hooks, uint32_t node) {
  S& s = self();
  if (tooManyHoles()) {
    hooks.trace("backtrack because of too many holes\n");
    leave(hooks);
    return;
  }
  if (node < s.firstRowNode) {
    enterColumnChoice(hooks);
    return;
  }
  const uint32_t col = s.colCount[node];
  if (!column_condition_fulfillable(col)) {
    leave(hooks);
    return;
  }
  if (s.weight[col] < s.colMin[col]) {
    hooks.rowLevel(node, col, false);
    s.stateStack.back() = LEVEL_FIRST_ROW;
    return;
  }
  hooks.trace("column %u condition fulfilled, recurse\n", col);
  hooks.rowLevel(node, col, true);
  cover_column_rows(col);
  s.stateStack.back() = LEVEL_COLUMN_FULFILLED;
  if (open_column_conditions_fulfillable()) pushLevel(hooks, LEVEL_ENTER, 0);
}

template <class S>
template <class H>
void huangSearch_c<S>::enterColumnChoice(H& hooks) {
  S& s = self();
  if (hooks.cutSubtree()) {
    leave(hooks);
    return;
  }
  if (s.right[0] == 0) {
    hooks.solution();
    leave(hooks);
    return;
  }
  const uint32_t col = find_best_unclosed_column();
  if (col == NO_COLUMN) {
    hooks.trace("backtrack because could not find column\n");
    leave(hooks);
    return;
  }
  hooks.trace("found column %i with count %u\n", int(col), s.colCount[col]);
  uint32_t first;
  if (s.colCount[col] != 0) {
    first = s.down[col];
  } else if (column_condition_fulfilled(col)) {
    first = 0;
  } else {
    hooks.trace("backtrack because columns condition not fulfilled\n");
    leave(hooks);
    return;
  }
  cover_column_only(col);
  s.columnStack.push_back(col);
  s.stateStack.back() = LEVEL_COLUMN_CHOSEN;
  hooks.columnChosen();
  pushLevel(hooks, LEVEL_ENTER, first);
}

/* LEVEL_ADD_ROW: add the row on top of rowStack and descend when the bounds allow. */
template <class S>
template <class H>
void huangSearch_c<S>::addRow(H& hooks, uint32_t node) {
  S& s = self();
  const uint32_t row = s.rowStack.back();
  const uint32_t col = s.colCount[node];
  hooks.trace("add row %u for columns %u\n", row, col);
  addRowWeights(row);
  if (!open_column_conditions_fulfillable()) {
    hooks.trace("no recurse because one columns condition fulfillable\n");
    s.stateStack.back() = LEVEL_NEXT_ROW;
    return;
  }
  hiderows(row);
  if (open_column_conditions_fulfillable()) {
    if (s.colCount[col] != 0) {
      if (column_condition_fulfillable(col)) {
        uint32_t cur = row;
        for (uint32_t next = s.down[cur]; next >= s.firstRowNode && s.up[next] != cur; next = s.down[cur])
          cur = next;
        s.stateStack.back() = LEVEL_ROW_ADDED;
        pushLevel(hooks, LEVEL_ENTER, cur);
        return;
      }
      hooks.trace("no recurse because columns %u condition fulfillable\n", col);
    } else if (column_condition_fulfilled(col)) {
      hooks.trace("recurse because columns %u condition fulfilled\n", col);
      s.stateStack.back() = LEVEL_ROW_ADDED;
      pushLevel(hooks, LEVEL_ENTER, 0);
      return;
    }
  }
  // LEVEL_ROW_ADDED in the same step: nothing to descend into.
  unhiderows();
  nextRow(hooks);
}

/* LEVEL_NEXT_ROW: take the tried row away, hide it for this level, try the next one. */
template <class S>
template <class H>
void huangSearch_c<S>::nextRow(H& hooks) {
  S& s = self();
  const uint32_t row = s.rowStack.back();
  hooks.trace("remove row %u\n", row);
  removeRowWeights(row);
  s.rowStack.pop_back();
  hooks.alternativeDone();
  hiderow(row);
  s.hiddenRowStack.push_back(row);
  const uint32_t b = s.down[row];
  if (s.up[b] < b) {
    s.rowStack.push_back(b);
    hooks.rowTaken();
    s.stateStack.back() = LEVEL_ADD_ROW;
    return;
  }
  // LEVEL_EXHAUSTED in the same step: the level's rows are exhausted.
  unhiderows();
  hooks.levelExhausted();
  leave(hooks);
}

template <class S>
template <class H>
void huangSearch_c<S>::step(H& hooks) {
  S& s = self();
  const uint32_t node = s.nodeStack.back();
  switch (s.stateStack.back()) {
    case LEVEL_ENTER:
      enterLevel(hooks, node);
      return;
    case LEVEL_COLUMN_CHOSEN:
      hooks.trace("reinserting column %u\n", s.columnStack.back());
      uncover_column_only(s.columnStack.back());
      s.columnStack.pop_back();
      leave(hooks);
      return;
    case LEVEL_COLUMN_FULFILLED:
      uncover_column_rows(s.colCount[node]);
      hooks.alternativeDone();
      [[fallthrough]];
    case LEVEL_FIRST_ROW:
      s.hiddenRowStack.push_back(0);
      if (!(s.up[node] < node)) {
        s.stateStack.back() = LEVEL_EXHAUSTED;
        return;
      }
      s.rowStack.push_back(node);
      hooks.rowTaken();
      s.stateStack.back() = LEVEL_ADD_ROW;
      [[fallthrough]];
    case LEVEL_ADD_ROW:
      addRow(hooks, node);
      return;
    case LEVEL_ROW_ADDED:
      unhiderows();
      [[fallthrough]];
    case LEVEL_NEXT_ROW:
      nextRow(hooks);
      return;
    case LEVEL_EXHAUSTED:
      unhiderows();
      hooks.levelExhausted();
      leave(hooks);
      return;
    default:
      zx_assert(0);
  }
}

#endif
