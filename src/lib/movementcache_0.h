#ifndef ZARVIX_MOVEMENTCACHE_0_H
#define ZARVIX_MOVEMENTCACHE_0_H

#include "movementcache.h"

// The movement cache of the cube grid: the three axes.
class movementCache_0_c : public movementCache_c {
protected:
  std::vector<unsigned int> moCalcValues(const voxel_c* sh1, const voxel_c* sh2, int dx, int dy, int dz) override;

public:
  explicit movementCache_0_c(const problem_c& problem) : movementCache_c(problem) {}

  unsigned int numDirections() override { return 3; }
  void getDirection(unsigned int dir, int* x, int* y, int* z) override;
};

#endif
