#include "assembler_0.h"

#include "assembler_0_links.h"
#include "assembler_0_worker.h"
#include "assemblytaskpool.h"
#include "parallelrun.h"
#include "simd_exact_cover.h"

#include <algorithm>
#include <exception>

namespace {

// A task is only a prefix, cheap to hold, and subtree sizes vary widely: a
// fine first cut keeps every thread busy, and idle threads split further.
constexpr unsigned tasksPerThread = 16;
constexpr unsigned minimumTasks = 16;

}  // namespace

/* The state of one parallel run, shared by its threads. */
struct assembler_0_c::ParallelRun {
  std::stop_token token;
  unsigned threads = 0;
  AssemblyTaskPool<SubtreeTask> pool;
  // Null for the linked workers; shared, and only read, by the bitset workers.
  std::unique_ptr<ISimdExactCover> engine;
  std::vector<WorkerProgress*> records;
};

void assembler_0_c::replayPrefix(const std::vector<uint64_t>& prefix) {
  linkView(left, right, upDown, colCount).replay(prefix);
}

void assembler_0_c::undoPrefix(const std::vector<uint64_t>& prefix) {
  linkView(left, right, upDown, colCount).undo(prefix);
}

/* One level of the breadth-first expansion of a task: its children, none
 * for a dead end (whose weight goes to doneWeight), or the task itself when
 * it is too deep or complete. Answers whether the task was expanded.
 */
bool assembler_0_c::expandTask(SubtreeTask& task, std::vector<SubtreeTask>& next, float& deadWeight) {
  if (task.prefix.size() >= splitDepthLimit(pieces)) {
    next.push_back(std::move(task));
    return false;
  }
  replayPrefix(task.prefix);
  const linkView links(left, right, upDown, colCount);
  bool expanded = false;
  if (right[0] == 0) {
    next.push_back(std::move(task));
  } else {
    const unsigned c = links.chooseBranch(optionalHead, holes);
    if (c == 0) {
      deadWeight += task.weight;
    } else {
      for (uint32_t r = links.down(c); r != c; r = links.down(r)) {
        SubtreeTask child;
        child.prefix = task.prefix;
        child.prefix.push_back(prefixEntry(c, r));
        // The share of the tree: one over the rows each choice had.
        child.weight = task.weight / colCount[c];
        next.push_back(std::move(child));
      }
      expanded = true;
    }
  }
  undoPrefix(task.prefix);
  return expanded;
}

void assembler_0_c::generateSubtreeTasks(std::vector<SubtreeTask>& tasks, unsigned target, unsigned maxDepth,
                                         float& deadWeight) {
  tasks.clear();
  deadWeight = 0;
  tasks.emplace_back();
  for (unsigned level = 0; tasks.size() < target && level < maxDepth; level++) {
    std::vector<SubtreeTask> next;
    bool expanded = false;
    for (SubtreeTask& task : tasks) expanded = expandTask(task, next, deadWeight) || expanded;
    tasks = std::move(next);
    if (!expanded) break;
  }
}

void assembler_0_c::addFinishedWeight(float weight) {
  double seen = finishedFraction.load();
  while (!finishedFraction.compare_exchange_weak(seen, seen + weight)) {
  }
}

void assembler_0_c::searchTask(ParallelRun& run, assemblerWorker_c& worker, SubtreeTask& task,
                               WorkerProgress& record, std::stop_token threadToken) {
  AssemblyTaskPool<SubtreeTask>& pool = run.pool;
  // Near the root always, deeper only while threads wait for work.
  if (task.prefix.size() <= 2 || (pool.waitingThreads() > 0 && pool.queuedTasks() < 2 * run.threads)) {
    std::vector<SubtreeTask> children = worker.splitPrefix(task);
    if (!children.empty()) {
      task = std::move(children.front());
      children.erase(children.begin());
      totalTasks += pool.push_tasks(std::move(children));
    }
  }
  record.fraction.store(0, std::memory_order_relaxed);
  record.weight.store(task.weight, std::memory_order_relaxed);

  if (run.engine == nullptr) {
    worker.searchSubtree(task, &record);
  } else {
    std::vector<unsigned> prefixRows;
    for (uint64_t entry : task.prefix) prefixRows.push_back(prefixRow(entry));
    auto onSimdSolution = [&](const std::vector<unsigned>& found) {
      handleSolution(found.data(), found.size(), run.token);
      return !run.token.stop_requested() && !threadToken.stop_requested();
    };
    // The engine adds its steps to the solver's counter itself, in batches.
    run.engine->solveSubtree(prefixRows, onSimdSolution, run.token, iterations);
  }

  const bool stopped = run.token.stop_requested() || threadToken.stop_requested();
  const float weight = task.weight;
  // An unfinished task goes back to the pool, where a stopped run finds it.
  if (stopped) {
    std::vector<SubtreeTask> back;
    back.push_back(std::move(task));
    pool.push_tasks(std::move(back));
  }
  record.weight.store(0, std::memory_order_relaxed);
  if (!stopped) {
    finishedTasks++;
    addFinishedWeight(weight);
  }
}

void assembler_0_c::parallelWorker(ParallelRun& run, unsigned index, std::stop_token threadToken) {
  assemblerWorker_c worker(*this, run.token);
  WorkerProgress& record = *run.records[index];
  run.pool.runTasks(run.token, threadToken,
                    [&](SubtreeTask& task) { searchTask(run, worker, task, record, threadToken); });
  worker.flushIterations();
}

void assembler_0_c::parallelMultiSearch(unsigned threads) {
  ParallelRun run;
  run.threads = threads;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    run.token = stopSource.get_token();
  }
  running = true;
  const flagReset clearRunning(running);

  // The duplicate filter reads shape caches that are otherwise filled lazily.
  if (avoidTransformedAssemblies) prewarmSharedShapeCaches(problem);

  if (savedTasks.empty()) {
    const unsigned maxDepth = pieces < 2 ? 1 : std::min(pieces - 1, 5u);
    generateSubtreeTasks(savedTasks, std::max(minimumTasks, tasksPerThread * threads), maxDepth, doneWeight);
    finishedTasks = 0;
    finishedFraction = doneWeight;
    totalTasks = savedTasks.size();
  }
  if (run.token.stop_requested()) {
    savedTasks.clear();
    stoppedParallel = true;
    return;
  }
  if (savedTasks.empty()) {
    finished = true;
    return;
  }

  run.pool.budget = callback != nullptr ? callback->threadBudget() : nullptr;
  run.pool.seed(std::move(savedTasks));
  savedTasks.clear();
  const std::stop_callback wake(run.token, [&run] { run.pool.notifyAll(); });

  if (canUseSimd()) run.engine = createSimdSolver();
  {
    std::lock_guard<std::mutex> lock(progressMutex);
    workerProgress.clear();
    for (unsigned i = 0; i < threads; i++) workerProgress.push_back(std::make_unique<WorkerProgress>());
    for (const auto& record : workerProgress) run.records.push_back(record.get());
  }

  const std::exception_ptr failure = runParallel(
      threads, [this, &run](unsigned index, std::stop_token token) { parallelWorker(run, index, token); },
      [this] { stop(); });

  run.engine.reset();
  {
    std::lock_guard<std::mutex> lock(progressMutex);
    workerProgress.clear();
  }
  if (failure) std::rethrow_exception(failure);

  if (run.token.stop_requested()) {
    savedTasks = run.pool.drain();
    stoppedParallel = true;
    return;
  }
  pos = pieces + 1;
  doneWeight = 0;
  reportedHashes.clear();
  stoppedParallel = false;
  finished = true;
}
