#ifndef ZARVIX_MODIFIERS_H
#define ZARVIX_MODIFIERS_H

#include <utility>
#include <vector>

class Polyhedron;

// A new mesh, owned by the caller, in which every connected coplanar region
// of several faces is triangulated anew over its outline; everything else
// is copied. Hole faces are left out. The result is not finalized.
Polyhedron* mergeCoplanarFaces(const Polyhedron& mesh);

// Clips ears off the polygon (indices into points; clipped corners are
// removed) and appends three indices per triangle. True when fewer than 3
// indices remain, false when no ear is left.
bool earClipTriangulate(std::vector<int>& polygon, const std::vector<std::pair<double, double>>& points,
                        std::vector<int>& triangles, double tolerance, double convexity);

void scalePolyhedron(Polyhedron& mesh, float factor);
void scalePolyhedron(Polyhedron& mesh, float fx, float fy, float fz);

#endif
