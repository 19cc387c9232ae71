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
  // Whether a try whose result has a face without area is passed over for
  // a later one: the last step's result goes into the finished mesh, while
  // a later step sweeps over such a face again.
  bool lastStep = false;
};

// Dilates (or erodes) the current solid by the kernel points scaled by
// `amount`: the convex hulls of every planar piece swept by the kernel are
// added to (or taken from) the solid. The kernel is turned by a tiny
// rotation, further on each retry, so that no hull face lies exactly on
// another; in the last step, a try whose result has a face without area
// is passed over while a later one may give a result without. The retries
// run on several threads. False, with the empty solid and a message, when
// every try left a fold or a boolean was refused; true otherwise, also
// when the solid was emptied, with `err` untouched. An amount not above 0
// changes nothing.
bool minkowskiStep(minkStepContext_s& context, const std::vector<vec3d_s>& kernel, bool dilate, double amount);

#endif
