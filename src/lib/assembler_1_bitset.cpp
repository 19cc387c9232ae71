#include "assembler_1.h"

#include "problem.h"
#include "simd_huang_cover.h"
#include "vector_kernels.h"
#include "voxel.h"

#include <algorithm>
#include <cstdlib>

namespace huang_memory {

uint64_t tierRowBytes(uint32_t columns) {
  if (columns <= 512) return 192;
  if (columns <= 1024) return 256;
  if (columns <= 2048) return 384;
  if (columns <= 4096) return 640;
  if (columns <= 8192) return 1152;
  if (columns <= 16384) return 2176;
  return 4224;
}

uint64_t budgetBytes() {
  constexpr uint64_t fallback = uint64_t(256) << 20;
  const char* value = std::getenv("ZARVIX_HUANG_MEM_MB");
  if (value == nullptr) return fallback;
  char* end = nullptr;
  const unsigned long long mb = std::strtoull(value, &end, 10);
  if (end == value || *end != '\0') return fallback;
  return uint64_t(mb) << 20;
}

uint64_t engineBytes(uint32_t columns, uint64_t rows, uint64_t nodes) {
  return rows * tierRowBytes(columns) + nodes * 48;
}

bool fitsMemoryBudget(uint32_t columns, uint64_t rows, uint64_t nodes) {
  return engineBytes(columns, rows, nodes) <= budgetBytes();
}

}  // namespace huang_memory

namespace {
/* The largest matrix the widest engine holds. */
constexpr uint32_t maxSimdColumns = 32768;
}  // namespace

void assembler_1_c::simdMatrixSize(uint64_t& rows, uint64_t& nodes) const {
  rows = 0;
  nodes = 0;
  const uint32_t parts = problem.parts.size();
  for (uint32_t col = 1; col <= parts; col++)
    for (uint32_t r = down[col]; r != col; r = down[r]) {
      rows++;
      for (uint32_t n = right[r]; n != r; n = right[n]) nodes++;
    }
}

bool assembler_1_c::canUseSimd() const {
  if (!(stateStack.size() == 1 && stateStack[0] == LEVEL_ENTER && rowStack.empty() && nodeStack.size() == 1 &&
        nodeStack[0] == 0))
    return false;
  if (envPresent("ZARVIX_NO_SIMD")) return false;
  if (debugMode) return false;
  const uint32_t columns = firstRowNode - 1;
  if (columns > maxSimdColumns) return false;
  uint64_t rows, nodes;
  simdMatrixSize(rows, nodes);
  if (!huang_memory::fitsMemoryBudget(columns, rows, nodes)) return false;
  // With variable cells the engine's range handling cannot stand in for the hole test of ranged parts.
  if (getResultShape(problem)->countState(voxel_c::VARIABLE) != 0)
    for (uint32_t p = 0; p < problem.parts.size(); p++)
      if (problem.getPartMinimum(p) != problem.getPartMaximum(p)) return false;
  return true;
}

std::unique_ptr<ISimdHuangCover> assembler_1_c::createSimdSolver() const {
  const uint32_t columns = firstRowNode - 1;
  const uint32_t parts = problem.parts.size();
  const voxel_c* result = getResultShape(problem);
  const uint32_t withRange = result->countState(voxel_c::FILLED) + result->countState(voxel_c::VARIABLE) + parts + 1;
  const uint32_t rangeColumn = columns == withRange ? columns : 0;

  std::unique_ptr<ISimdHuangCover> engine = createSimdHuangCover(columns, parts);
  engine->setHoles(holes);
  const auto configure = [&](uint32_t c) {
    const bool isRange = c == rangeColumn;
    const bool isHole = std::find(holeColumns.begin(), holeColumns.end(), c) != holeColumns.end();
    engine->setColumnBounds(c, colMin[c], colMax[c], c > parts && !isRange, c <= parts, isRange, isHole);
  };
  // Every part column, also one that a reduction removed as the twin of an
  // earlier one (two parts left without placements, with equal counts): the
  // engine holds columns 1 to parts to their part's counts, and one left at
  // the default bounds would ask for a piece that no row places.
  for (uint32_t c = 1; c <= parts; c++) configure(c);
  for (uint32_t c = right[0]; c != 0; c = right[c])
    if (c > parts) configure(c);

  std::vector<uint32_t> nodes, cols, amounts;
  for (uint32_t i = 1; i <= parts; i++) {
    uint32_t key = 0;
    for (uint32_t r = down[i]; r != i; r = down[r]) {
      nodes.clear();
      cols.clear();
      amounts.clear();
      uint32_t rangeWeight = 0;
      uint32_t n = r;
      do {
        nodes.push_back(n);
        cols.push_back(colCount[n]);
        amounts.push_back(weight[n]);
        if (rangeColumn != 0 && colCount[n] == rangeColumn) rangeWeight = weight[n];
        n = right[n];
      } while (n != r);
      const uint32_t row = engine->addRow(r, i - 1, i, key++, rangeWeight, cols, amounts);
      for (uint32_t id : nodes) engine->registerNodeAlias(id, row);
    }
  }
  return engine;
}

void assembler_1_c::simdSearch() {
  const std::stop_token token = currentStopToken();
  searchRunning = true;
  savedTasks.clear();
  savedPrefixes.clear();
  // Hashes are kept while the run lasts, so that a run stopped here and
  // started again from the root in this solver reports nothing twice.
  checkReportedHashes = true;
  std::unique_ptr<ISimdHuangCover> engine = createSimdSolver();
  std::atomic<uint64_t> pending{0};

  ISimdHuangCover::SolutionCallback simdSearchCallback = [this, token, &pending](const std::vector<uint32_t>& nodes) {
    iterations.fetch_add(pending.exchange(0));
    rowStack = nodes;
    solution();
    return !token.stop_possible() || !token.stop_requested();
  };
  engine->solve(simdSearchCallback, token, pending);
  iterations.fetch_add(pending.exchange(0));

  const bool stoppedRun = token.stop_possible() && token.stop_requested();
  stacksStale = stoppedRun;
  bitsetSearchDone = !stoppedRun;
  // The engine keeps no position: the last solution's rows are no search state.
  rowStack.clear();
  if (!stoppedRun) {
    {
      std::lock_guard<std::mutex> lock(progressMutex);
      stateStack.clear();
      nodeStack.clear();
    }
    searchFinished = true;
    reportedHashes.clear();
    checkReportedHashes = false;
  }
  searchRunning = false;
}
