#ifndef ZARVIX_CUBEMESH_H
#define ZARVIX_CUBEMESH_H

#include <cstdint>
#include <map>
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

// The closed surface of the filled cells of an sx × sy × sz occupancy array
// (entry x + sx·(y + sy·z)): faces moved inward by g, convex edges bevelled
// by r, concave edges chamfered by r when asked. False with the reason in
// `err` on the first failure.
bool generate(int sx, int sy, int sz, const std::vector<char>& filled, double g, double r, bool interiorChamfers,
              mesh_s& mesh, std::string& err);

}  // namespace cubeMesh

// Points welded within 1e-7 per axis, found through a hash of cells of
// 4e-7, so that two points that weld lie in neighbouring cells.
struct vertexWelder_s {
  std::vector<cubeMesh::vec3> points;
  std::map<int64_t, std::vector<int>> buckets;
};

// The index of a point near p, or of p appended as a new point.
int weldVertex(vertexWelder_s& welder, const cubeMesh::vec3& p);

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
