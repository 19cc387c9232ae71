/*
 * Runs the cover search on several threads and leaves either a finished search or work that can be
 * taken up again. parallelMultiSearch hands the matrix to the SIMD engine when canUseSimd allows
 * it, and otherwise the search tree is cut into subtree tasks that a pool deals out to workers on
 * the linked matrix. The engine's solutions meet in reportParallel, where one mutex guards the set
 * of reported hashes and the callback. A shared stop source ends a run early, and endParallelRun
 * then marks the stacks as stale.
 */
#include "assembler_1.h"

#include "assembler_1_worker.h"
#include "assembly.h"
#include "assemblytaskpool.h"
#include "parallelrun.h"
#include "simd_huang_cover.h"

#include <algorithm>
#include <exception>

/* Task generation: the serial state machine without reports or progress,
 * recording a task at every column-choice point deep enough and at every
 * complete assembly above that depth.
 */
struct assembler_1_c::taskHooks {
  assembler_1_c& s;
  unsigned depth;
  std::vector<SubtreeTask_1>& tasks;

  void trace(const char*) const {}
  template <class... A>
  void trace(const char*, A...) const {}

  // With depth 3, two placed rows and a column still open give false and no task. The same two
  // rows with right[0] back at 0 are recorded, since no third row will follow. The stacks are
  // copied because generation goes on changing them.
  bool cutSubtree() const {
    if (s.right[0] != 0 && s.rowStack.size() < depth) return false;
    tasks.push_back(SubtreeTask_1{s.stateStack, s.nodeStack, s.columnStack, s.rowStack, s.hiddenRowStack});
    return true;
  }
  void solution() const {}
  void columnChosen() const {}
  void rowLevel(uint32_t, uint32_t, bool) const {}
  void alternativeDone() const {}
  void rowTaken() const {}
  void levelExhausted() const {}
  void levelPushed() const {}
  void levelLeft() const {}
};

// False tells the caller to end its search, so a rotated or repeated assembly gives true: it is
// dropped, but the search goes on. Building and hashing happen before the lock, so threads wait
// for each other only in the duplicate test and the callback.
bool assembler_1_c::reportParallel(const std::vector<uint32_t>& nodes, const std::stop_token& token) {
  if (callback == nullptr) return !token.stop_requested();
  std::unique_ptr<assembly_c> a = buildAssembly(nodes);
  if (checkTransformed && a->smallerRotationExists(problem, pivotPiece, mirrorPairs.get(), complete)) return true;
  const uint64_t h = assemblyHash(*a, pieceCount);
  {
    std::lock_guard<std::mutex> lock(reportMutex);
    // Nothing is reported once a stop has been asked for.
    if (token.stop_requested()) return false;
    if (!reportedHashes.insert(h).second) return true;
    if (!callback->assembly(std::move(a))) {
      // This runs with reportMutex held, so stop() must not lock that mutex itself.
      stop();
      return false;
    }
  }
  return !token.stop_requested();
}

bool assembler_1_c::reportSimdSolution(const std::vector<uint32_t>& nodes, const std::stop_source& source) {
  return reportParallel(nodes, source.get_token());
}

void assembler_1_c::resetToRunStart() {
  left = startLinks[0];
  right = startLinks[1];
  up = startLinks[2];
  down = startLinks[3];
  colCount = startLinks[4];
  weight = startLinks[5];
  stateStack.assign(1, LEVEL_ENTER);
  nodeStack.assign(1, 0);
  columnStack.clear();
  rowStack.clear();
  hiddenRowStack.clear();
}

void assembler_1_c::generateTasksAtDepth(unsigned depth, std::vector<SubtreeTask_1>& tasks) {
  tasks.clear();
  resetToRunStart();
  const std::stop_token token = currentStopToken();
  taskHooks cutter{*this, depth, tasks};
  while (!stateStack.empty() && !token.stop_requested()) {
    iterations.fetch_add(1);
    step(cutter);
  }
  // A stop can leave the loop with columns still covered, so the links are restored here as well.
  resetToRunStart();
}

void assembler_1_c::generateSubtreeTasks(std::vector<SubtreeTask_1>& tasks, unsigned target, unsigned maxDepth) {
  tasks.clear();
  maxDepth = std::max(maxDepth, 1u);
  const std::stop_token token = currentStopToken();
  // Each round starts again from the root and replaces the last one's tasks. With a target of 40,
  // 12 tasks at depth 1 and 90 at depth 2, the loop ends with the 90. An empty list ends it too,
  // as a deeper cut would find nothing either.
  for (unsigned depth = 1; depth <= maxDepth; depth++) {
    if (token.stop_requested()) break;
    generateTasksAtDepth(depth, tasks);
    if (tasks.size() >= target || depth == maxDepth || tasks.empty()) break;
  }
}

void assembler_1_c::parallelMultiSearch(unsigned threads) {
  std::stop_source source;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    source = stopSource;
  }
  searchRunning = true;
  if (checkTransformed) prewarmSharedShapeCaches(problem);
  if (canUseSimd())
    parallelBitsetRun(threads, source);
  else
    parallelLinkedRun(threads, source);
}

