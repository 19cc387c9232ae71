#ifndef ZARVIX_MINKMESH_H
#define ZARVIX_MINKMESH_H

#include <string>

class Polyhedron;
class voxel_c;

// The printable mesh of a shape on the prism grid or a tetrahedral grid:
// the union of its filled cells, shrunk by a gap on every facet and
// bevelled, through a sequence of Minkowski erosions and dilations.
class minkMesh {
public:
  static bool handles(const voxel_c& shape);
  // A new finalized mesh owned by the caller, or null with the reason in
  // `err`, which is written only on failure. Gap and bevel are in the units
  // of the grid's face coordinates.
  static Polyhedron* polyhedron(const voxel_c& shape, double gap, double bevel, bool interiorChamfers,
                                std::string& err);
};

#endif
