/*
 * Judges whether a Polyhedron is a printable solid by passing its triangles to CGAL.
 * printableReportOf gathers facts in stages and stops once a later stage would have no valid
 * input, leaving the remaining fields at their starting values. problem() turns the report into a
 * list of faults and text() spells out all of it. printableProblem joins the two, giving "" for a
 * sound mesh; with a count it also requires that many separate surfaces.
 */
#include "printable_check.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <cmath>
#include <vector>

#include "face.h"
#include "halfedge.h"
#include "polyhedron.h"
#include "vertex.h"

namespace printabletest {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

using Triangle = std::vector<std::size_t>;

bool allFinite(const Polyhedron& m) {
  for (int i = 0; i < m.numVertices(); i++) {
    const Vector3Df& p = m.vertex(i)->position();
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) return false;
  }
  return true;
}

// The triangles of the mesh as corner index triples in loop order; the
// other faces and the hole faces are left out and clear `triangles`.
std::vector<Triangle> triangleSoup(const Polyhedron& m, bool& triangles) {
  std::vector<Triangle> soup;
  triangles = true;
  for (int i = 0; i < m.numFaces(); i++) {
    const Face* f = m.face(i);
    Triangle corners;
    // Follows the face's loop of half-edges once round, taking the vertex each one points to.
    // These indexes are later used on a point list built in vertex order.
    const HalfEdge* e = f->edge();
    do {
      corners.push_back(std::size_t(e->dst()->index()));
      e = e->next();
    } while (e != f->edge());
    // The loop goes on after a bad face, so the rest of the mesh is still judged and more than one
    // fault can be reported.
    if (m.faceIsHole(f) || corners.size() != 3) {
      triangles = false;
      continue;
    }
    soup.push_back(std::move(corners));
  }
  return soup;
}

// What the polygon mesh tells; volume and orientation only when it is closed.
void judgeSurface(const Mesh& mesh, printableReport_s& r) {
  r.closed = CGAL::is_closed(mesh);
  for (Mesh::Face_index f : mesh.faces()) r.degenerateTriangles += PMP::is_degenerate_triangle_face(f, mesh);
  r.selfIntersecting = PMP::does_self_intersect(mesh);
  if (!r.closed) return;
  r.volume = PMP::volume(mesh);
  // CGAL requires a closed mesh of sound triangles without self-intersections for this call.
  // problem() repeats the same condition before it reads outward.
  if (!r.selfIntersecting && r.degenerateTriangles == 0) r.outward = PMP::does_bound_a_volume(mesh);
}

std::string yesNo(bool value, const char* name) { return (value ? "" : "not ") + std::string(name); }

// The problem with the report behind it, or "" for none.
std::string withReport(const std::string& problem, const printableReport_s& r) {
  return problem.empty() ? "" : problem + " (" + r.text() + ")";
}

}  // namespace

printableReport_s printableReportOf(const Polyhedron& m) {
  printableReport_s r;
  r.finite = allFinite(m);
  // CGAL's geometric predicates have no meaning for NaN or infinite coordinates.
  if (!r.finite) return r;
  const std::vector<Triangle> soup = triangleSoup(m, r.triangles);
  // An empty soup counts as no polygon mesh, so a mesh without triangles is a fault. The check is
  // also the precondition of the conversion below.
  r.polygonMesh = !soup.empty() && PMP::is_polygon_soup_a_polygon_mesh(soup);
  if (!r.polygonMesh) return r;
  std::vector<Kernel::Point_3> points;
  for (int i = 0; i < m.numVertices(); i++) {
    const Vector3Df& p = m.vertex(i)->position();
    // Float to double is exact, so CGAL judges the very coordinates of the mesh.
    points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
  }
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, soup, mesh);
  auto component = mesh.add_property_map<Mesh::Face_index, std::size_t>("f:component").first;
  // Numbers the connected patches of faces and returns how many there are; solids fused through a
  // shared edge count as one.
  r.components = int(PMP::connected_components(mesh, component));
  judgeSurface(mesh, r);
  return r;
}

std::string printableReport_s::problem() const {
  if (!finite) return "a vertex that is not finite";
  std::string faults;
  const auto add = [&faults](const std::string& fault) { faults += (faults.empty() ? "" : ", ") + fault; };
  if (!triangles) add("a hole face or a face that is not a triangle");
  // closed is never computed for something that is not a polygon mesh, so it is reported only in
  // the other case.
  if (!polygonMesh)
    add("not a polygon mesh");
  else if (!closed)
    add("not closed");
  if (selfIntersecting) add("self-intersecting");
  if (degenerateTriangles > 0) add(std::to_string(degenerateTriangles) + " degenerate triangles");
  // Outside this condition outward may still hold its starting value and would add a false fault.
  if (closed && !selfIntersecting && degenerateTriangles == 0) {
    if (!outward)
      add("not bounding its volume");
    else if (!(volume > 0))
      add("no volume inside");
  }
  return faults;
}

// Fields that an early stop left unset are printed too, so "not closed" beside "not a polygon
// mesh" means it was not examined.
std::string printableReport_s::text() const {
  return yesNo(finite, "finite") + ", " + yesNo(triangles, "all triangles") + ", " +
         yesNo(polygonMesh, "a polygon mesh") + ", " + yesNo(closed, "closed") + ", " +
         yesNo(selfIntersecting, "self-intersecting") + ", degenerate triangles " +
         std::to_string(degenerateTriangles) + ", " + yesNo(outward, "outward") + ", components " +
         std::to_string(components) + ", volume " + std::to_string(volume);
}

std::string printableProblem(const Polyhedron& mesh) {
  const printableReport_s r = printableReportOf(mesh);
  return withReport(r.problem(), r);
}

std::string printableProblem(const Polyhedron& mesh, int components) {
  const printableReport_s r = printableReportOf(mesh);
  std::string problem = r.problem();
  // The count is compared only when nothing else is wrong. Two cells fused into one surface give
  // "1 surfaces for 2 solids".
  if (problem.empty() && r.components != components)
    problem = std::to_string(r.components) + " surfaces for " + std::to_string(components) + " solids";
  return withReport(problem, r);
}

}  // namespace printabletest
