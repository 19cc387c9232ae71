#include "assembler_1.h"

#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"

#include <atomic>
#include <cstdio>

/* The serial search's side of the state machine: trace lines in a stepped
 * debug run, reports through solution() and the progress levels that
 * getFinished reads.
 */
struct assembler_1_c::serialHooks {
  assembler_1_c& s;

  void trace(const char* text) const {
    if (s.debugMode) std::fputs(text, stderr);
  }
  template <class... A>
  void trace(const char* format, A... args) const {
    if (s.debugMode) std::fprintf(stderr, format, args...);
  }

  bool cutSubtree() const { return false; }
  void solution() const { s.solution(); }
  void columnChosen() const {}
  void rowLevel(uint32_t, uint32_t col, bool closing) const {
    // Closing the column is one more alternative besides its rows.
    s.pushFinished(s.colCount[col] + (closing ? 1 : 0));
  }
  void alternativeDone() const {
    std::atomic_ref<uint32_t> top(s.progressPos.back());
    top.store(top.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  void rowTaken() const {}
  void levelExhausted() const { s.popFinished(); }
  void levelPushed() const {}
  void levelLeft() const {}
};

void assembler_1_c::pushFinished(uint32_t alternatives) {
  std::lock_guard<std::mutex> lock(progressMutex);
  progressCount.push_back(alternatives);
  progressPos.push_back(0);
}

void assembler_1_c::popFinished() {
  std::lock_guard<std::mutex> lock(progressMutex);
  progressCount.pop_back();
  progressPos.pop_back();
}

std::stop_token assembler_1_c::currentStopToken() const {
  std::lock_guard<std::mutex> lock(stopMutex);
  return stopSource.get_token();
}

void assembler_1_c::iterative() {
  savedTasks.clear();
  savedPrefixes.clear();
  stacksStale = false;
  const std::stop_token token = currentStopToken();

  {
    std::lock_guard<std::mutex> lock(progressMutex);
    serialSearchActive.store(true);
  }
  struct activeReset {
    std::atomic<bool>& flag;
    ~activeReset() { flag.store(false); }
  } reset{serialSearchActive};

  serialHooks hooks{*this};
  while (!stateStack.empty()) {
    iterations.store(iterations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const uint32_t state = stateStack.back();
    // A stop, and the end of a debug run's steps, take effect only where
    // the stacks describe a position the search can continue from.
    if (state == LEVEL_COLUMN_CHOSEN || state == LEVEL_COLUMN_FULFILLED || state == LEVEL_ROW_ADDED) {
      if (token.stop_requested()) break;
      if (debugMode) {
        if (debugSteps <= 0) break;
        debugSteps--;
      }
    }
    step(hooks);
  }
  // Without a stop and outside a debug run the loop ends only on empty stacks.
  if (!token.stop_requested() && !debugMode) searchFinished = true;
}

std::unique_ptr<assembly_c> assembler_1_c::getAssembly() { return buildAssembly(rowStack); }

std::unique_ptr<assembly_c> assembler_1_c::buildAssembly(const std::vector<uint32_t>& nodes) const {
  struct placed {
    uint32_t part;
    uint8_t trans;
    int32_t x, y, z;
  };
  std::vector<placed> rows(nodes.size());
  for (size_t i = 0; i < nodes.size(); i++)
    getPieceInformation(nodes[i], rows[i].part, rows[i].trans, rows[i].x, rows[i].y, rows[i].z);

  auto a = std::make_unique<assembly_c>(problem.puzzle.getGridType()->getSymmetries());
  for (uint32_t p = 0; p < problem.parts.size(); p++) {
    uint32_t count = 0;
    for (const placed& r : rows)
      if (r.part == p) {
        a->addPlacement(r.trans, r.x, r.y, r.z);
        count++;
      }
    for (; count < problem.getPartMaximum(p); count++) a->addNonPlacement();
  }
  a->sort(problem);
  return a;
}

void assembler_1_c::solution() {
  if (callback == nullptr) return;
  std::unique_ptr<assembly_c> a = getAssembly();
  if (checkTransformed && a->smallerRotationExists(problem, pivotPiece, mirrorPairs.get(), complete)) return;
  if (checkReportedHashes) {
    const uint64_t h = assemblyHash(*a, pieceCount);
    std::lock_guard<std::mutex> lock(reportMutex);
    if (!reportedHashes.insert(h).second) return;
  }
  if (!callback->assembly(std::move(a))) stop();
}
