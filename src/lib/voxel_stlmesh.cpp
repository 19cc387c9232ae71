// The printable mesh of the grids without a mesher of their own lives with
// the Minkowski mesher, a layer above the shapes.
#include <cstdio>
#include <string>

#include "minkmesh.h"
#include "voxel.h"

Polyhedron* voxel_c::getSTLMesh() const {
  std::string error = "grid without a chamfer mesher";
  if (minkMesh::handles(*this))
    if (Polyhedron* mesh = minkMesh::polyhedron(*this, 0.02, 0.05, true, error)) return mesh;
  std::fprintf(stderr, "chamfer mesher failed for the 3D view: %s\n", error.c_str());
  return getFlatMesh();
}
