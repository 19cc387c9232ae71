#ifndef ZARVIX_CUBEMESH_H
#define ZARVIX_CUBEMESH_H

#include <string>
#include <vector>

namespace cubeMesh {

struct vec3 {
  double x, y, z;
};

// The cube mesher's result: three indices into `vertices` per triangle,
// counter-clockwise seen from outside the solid.
struct mesh_s {
  std::vector<vec3> vertices;
  std::vector<int> triangles;
};

}  // namespace cubeMesh

// A polygon of the cube mesher: vertex indices counter-clockwise seen from
// outside, and for a polygon that is not planar its triangles, three
// positions in `outline` each.
struct facePolygon_s {
  std::vector<int> outline;
  std::vector<int> presetTriangles;
};

// Fills the mesh's triangles from the polygons over its vertices: coplanar
// neighbours merged into faces with holes, straight vertices dropped, each
// face cut into triangles. False with the reason in `err` on the first
// failure.
bool triangulateFaces(const std::vector<facePolygon_s>& polygons, cubeMesh::mesh_s& mesh, std::string& err);

#endif
