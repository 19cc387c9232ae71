#ifndef ZARVIX_PLANARMESH_H
#define ZARVIX_PLANARMESH_H

#include <cstdint>
#include <vector>

#include "solid.h"
#include "vec3d.h"

// A solid's surface as flat faces: its vertices cleaned of near-duplicates
// and snapped onto their planes, every flat face re-triangulated from its
// boundary loops and cut into convex pieces. The pieces are what a
// Minkowski step sweeps its kernel over; the triangles are what a solid is
// rebuilt from.
struct planarMesh_s {
  std::vector<vec3d_s> vertices;
  std::vector<uint64_t> triangles;        // three vertex numbers each, counter-clockwise seen from outside
  std::vector<uint64_t> sourceTriangles;  // the solid's own triangles after cleaning
  std::vector<std::vector<vec3d_s>> faces;  // convex pieces, corners counter-clockwise seen from outside
};

// Whether a finished mesh may not keep the triangle: its doubled area is
// below 1e-14 or vanishes in floats.
bool faceWithoutArea(const vec3d_s& p0, const vec3d_s& p1, const vec3d_s& p2);

// Replaces the whole record by the one of the solid; an empty solid gives an empty record.
void extractPlanarFaces(const solid_c& solid, planarMesh_s& out);

// The solid of the record's triangles after degenerate ones are flipped
// away (rewriting `triangles`); when that is no sound solid, the one of the
// source triangles; when that is none either, a copy of the fallback.
solid_c rebuildManifold(planarMesh_s& record, const solid_c& fallback);

#endif
