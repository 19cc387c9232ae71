#ifndef ZARVIX_MOVEMENTCACHE_1_H
#define ZARVIX_MOVEMENTCACHE_1_H

#include "movementcache.h"

// The movement cache of the prism grid: up, and three horizontal directions
// whose unit step keeps the orientation of the triangles.
class movementCache_1_c : public movementCache_c {
protected:
  std::vector<unsigned int> moCalcValues(const voxel_c* sh1, const voxel_c* sh2, int dx, int dy, int dz) override;

public:
  static constexpr unsigned int NUM_DIRECTIONS = 4;

  explicit movementCache_1_c(const problem_c& problem) : movementCache_c(problem) {}

  unsigned int numDirections() override { return NUM_DIRECTIONS; }
  void getDirection(unsigned int dir, int* x, int* y, int* z) override;
};

#endif
