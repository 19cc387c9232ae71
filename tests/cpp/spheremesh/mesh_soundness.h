#ifndef ZARVIX_TEST_MESH_SOUNDNESS_H
#define ZARVIX_TEST_MESH_SOUNDNESS_H

// Whether a returned mesh is a sound solid in the floats it holds: closed,
// free of self-intersections and of triangles without area, and oriented so
// that it bounds its volume (outer surfaces outwards, cavities inwards).

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <string>
#include <vector>

#include "face.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "vertex.h"

namespace meshsoundness {

struct soundness_s {
  bool open = false;              // a hole face, an edge not run once each way, or not a manifold
  bool selfIntersecting = false;  // faces meet other than in their shared edges and corners
  bool insideOut = false;         // closed and not crossing itself, but not bounding its volume
  bool degenerate = false;        // a triangle whose corners are collinear
  bool sound() const { return !open && !selfIntersecting && !insideOut && !degenerate; }
  std::string text() const {
    std::string t;
    if (open) t += " open";
    if (selfIntersecting) t += " self-intersecting";
    if (insideOut) t += " inside-out";
    if (degenerate) t += " degenerate";
    return t.empty() ? "sound" : t.substr(1);
  }
};

inline soundness_s soundnessOf(const Polyhedron& m) {
  typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
  typedef CGAL::Surface_mesh<K::Point_3> Mesh;
  namespace PMP = CGAL::Polygon_mesh_processing;
  soundness_s r;
  std::vector<K::Point_3> points;
  for (int i = 0; i < m.numVertices(); i++) {
    const auto& p = m.vertex(i)->position();
    points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
  }
  std::vector<std::vector<std::size_t>> polygons;
  for (int i = 0; i < m.numFaces(); i++) {
    const Face* f = m.face(i);
    if (m.faceIsHole(f)) {
      r.open = true;
      continue;
    }
    std::vector<std::size_t> corners;
    const HalfEdge* he = f->edge();
    do {
      he = he->next();
      corners.push_back(std::size_t(he->dst()->index()));
    } while (he != f->edge());
    if (corners.size() != 3) {
      r.open = true;
      continue;
    }
    polygons.push_back(corners);
  }
  if (polygons.empty() || !PMP::is_polygon_soup_a_polygon_mesh(polygons)) {
    r.open = true;
    return r;
  }
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
  if (!CGAL::is_closed(mesh)) r.open = true;
  for (auto f : mesh.faces())
    if (PMP::is_degenerate_triangle_face(f, mesh)) r.degenerate = true;
  r.selfIntersecting = PMP::does_self_intersect(mesh);
  if (!r.open && !r.selfIntersecting && !r.degenerate) r.insideOut = !PMP::does_bound_a_volume(mesh);
  return r;
}

}  // namespace meshsoundness

#endif
