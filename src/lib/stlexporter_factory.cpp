#include "gridtype.h"
#include "stl_0.h"
#include "stl_2.h"

// The exporter factory lives with the meshers, the layer that the cube
// grids' exporter calls, so that the shapes link without them.
stlExporter_c* gridType_c::getStlExporter() const {
  switch (type) {
    case GRID_CUBES:
    case GRID_PRISMS:
    case GRID_TETRA_24:
    case GRID_TETRA_5: return new stlExporter_0_c();
    case GRID_SPHERES: return new stlExporter_2_c();
  }
  return nullptr;
}
