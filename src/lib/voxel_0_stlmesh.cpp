// The cube grid's printable mesh lives with the cube mesher, a layer above
// the shapes.
#include <cstdio>
#include <string>

#include "cubepolyhedron.h"
#include "gridtype.h"
#include "voxel_0.h"

Polyhedron* voxel_0_c::getSTLMesh() const {
  // The tetrahedral grids derive their shapes from the cube grid's.
  if (getGridType()->getType() != gridType_c::GRID_CUBES) return voxel_c::getSTLMesh();
  std::string error;
  if (Polyhedron* mesh = cubePolyhedron(*this, 0.02, 0.05, true, error)) return mesh;
  std::fprintf(stderr, "cube chamfer mesher failed for the 3D view: %s\n", error.c_str());
  return getFlatMesh();
}
