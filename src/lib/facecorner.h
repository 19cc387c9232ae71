#ifndef ZARVIX_FACECORNER_H
#define ZARVIX_FACECORNER_H

#include <vector>

// One corner of one face of a cell shape: its base point relative to the
// cell's origin, and how far it moves per unit of offset (inset) and per unit
// of bevel. With N1, N2, N3 the outward unit normals of the three faces at
// the corner, inset · Ni = -1 for all three, and in the record of face k
// bevel · Nk = 0 and bevel · Nj = -1 for the two others.
struct faceCorner_s {
  double base[3];
  double inset[3];
  double bevel[3];
};

// One face or bevel face of a cell shape: 3 or 4 references into a corner
// table, wound counter-clockwise seen from outside the cell.
struct cellFace_s {
  unsigned count;
  unsigned corner[4];
};

// The face and bevel tables of one cell shape over its corner table.
struct cellShape_s {
  const faceCorner_s* corners;
  const cellFace_s* faces;
  int numFaces;
  const cellFace_s* bevels;
  int numBevels;
};

// Appends face n (n >= 0) or bevel face -n (n < 0) of a cell whose origin is
// given, three floats per corner; nothing when the shape has no such face.
// Each coordinate is ((base + origin) + inset · offset) + bevel · bevel in
// doubles, stored as a float, so that a corner computed for two faces welds.
void appendCellFace(const cellShape_s& shape, int n, const double origin[3], double bevel, double offset,
                    std::vector<float>& corners);

// The geometry of one tetrahedron of the tetrahedral grids: three corner
// records per face (those of face n at 3n, 3n + 1, 3n + 2, in its order),
// its four faces, then six edge quadrilaterals and four corner triangles.
struct tetrahedronFaces_s {
  faceCorner_s corners[12];
  cellFace_s faces[4];
  cellFace_s bevels[10];

  cellShape_s shape() const { return {corners, faces, 4, bevels, 10}; }
};

// Builds the tables of a tetrahedron from its corners (relative to the cube
// origin) and its faces, each a list of three corner numbers wound
// counter-clockwise seen from outside.
tetrahedronFaces_s buildTetrahedronFaces(const double corners[4][3], const int faces[4][3]);

#endif
