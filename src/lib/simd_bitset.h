#ifndef ZARVIX_SIMD_BITSET_H
#define ZARVIX_SIMD_BITSET_H

#include "assertion.h"

#include <cstdint>
#include <memory>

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

/* The number of 64-bit words of the smallest width that holds `columns`
 * columns: 4 up to 256 columns, doubling up to 512 words.
 */
inline unsigned simdWordsForColumns(unsigned columns) {
  unsigned words = 4;
  while (words < 512 && columns > words * 64) words *= 2;
  return words;
}

/* The one list of the widths makeSimdEngine chooses from, as explicit
 * instantiations of Engine (each preceded by `prefix`): declared in the
 * engine's header, defined in the unit that defines its members.
 */
#define ZARVIX_SIMD_WIDTH_LIST(prefix, Engine) \
  prefix template class Engine<SimdBitset<4>>;   \
  prefix template class Engine<SimdBitset<8>>;   \
  prefix template class Engine<SimdBitset<16>>;  \
  prefix template class Engine<SimdBitset<32>>;  \
  prefix template class Engine<SimdBitset<64>>;  \
  prefix template class Engine<SimdBitset<128>>; \
  prefix template class Engine<SimdBitset<256>>; \
  prefix template class Engine<SimdBitset<512>>
#define ZARVIX_DECLARE_SIMD_WIDTHS(Engine) ZARVIX_SIMD_WIDTH_LIST(extern, Engine)
#define ZARVIX_INSTANTIATE_SIMD_WIDTHS(Engine) ZARVIX_SIMD_WIDTH_LIST(, Engine)

/* A new Engine<SimdBitset<W>>(columns, args...) of the smallest width W
 * that holds `columns` columns; called where the engine's widths are
 * instantiated.
 */
template <template <class> class Engine, class Interface, class... Args>
std::unique_ptr<Interface> makeSimdEngine(unsigned columns, Args... args) {
  switch (simdWordsForColumns(columns)) {
    case 4: return std::make_unique<Engine<SimdBitset<4>>>(columns, args...);
    case 8: return std::make_unique<Engine<SimdBitset<8>>>(columns, args...);
    case 16: return std::make_unique<Engine<SimdBitset<16>>>(columns, args...);
    case 32: return std::make_unique<Engine<SimdBitset<32>>>(columns, args...);
    case 64: return std::make_unique<Engine<SimdBitset<64>>>(columns, args...);
    case 128: return std::make_unique<Engine<SimdBitset<128>>>(columns, args...);
    case 256: return std::make_unique<Engine<SimdBitset<256>>>(columns, args...);
    default: return std::make_unique<Engine<SimdBitset<512>>>(columns, args...);
  }
}

#endif
