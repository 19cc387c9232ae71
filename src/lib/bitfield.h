#ifndef ZARVIX_BITFIELD_H
#define ZARVIX_BITFIELD_H

#include <bit>
#include <cstdint>
#include <cstring>

#include "assertion.h"

// A fixed set of `bits` bits, bit i in word i / 64 at position i % 64.
template <unsigned bits>
class bitfield_c {
public:
  static constexpr unsigned words = (bits + 63) / 64;

  constexpr bitfield_c() : field{} {}

  // Fills the set from a text of hexadecimal digits, the last digit giving
  // bits 0-3. Words that the text does not reach keep their contents.
  bitfield_c& operator=(const char* s) {
    size_t l = std::strlen(s);
    zx_assert(4*l <= bits);
    for (size_t i = 0; i < l; i++)
      if (hexValue(s[i]) < 0) zx_te("0", std::source_location::current());
    field[0] = 0;
    for (size_t d = 0; d < l; d++) {
      unsigned word = d / 16;
      if (d > 0 && d % 16 == 0) field[word] = 0;
      field[word] |= uint64_t(hexValue(s[l - 1 - d])) << (4 * (d % 16));
    }
    return *this;
  }

  bool get(unsigned i) const { return (field[i / 64] >> (i % 64)) & 1; }
  void set(unsigned i) { field[i / 64] |= uint64_t(1) << (i % 64); }
  void clear() { std::memset(field, 0, sizeof(field)); }
  uint64_t getWord(unsigned w) const { return field[w]; }

  unsigned count() const {
    unsigned c = 0;
    for (unsigned w = 0; w < words; w++) c += std::popcount(field[w]);
    return c;
  }

  bitfield_c operator&(const bitfield_c& o) const {
    bitfield_c r;
    for (unsigned w = 0; w < words; w++) r.field[w] = field[w] & o.field[w];
    return r;
  }

  bool operator==(const bitfield_c& o) const {
    for (unsigned w = 0; w < words; w++)
      if (field[w] != o.field[w]) return false;
    return true;
  }

private:
  uint64_t field[words];

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
};

#endif
