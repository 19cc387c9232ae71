#ifndef ZARVIX_SIMD_SLICED_COUNTS_H
#define ZARVIX_SIMD_SLICED_COUNTS_H

#include "simd_bitset.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

/* For every column, how many rows of a list cover it, held bit-sliced: plane
 * i holds bit i of every column's count. A row is added to all its columns'
 * counts at once, a few word operations per 256 columns, which beats an
 * increment per column while rows are narrow. Rows are read as `words`
 * arrays of N_WORDS words aligned to 32 bytes, named by index into them.
 *
 * The sum comes in a plain and an AVX2 form; the AVX2 form runs only where
 * the caller found the processor able.
 */
template <unsigned N_WORDS>
class SlicedCounts {
public:
  using Bits = SimdBitset<N_WORDS>;

  /* Room for counts of up to `maxCount` rows. */
  void reserveFor(std::size_t maxCount) { planes.resize(std::max(4u, unsigned(std::bit_width(maxCount)))); }

  /* The counts of the listed rows. */
  template <class RowT>
  void assignSum(const RowT* rows, const uint32_t* list, std::size_t n, uint32_t zeroRow, bool avx2) {
    used = std::max(4u, unsigned(std::bit_width(n)));
    if (avx2)
      sumAvx2(rows, list, n, zeroRow);
    else
      sumBody(rows, list, n, zeroRow);
  }

  /* The columns counted by no row, and those counted by exactly one. */
  void scarceColumns(Bits& never, Bits& once) const {
    uint64_t more[N_WORDS] = {};
    for (unsigned p = 1; p < used; p++)
      for (unsigned w = 0; w < N_WORDS; w++) more[w] |= planes[p].words[w];
    for (unsigned w = 0; w < N_WORDS; w++) {
      never.words[w] = ~(more[w] | planes[0].words[w]);
      once.words[w] = planes[0].words[w] & ~more[w];
    }
  }

  /* The columns of `among` whose count is the least among them. */
  Bits least(const Bits& among) const {
    Bits kept = among;
    for (unsigned p = used; p-- > 0;) {
      uint64_t lower[N_WORDS], any = 0;
      for (unsigned w = 0; w < N_WORDS; w++) {
        lower[w] = kept.words[w] & ~planes[p].words[w];
        any |= lower[w];
      }
      if (any != 0) std::copy(lower, lower + N_WORDS, kept.words);
    }
    return kept;
  }

private:
  using Chunk = uint64_t __attribute__((vector_size(32)));
  static constexpr unsigned CHUNKS = N_WORDS / 4;

  struct Plane {
    alignas(32) uint64_t words[N_WORDS];

    Chunk& chunk(unsigned k) { return reinterpret_cast<Chunk*>(words)[k]; }
    const Chunk& chunk(unsigned k) const { return reinterpret_cast<const Chunk*>(words)[k]; }
  };

  /* Carry-save adder: h:l = a + b + c. */
  __attribute__((always_inline)) static void csa(Chunk& h, Chunk& l, const Chunk& a, const Chunk& b, const Chunk& c) {
    const Chunk u = a ^ b;
    h = (a & b) | (u & c);
    l = u ^ c;
  }

  template <class RowT>
  __attribute__((always_inline)) static const Chunk& chunkOf(const RowT* rows, uint32_t r, unsigned k) {
    return reinterpret_cast<const Chunk*>(rows[r].bits.words)[k];
  }

  /* Eight listed rows into the three lowest planes, and what carries
   * beyond them into `eights`.
   */
  template <class RowT>
  __attribute__((always_inline)) static void addEight(const RowT* rows, const uint32_t* block, unsigned k, Chunk& ones,
                                                      Chunk& twos, Chunk& fours, Chunk& eights) {
    Chunk twosA, twosB, foursA, foursB;
    csa(twosA, ones, ones, chunkOf(rows, block[0], k), chunkOf(rows, block[1], k));
    csa(twosB, ones, ones, chunkOf(rows, block[2], k), chunkOf(rows, block[3], k));
    csa(foursA, twos, twos, twosA, twosB);
    csa(twosA, ones, ones, chunkOf(rows, block[4], k), chunkOf(rows, block[5], k));
    csa(twosB, ones, ones, chunkOf(rows, block[6], k), chunkOf(rows, block[7], k));
    csa(foursB, twos, twos, twosA, twosB);
    csa(eights, fours, fours, foursA, foursB);
  }

  template <class RowT>
  __attribute__((target("avx2"))) void sumAvx2(const RowT* rows, const uint32_t* list, std::size_t n,
                                               uint32_t zeroRow) {
    sumBody(rows, list, n, zeroRow);
  }

  /* Sixteen rows at a time through a tree of carry-save adders into the
   * four lowest planes; what carries beyond them is added to the planes
   * above. The last rows are made up to sixteen with the zero row.
   */
  template <class RowT>
  __attribute__((always_inline)) void sumBody(const RowT* rows, const uint32_t* list, std::size_t n, uint32_t zeroRow) {
    uint32_t tail[16];
    for (unsigned k = 0; k < CHUNKS; k++) {
      for (unsigned p = 4; p < used; p++) planes[p].chunk(k) = Chunk{};
      Chunk ones{}, twos{}, fours{}, eights{};
      for (std::size_t start = 0; start < n; start += 16) {
        const uint32_t* block = list + start;
        if (n - start < 16) {
          for (unsigned i = 0; i < 16; i++) tail[i] = start + i < n ? block[i] : zeroRow;
          block = tail;
        }
        Chunk eightsA, eightsB, sixteens;
        addEight(rows, block, k, ones, twos, fours, eightsA);
        addEight(rows, block + 8, k, ones, twos, fours, eightsB);
        csa(sixteens, eights, eights, eightsA, eightsB);
        Chunk carry = sixteens;
        for (unsigned p = 4; p < used; p++) {
          const Chunk next = planes[p].chunk(k) & carry;
          planes[p].chunk(k) ^= carry;
          carry = next;
        }
      }
      planes[0].chunk(k) = ones;
      planes[1].chunk(k) = twos;
      planes[2].chunk(k) = fours;
      planes[3].chunk(k) = eights;
    }
  }

  std::vector<Plane> planes;
  // The planes that may hold a bit; those above are not read.
  unsigned used = 4;
};

#endif
