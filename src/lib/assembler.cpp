/*
 * Holds the solver base class's default behaviour and the helpers its solvers share. Defaults do
 * nothing or report no support, so a solver overrides what it offers. The helpers choose the
 * thread count, fill shape caches before threads read them, hand out stop tokens and hash
 * assemblies. The stop source is shared between stop() and freshStopToken() under stopMutex.
 */
#include "assembler.h"

#include "assembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "voxel.h"
#include "xmlwriter.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

assembler_c::assembler_c() : numThreads(0), totalTasks(0), finishedTasks(0) {}

assembler_c::~assembler_c() = default;

assembler_c::errState assembler_c::createMatrix(bool, bool, bool) { return ERR_NONE; }

void assembler_c::assemble(assembler_cb*) {}

// Zero stays zero and leaves the choice to getEffectiveThreads().
void assembler_c::setNumThreads(unsigned n) { numThreads = std::min(n, maxThreads); }

void assembler_c::stop() {
  std::lock_guard<std::mutex> lock(stopMutex);
  stopSource.request_stop();
}

assembler_c::errState assembler_c::setPosition(const char*, const char*) { return ERR_RESTORE_FORMAT; }

void assembler_c::save(xmlWriter_c& xml) const {
  xml.newTag("assembler");
  xml.endTag("assembler");
}

uint32_t assembler_c::getPiecePlacementCount(unsigned) const { return 0; }

uint32_t assembler_c::getPiecePlacement(unsigned, int, unsigned, unsigned char*, int*, int*, int*) const {
  return 0;
}

void assembler_c::debug_step(unsigned long) {}

namespace {

/* Hands every assembly to a std::function. */
class fn_adapter_cb : public assembler_cb {
public:
  explicit fn_adapter_cb(std::function<bool(std::unique_ptr<assembly_c>)>& fn) : fn(fn) {}

  bool assembly(std::unique_ptr<assembly_c> a) override {
    // An empty function throws std::bad_function_call; the assembly dies with the argument.
    return fn(std::move(a));
  }

private:
  std::function<bool(std::unique_ptr<assembly_c>)>& fn;
};

}  // namespace

void assembler_c::assemble(std::function<bool(std::unique_ptr<assembly_c>)> cb) {
  // The adapter lives on this stack frame and refers to cb, so the search must be done with it
  // when assemble returns.
  fn_adapter_cb adapter(cb);
  assemble(&adapter);
}

uint32_t assembler_c::getEffectiveThreads() const {
  if (numThreads != 0) return numThreads;
  const char* env = std::getenv("ZARVIX_THREADS");
  if (env != nullptr && env[0] != '\0') {
    // Text without a leading number gives 0 and, like a negative value, falls through to the
    // processor count; 1000 is cut to 256.
    const int value = std::atoi(env);
    if (value > 0) return std::min(static_cast<unsigned>(value), maxThreads);
  }
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown.
  return count == 0 ? 1 : std::min(count, maxThreads);
}

namespace {

void prewarmShape(const voxel_c* shape, unsigned transformations) {
  // The results are dropped; the calls are made for the caches they fill.
  shape->selfSymmetries();
  int x, y, z, x2, y2, z2;
  for (unsigned t = 0; t < transformations; t++) {
    shape->getHotspot(t, &x, &y, &z);
    shape->getBoundingBox(t, &x, &y, &z, &x2, &y2, &z2);
  }
}

}  // namespace

void assembler_c::prewarmSharedShapeCaches(const problem_c& problem) {
  const symmetries_c* sym = problem.puzzle.getGridType()->getSymmetries();
  // Without symmetries the count is 0, so only the self-symmetries are warmed.
  const unsigned transformations = sym != nullptr ? sym->getNumTransformationsMirror() : 0;
  if (problem.resultValid()) prewarmShape(getResultShape(problem), transformations);
  for (unsigned p = 0; p < problem.parts.size(); p++) {
    const voxel_c* shape = problem.getPartShape(p);
    if (shape != nullptr) prewarmShape(shape, transformations);
  }
}

std::stop_token assembler_c::freshStopToken() {
  std::lock_guard<std::mutex> lock(stopMutex);
  // A requested stop cannot be withdrawn, so a new run needs a new source; a stop() made before
  // this point does not reach the new token.
  stopSource = std::stop_source();
  return stopSource.get_token();
}

uint64_t assembler_c::assemblyHash(const assembly_c& a, uint32_t pieces) {
  constexpr uint64_t prime = 0x100000001b3ULL;
  uint64_t h = 0xcbf29ce484222325ULL;
  for (uint32_t i = 0; i < pieces; i++) {
    if (!a.isPlaced(i)) {
      // An unplaced piece still feeds a marker into the hash, so which piece is absent affects the
      // result.
      h = (h ^ 0xff) * prime;
      continue;
    }
    h = (h ^ a.getTransformation(i)) * prime;
    // The cast keeps a negative coordinate to 32 bits: -1 enters as 0xffffffff instead of being
    // sign-extended over the upper half of h.
    h = (h ^ static_cast<uint32_t>(a.getX(i))) * prime;
    h = (h ^ static_cast<uint32_t>(a.getY(i))) * prime;
    h = (h ^ static_cast<uint32_t>(a.getZ(i))) * prime;
  }
  return h;
}
