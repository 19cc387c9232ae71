#ifndef ZARVIX_VECTOR_KERNELS_H
#define ZARVIX_VECTOR_KERNELS_H

// Run-time choice of the AVX2 and AVX-512 kernels shared by the bitset
// engines and the disassembler's movement analysis. The switches are read
// anew at every call, so a test can change them between searches.

// True when the environment variable exists, whatever its value.
bool envPresent(const char* name);

bool processorHasAvx2();
bool processorHasAvx512f();

struct VectorKernels {
  bool avx2 = false;
  bool avx512 = false;
};

// The kernels the bitset engines may use: off with ZARVIX_NO_SIMD,
// ZARVIX_NO_VECTOR or ZARVIX_NO_AVX2; AVX-512 also off with ZARVIX_NO_AVX512.
VectorKernels selectEngineKernels();

// The kernels the movement analysis may use: as the engines', and both off
// with ZARVIX_NO_DISASM_SIMD.
VectorKernels selectDisassemblerKernels();

#endif
