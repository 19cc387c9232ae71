#ifndef ZX_SIMD_BITSET_H
#define ZX_SIMD_BITSET_H

#include "assertion.h"

#include <cstdint>

/* A fixed-width set of N_WORDS * 64 bits; bit b is bit b % 64 of word b / 64.
 * Aligned to 64 bytes so that vector kernels load its words with aligned
 * 256-bit and 512-bit loads. The words are public for those kernels.
 */
template <unsigned N_WORDS>
struct alignas(64) SimdBitset {
  static_assert(N_WORDS >= 4 && N_WORDS % 4 == 0, "whole 256-bit chunks");

  static constexpr unsigned NUM_WORDS = N_WORDS;

  uint64_t words[N_WORDS] = {};

  bool test(unsigned bit) const {
    zx_assert(bit < N_WORDS * 64);
    return (words[bit / 64] >> (bit % 64)) & 1u;
  }

  /* Callers check the bound before. */
  void set(unsigned bit) { words[bit / 64] |= uint64_t(1) << (bit % 64); }

  SimdBitset& operator|=(const SimdBitset& other) {
    for (unsigned i = 0; i < N_WORDS; i++) words[i] |= other.words[i];
    return *this;
  }

  SimdBitset operator|(const SimdBitset& other) const {
    SimdBitset result = *this;
    result |= other;
    return result;
  }

  SimdBitset& operator^=(const SimdBitset& other) {
    for (unsigned i = 0; i < N_WORDS; i++) words[i] ^= other.words[i];
    return *this;
  }

  /* True when every bit set in `other` is set here too. */
  bool containsAll(const SimdBitset& other) const {
    for (unsigned i = 0; i < N_WORDS; i++)
      if (other.words[i] & ~words[i]) return false;
    return true;
  }
};

/* True when a and b have no bit in common; stops at the first common bit. */
template <unsigned N_WORDS>
bool is_disjoint_scalar(const SimdBitset<N_WORDS>& a, const SimdBitset<N_WORDS>& b) {
  for (unsigned i = 0; i < N_WORDS; i++)
    if (a.words[i] & b.words[i]) return false;
  return true;
}

#endif
