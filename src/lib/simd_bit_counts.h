#ifndef ZARVIX_SIMD_BIT_COUNTS_H
#define ZARVIX_SIMD_BIT_COUNTS_H

#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <vector>

// For every bit, the number of listed rows that have it set, added to (sign
// 1) or taken from (sign -1) sums[bit + 1], the sum of the column whose bit
// it is; bits from `limit` on have no sum. Only the first `words` words of
// each row's bits are read. A vector form of the loop over every row's set
// bits, without its chains of additions to one sum: the rows are counted in
// byte lanes, 32 bits to a register, which are emptied into the sums before
// they can overflow. Runs only where the processor has AVX2.

namespace bitcounts {

/* Rows a byte lane counts before it is emptied. */
constexpr size_t LANE_ROWS = 255;

/* Adds (or subtracts) the 32 byte counts of `lanes` to sums[bit + 1] for
 * bit = first, first + 1, ... below limit.
 */
template <int sign>
__attribute__((target("avx2"))) inline void emptyLanes(__m256i lanes, unsigned first, unsigned limit,
                                                       uint32_t* sums) {
  alignas(32) uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), lanes);
  for (unsigned q = 0; q < 32; q += 8) {
    const unsigned bit = first + q;
    if (bit >= limit) return;
    uint32_t* sum = sums + bit + 1;
    if (bit + 8 <= limit) {
      const __m256i counts = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + q)));
      const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum));
      const __m256i now = sign > 0 ? _mm256_add_epi32(old, counts) : _mm256_sub_epi32(old, counts);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum), now);
    } else {
      for (unsigned i = 0; bit + i < limit; i++) sum[i] += sign * uint32_t(bytes[q + i]);
    }
  }
}

/* Words firstWord to firstWord + NW - 1 of every listed row. */
template <int sign, unsigned NW, class RowT>
__attribute__((target("avx2"))) void addWordCounts(const RowT* rows, const std::vector<uint32_t>& list,
                                                   unsigned firstWord, unsigned limit, uint32_t* sums) {
  // With a word in every quarter, byte j of the low lane is bit j of the
  // word's low half and byte j of the high lane bit j of its high half.
  const __m256i spreadLow = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                             2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i spreadHigh = _mm256_add_epi8(spreadLow, _mm256_set1_epi8(4));
  const __m256i bit = _mm256_set1_epi64x(int64_t(0x8040201008040201));
  for (size_t start = 0; start < list.size(); start += LANE_ROWS) {
    const size_t end = std::min(list.size(), start + LANE_ROWS);
    __m256i lanes[2 * NW];
#pragma GCC unroll 8
    for (unsigned i = 0; i < 2 * NW; i++) lanes[i] = _mm256_setzero_si256();
    for (size_t k = start; k < end; k++) {
      const uint64_t* words = rows[list[k]].bits.words + firstWord;
#pragma GCC unroll 4
      for (unsigned i = 0; i < NW; i++) {
        const __m256i word = _mm256_set1_epi64x(int64_t(words[i]));
        // A set bit's byte is -1.
        lanes[2 * i] = _mm256_sub_epi8(
            lanes[2 * i], _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, spreadLow), bit), bit));
        lanes[2 * i + 1] = _mm256_sub_epi8(
            lanes[2 * i + 1], _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, spreadHigh), bit), bit));
      }
    }
#pragma GCC unroll 8
    for (unsigned i = 0; i < 2 * NW; i++) emptyLanes<sign>(lanes[i], 64 * firstWord + 32 * i, limit, sums);
  }
}

}  // namespace bitcounts

template <int sign, class RowT>
__attribute__((target("avx2"))) void addBitCountsAvx2(const RowT* rows, const std::vector<uint32_t>& list,
                                                      unsigned words, unsigned limit, uint32_t* sums) {
  // Four words at a time, whose lanes stay in registers.
  unsigned w = 0;
  for (; w + 4 <= words; w += 4) bitcounts::addWordCounts<sign, 4>(rows, list, w, limit, sums);
  switch (words - w) {
    case 3: return bitcounts::addWordCounts<sign, 3>(rows, list, w, limit, sums);
    case 2: return bitcounts::addWordCounts<sign, 2>(rows, list, w, limit, sums);
    case 1: return bitcounts::addWordCounts<sign, 1>(rows, list, w, limit, sums);
    default: return;
  }
}

#endif
