#ifndef ZARVIX_BLOCK_MASKS_H
#define ZARVIX_BLOCK_MASKS_H

// The face-connected part of a block mask that holds the lowest set bit
// (cell (dx, dy, dz) is bit 4·dx + 2·dy + dz).
inline unsigned lowestPart(unsigned mask) {
  unsigned part = mask & (~mask + 1);
  for (unsigned grown = 0; grown != part;) {
    grown = part;
    for (unsigned bit = 0; bit < 8; bit++)
      if ((part >> bit) & 1)
        for (unsigned step : {1u, 2u, 4u}) part |= (1u << (bit ^ step)) & mask;
  }
  return part;
}

#endif
