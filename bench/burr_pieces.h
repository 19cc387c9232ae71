// The six pieces of a burr on the cube grid, sticks of 8 x 2 x 2 cells with
// notches cut into their middles; shared by the cube-grid benchmarks.

#ifndef ZARVIX_BURR_PIECES_H
#define ZARVIX_BURR_PIECES_H

#include <memory>
#include <vector>

#include "gridtype.h"
#include "voxel.h"

namespace burrPieces {

struct notch_s {
  int x0, x1, y0, y1, z0, z1;  // half-open cell ranges cut out of the stick
};

inline std::unique_ptr<voxel_c> stick(const gridType_c& cubeGrid, const std::vector<notch_s>& notches) {
  std::unique_ptr<voxel_c> v(cubeGrid.getVoxel(8, 2, 2, voxel_c::FILLED));
  for (const notch_s& n : notches)
    for (int z = n.z0; z < n.z1; z++)
      for (int y = n.y0; y < n.y1; y++)
        for (int x = n.x0; x < n.x1; x++) v->setState(x, y, z, voxel_c::EMPTY);
  return v;
}

// The shapes keep a pointer to the grid, which must outlive them.
inline std::vector<std::unique_ptr<voxel_c>> pieces(const gridType_c& cubeGrid) {
  std::vector<std::unique_ptr<voxel_c>> result;
  result.push_back(stick(cubeGrid, {}));
  result.push_back(stick(cubeGrid, {{2, 6, 0, 1, 1, 2}}));
  result.push_back(stick(cubeGrid, {{3, 5, 0, 2, 1, 2}}));
  result.push_back(stick(cubeGrid, {{2, 6, 0, 1, 1, 2}, {3, 5, 1, 2, 1, 2}}));
  result.push_back(stick(cubeGrid, {{2, 6, 0, 1, 0, 2}, {3, 5, 1, 2, 1, 2}}));
  result.push_back(stick(cubeGrid, {{2, 4, 0, 2, 1, 2}, {4, 6, 0, 1, 0, 2}}));
  return result;
}

}  // namespace burrPieces

#endif
