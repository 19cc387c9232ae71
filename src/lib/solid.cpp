// The only source that includes the geometry library: its templates take
// most of a minute to compile, so every other unit reaches it through
// solid.h.
#include "solid.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/boost/graph/helpers.h>
#include <CGAL/convex_hull_3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using Inexact = CGAL::Exact_predicates_inexact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Exact::Point_3>;
using InexactMesh = CGAL::Surface_mesh<Inexact::Point_3>;

// The largest angle of a triangle that counts as a cap, as its cosine (160 degrees).
const double CAP_COSINE = -0.9396926207859084;
// Every triangle's shortest edge is a collapse candidate; the length limit decides.
const double ANY_NEEDLE = 1.0;

bool finite(const vec3d_s& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Whether taking out the source vertex of h by collapsing it into the
// target leaves the surface where it is: every face that stays around the
// source turns into a face of the same plane, the same way round. That holds
// for a vertex inside a flat face or on a straight crease between two.
bool collapseKeepsShape(const ExactMesh& mesh, ExactMesh::Halfedge_index h) {
  const ExactMesh::Vertex_index v = mesh.source(h), w = mesh.target(h);
  const Exact::Point_3 &pv = mesh.point(v), &pw = mesh.point(w);
  for (ExactMesh::Halfedge_index g : CGAL::halfedges_around_source(h, mesh)) {
    // g runs v -> a inside the face (v, a, b).
    const ExactMesh::Vertex_index a = mesh.target(g), b = mesh.target(mesh.next(g));
    if (a == w || b == w) continue;
    const Exact::Point_3 &pa = mesh.point(a), &pb = mesh.point(b);
    if (CGAL::collinear(pa, pb, pv) || !CGAL::coplanar(pa, pb, pv, pw) ||
        CGAL::coplanar_orientation(pa, pb, pv, pw) != CGAL::POSITIVE)
      return false;
  }
  return true;
}

// Takes out every vertex that does not shape the surface: booleans leave
// flat faces cut into many triangles, and every later boolean and sweep
// pays for each of them.
void mergeFlatVertices(ExactMesh& mesh) {
  for (bool changed = true; changed;) {
    changed = false;
    for (ExactMesh::Halfedge_index h : mesh.halfedges()) {
      if (mesh.is_removed(h) || !collapseKeepsShape(mesh, h) ||
          !CGAL::Euler::does_satisfy_link_condition(mesh.edge(h), mesh))
        continue;
      const Exact::Point_3 kept = mesh.point(mesh.target(h));
      // The collapse keeps the target of the edge's own halfedge, which may be h's source.
      mesh.point(CGAL::Euler::collapse_edge(mesh.edge(h), mesh)) = kept;
      changed = true;
    }
  }
  mesh.collect_garbage();
}

// Whether every vertex of a boolean's result has one fan of faces and a
// place of its own. Solids that touch at a single point come back united
// through that point, which a later boolean cannot take.
bool manifoldVertices(const ExactMesh& mesh) {
  std::vector<size_t> incoming(mesh.number_of_vertices(), 0);
  for (auto h : mesh.halfedges()) incoming[mesh.target(h).idx()]++;
  std::vector<std::pair<std::array<double, 3>, ExactMesh::Vertex_index>> places;
  for (auto v : mesh.vertices()) {
    if (mesh.is_isolated(v)) continue;
    if (CGAL::halfedges_around_target(v, mesh).size() != incoming[v.idx()]) return false;
    const Exact::Point_3& p = mesh.point(v);
    places.push_back({{CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())}, v});
  }
  // Equal points round alike, so only neighbours in rounded order can be equal.
  std::sort(places.begin(), places.end());
  for (size_t i = 1; i < places.size(); i++)
    for (size_t j = i; j-- > 0 && places[j].first == places[i].first;)
      if (mesh.point(places[j].second) == mesh.point(places[i].second)) return false;
  return true;
}

