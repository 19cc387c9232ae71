#ifndef ZARVIX_SOLID_H
#define ZARVIX_SOLID_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vec3d.h"

// A triangle mesh in doubles, as solids take and give it.
struct solidMesh_s {
  std::vector<double> vertProperties;  // x, y, z of each vertex
  std::vector<uint64_t> triVerts;      // three vertex numbers per triangle, counter-clockwise seen from outside

  size_t vertexCount() const { return vertProperties.size() / 3; }
  vec3d_s vertex(uint64_t v) const { return {vertProperties[3 * v], vertProperties[3 * v + 1], vertProperties[3 * v + 2]}; }
};

// A closed solid bounded by a triangle mesh. Booleans compute exactly and
// round their result to doubles wherever the rounded surface is still a
// sound solid, unless asked not to (`unrounded`); elsewhere the solid keeps
// exact coordinates, so that booleans of booleans stay sound. Solids are values: copies are cheap and share the
// mesh, and every operation makes a new solid. A solid that failed its
// checks, or an operation on such a solid, is empty and tells why by its
// status.
class solid_c {
public:
  enum status_e : uint8_t {
    NO_ERROR,
    NON_FINITE_VERTEX,
    VERTEX_OUT_OF_BOUNDS,
    NOT_MANIFOLD,       // an edge without exactly one opposite edge, or a triangle with a repeated corner
    NOT_CLOSED,
    SELF_INTERSECTING,
    BOOLEAN_REFUSED,    // the boolean's result would not be 2-manifold (solids touching along an edge or at a
                        // point), or the geometry library answered with a broken mesh
  };

  // The empty solid.
  solid_c();
  // The solid bounded by a closed, oriented, non-self-intersecting mesh. An
  // inside-out mesh gives a solid of negative volume.
  explicit solid_c(const solidMesh_s& mesh);
  ~solid_c();
  solid_c(const solid_c&);
  solid_c(solid_c&&) noexcept;
  solid_c& operator=(const solid_c&);
  solid_c& operator=(solid_c&&) noexcept;

  status_e status() const { return state; }
  bool isEmpty() const;
  // Signed: negative for a mesh given inside out.
  double volume() const;
  // The surface with coordinates rounded to doubles; vertices numbered from 0.
  solidMesh_s mesh() const;

  // Collapses edges and flattens triangles shorter than the tolerance and
  // takes out vertices that lie flat within it; moves less when that would
  // make the surface cut itself.
  solid_c simplify(double tolerance) const;

  // The convex hull; empty when the points do not span a volume.
  static solid_c hull(const std::vector<vec3d_s>& points);
  // The union of all solids, empty for an empty list; pairs of them are
  // united on several threads at once, and the result is the same as from
  // one thread.
  static solid_c batchUnion(const std::vector<solid_c>& solids);
  // The same solid, but booleans and simplifications with it keep their
  // results in exact coordinates, and so do those with them, until
  // `rounded`. Solids that share faces stay joined exactly along them:
  // rounded one by one, each triangulation of a shared face would round
  // apart from the other's.
  solid_c unrounded() const;
  // The same solid, rounded as a boolean's result is, when it was kept
  // exact; where the rounded surface would not be sound, it keeps exact
  // coordinates. Later booleans round their results again.
  solid_c rounded() const;
  solid_c operator+(const solid_c& other) const;
  solid_c operator-(const solid_c& other) const;

  // The exact mesh, known only to the one source that includes the geometry library.
  struct body_s;

private:
  std::shared_ptr<const body_s> body;
  status_e state;
  bool keepsExact = false;

  solid_c(std::shared_ptr<const body_s> body, status_e state);
  // The solid of the mesh in `made`, rounded unless `exact`. A status
  // `unsound` other than NO_ERROR says that no check has seen the mesh yet:
  // when it does not bound a sound solid, the result is the empty solid with
  // that status.
  static solid_c made(body_s&& made, bool exact = false, status_e unsound = NO_ERROR);
  static solid_c boolean(const solid_c& a, const solid_c& b, bool unite);
};

// Triangulates the region of the loops (outer loops and holes, nested to any
// depth, a point inside where it is enclosed an odd number of times). Points
// are numbered loop after loop; each triangle is three point numbers,
// counter-clockwise. False, with no triangle, when loops cross each other
// or a point is not finite.
bool triangulate(const std::vector<std::vector<vec2d_s>>& loops, std::vector<std::array<uint64_t, 3>>& triangles);

#endif
