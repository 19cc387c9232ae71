#include "assembler_0.h"

#include "simd_exact_cover.h"
#include "vector_kernels.h"

namespace {

// The engine is used only up to this many columns.
constexpr unsigned maxSimdColumns = 2048;

}  // namespace

bool assembler_0_c::atRoot() const {
  // A serial search stopped while depth 0 holds a row keeps pos at 0, but
  // its matrix has that row covered: only the linked search can go on.
  return pos == 0 && (rows.empty() || rows[0] == 0);
}

unsigned assembler_0_c::simdColumnCount() const {
  const unsigned filled = optionalStart - pieces - 1;
  return optionalHead == optionalStart ? pieces + filled : optionalHead;
}

bool assembler_0_c::canUseSimd() const {
  return atRoot() && !envPresent("ZARVIX_NO_SIMD") && !debug && simdColumnCount() <= maxSimdColumns;
}

std::unique_ptr<ISimdExactCover> assembler_0_c::createSimdSolver() const {
  std::unique_ptr<ISimdExactCover> engine = createSimdExactCover(simdColumnCount(), pieces);
  const unsigned lastRequired = optionalStart - 1;
  for (unsigned c = right[0]; c != 0; c = right[c])
    if (c <= lastRequired) engine->setRequiredColumn(c - 1);
  for (unsigned c = right[optionalHead]; c != optionalHead; c = right[c]) engine->setOptionalColumn(c - 1);
  engine->setHoleBudget(holes);

  std::vector<unsigned> nodes, cols;
  for (unsigned piece = 1; piece <= pieces; piece++)
    for (unsigned r = down(piece); r != piece; r = down(r)) {
      nodes.clear();
      cols.clear();
      unsigned n = r;
      do {
        nodes.push_back(n);
        if (colCount[n] >= 1 && colCount[n] < optionalHead) cols.push_back(colCount[n] - 1);
        n = right[n];
      } while (n != r);
      const unsigned row = engine->addRow(r, piece - 1, cols);
      for (unsigned node : nodes) engine->registerNodeAlias(node, row);
    }
  return engine;
}

void assembler_0_c::simdSearch() {
  std::stop_token token;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    token = stopSource.get_token();
  }
  running = true;
  savedTasks.clear();
  const flagReset clearRunning(running);

  const std::unique_ptr<ISimdExactCover> engine = createSimdSolver();
  // The engine adds its steps to the solver's counter in batches and before
  // every report, so a reader sees the count grow also while nothing is found.
  engine->solve(
      [&](const std::vector<unsigned>& found) {
        handleSolution(found.data(), found.size(), token);
        return !token.stop_requested();
      },
      token, iterations);

  if (token.stop_requested()) {
    stoppedParallel = true;
    return;
  }
  pos = pieces + 1;
  stoppedParallel = false;
  finished = true;
}