bool boxesMeet(const ExactMesh& a, const ExactMesh& b) {
  return CGAL::do_overlap(PMP::bbox(a), PMP::bbox(b));
}

}  // namespace

struct solid_c::body_s {
  ExactMesh mesh;
};

namespace {

// Computes every vertex's exact coordinates now, which also drops the
// construction history the lazy kernel keeps: without it each boolean of a
// chain would carry the trees of all booleans before it, and a body shared
// by copies on several threads would still be written to on first use.
std::shared_ptr<const solid_c::body_s> share(ExactMesh&& mesh) {
  mesh.collect_garbage();
  if (mesh.number_of_faces() == 0) return nullptr;
  for (auto v : mesh.vertices()) CGAL::exact(mesh.point(v));
  auto body = std::make_shared<solid_c::body_s>();
  body->mesh = std::move(mesh);
  return body;
}

}  // namespace

solid_c::solid_c() : state(NO_ERROR) {}
solid_c::solid_c(std::shared_ptr<const body_s> b, status_e s) : body(std::move(b)), state(s) {}
solid_c::~solid_c() = default;
solid_c::solid_c(const solid_c&) = default;
solid_c::solid_c(solid_c&&) noexcept = default;
solid_c& solid_c::operator=(const solid_c&) = default;
solid_c& solid_c::operator=(solid_c&&) noexcept = default;

solid_c::solid_c(const solidMesh_s& in) : state(NO_ERROR) {
  const size_t vertexCount = in.vertProperties.size() / 3;
  if (in.triVerts.empty()) return;
  // Only the vertices that triangles use become mesh vertices.
  const size_t unused = std::numeric_limits<size_t>::max();
  std::vector<size_t> renumber(vertexCount, unused);
  std::vector<Exact::Point_3> points;
  std::vector<std::array<size_t, 3>> triangles(in.triVerts.size() / 3);
  for (size_t i = 0; i < triangles.size() * 3; i++) {
    const uint64_t v = in.triVerts[i];
    if (v >= vertexCount) {
      state = VERTEX_OUT_OF_BOUNDS;
      return;
    }
    if (renumber[v] == unused) {
      const vec3d_s p{in.vertProperties[3 * v], in.vertProperties[3 * v + 1], in.vertProperties[3 * v + 2]};
      if (!finite(p)) {
        state = NON_FINITE_VERTEX;
        return;
      }
      renumber[v] = points.size();
      points.emplace_back(p.x, p.y, p.z);
    }
    triangles[i / 3][i % 3] = renumber[v];
  }
  if (!PMP::is_polygon_soup_a_polygon_mesh(triangles)) {
    state = NOT_MANIFOLD;
    return;
  }
  ExactMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
  if (!CGAL::is_closed(mesh)) {
    state = NOT_CLOSED;
    return;
  }
  if (PMP::does_self_intersect(mesh)) {
    state = SELF_INTERSECTING;
    return;
  }
  body = share(std::move(mesh));
}

bool solid_c::isEmpty() const { return body == nullptr; }

double solid_c::volume() const {
  return body ? CGAL::to_double(PMP::volume(body->mesh)) : 0.0;
}

