#ifndef ZARVIX_TEST_PRINTABLE_CHECK_H
#define ZARVIX_TEST_PRINTABLE_CHECK_H

// Whether a returned mesh is a printable solid in the floats it holds, judged
// from outside the half-edge library: its faces as a polygon soup over its
// vertex positions, read by CGAL. The CGAL code is compiled once, in
// printable_check.cpp.

#include <string>

class Polyhedron;

namespace printabletest {

struct printableReport_s {
  bool finite = false;            // every vertex position is finite; nothing else is judged otherwise
  bool triangles = false;         // every face is a triangle and none is a hole face
  bool polygonMesh = false;       // the triangles form a manifold surface, consistently oriented
  bool closed = false;            // a polygon mesh without border
  bool selfIntersecting = false;  // faces meet other than in their shared edges and corners
  int degenerateTriangles = 0;    // triangles whose corners are collinear
  // Closed, neither self-intersecting nor degenerate, and bounding its
  // volume: outer surfaces outwards, cavities inwards.
  bool outward = false;
  int components = 0;  // surfaces connected through their edges
  double volume = 0;   // the volume of a closed mesh, negative where it is inside out

  // "" when the mesh is a printable solid, else what is wrong with it.
  std::string problem() const;
  // Every value, for a failure message.
  std::string text() const;
};

printableReport_s printableReportOf(const Polyhedron& mesh);

// "" when the mesh is a printable solid, else what is wrong with it and its
// report.
std::string printableProblem(const Polyhedron& mesh);
// The same, and the mesh must be `components` separate surfaces.
std::string printableProblem(const Polyhedron& mesh, int components);

}  // namespace printabletest

#endif
