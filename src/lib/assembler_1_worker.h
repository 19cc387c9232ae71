#ifndef ZARVIX_ASSEMBLER_1_WORKER_H
#define ZARVIX_ASSEMBLER_1_WORKER_H

#include "assembler_1.h"

#include <cstdint>
#include <stop_token>
#include <vector>

/* The estimate of the part of one subtree task that is done: one entry per
 * open level of the task, each holding the share of the task it stands for.
 */
class huangSubtreeProgress_c {
public:
  struct level {
    double remaining;
    double perBranch;
    double current;
  };

  std::vector<level> levels;
  double done = 0;

  /* Starts a task: its root level holds the whole share. */
  void start();
  /* Opens a level below the top one, which hands it its current share. */
  void push();
  /* The top level is left: what it did not hand out counts as done. */
  void pop();
  /* The top level gives the next alternative its share. */
  void take();
  /* The top level's current alternative is searched to its end. */
  void finishCurrent();
  /* Closes every level, as at the end of a task. */
  void finishAll();
};

/* Searches subtree tasks of a parallel run on private copies of the links,
 * one worker per thread; only the solver's iteration counter, the thread's
 * progress record and, under the report mutex, the reported hashes are shared.
 */
class assemblerWorker_1 : public huangSearch_c<assemblerWorker_1> {
public:
  assemblerWorker_1(assembler_1_c& solver, std::stop_token token);

  void searchSubtree(const assembler_1_c::SubtreeTask_1& task, assembler_1_c::WorkerProgress* record);
  void restoreMatrix(const assembler_1_c::SubtreeTask_1& task);
  void worker_iterative(unsigned depth, assembler_1_c::WorkerProgress* record);
  void worker_solution();

  /* Adds the steps not yet added to the solver's counter. */
  void flushIterations();

private:
  friend class huangSearch_c<assemblerWorker_1>;
  struct hooks;

  assembler_1_c& solver;
  std::stop_token stopToken;

  std::vector<uint32_t> left, right, up, down, colCount, weight;
  const std::vector<uint32_t>& colMin;
  const std::vector<uint32_t>& colMax;
  const std::vector<uint32_t>& heaviestNode;
  const std::vector<uint32_t>& holeColumns;
  const uint32_t holes;
  const uint32_t firstRowNode;

  std::vector<uint32_t> rowStack, hiddenRowStack, stateStack, nodeStack, columnStack;

  uint64_t iterations = 0;
  uint64_t flushedIterations = 0;
  huangSubtreeProgress_c progress;
};

#endif
