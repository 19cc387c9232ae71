#ifndef ZARVIX_HOLEFILLING_H
#define ZARVIX_HOLEFILLING_H

class Polyhedron;

// Reworks a finalized wireframe mesh in place: each strip of two or more
// bevel or gap faces between two plain faces becomes one quadrilateral
// (with mergeStrips; otherwise the strips are only marked and recoloured),
// strip faces left loose are removed, the holes this opens are filled with
// new faces, and the mesh is finalized again. Maps are ordered by element
// index, so one mesh always gives the same result.
void fillPolyhedronHoles(Polyhedron& mesh, bool mergeStrips);

#endif
