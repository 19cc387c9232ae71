#ifndef ZARVIX_CUBEPOLYHEDRON_H
#define ZARVIX_CUBEPOLYHEDRON_H

#include <string>

class Polyhedron;
class voxel_c;

// The printable mesh of a cube-grid shape: its filled cells moved inward by
// the gap, convex edges bevelled, concave edges chamfered when asked; every
// triangle labelled with its cell and facet, or as a bevel face. A new,
// finalized mesh owned by the caller, or null with the reason in `err`.
Polyhedron* cubePolyhedron(const voxel_c& shape, double gap, double bevel, bool interiorChamfers, std::string& err);

#endif
