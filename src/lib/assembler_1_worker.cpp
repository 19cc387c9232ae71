/*
 * Replays a subtree task on private links, then steps the shared state machine until the stacks
 * drop below the task's starting depth or a stop is requested. Hooks called by each step split the
 * task's share of 1 among the open levels, and the finished part is published for getFinished.
 * Links must be back at the solver's start state before a replay, since the replay only covers and
 * hides.
 */
#include "assembler_1_worker.h"

#include <algorithm>

void huangSubtreeProgress_c::start() {
  levels.assign(1, level{1, 1, 0});
  done = 0;
}

void huangSubtreeProgress_c::push() {
  // The share moves from parent to child, so it is counted once. A parent with no current share
  // opens a level worth 0.
  double share = 0;
  if (!levels.empty()) {
    share = levels.back().current;
    levels.back().current = 0;
  }
  levels.push_back(level{share, share, 0});
}

void huangSubtreeProgress_c::pop() {
  if (levels.empty()) return;
  done += levels.back().remaining + levels.back().current;
  levels.pop_back();
}

void huangSubtreeProgress_c::take() {
  if (levels.empty()) return;
  level& l = levels.back();
  // The minimum keeps rounding in perBranch from driving remaining below zero.
  l.current = std::min(l.remaining, l.perBranch);
  l.remaining -= l.current;
}

void huangSubtreeProgress_c::finishCurrent() {
  if (levels.empty()) return;
  done += levels.back().current;
  levels.back().current = 0;
}

void huangSubtreeProgress_c::finishAll() {
  while (!levels.empty()) pop();
}

/* The worker's side of the state machine: reports and the progress estimate. */
struct assemblerWorker_1::hooks {
  assemblerWorker_1& w;

  void trace(const char*) const {}
  template <class... A>
  void trace(const char*, A...) const {}

  bool cutSubtree() const { return false; }
  void solution() const { w.worker_solution(); }
  void columnChosen() const {
    if (w.progress.levels.empty()) return;
    w.progress.levels.back().perBranch = w.progress.levels.back().remaining;
    w.progress.take();
  }
  void rowLevel(uint32_t node, uint32_t, bool closing) const {
    uint32_t k = 0;
    // Row nodes link up to a smaller number; the column header links up to its last row, or to
    // itself when empty, which ends the count.
    for (uint32_t n = node; w.up[n] < n; n = w.down[n]) k++;
    const uint32_t alternatives = k + (closing ? 1 : 0);
    if (!w.progress.levels.empty()) {
      huangSubtreeProgress_c::level& l = w.progress.levels.back();
      // With 0.5 remaining, three rows and closing allowed, each of the four alternatives gets
      // 0.125.
      l.perBranch = alternatives == 0 ? 0 : l.remaining / alternatives;
    }
    // Closing gets its share here, while rows get theirs in rowTaken.
    if (closing) w.progress.take();
  }
  void alternativeDone() const { w.progress.finishCurrent(); }
  void rowTaken() const { w.progress.take(); }
  void levelExhausted() const {}
  void levelPushed() const { w.progress.push(); }
  void levelLeft() const { w.progress.pop(); }
};

assemblerWorker_1::assemblerWorker_1(assembler_1_c& s, std::stop_token token)
    : solver(s),
      stopToken(std::move(token)),
      left(s.startLinks[0]),
      right(s.startLinks[1]),
      up(s.startLinks[2]),
      down(s.startLinks[3]),
      colCount(s.startLinks[4]),
      weight(s.startLinks[5]),
      colMin(s.colMin),
      colMax(s.colMax),
      heaviestNode(s.heaviestNode),
      holeColumns(s.holeColumns),
      holes(s.holes),
      firstRowNode(s.firstRowNode) {
  rowStack.reserve(firstRowNode);
  stateStack.reserve(firstRowNode);
  nodeStack.reserve(firstRowNode);
  columnStack.reserve(firstRowNode);
  hiddenRowStack.reserve(size_t(4) * firstRowNode);
}

void assemblerWorker_1::searchSubtree(const assembler_1_c::SubtreeTask_1& task,
                                      assembler_1_c::WorkerProgress* record) {
  // The previous task leaves its covers in the links, so all six vectors are reset first.
  left = solver.startLinks[0];
  right = solver.startLinks[1];
  up = solver.startLinks[2];
  down = solver.startLinks[3];
  colCount = solver.startLinks[4];
  weight = solver.startLinks[5];
  restoreMatrix(task);
  worker_iterative(task.stateStack.size(), record);
}

void assemblerWorker_1::restoreMatrix(const assembler_1_c::SubtreeTask_1& task) {
  stateStack = task.stateStack;
  nodeStack = task.nodeStack;
  columnStack = task.columnStack;
  rowStack = task.rowStack;
  hiddenRowStack = task.hiddenRowStack;

  // Tasks of a saved position were checked against the matrix when it was
  // read; the cursor checks keep a task that still does not fit inside the vectors.
  size_t j = 0, i = 0, k = 0;
  // The top level is left out because step() carries out its state itself.
  for (size_t level = 0; level + 1 < stateStack.size(); level++) {
    switch (stateStack[level]) {
      case LEVEL_COLUMN_CHOSEN:
        zx_assert(j < columnStack.size());
        cover_column_only(columnStack[j++]);
        break;
      case LEVEL_COLUMN_FULFILLED:
        zx_assert(j > 0);
        cover_column_rows(columnStack[j - 1]);
        break;
      // Each added row owns two groups in hiddenRowStack, both ended by 0, hidden before and after
      // its weights are added. With 0 5 6 0 9 0 and k at 0, this hides 5 and 6, jumps to 9, hides
      // it and stops on the last 0, ready for the next row.
      case LEVEL_ROW_ADDED:
        while (k + 1 < hiddenRowStack.size() && hiddenRowStack[k + 1] != 0) hiderow(hiddenRowStack[++k]);
        zx_assert(i < rowStack.size());
        addRowWeights(rowStack[i++]);
        k += 2;
        while (k < hiddenRowStack.size() && hiddenRowStack[k] != 0) hiderow(hiddenRowStack[k++]);
        break;
      default:
        zx_assert(false);
    }
  }
}

void assemblerWorker_1::flushIterations() {
  if (iterations == flushedIterations) return;
  // Adding only the difference in batches keeps threads from contending for the shared counter at
  // every step.
  solver.iterations.fetch_add(iterations - flushedIterations);
  flushedIterations = iterations;
}

void assemblerWorker_1::worker_iterative(unsigned depth, assembler_1_c::WorkerProgress* record) {
  progress.start();
  if (record != nullptr) record->fraction.store(0, std::memory_order_relaxed);
  hooks h{*this};
  // Falling below the starting depth means the task is exhausted; going on would enter levels
  // outside it.
  while (stateStack.size() >= depth && !stateStack.empty() && !stopToken.stop_requested()) {
    iterations++;
    if (iterations - flushedIterations >= assembler_c::linkedFlushBatch) flushIterations();
    if (record != nullptr && iterations % 4096 == 0)
      record->fraction.store(float(progress.done), std::memory_order_relaxed);
    step(h);
  }
  // Shares still held by open levels are counted as done before the last store.
  progress.finishAll();
  if (record != nullptr) record->fraction.store(float(progress.done), std::memory_order_relaxed);
}

void assemblerWorker_1::worker_solution() { solver.reportParallel(rowStack, stopToken); }
