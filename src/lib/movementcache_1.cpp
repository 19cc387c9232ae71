#include "movementcache_1.h"

#include "assertion.h"
#include "voxel.h"

namespace {
constexpr unsigned int never = 32000;

const int directions[movementCache_1_c::NUM_DIRECTIONS][3] = {{0, 0, 1}, {2, 0, 0}, {1, 1, 0}, {-1, 1, 0}};

// The cells a prism sweeps in one unit step, per direction and per parity of
// x + y of its cell, as offsets from its place; -10 ends a list.
const int neighbors[movementCache_1_c::NUM_DIRECTIONS][2][3][3] = {
    {{{0, 0, 1}, {-10, 0, 0}}, {{0, 0, 1}, {-10, 0, 0}}},
    {{{1, 0, 0}, {2, 0, 0}, {-10, 0, 0}}, {{1, 0, 0}, {2, 0, 0}, {-10, 0, 0}}},
    {{{1, 0, 0}, {1, 1, 0}, {-10, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {-10, 0, 0}}},
    {{{-1, 0, 0}, {-1, 1, 0}, {-10, 0, 0}}, {{0, 1, 0}, {-1, 1, 0}, {-10, 0, 0}}},
};

bool filledAt(const voxel_c* sh, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0) return false;
  if (unsigned(x) >= sh->getX() || unsigned(y) >= sh->getY() || unsigned(z) >= sh->getZ()) return false;
  return sh->getState(x, y, z) == voxel_c::FILLED;
}

bool insideBox(const voxel_c* sh, int x, int y, int z) {
  return x >= 0 && y >= 0 && z >= 0 && unsigned(x) < sh->getX() && unsigned(y) < sh->getY() &&
         unsigned(z) < sh->getZ();
}

// Whether a walk along direction d at p has passed sh2's bounding box,
// widened by 2, on the side it moves to.
bool walkedPast(const voxel_c* sh2, unsigned int d, const int* p) {
  const int lo[3] = {int(sh2->bbMinX()), int(sh2->bbMinY()), int(sh2->bbMinZ())};
  const int hi[3] = {int(sh2->bbMaxX()), int(sh2->bbMaxY()), int(sh2->bbMaxZ())};
  for (unsigned int k = 0; k < 3; k++) {
    if (directions[d][k] > 0 && p[k] > hi[k] + 2) return true;
    if (directions[d][k] < 0 && p[k] < lo[k] - 2) return true;
  }
  return false;
}

bool sweepBlocked(const voxel_c* sh2, unsigned int d, unsigned int parity, const int* p) {
  for (const int* n = neighbors[d][parity][0]; n[0] != -10; n += 3)
    if (filledAt(sh2, p[0] + n[0], p[1] + n[1], p[2] + n[2])) return true;
  return false;
}

// The steps along direction d until some cell of sh1, placed at c + o in
// sh2's coordinates, sweeps a filled cell of sh2.
unsigned int directionDistance(const voxel_c* sh1, const voxel_c* sh2, const int* o, unsigned int d) {
  unsigned int count = never;
  for (unsigned int z = sh1->bbMinZ(); z <= sh1->bbMaxZ(); z++)
    for (unsigned int y = sh1->bbMinY(); y <= sh1->bbMaxY(); y++)
      for (unsigned int x = sh1->bbMinX(); x <= sh1->bbMaxX(); x++) {
        if (sh1->isEmpty2(x, y, z)) continue;
        int p[3] = {int(x) + o[0], int(y) + o[1], int(z) + o[2]};
        const int xp = p[0], yp = p[1], zp = p[2];
        if (insideBox(sh2, xp, yp, zp)) zx_assert(sh2->isEmpty2(xp, yp, zp));
        if (count == 0) return 0;
        const unsigned int parity = (x + y) & 1;
        for (unsigned int j = 0; j < count; j++) {
          if (walkedPast(sh2, d, p)) break;
          if (sweepBlocked(sh2, d, parity, p)) {
            count = j;
            break;
          }
          for (unsigned int k = 0; k < 3; k++) p[k] += directions[d][k];
        }
      }
  return count;
}
}  // namespace

std::vector<unsigned int> movementCache_1_c::moCalcValues(const voxel_c* sh1, const voxel_c* sh2, int dx, int dy,
                                                          int dz) {
  // Cell c of sh1 lies at c + o in sh2's coordinates.
  const int o[3] = {sh2->getHx() - sh1->getHx() - dx, sh2->getHy() - sh1->getHy() - dy,
                    sh2->getHz() - sh1->getHz() - dz};
  std::vector<unsigned int> result(NUM_DIRECTIONS);
  for (unsigned int d = 0; d < NUM_DIRECTIONS; d++) result[d] = directionDistance(sh1, sh2, o, d);
  return result;
}

void movementCache_1_c::getDirection(unsigned int dir, int* x, int* y, int* z) {
  zx_assert(dir < NUM_DIRECTIONS);
  *x = directions[dir][0];
  *y = directions[dir][1];
  *z = directions[dir][2];
}
