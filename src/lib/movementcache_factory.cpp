#include "gridtype.h"
#include "movementcache_0.h"
#include "movementcache_1.h"

// The movement-cache factory lives with the disassembler, the layer that
// uses it, so that the disassembler links without the solvers.
std::unique_ptr<movementCache_c> gridType_c::getMovementCache(const problem_c& problem) const {
  switch (type) {
    case GRID_CUBES: return std::make_unique<movementCache_0_c>(problem);
    case GRID_PRISMS: return std::make_unique<movementCache_1_c>(problem);
    default: return nullptr;
  }
}
