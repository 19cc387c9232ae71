/*
 * Measures how far a cube-grid piece can move along each positive axis before its filled cells
 * meet those of another piece. moCalcValues places the second shape in the first one's coordinates
 * and runs one line scan per axis. Result number a belongs to the direction getDirection gives for
 * a, so the two orders must agree.
 */
#include "movementcache_0.h"

#include <algorithm>

#include "assertion.h"
#include "voxel.h"

namespace {
constexpr unsigned int never = 32000;

bool filledAt(const voxel_c* sh, const int* p) {
  if (p[0] < 0 || p[1] < 0 || p[2] < 0) return false;
  if (unsigned(p[0]) >= sh->getX() || unsigned(p[1]) >= sh->getY() || unsigned(p[2]) >= sh->getZ()) return false;
  return sh->getState(p[0], p[1], p[2]) == voxel_c::FILLED;
}

// The distance along axis a from the filled cells of sh1 to the filled cells
// of sh2, whose cell c lies at c + o in sh1's coordinates.
unsigned int axisDistance(const voxel_c* sh1, const voxel_c* sh2, const int* o, unsigned int a) {
  const int min1[3] = {int(sh1->bbMinX()), int(sh1->bbMinY()), int(sh1->bbMinZ())};
  const int max1[3] = {int(sh1->bbMaxX()), int(sh1->bbMaxY()), int(sh1->bbMaxZ())};
  const int min2[3] = {int(sh2->bbMinX()) + o[0], int(sh2->bbMinY()) + o[1], int(sh2->bbMinZ()) + o[2]};
  const int max2[3] = {int(sh2->bbMaxX()) + o[0], int(sh2->bbMaxY()) + o[1], int(sh2->bbMaxZ()) + o[2]};

  const unsigned int b = (a + 1) % 3, c = (a + 2) % 3;
  // Lines outside the overlap of both boxes cannot hold a collision. Without an overlap the loops
  // do not run and the answer stays 32000.
  const int loB = std::max(min1[b], min2[b]), hiB = std::min(max1[b], max2[b]);
  const int loC = std::max(min1[c], min2[c]), hiC = std::min(max1[c], max2[c]);
  const int end = std::max(max1[a], max2[a]);

  unsigned int best = never;
  int p[3], q[3];
  for (p[b] = loB; p[b] <= hiB; p[b]++)
    for (p[c] = loC; p[c] <= hiC; p[c]++) {
      // Counts the cells since the last filled cell of sh1. Starting at 32000, it keeps cells of
      // sh2 that come before any of sh1 from lowering the answer. With sh1 at 0 and sh2 at 3, the
      // free cells 1 and 2 give a distance of 2; direct neighbours give 0.
      unsigned int gap = never;
      for (p[a] = min1[a]; p[a] <= end; p[a]++) {
        for (unsigned int k = 0; k < 3; k++) q[k] = p[k] - o[k];
        if (filledAt(sh1, p))
          gap = 0;
        else if (filledAt(sh2, q))
          best = std::min(best, gap);
        else
          gap++;
      }
    }
  return best;
}
}  // namespace

std::vector<unsigned int> movementCache_0_c::moCalcValues(const voxel_c* sh1, const voxel_c* sh2, int dx, int dy,
                                                          int dz) {
  const int o[3] = {sh1->getHx() - sh2->getHx() + dx, sh1->getHy() - sh2->getHy() + dy,
                    sh1->getHz() - sh2->getHz() + dz};
  std::vector<unsigned int> result(3);
  for (unsigned int a = 0; a < 3; a++) result[a] = axisDistance(sh1, sh2, o, a);
  return result;
}

void movementCache_0_c::getDirection(unsigned int dir, int* x, int* y, int* z) {
  switch (dir) {
    case 0: *x = 1; *y = 0; *z = 0; break;
    case 1: *x = 0; *y = 1; *z = 0; break;
    case 2: *x = 0; *y = 0; *z = 1; break;
    default: zx_assert(0);
  }
}
