/*
 * Turns the filled cells of a voxel shape into a polyhedron of triangles, each labelled with the
 * cell it belongs to and, for a flat side, its direction. The shape is flattened into an occupancy
 * array, the cube mesher makes double-precision triangles from it, and these are added one by one
 * with float vertices. The mesher returns no cell numbers, so labels are worked out afterwards
 * from each triangle's normal and centroid, which needs the gap used for meshing.
 */
#include "cubepolyhedron.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cubemesh.h"
#include "polyhedron.h"
#include "vertexlist.h"
#include "voxel.h"

using cubeMesh::vec3;

namespace {

// Cosine of the largest tilt that still counts as axis-parallel, about 0.08 degrees.
constexpr double AXIS_CONE = 0.999999;

// The axis direction of a triangle's normal: 0 to 2 for −x, −y, −z, 3 to 5
// for +x, +y, +z, −1 for a bevel face or a triangle without area.
int axisDirection(const vec3& n) {
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length == 0) return -1;
  // Scaling the limit by the length avoids normalising n; the cone is so narrow that at most one
  // test below can hold.
  const double t = AXIS_CONE * length;
  int d = -1;
  if (n.x > t) d = 3;
  if (n.x < -t) d = 0;
  if (n.y > t) d = 4;
  if (n.y < -t) d = 1;
  if (n.z > t) d = 5;
  if (n.z < -t) d = 2;
  return d;
}

class faceLabeller_c {
public:
  faceLabeller_c(const voxel_c& shape, double gap) : shape(shape), gap(gap) {}

  void label(Face& face, const vec3& p0, const vec3& p1, const vec3& p2) const {
    // These values stay when no cell is found, so facet −1 alone doesn't mark a bevel; FACE_BEVEL
    // does.
    face.facet = -1;
    face.flags = 0;
    face.cell = 0;
    const vec3 a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, b = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double c[3] = {(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
    const int d = axisDirection(n);
    if (d >= 0)
      labelAxisFace(face, d, c);
    else
      labelBevelFace(face, c);
  }

private:
  bool inside(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < int(shape.getX()) && y < int(shape.getY()) && z < int(shape.getZ());
  }

  int index(int x, int y, int z) const { return x + int(shape.getX()) * (y + int(shape.getY()) * z); }

  // The face lies g inside the cell's side towards d.
  void labelAxisFace(Face& face, int d, const double c[3]) const {
    int cell[3] = {int(std::floor(c[0])), int(std::floor(c[1])), int(std::floor(c[2]))};
    const int k = d % 3;
    // Undoes the gap and rounds to the lattice plane, so small errors can't pick the neighbour.
    // With gap 0.1, cell 2 has its +x face at 2.9, giving floor(3.5) − 1 = 2, and its −x face at
    // 2.1, giving floor(2.5) = 2.
    cell[k] = d < 3 ? int(std::floor(c[k] - gap + 0.5)) : int(std::floor(c[k] + gap + 0.5)) - 1;
    if (!inside(cell[0], cell[1], cell[2])) return;
    face.cell = index(cell[0], cell[1], cell[2]);
    face.facet = d;
    face.flags = (cell[0] + cell[1] + cell[2]) % 2 != 0 ? FACE_PARITY : 0;
  }

  // A bevel face belongs to the nearest filled cell around its centroid.
  void labelBevelFace(Face& face, const double c[3]) const {
    face.flags = FACE_BEVEL;
    const int base[3] = {int(std::floor(c[0])), int(std::floor(c[1])), int(std::floor(c[2]))};
    double best = 1e300;
    // The centroid may lie in an empty cell, as on a concave chamfer, so the neighbours are
    // searched too.
    for (int i = -1; i <= 1; i++)
      for (int j = -1; j <= 1; j++)
        for (int k = -1; k <= 1; k++) {
          const int cell[3] = {base[0] + i, base[1] + j, base[2] + k};
          if (!inside(cell[0], cell[1], cell[2]) || shape.getState(cell[0], cell[1], cell[2]) != voxel_c::FILLED)
            continue;
          double distance = 0;
          // Largest per-axis distance to the cell's box, 0 inside it; on a tie the first cell
          // visited wins.
          for (int a = 0; a < 3; a++)
            distance = std::max(distance, std::max({cell[a] - c[a], c[a] - (cell[a] + 1), 0.0}));
          if (distance < best) {
            best = distance;
            face.cell = index(cell[0], cell[1], cell[2]);
          }
        }
  }

  const voxel_c& shape;
  const double gap;
};

// x runs fastest, then y, then z, as the mesher indexes it; any state but FILLED counts as empty.
std::vector<char> occupancy(const voxel_c& shape) {
  std::vector<char> filled(size_t(shape.getX()) * shape.getY() * shape.getZ(), 0);
  size_t i = 0;
  for (unsigned z = 0; z < shape.getZ(); z++)
    for (unsigned y = 0; y < shape.getY(); y++)
      for (unsigned x = 0; x < shape.getX(); x++) filled[i++] = shape.getState(x, y, z) == voxel_c::FILLED;
  return filled;
}

}  // namespace

// The caller owns the result; null means the mesher failed and `err` holds the reason. A gap of
// 0.5 without bevel is no failure but yields no triangles.
Polyhedron* cubePolyhedron(const voxel_c& shape, double gap, double bevel, bool interiorChamfers, std::string& err) {
  cubeMesh::mesh_s mesh;
  if (!cubeMesh::generate(int(shape.getX()), int(shape.getY()), int(shape.getZ()), occupancy(shape), gap, bevel,
                          interiorChamfers, mesh, err))
    return nullptr;
  auto result = std::make_unique<Polyhedron>();
  vertexList_c vertices(result.get());
  const faceLabeller_c labeller(shape, gap);
  const std::vector<int>& t = mesh.triangles;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const vec3 &p0 = mesh.vertices[size_t(t[i])], &p1 = mesh.vertices[size_t(t[i + 1])],
               &p2 = mesh.vertices[size_t(t[i + 2])];
    const int a = vertices.get(float(p0.x), float(p0.y), float(p0.z));
    const int b = vertices.get(float(p1.x), float(p1.y), float(p1.z));
    const int c = vertices.get(float(p2.x), float(p2.y), float(p2.z));
    // Labelling uses the double positions, so rounding to float can't tilt a normal out of the
    // axis cone.
    labeller.label(*result->addFace(a, b, c), p0, p1, p2);
  }
  result->finalize();
  return result.release();
}