solidMesh_s solid_c::mesh() const {
  solidMesh_s out;
  if (!body) return out;
  const ExactMesh& m = body->mesh;
  // Bodies hold no removed elements, so vertex indices run from 0.
  for (auto v : m.vertices()) {
    const Exact::Point_3& p = m.point(v);
    out.vertProperties.insert(out.vertProperties.end(),
                              {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
  }
  for (auto f : m.faces())
    for (auto v : CGAL::vertices_around_face(m.halfedge(f), m)) out.triVerts.push_back(uint64_t(v.idx()));
  return out;
}

solid_c solid_c::simplify(double tolerance) const {
  if (!body) return *this;
  ExactMesh mesh = body->mesh;
  mergeFlatVertices(mesh);
  ExactMesh rough = mesh;
  PMP::experimental::remove_almost_degenerate_faces(
      rough, CAP_COSINE, ANY_NEEDLE, tolerance, CGAL::parameters::flip_triangle_height_threshold(tolerance));
  rough.collect_garbage();
  // Collapses of short edges move the surface a little and may fold it
  // where several of them meet; then only the exact merging counts.
  if (rough.number_of_faces() > 0 && CGAL::is_closed(rough) && !PMP::does_self_intersect(rough)) {
    mergeFlatVertices(rough);
    mesh = std::move(rough);
  }
  return solid_c(share(std::move(mesh)), NO_ERROR);
}

solid_c solid_c::hull(const std::vector<vec3d_s>& points) {
  std::vector<Inexact::Point_3> in;
  in.reserve(points.size());
  for (const vec3d_s& p : points) {
    if (!finite(p)) return solid_c(nullptr, NON_FINITE_VERTEX);
    in.emplace_back(p.x, p.y, p.z);
  }
  // The hull needs predicates only, which are exact on double input; its
  // corners are input points, so they convert to exact points unchanged.
  auto spans = [&] {
    size_t b = 1, c, d;
    while (b < in.size() && in[b] == in[0]) b++;
    for (c = b + 1; c < in.size() && CGAL::collinear(in[0], in[b], in[c]); c++) {}
    for (d = c + 1; d < in.size() && CGAL::coplanar(in[0], in[b], in[c], in[d]); d++) {}
    return d < in.size();
  };
  if (in.size() < 4 || !spans()) return solid_c();
  InexactMesh inexact;
  CGAL::convex_hull_3(in.begin(), in.end(), inexact);
  ExactMesh mesh;
  std::vector<ExactMesh::Vertex_index> corner(inexact.number_of_vertices());
  for (auto v : inexact.vertices()) {
    const Inexact::Point_3& p = inexact.point(v);
    corner[v.idx()] = mesh.add_vertex(Exact::Point_3(p.x(), p.y(), p.z()));
  }
  for (auto f : inexact.faces()) {
    std::vector<ExactMesh::Vertex_index> face;
    for (auto v : CGAL::vertices_around_face(inexact.halfedge(f), inexact)) face.push_back(corner[v.idx()]);
    mesh.add_face(face);
  }
  return solid_c(share(std::move(mesh)), NO_ERROR);
}

solid_c solid_c::operator+(const solid_c& other) const { return boolean(*this, other, true); }
solid_c solid_c::operator-(const solid_c& other) const { return boolean(*this, other, false); }

solid_c solid_c::boolean(const solid_c& a, const solid_c& b, bool unite) {
  if (a.state != NO_ERROR) return a;
  if (b.state != NO_ERROR) return b;
  if (!b.body) return a;
  if (!a.body) return unite ? b : a;
  ExactMesh first = a.body->mesh;
  if (!boxesMeet(first, b.body->mesh)) {
    if (unite) first += b.body->mesh;
    return solid_c(share(std::move(first)), NO_ERROR);
  }
  // Corefinement cuts both operands along their intersection, so it works
  // on copies. Every solid is free of self-intersections by construction,
  // so corefinement's own check for them (most of its time on these nearly
  // touching hulls) is left out.
  ExactMesh second = b.body->mesh;
  ExactMesh out;
  const bool manifold = unite ? PMP::corefine_and_compute_union(first, second, out)
                              : PMP::corefine_and_compute_difference(first, second, out);
  out.collect_garbage();
  if (!manifold || !manifoldVertices(out)) return solid_c(nullptr, BOOLEAN_REFUSED);
  return solid_c(share(std::move(out)), NO_ERROR);
}

solid_c solid_c::batchUnion(const std::vector<solid_c>& solids) {
  for (const solid_c& s : solids)
    if (s.state != NO_ERROR) return s;
  // Each solid joins the next one in the queue and the union goes to the
  // back, so the operands of each boolean stay about equally large. Two
  // solids that touch only along an edge or at a point make a refused pair
  // while a third may join them into a sound whole: a refused solid tries
  // the others in turn, and waits at the back when it joins none. The union
  // is refused when no solid in the queue joins any other.
  std::deque<solid_c> queue(solids.begin(), solids.end());
  if (queue.empty()) return solid_c();
  size_t stuck = 0;
  while (queue.size() > 1) {
    solid_c a = std::move(queue.front());
    queue.pop_front();
    bool joined = false;
    for (size_t i = 0; i < queue.size() && !joined; i++) {
      solid_c u = a + queue[i];
      if (u.state == BOOLEAN_REFUSED) continue;
      queue.erase(queue.begin() + std::ptrdiff_t(i));
      queue.push_back(std::move(u));
      joined = true;
    }
    if (joined) {
      stuck = 0;
      continue;
    }
    if (++stuck > queue.size()) return solid_c(nullptr, BOOLEAN_REFUSED);
    queue.push_back(std::move(a));
  }
  return queue.front();
}

namespace {

using PointVertex = CGAL::Triangulation_vertex_base_with_info_2<uint64_t, Inexact>;
using NestedFace = CGAL::Triangulation_face_base_with_info_2<int, Inexact>;
using ConstrainedFace = CGAL::Constrained_triangulation_face_base_2<Inexact, NestedFace>;
using PolygonTds = CGAL::Triangulation_data_structure_2<PointVertex, ConstrainedFace>;
// Loops may touch at a point or share an edge, but a crossing that would
// need a new point is refused.
using PolygonCdt = CGAL::Constrained_Delaunay_triangulation_2<
    Inexact, PolygonTds, CGAL::No_constraint_intersection_requiring_constructions_tag>;

// Numbers every face by how many loop edges separate it from the outside.
void markNesting(PolygonCdt& cdt) {
  for (auto f : cdt.all_face_handles()) f->info() = -1;
  std::deque<std::pair<PolygonCdt::Face_handle, int>> pending{{cdt.infinite_face(), 0}};
  while (!pending.empty()) {
    auto [f, level] = pending.front();
    pending.pop_front();
    if (f->info() != -1) continue;
    f->info() = level;
    for (int i = 0; i < 3; i++) {
      PolygonCdt::Face_handle n = f->neighbor(i);
      if (n->info() != -1) continue;
      if (cdt.is_constrained({f, i}))
        pending.emplace_back(n, level + 1);
      else
        pending.emplace_front(n, level);
    }
  }
}

}  // namespace

bool triangulate(const std::vector<std::vector<vec2d_s>>& loops, std::vector<std::array<uint64_t, 3>>& triangles) {
  triangles.clear();
  PolygonCdt cdt;
  uint64_t number = 0;
  try {
    for (const auto& loop : loops) {
      std::vector<PolygonCdt::Vertex_handle> corners;
      for (const vec2d_s& p : loop) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        const size_t before = cdt.number_of_vertices();
        PolygonCdt::Vertex_handle v = cdt.insert(Inexact::Point_2(p.x, p.y));
        // A point repeated at the same place keeps its first number.
        if (cdt.number_of_vertices() > before) v->info() = number;
        number++;
        corners.push_back(v);
      }
      if (corners.size() < 3) continue;
      for (size_t i = 0; i < corners.size(); i++) {
        PolygonCdt::Vertex_handle from = corners[i], to = corners[(i + 1) % corners.size()];
        if (from != to) cdt.insert_constraint(from, to);
      }
    }
  } catch (const PolygonCdt::Intersection_of_constraints_exception&) {
    return false;
  }
  markNesting(cdt);
  for (auto f : cdt.finite_face_handles())
    if (f->info() % 2 == 1) triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  return true;
}
