#ifndef ZARVIX_SIMD_FILTER_H
#define ZARVIX_SIMD_FILTER_H

#include "simd_bitset.h"

#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <vector>

// The vector forms of the row filter's bit test, shared by both engines: the
// only code of theirs compiled for vector extensions. They run only when the
// engine found the processor able.
//
// For every candidate r, keep(r, kept) is told whether its row passes
// pass(r, row) and its bits miss every bit of the mask. Both are inlined into
// the kernel, so a test that always passes costs nothing; a row that fails it
// has its bits tested all the same, which costs less than a branch. `keep` is
// taken and returned by value, so that what it counts stays in registers.

/* A keep that writes every index behind `kept` and counts only the kept
 * ones: no branch and no call per row.
 */
struct KeptRows {
  uint32_t* kept;
  size_t numKept = 0;

  void operator()(uint32_t r, bool keep) {
    kept[numKept] = r;
    numKept += keep;
  }
};

/* A keep that also lists, apart, the rows it does not keep. */
struct KeptAndDroppedRows {
  uint32_t* kept;
  uint32_t* dropped;
  size_t numKept = 0;
  size_t numDropped = 0;

  void operator()(uint32_t r, bool keep) {
    kept[numKept] = r;
    dropped[numDropped] = r;
    numKept += keep;
    numDropped += !keep;
  }
};

template <unsigned N, class RowT, class Index, class Pass, class Keep>
__attribute__((target("avx2"))) Keep filterDisjointAvx2(const RowT* rows, const std::vector<Index>& candidates,
                                                        const SimdBitset<N>& mask, Pass pass, Keep keep) {
  constexpr unsigned BLOCKS = N / 4;
  __m256i m[BLOCKS];
  for (unsigned i = 0; i < BLOCKS; i++)
    m[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(mask.words + 4 * i));
  for (Index r : candidates) {
    const RowT& row = rows[r];
    const bool passed = pass(r, row);
    const __m256i* w = reinterpret_cast<const __m256i*>(row.bits.words);
    // One block is tested without the loop, whose exit would be a branch
    // that the filter's mixed answers keep mispredicting.
    if constexpr (BLOCKS == 1) {
      keep(r, passed & bool(_mm256_testz_si256(_mm256_load_si256(w), m[0])));
    } else {
      unsigned i = 0;
      while (i < BLOCKS && _mm256_testz_si256(_mm256_load_si256(w + i), m[i])) i++;
      keep(r, passed & (i == BLOCKS));
    }
  }
  return keep;
}

template <unsigned N, class RowT, class Index, class Pass, class Keep>
__attribute__((target("avx512f"))) Keep filterDisjointAvx512(const RowT* rows, const std::vector<Index>& candidates,
                                                             const SimdBitset<N>& mask, Pass pass, Keep keep) {
  constexpr unsigned BLOCKS = N / 8;
  __m512i m[BLOCKS];
  for (unsigned i = 0; i < BLOCKS; i++) m[i] = _mm512_load_si512(mask.words + 8 * i);
  for (Index r : candidates) {
    const RowT& row = rows[r];
    const bool passed = pass(r, row);
    const uint64_t* w = row.bits.words;
    if constexpr (BLOCKS == 1) {
      keep(r, passed & (_mm512_test_epi64_mask(_mm512_load_si512(w), m[0]) == 0));
    } else {
      unsigned i = 0;
      while (i < BLOCKS && _mm512_test_epi64_mask(_mm512_load_si512(w + 8 * i), m[i]) == 0) i++;
      keep(r, passed & (i == BLOCKS));
    }
  }
  return keep;
}

#endif