void assembler_1_c::parallelBitsetRun(unsigned threads, const std::stop_source& source) {
  savedTasks.clear();
  std::unique_ptr<ISimdHuangCover> engine = createSimdSolver();
  {
    // The tasks' copies share the budget with the engine itself.
    uint64_t rows, nodes;
    simdMatrixSize(rows, nodes);
    const uint64_t engineBytes = huang_memory::engineBytes(firstRowNode - 1, rows, nodes);
    const uint64_t budget = huang_memory::budgetBytes();
    // With 256 MB allowed and 56 MB for the engine, the tasks get 200 MB. The numbers are
    // unsigned, so the test keeps a larger engine from wrapping to a huge budget.
    engine->setTaskMemoryBudget(budget > engineBytes ? budget - engineBytes : 0);
  }
  {
    std::lock_guard<std::mutex> lock(workerProgressMutex);
    workerProgress.clear();
  }
  std::vector<std::vector<uint32_t>> resume = std::move(savedPrefixes);
  savedPrefixes.clear();
  std::vector<std::vector<uint32_t>> unfinished;
  ThreadBudget* budget = callback != nullptr ? callback->threadBudget() : nullptr;
  // A copied stop source shares its state, so a stop requested through runSource also shows in
  // source below.
  std::stop_source runSource = source;

  engine->parallelSolve(
      threads, [this, source](const std::vector<uint32_t>& nodes) { return reportSimdSolution(nodes, source); },
      runSource, iterations, totalTasks, finishedTasks, budget, resume.empty() ? nullptr : &resume, &unfinished);

  const bool stopped = source.stop_requested();
  if (stopped) savedPrefixes = std::move(unfinished);
  endParallelRun(stopped);
}

void assembler_1_c::endParallelRun(bool stopped) {
  if (stopped) {
    // What was saved resumes later; assemblies it finds again are reported once.
    checkReportedHashes = true;
    stacksStale = true;
  } else {
    {
      std::lock_guard<std::mutex> lock(progressMutex);
      stateStack.clear();
      nodeStack.clear();
    }
    dropSavedWork();
    stacksStale = false;
    searchFinished = true;
  }
  searchRunning = false;
}

void assembler_1_c::parallelLinkedRun(unsigned threads, const std::stop_source& source) {
  savedPrefixes.clear();
  if (savedTasks.empty()) {
    generateSubtreeTasks(savedTasks, huangTaskTarget(threads), std::min(pieceCount, 3u));
    finishedTasks = 0;
    totalTasks = savedTasks.size();
  }
  if (source.stop_requested()) {
    // A stop during generation leaves a list that lacks some subtrees; resuming from it would miss
    // assemblies.
    savedTasks.clear();
    stacksStale = true;
    searchRunning = false;
    return;
  }
  if (savedTasks.empty()) {
    // No task at all means generation walked the tree to its end without an assembly, which counts
    // as one task done.
    totalTasks = 1;
    finishedTasks = 1;
    searchFinished = true;
    searchRunning = false;
    return;
  }

  AssemblyTaskPool<SubtreeTask_1> pool;
  pool.seed(std::move(savedTasks));
  savedTasks.clear();
  pool.budget = callback != nullptr ? callback->threadBudget() : nullptr;
  std::stop_callback wakeWaitersOnStop(source.get_token(), [&] { pool.notifyAll(); });
  {
    std::lock_guard<std::mutex> lock(workerProgressMutex);
    workerProgress.clear();
    for (unsigned i = 0; i < threads; i++) workerProgress.push_back(std::make_unique<WorkerProgress>());
  }

  auto parallelWorkerBody = [&](unsigned index, std::stop_token own) {
    const std::stop_token searchToken = source.get_token();
    assemblerWorker_1 worker(*this, searchToken);
    WorkerProgress* record;
    {
      std::lock_guard<std::mutex> lock(workerProgressMutex);
      record = workerProgress[index].get();
    }
    pool.runTasks(searchToken, own, [&](SubtreeTask_1& task) {
      // The task may go back to the queue afterwards, so searchSubtree has to leave it as it was.
      worker.searchSubtree(task, record);
      record->fraction.store(0, std::memory_order_relaxed);
      if (!searchToken.stop_requested() && !own.stop_requested()) {
        finishedTasks.fetch_add(1);
      } else {
        // Unfinished: back to the queue whole, to be searched again from its root.
        std::vector<SubtreeTask_1> back;
        back.push_back(std::move(task));
        pool.push_tasks(std::move(back));
      }
    });
    worker.flushIterations();
  };
  const std::exception_ptr firstError = runParallel(threads, parallelWorkerBody, [this] { stop(); });
  {
    std::lock_guard<std::mutex> lock(workerProgressMutex);
    workerProgress.clear();
  }

  if (firstError) {
    searchRunning = false;
    std::rethrow_exception(firstError);
  }
  const bool stopped = source.stop_requested();
  if (stopped) savedTasks = pool.drain();
  endParallelRun(stopped);
}
