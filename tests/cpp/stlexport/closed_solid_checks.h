#ifndef ZARVIX_CLOSED_SOLID_CHECKS_H
#define ZARVIX_CLOSED_SOLID_CHECKS_H

// A printable mesh judged from outside the half-edge library: its faces as a
// polygon soup over its vertex positions, read by CGAL.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <string>
#include <vector>

#include "face.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "vertex.h"

namespace exporttest {

// What keeps the mesh from being `solids` closed solids that share no
// vertex or edge and do not meet, or "".
inline std::string closedSolidsFault(const Polyhedron& m, int solids) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
  namespace PMP = CGAL::Polygon_mesh_processing;
  std::vector<Kernel::Point_3> points;
  for (int i = 0; i < m.numVertices(); i++) {
    const Vector3Df& p = m.vertex(i)->position();
    points.emplace_back(p.x(), p.y(), p.z());
  }
  std::vector<std::vector<std::size_t>> faces;
  for (int i = 0; i < m.numFaces(); i++) {
    std::vector<std::size_t> corners;
    const HalfEdge* start = m.face(i)->edge();
    const HalfEdge* e = start;
    do {
      corners.push_back(std::size_t(e->src()->index()));
      e = e->next();
    } while (e != start);
    faces.push_back(std::move(corners));
  }
  if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) return "not a manifold surface";
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  if (!CGAL::is_closed(mesh)) return "not closed";
  if (PMP::does_self_intersect(mesh)) return "faces that meet";
  auto component = mesh.add_property_map<Mesh::Face_index, std::size_t>("f:component").first;
  const std::size_t parts = PMP::connected_components(mesh, component);
  if (int(parts) != solids) return std::to_string(parts) + " surfaces for " + std::to_string(solids) + " solids";
  if (!(PMP::volume(mesh) > 0)) return "no volume inside";
  return "";
}

}  // namespace exporttest

#endif
