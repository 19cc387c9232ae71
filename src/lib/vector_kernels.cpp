/*
 * Chooses which vector kernels may run: both public selectors pass one flag to select, which
 * combines environment switches with processor checks.
 */
#include "vector_kernels.h"

#include <cstdlib>

bool envPresent(const char* name) { return std::getenv(name) != nullptr; }

bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }

bool processorHasAvx512f() { return __builtin_cpu_supports("avx512f"); }

namespace {
VectorKernels select(bool vectorsOff) {
  // Both flags start as false, so the early return below means no vector kernels.
  VectorKernels k;
  if (vectorsOff || envPresent("ZARVIX_NO_VECTOR") || envPresent("ZARVIX_NO_SIMD") ||
      envPresent("ZARVIX_NO_AVX2"))
    return k;
  k.avx2 = processorHasAvx2();
  k.avx512 = processorHasAvx512f() && !envPresent("ZARVIX_NO_AVX512");
  return k;
}
}  // namespace

VectorKernels selectEngineKernels() { return select(false); }

VectorKernels selectDisassemblerKernels() { return select(envPresent("ZARVIX_NO_DISASM_SIMD")); }
