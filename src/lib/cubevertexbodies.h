#ifndef ZARVIX_CUBEVERTEXBODIES_H
#define ZARVIX_CUBEVERTEXBODIES_H

#include <cstdint>

// The cube mesher's surface patches: for every face-connected piece of the
// 2 × 2 × 2 block of cells around a lattice point, the part of the printable
// surface inside the unit cube [0.5, 1.5]³ around the point (block-local
// coordinates 0 to 2, cell (dx, dy, dz) is bit 4·dx + 2·dy + dz of a mask).
// The tables hold each piece class once, in its canonical position; a
// symmetry of the cube carries it to the piece at hand.

// A symmetry of the cube: cell (c0, c1, c2) goes to d_k = flip_k ? 1 − c[axis_k] : c[axis_k],
// local point p to q_k = flip_k ? 2 − p[axis_k] : p[axis_k].
struct cubeSymmetry_s {
  int axis[3];
  int flip[3];

  unsigned mapMask(unsigned mask) const;
  void mapPoint(const double p[3], double q[3]) const;
  // +1 for a rotation, −1 for a symmetry that mirrors.
  int orientationSign() const;
};

// One row of a class: the patch for ratios r/g in [ratioMin, ratioMax].
struct vertexBody_s {
  double ratioMin;
  double ratioMax;
  int vertexCount;
  // Per vertex (a0, a1, a2, b0, b1, b2, c0, c1, c2): the local position
  // (a0 + a1·g + a2·r, b0 + b1·g + b2·r, c0 + c1·g + c2·r).
  const double* coefficients;
  int faceCount;
  // Face f has the corners faceCorners[faceStart[f] … faceStart[f+1]),
  // counter-clockwise seen from outside the solid.
  const int* faceStart;
  const int* faceCorners;
  // Face f's preset triangles, three positions in its corner list each;
  // none for planar faces.
  const int* triangleStart;
  const int* triangleCorners;

  void position(int vertex, double g, double r, double p[3]) const;
};

struct vertexBodyClass_s {
  uint32_t classMask;
  int rowCount;
  const vertexBody_s* rows;  // in increasing ratio order
};

constexpr int VERTEX_BODY_CLASSES = 12;
constexpr int CUBE_SYMMETRIES = 48;

// Concave edges chamfered, and left sharp.
extern const vertexBodyClass_s CHAMFERED_VERTEX_BODIES[VERTEX_BODY_CLASSES];
extern const vertexBodyClass_s PLAIN_VERTEX_BODIES[VERTEX_BODY_CLASSES];

// The classification of all 256 masks of a block.
struct vertexBodyTables_s {
  cubeSymmetry_s cubeSymmetries[CUBE_SYMMETRIES];
  // Per mask: its class mask and the first symmetry that maps the class mask
  // onto it; both 0 for masks outside the twelve classes.
  int canonicalClass[256];
  int canonicalSymmetry[256];
};

// The classification, built on the first call; concurrent first calls wait
// for that one set-up.
const vertexBodyTables_s& initVertexBodyTables();

// How often the classification was built (once per process).
int vertexBodyTableSetups();

// The entry of the table for the class of a piece mask (the last one when
// several match), or null.
const vertexBodyClass_s* findBodyClass(const vertexBodyClass_s* table, unsigned pieceMask);

// The symmetry that carries the class's canonical piece to the piece mask.
const cubeSymmetry_s& canonicalSymmetry(unsigned pieceMask);

// The row of the class for the ratio r/g, or null when none is near enough.
const vertexBody_s* selectBodyRow(const vertexBodyClass_s& bodyClass, double ratio);

#endif
