#ifndef ZARVIX_MINKSTEP_H
#define ZARVIX_MINKSTEP_H

#include <string>
#include <vector>

#include "planarmesh.h"
#include "solid.h"
#include "vec3d.h"

// What one run of the Minkowski mesher hands to each of its steps; it owns nothing.
struct minkStepContext_s {
  solid_c* solid;             // the current solid, replaced by every step
  planarMesh_s* planarFaces;  // the current solid's planar faces, refreshed by every successful step
  std::string* err;           // receives the step's failure message
  // When set, the current solid is the union of these parts, which is no
  // solid of its own (cells touching along an edge): an erosion takes the
  // sweep from each part apart. `solid` is not read then.
  const std::vector<solid_c>* parts = nullptr;
  // Whether each try's result is finished (`finishedSolid`) and checked as
  // the finished mesh: one that is not sound in floats is passed over like
  // a fold, and one with a face without area for a later one without. A
  // later step sweeps over such flaws again.
  bool lastStep = false;
};

// Dilates (or erodes) the current solid by the kernel points scaled by
// `amount`: the convex hulls of every planar piece swept by the kernel are
// added to (or taken from) the solid. The kernel is turned by a tiny
// rotation, further on each retry, so that no hull face lies exactly on
// another. The retries run on several threads. False, with the empty
// solid and a message, when every try left a fold or a boolean was
// refused; true otherwise, also when the solid was emptied, with `err`
// untouched. An erosion by a kernel as wide as the solid empties it without
// a boolean; an amount that does not move the surface (`stepMoves`)
// changes nothing.
bool minkowskiStep(minkStepContext_s& context, const std::vector<vec3d_s>& kernel, bool dilate, double amount);

// Whether a step by the amount moves the surface: a move below the
// finished solid's simplification tolerance is lost in it, and booleans of
// hulls that thin are where the geometry library goes wrong.
bool stepMoves(double amount);

// The solid as the finished mesh is made of it: simplified, then rebuilt
// from its planar faces.
solid_c finishedSolid(const solid_c& solid);

// Whether the solid's surface with its corners rounded to floats, as the
// finished mesh holds them, still bounds a solid: closed, outward and free
// of self-intersections and of triangles without area. The empty solid is
// sound.
bool soundInFloats(const solid_c& solid);

#endif
