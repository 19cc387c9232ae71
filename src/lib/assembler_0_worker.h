#ifndef ZARVIX_ASSEMBLER_0_WORKER_H
#define ZARVIX_ASSEMBLER_0_WORKER_H

#include "assembler_0.h"
#include "assembler_0_links.h"

#include <cstdint>
#include <stop_token>
#include <vector>

/* One thread's worker of a parallel search: a private copy of the solver's
 * links, on which it splits tasks and searches their subtrees without any
 * lock. Reports and iteration counts go to the solver.
 */
class assemblerWorker_c {
public:
  /* Copies the solver's links as they are now (the root state). */
  assemblerWorker_c(assembler_0_c& solver, std::stop_token token);

  assemblerWorker_c(const assemblerWorker_c&) = delete;
  assemblerWorker_c& operator=(const assemblerWorker_c&) = delete;

  void cover(unsigned column) { links.cover(column); }
  void uncover(unsigned column) { links.uncover(column); }

  /* The children of the task's subtree root, in column order; empty when
   * the root is a leaf, a dead end, too deep, or has a single child.
   */
  std::vector<assembler_0_c::SubtreeTask> splitPrefix(const assembler_0_c::SubtreeTask& task);

  /* Searches the whole subtree below the task's prefix; publishes its
   * progress in `progress` when given. A stop leaves the copies as they are.
   */
  void searchSubtree(const assembler_0_c::SubtreeTask& task, assembler_0_c::WorkerProgress* progress);

  /* Reports the assembly of rows[0] .. rows[pos - 1]. */
  void solution();

  /* The share of the subtree rooted at depth d0 already searched. */
  float localFraction(unsigned d0) const;

  /* Hands the iterations not yet counted to the solver. */
  void flushIterations();

private:
  assembler_0_c& solver;
  std::stop_token token;
  std::vector<uint32_t> left, right, upDown, colCount;
  linkView links;
  std::vector<uint32_t> rows;
  std::vector<uint32_t> columns;
  uint32_t pos;
  uint64_t iterations;
  uint64_t flushed;
  float bestFraction;

  void countStep(assembler_0_c::WorkerProgress* progress, unsigned d0);
};

#endif
