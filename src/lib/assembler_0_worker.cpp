/*
 * Searches single subtrees of a parallel search on a private copy of the solver's matrix. A task's
 * prefix is replayed on the copy, the tree below it is walked step by step, and the prefix is
 * undone, unless the search was stopped, so that the next task starts from the root state again.
 * Solutions and step counts go back to the solver, the counts in batches so that threads seldom
 * contend for the shared counter.
 */
#include "assembler_0_worker.h"

namespace {

// Progress is measured every 4096 steps.
constexpr uint64_t progressMask = 4095;

}  // namespace

// The view keeps raw pointers into the four copied vectors, so these must be built before links
// and must not be resized.
assemblerWorker_c::assemblerWorker_c(assembler_0_c& solver, std::stop_token token)
    : solver(solver),
      token(std::move(token)),
      left(solver.left),
      right(solver.right),
      upDown(solver.upDown),
      colCount(solver.colCount),
      links(left, right, upDown, colCount),
      rows(solver.pieces, 0),
      columns(solver.pieces, 0),
      pos(0),
      iterations(0),
      flushed(0),
      bestFraction(0) {}

std::vector<assembler_0_c::SubtreeTask> assemblerWorker_c::splitPrefix(const assembler_0_c::SubtreeTask& task) {
  std::vector<assembler_0_c::SubtreeTask> children;
  if (task.prefix.size() >= splitDepthLimit(solver.pieces)) return children;
  links.replay(task.prefix);
  const unsigned c = right[0] == 0 ? 0 : links.chooseBranch(solver.optionalHead, solver.holes);
  if (c != 0) {
    const float n = colCount[c];
    for (uint32_t r = links.down(c); r != c; r = links.down(r)) {
      assembler_0_c::SubtreeTask child;
      child.prefix = task.prefix;
      child.prefix.push_back(prefixEntry(c, r));
      // The children share the weight evenly, so their sum stays the task's: 0.3 over three rows
      // gives 0.1 each.
      child.weight = task.weight / n;
      children.push_back(std::move(child));
    }
  }
  links.undo(task.prefix);
  // A single child would only lengthen the prefix.
  if (children.size() < 2) children.clear();
  return children;
}

void assemblerWorker_c::flushIterations() {
  if (iterations == flushed) return;
  solver.iterations.fetch_add(iterations - flushed, std::memory_order_relaxed);
  flushed = iterations;
}

void assemblerWorker_c::solution() {
  // Flushed first, so the solver's count includes this worker's steps when the solution is
  // handled.
  flushIterations();
  solver.handleSolution(rows.data(), pos, token);
}

float assemblerWorker_c::localFraction(unsigned d0) const {
  if (d0 >= pos) return 0;
  return linkView::searchedFraction(upDown, colCount, rows.data(), columns.data(), d0, pos);
}

void assemblerWorker_c::countStep(assembler_0_c::WorkerProgress* progress, unsigned d0) {
  iterations++;
  if (iterations - flushed >= assembler_c::linkedFlushBatch) flushIterations();
  if (progress == nullptr || (iterations & progressMask) != 0) return;
  const float f = localFraction(d0);
  if (f > bestFraction) {
    bestFraction = f;
    progress->fraction.store(f, std::memory_order_relaxed);
  }
}

void assemblerWorker_c::searchSubtree(const assembler_0_c::SubtreeTask& task,
                                      assembler_0_c::WorkerProgress* progress) {
  const unsigned d0 = task.prefix.size();
  const unsigned pieces = solver.pieces;
  bestFraction = 0;
  for (unsigned i = 0; i < d0; i++) {
    rows[i] = prefixRow(task.prefix[i]);
    columns[i] = prefixColumn(task.prefix[i]);
  }
  links.replay(task.prefix);
  pos = d0;

  // pos below d0 (it wraps past 0 to the largest value) ends the subtree.
  while (!token.stop_requested() && pos >= d0 && pos <= pieces) {
    if (right[0] == 0) solution();
    // The stack has no slot at depth pieces, so the search steps back before links.step reads
    // rows[pos].
    if (pos == pieces) {
      pos--;
      if (pos < d0 || pos > pieces) break;
    }
    countStep(progress, d0);
    links.step(rows.data(), columns.data(), pos, solver.optionalHead, solver.holes);
  }
  // Choices below the prefix may still be placed, so undoing the prefix alone would corrupt the
  // links.
  if (token.stop_requested()) return;

  links.undo(task.prefix);
  for (unsigned i = 0; i < d0; i++) rows[i] = columns[i] = 0;
  pos = 0;
}
