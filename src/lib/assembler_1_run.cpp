#include "assembler_1.h"

#include "assembly.h"
#include "problem.h"
#include "threadbudget.h"

#include <algorithm>
#include <atomic>

namespace {

/* Clears a run flag however the run ends, by an exception too. */
class runningFlag {
public:
  explicit runningFlag(std::atomic<bool>& flag) : flag(flag) { flag.store(true); }
  ~runningFlag() { flag.store(false); }
  runningFlag(const runningFlag&) = delete;
  runningFlag& operator=(const runningFlag&) = delete;

private:
  std::atomic<bool>& flag;
};

}  // namespace

bool assembler_1_c::atRoot() const {
  return errorState == ERR_NONE && stateStack.size() == 1 && stateStack[0] == LEVEL_ENTER && nodeStack.size() == 1 &&
         nodeStack[0] == 0 && rowStack.empty();
}

bool assembler_1_c::willRunParallel(uint32_t threads) const { return threads >= 2 && atRoot(); }

uint32_t assembler_1_c::getRunThreads() const {
  const uint32_t threads = getEffectiveThreads();
  return willRunParallel(threads) ? threads : 1;
}

void assembler_1_c::setNumThreads(unsigned n) { numThreads = std::min(n, maxThreads); }

void assembler_1_c::assemble(assembler_cb* cb) {
  runningFlag running(searchRunning);
  const std::stop_token token = freshStopToken();
  debugMode = false;
  const uint32_t threads = getEffectiveThreads();
  const bool parallel = willRunParallel(threads);
  {
    std::lock_guard<std::mutex> lock(progressMutex);
    bitsetSearchDone.store(false);
    parallelRun = parallel;
    // A parallel run resumed from saved tasks keeps its counters.
    if (!parallel) {
      totalTasks = 0;
      finishedTasks = 0;
    }
    // getFinished reads the progress stacks under this mutex; growing them may move them.
    progressPos.reserve(firstRowNode);
    progressCount.reserve(firstRowNode);
  }
  startLinks = {left, right, up, down, colCount, weight};

  // Nothing to search: a refused or missing matrix, or a search completed before.
  if (errorState != ERR_NONE || firstRowNode == 0 || nodeStack.empty()) return;
  callback = cb;
  if (parallel)
    parallelMultiSearch(threads);
  else
    serialRun(token);
}

void assembler_1_c::serialRun(const std::stop_token& token) {
  // The serial search counts as one thread of the callback's budget.
  BudgetGuard guard(callback != nullptr ? callback->threadBudget() : nullptr, token);
  if (callback != nullptr && !guard.acquired) return;
  if (canUseSimd()) {
    simdSearch();
    return;
  }
  iterative();
  if (stateStack.empty() && !token.stop_requested()) {
    reportedHashes.clear();
    checkReportedHashes = false;
  }
}

float assembler_1_c::getFinished() const {
  if (searchFinished.load()) return 1;
  std::lock_guard<std::mutex> lock(progressMutex);

  if (parallelRun) {
    const uint64_t total = totalTasks.load();
    if (total == 0) return 0;
    double best = 0;
    for (int pass = 0; pass < 4; pass++) {
      const uint64_t before = finishedTasks.load();
      double sum = 0;
      {
        std::lock_guard<std::mutex> workers(workerProgressMutex);
        for (const auto& w : workerProgress)
          if (w) sum += w->fraction.load(std::memory_order_relaxed);
      }
      const uint64_t after = finishedTasks.load();
      best = std::max(best, double(before) + sum);
      if (after == before) break;
    }
    return float(std::min(1.0, best / double(total)));
  }

  // nodeStack is read only while no serial search moves it.
  if (bitsetSearchDone.load() || (!serialSearchActive.load() && nodeStack.empty())) return 1;
  // The finished share of the search tree as a mixed-radix number, deepest level first.
  float a = 0;
  for (size_t i = progressPos.size(); i-- > 0;) {
    // The searching thread raises this entry while we read it; the read only loads.
    a += std::atomic_ref<uint32_t>(const_cast<uint32_t&>(progressPos[i])).load(std::memory_order_relaxed);
    if (progressCount[i] != 0) a /= progressCount[i];
  }
  return a;
}

uint32_t assembler_1_c::partOfPiece(uint32_t piece) const {
  uint32_t p = 0;
  for (uint32_t sum = problem.getPartMaximum(0); piece >= sum; sum += problem.getPartMaximum(p)) p++;
  // The placements of a part are the rows of its column.
  zx_assert(p + 1 < firstRowNode);
  return p;
}

uint32_t assembler_1_c::getPiecePlacementCount(unsigned piece) const { return colCount[partOfPiece(piece) + 1]; }

uint32_t assembler_1_c::getPiecePlacement(unsigned node, int delta, unsigned piece, unsigned char* tran, int* x,
                                          int* y, int* z) const {
  const uint32_t p = partOfPiece(piece);
  if (node == 0) node = down[p + 1];
  zx_assert(node < down.size());
  for (; delta > 0; delta--) node = down[node];
  for (; delta < 0; delta++) node = up[node];
  uint32_t shape;
  getPieceInformation(node, shape, *tran, *x, *y, *z);
  zx_assert(p == shape);
  return node;
}

void assembler_1_c::debug_step(unsigned long steps) {
  debugMode = true;
  debugSteps = int32_t(uint32_t(steps));
  freshStopToken();
  callback = nullptr;
  if (firstRowNode != 0) iterative();
  debugMode = false;
}
