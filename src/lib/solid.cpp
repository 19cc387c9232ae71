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
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <thread>
#include <unordered_map>
#include <utility>

#include "parallelrun.h"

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
// Sliver sizes tried in turn when a boolean's rounded result is no solid:
// far below every tolerance of the steps' simplification.
const double ROUNDING_SLIVERS[] = {1e-9, 1e-7};
// Vertices of a rounded boolean result closer than this are one point.
const double WELD_DISTANCE = 1e-9;
// How far a vertex may lie off the plane of a face around it and still count as flat.
const double FLAT_DISTANCE = 1e-10;
// The smallest doubled area of a face that has a plane of its own.
const double FLAT_AREA = 1e-20;

bool finite(const vec3d_s& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The point's coordinates rounded to doubles.
std::array<double, 3> roundedCoordinates(const Exact::Point_3& p) {
  return {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())};
}

vec3d_s asDoubles(const Exact::Point_3& p) {
  const std::array<double, 3> c = roundedCoordinates(p);
  return {c[0], c[1], c[2]};
}
vec3d_s asDoubles(const Inexact::Point_3& p) { return {p.x(), p.y(), p.z()}; }

// Whether taking out the source vertex of h by collapsing it into the
// target leaves the surface where it is: every face that stays around the
// source turns into a face of the same plane, the same way round. That holds
// for a vertex inside a flat face or on a straight crease between two.
// Coordinates are rounded to doubles, which moves points of one plane off it
// by a few units in the last place, so the planes are met within a distance.
template <class Mesh>
bool collapseKeepsShape(const Mesh& mesh, typename Mesh::Halfedge_index h, double distance) {
  const typename Mesh::Vertex_index v = mesh.source(h), w = mesh.target(h);
  const vec3d_s pv = asDoubles(mesh.point(v)), pw = asDoubles(mesh.point(w));
  for (typename Mesh::Halfedge_index g : CGAL::halfedges_around_source(h, mesh)) {
    // g runs v -> a inside the face (v, a, b).
    const typename Mesh::Vertex_index a = mesh.target(g), b = mesh.target(mesh.next(g));
    if (a == w || b == w) continue;
    const vec3d_s pa = asDoubles(mesh.point(a)), pb = asDoubles(mesh.point(b));
    const vec3d_s before = cross(pa - pv, pb - pv), after = cross(pa - pw, pb - pw);
    const double lb = length(before), la = length(after);
    if (lb < FLAT_AREA || la < FLAT_AREA || dot(before, after) <= 0 ||
        std::fabs(dot(before, pw - pv)) > distance * lb || std::fabs(dot(after, pv - pw)) > distance * la)
      return false;
  }
  return true;
}

// Takes out every vertex that does not shape the surface: booleans leave
// flat faces cut into many triangles, and every later boolean and sweep
// pays for each of them.
template <class Mesh>
void mergeFlatVertices(Mesh& mesh, double distance) {
  for (bool changed = true; changed;) {
    changed = false;
    for (typename Mesh::Halfedge_index h : mesh.halfedges()) {
      if (mesh.is_removed(h) || !collapseKeepsShape(mesh, h, distance) ||
          !CGAL::Euler::does_satisfy_link_condition(mesh.edge(h), mesh))
        continue;
      const typename Mesh::Point kept = mesh.point(mesh.target(h));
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
    places.push_back({roundedCoordinates(mesh.point(v)), v});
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

ExactMesh canonicalForm(const ExactMesh& mesh, const std::vector<const ExactMesh*>& parts);

}  // namespace

struct solid_c::body_s {
  ExactMesh mesh;
};

namespace {

bool isDouble(const Exact::Point_3& p) {
  const auto& a = p.approx();
  return a.x().is_point() && a.y().is_point() && a.z().is_point();
}

// A copy of the mesh with every point converted; without removed elements
// the copy's vertices carry the same numbers.
template <class To, class From, class Convert>
To copyMesh(const From& mesh, Convert convert) {
  To out;
  for (auto v : mesh.vertices()) out.add_vertex(convert(mesh.point(v)));
  for (auto f : mesh.faces()) {
    std::vector<typename To::Vertex_index> face;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) face.push_back(typename To::Vertex_index(v.idx()));
    out.add_face(face);
  }
  return out;
}

InexactMesh roundedMesh(const ExactMesh& mesh) {
  return copyMesh<InexactMesh>(mesh, [](const Exact::Point_3& p) {
    const vec3d_s d = asDoubles(p);
    return Inexact::Point_3(d.x, d.y, d.z);
  });
}

ExactMesh exactCopy(const InexactMesh& mesh) {
  return copyMesh<ExactMesh>(mesh, [](const Inexact::Point_3& p) { return Exact::Point_3(p.x(), p.y(), p.z()); });
}

// Takes out the pairs of triangles on the same three corners that face
// opposite ways: joining the corners of a sliver closes it into such a
// pair, a sheet without volume that no solid's surface holds.
void dropSheets(std::vector<std::array<size_t, 3>>& triangles) {
  // Each triangle's corners from its least one on, so that a pair's
  // members differ in the order of their last two.
  std::map<std::array<size_t, 3>, std::vector<size_t>> byCorners;
  for (size_t i = 0; i < triangles.size(); i++) {
    std::array<size_t, 3> k = triangles[i];
    std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
    byCorners[k].push_back(i);
  }
  std::vector<bool> dropped(triangles.size(), false);
  for (const auto& [k, facing] : byCorners) {
    if (k[1] > k[2]) continue;
    const auto opposite = byCorners.find({k[0], k[2], k[1]});
    if (opposite == byCorners.end()) continue;
    for (size_t i = 0; i < std::min(facing.size(), opposite->second.size()); i++)
      dropped[facing[i]] = dropped[opposite->second[i]] = true;
  }
  size_t kept = 0;
  for (size_t i = 0; i < triangles.size(); i++)
    if (!dropped[i]) triangles[kept++] = triangles[i];
  triangles.resize(kept);
}

// Joins the vertices that lie closer together than the distance, edge-joined
// or not. A boolean leaves distinct vertices a rounding error apart where a
// crease of one operand passes by a corner of the other; rounded, the faces
// on either side of the crease run through different ones of them, and no
// later cleaning of edges can join the two. Slivers that the joining
// closes go; the mesh stays as it is when the joined surface would not be a
// polygon mesh.
void weldNearVertices(InexactMesh& mesh, double distance) {
  const size_t n = mesh.number_of_vertices();
  std::vector<Inexact::Point_3> points;
  points.reserve(n);
  for (auto v : mesh.vertices()) points.push_back(mesh.point(v));
  std::vector<size_t> byX(n), root(n);
  for (size_t i = 0; i < n; i++) byX[i] = root[i] = i;
  std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return points[a].x() < points[b].x(); });
  auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  bool joined = false;
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n && points[byX[j]].x() - points[byX[i]].x() <= distance; j++) {
      const size_t a = find(byX[i]), b = find(byX[j]);
      if (a == b || CGAL::squared_distance(points[byX[i]], points[byX[j]]) > distance * distance) continue;
      root[std::max(a, b)] = std::min(a, b);
      joined = true;
    }
  if (!joined) return;
  std::vector<std::array<size_t, 3>> triangles;
  for (auto f : mesh.faces()) {
    std::array<size_t, 3> t;
    size_t k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) t[k++] = find(v.idx());
    if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0]) triangles.push_back(t);
  }
  dropSheets(triangles);
  if (triangles.empty() || !PMP::is_polygon_soup_a_polygon_mesh(triangles)) return;
  // Corners of collapsed triangles and dropped sheets alone become no vertex.
  const size_t none = std::numeric_limits<size_t>::max();
  std::vector<size_t> renumber(n, none);
  for (const auto& t : triangles)
    for (size_t r : t) renumber[r] = 0;
  std::vector<Inexact::Point_3> kept;
  for (size_t r = 0; r < n; r++)
    if (renumber[r] != none) {
      renumber[r] = kept.size();
      kept.push_back(points[r]);
    }
  for (auto& t : triangles)
    for (size_t& r : t) r = renumber[r];
  mesh.clear();
  PMP::polygon_soup_to_polygon_mesh(kept, triangles, mesh);
}

template <class Mesh>
bool sound(const Mesh& mesh) {
  return mesh.number_of_faces() > 0 && CGAL::is_closed(mesh) && !PMP::does_self_intersect(mesh);
}

// Collapses edges shorter than the tolerance and flips caps lower than it;
// both keep every vertex where it is.
void removeSlivers(InexactMesh& mesh, double tolerance) {
  PMP::experimental::remove_almost_degenerate_faces(
      mesh, CAP_COSINE, ANY_NEEDLE, tolerance, CGAL::parameters::flip_triangle_height_threshold(tolerance));
  mesh.collect_garbage();
}

// Moves every vertex to its coordinates rounded to doubles when the rounded
// surface still bounds a solid. Intersection points of a boolean are
// rationals that grow with every boolean built on them, and the exact
// arithmetic on them takes most of a chain's time; on doubles the
// predicates' filters decide nearly always. Rounding folds the slivers a
// boolean leaves between nearly coincident faces; without them the rounded
// surface is often sound. True when the mesh was rounded, which also shows
// it sound.
bool roundToDoubles(ExactMesh& mesh) {
  if (std::all_of(mesh.vertices().begin(), mesh.vertices().end(), [&](auto v) { return isDouble(mesh.point(v)); }))
    return false;
  InexactMesh r = roundedMesh(mesh);
  weldNearVertices(r, WELD_DISTANCE);
  bool rounds = sound(r);
  for (size_t i = 0; i < std::size(ROUNDING_SLIVERS) && !rounds; i++) {
    removeSlivers(r, ROUNDING_SLIVERS[i]);
    rounds = sound(r);
  }
  if (rounds) mesh = exactCopy(r);
  return rounds;
}

// Computes every vertex's exact coordinates now, which also drops the
// construction history the lazy kernel keeps: without it each boolean of a
// chain would carry the trees of all booleans before it, and a body shared
// by copies on several threads would still be written to on first use.
// The mesh is rounded unless `exact`. False, with no body, for a mesh that
// no check has seen (`checked` false) and that does not bound a sound
// solid: corefinement has undefined behaviour on an operand that cuts
// itself.
bool share(ExactMesh&& mesh, bool exact, bool checked, std::shared_ptr<const solid_c::body_s>& body) {
  body = nullptr;
  mesh.collect_garbage();
  if (mesh.number_of_faces() == 0) return true;
  for (auto v : mesh.vertices()) CGAL::exact(mesh.point(v));
  const bool rounded = !exact && roundToDoubles(mesh);
  if (rounded)
    for (auto v : mesh.vertices()) CGAL::exact(mesh.point(v));
  if (!rounded && !checked && !sound(mesh)) return false;
  auto made = std::make_shared<solid_c::body_s>();
  made->mesh = std::move(mesh);
  body = std::move(made);
  return true;
}

}  // namespace

solid_c::solid_c() : state(NO_ERROR) {}

solid_c solid_c::made(body_s&& made, bool exact, status_e unsound) {
  std::shared_ptr<const body_s> body;
  if (!share(std::move(made.mesh), exact, unsound == NO_ERROR, body)) return solid_c(nullptr, unsound);
  solid_c out(std::move(body), NO_ERROR);
  out.keepsExact = exact;
  return out;
}
solid_c::solid_c(std::shared_ptr<const body_s> b, status_e s) : body(std::move(b)), state(s) {}
solid_c::~solid_c() = default;
solid_c::solid_c(const solid_c&) = default;
solid_c::solid_c(solid_c&&) noexcept = default;
solid_c& solid_c::operator=(const solid_c&) = default;
solid_c& solid_c::operator=(solid_c&&) noexcept = default;

solid_c::solid_c(const solidMesh_s& in) : state(NO_ERROR) {
  const size_t vertexCount = in.vertexCount();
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
      const vec3d_s p = in.vertex(v);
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
  *this = made({std::move(mesh)});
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
    const std::array<double, 3> c = roundedCoordinates(m.point(v));
    out.vertProperties.insert(out.vertProperties.end(), c.begin(), c.end());
  }
  for (auto f : m.faces())
    for (auto v : CGAL::vertices_around_face(m.halfedge(f), m)) out.triVerts.push_back(uint64_t(v.idx()));
  return out;
}

solid_c solid_c::simplify(double tolerance) const {
  if (!body) return *this;
  // Moves within the tolerance may fold the surface where several of them
  // meet; then only the vertices that lie flat within rounding go, first in
  // doubles, then, when rounding alone folds it, in exact coordinates.
  const InexactMesh plain = roundedMesh(body->mesh);
  InexactMesh rough = plain;
  mergeFlatVertices(rough, tolerance);
  removeSlivers(rough, tolerance);
  mergeFlatVertices(rough, tolerance);
  if (sound(rough)) return made({exactCopy(rough)}, keepsExact);
  rough = plain;
  removeSlivers(rough, tolerance);
  mergeFlatVertices(rough, FLAT_DISTANCE);
  if (sound(rough)) return made({exactCopy(rough)}, keepsExact);
  // Flatness is judged in doubles, so even these merges may make the
  // surface cut itself; then the solid stays as it is.
  ExactMesh mesh = body->mesh;
  mergeFlatVertices(mesh, FLAT_DISTANCE);
  const solid_c merged = made({std::move(mesh)}, keepsExact, SELF_INTERSECTING);
  return merged.state == NO_ERROR ? merged : *this;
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
  return made({canonicalForm(exactCopy(inexact), {})});
}

solid_c solid_c::operator+(const solid_c& other) const { return boolean(*this, other, true); }
solid_c solid_c::operator-(const solid_c& other) const { return boolean(*this, other, false); }

solid_c solid_c::boolean(const solid_c& a, const solid_c& b, bool unite) {
  if (a.state != NO_ERROR) return a;
  if (b.state != NO_ERROR) return b;
  const bool exact = a.keepsExact || b.keepsExact;
  if (!a.body || !b.body) {
    solid_c kept = !b.body || !unite ? a : b;
    kept.keepsExact = exact;
    return kept;
  }
  ExactMesh first = a.body->mesh;
  if (!boxesMeet(first, b.body->mesh)) {
    if (unite) first += b.body->mesh;
    return made({std::move(first)}, exact);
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
  // Where thin operands nearly touch, corefinement may answer success with
  // a broken mesh.
  if (!manifold || !CGAL::is_valid_polygon_mesh(out) || !CGAL::is_closed(out) || !manifoldVertices(out))
    return solid_c(nullptr, BOOLEAN_REFUSED);
  return made({canonicalForm(out, {&a.body->mesh, &b.body->mesh})}, exact);
}

solid_c solid_c::unrounded() const {
  solid_c out = *this;
  out.keepsExact = true;
  return out;
}

solid_c solid_c::rounded() const {
  if (body && keepsExact) {
    ExactMesh mesh = body->mesh;
    return made({std::move(mesh)});
  }
  solid_c out = *this;
  out.keepsExact = false;
  return out;
}

namespace {

// A solid waiting in the batch union's queue, numbered so that a union
// computed ahead can be told apart from one of other operands.
struct queued_s {
  solid_c solid;
  size_t number;
};

using PairUnions = std::map<std::pair<size_t, size_t>, solid_c>;

// The unions of the queue's neighbouring pairs from the front on, which
// the batch union will ask for next unless a pair is refused, each
// computed on one of several threads. Booleans on threads of their own
// keep the result what the queue's order alone makes of it.
PairUnions unionsAhead(const std::deque<queued_s>& queue) {
  const size_t pairs = queue.size() / 2;
  std::vector<solid_c> unions(pairs);
  std::atomic<size_t> next{0};
  const unsigned threads = unsigned(std::min<size_t>(pairs, std::max(1u, std::thread::hardware_concurrency())));
  const std::exception_ptr failure = runParallel(
      threads,
      [&](unsigned, std::stop_token) {
        for (size_t k = next++; k < pairs; k = next++) unions[k] = queue[2 * k].solid + queue[2 * k + 1].solid;
      },
      [&] { next = pairs; });
  if (failure) std::rethrow_exception(failure);
  PairUnions ahead;
  for (size_t k = 0; k < pairs; k++) ahead.emplace(std::make_pair(queue[2 * k].number, queue[2 * k + 1].number), std::move(unions[k]));
  return ahead;
}

}  // namespace

solid_c solid_c::batchUnion(const std::vector<solid_c>& solids) {
  for (const solid_c& s : solids)
    if (s.state != NO_ERROR) return s;
  // Each solid joins the next one in the queue and the union goes to the
  // back, so the operands of each boolean stay about equally large. Two
  // solids that touch only along an edge or at a point make a refused pair
  // while a third may join them into a sound whole: a refused solid tries
  // the others in turn, and waits at the back when it joins none. The union
  // is refused when no solid in the queue joins any other.
  std::deque<queued_s> queue;
  for (const solid_c& s : solids) queue.push_back({s, queue.size()});
  if (queue.empty()) return solid_c();
  size_t numbered = queue.size();
  PairUnions ahead;
  auto unite = [&](const queued_s& a, const queued_s& b) {
    auto it = ahead.find({a.number, b.number});
    if (it == ahead.end()) return a.solid + b.solid;
    solid_c u = std::move(it->second);
    ahead.erase(it);
    return u;
  };
  size_t stuck = 0;
  while (queue.size() > 1) {
    if (stuck == 0 && queue.size() >= 4 && !ahead.count({queue[0].number, queue[1].number}))
      ahead = unionsAhead(queue);
    queued_s a = std::move(queue.front());
    queue.pop_front();
    bool joined = false;
    for (size_t i = 0; i < queue.size() && !joined; i++) {
      solid_c u = unite(a, queue[i]);
      if (u.state == BOOLEAN_REFUSED) continue;
      queue.erase(queue.begin() + std::ptrdiff_t(i));
      queue.push_back({std::move(u), numbered++});
      joined = true;
    }
    if (joined) {
      stuck = 0;
      continue;
    }
    if (++stuck > queue.size()) return solid_c(nullptr, BOOLEAN_REFUSED);
    queue.push_back(std::move(a));
  }
  return queue.front().solid;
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

namespace {

using Corners = std::array<uint32_t, 3>;

// Directed edges of a triangle list, to the triangle that holds each.
class edgeOwners_c {
public:
  void enter(const std::vector<Corners>& triangles, uint32_t t) {
    for (int k = 0; k < 3; k++) owner[key(triangles[t][k], triangles[t][(k + 1) % 3])] = t;
  }
  void erase(uint32_t a, uint32_t b) { owner.erase(key(a, b)); }
  bool has(uint32_t a, uint32_t b) const { return owner.count(key(a, b)) > 0; }
  uint32_t at(uint32_t a, uint32_t b) const { return owner.at(key(a, b)); }

private:
  static uint64_t key(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }
  std::unordered_map<uint64_t, uint32_t> owner;
};

uint32_t thirdCorner(const Corners& t, uint32_t a, uint32_t b) {
  for (uint32_t v : t)
    if (v != a && v != b) return v;
  return a;
}

// A vertex exactly as integers: (x, y, z) / w with w > 0. Integer
// arithmetic spares the predicates below the reductions of fractions, which
// would take most of their time.
struct wholePoint_s {
  mpz_class x, y, z, w;
  std::array<double, 3> rounded;
};

struct wholeVector_s {
  mpz_class x, y, z;
};

wholePoint_s wholePoint(const Exact::Point_3& p) {
  const auto& exact = CGAL::exact(p);
  const mpq_class &x = exact.x(), &y = exact.y(), &z = exact.z();
  wholePoint_s q;
  mpz_lcm(q.w.get_mpz_t(), x.get_den_mpz_t(), y.get_den_mpz_t());
  mpz_lcm(q.w.get_mpz_t(), q.w.get_mpz_t(), z.get_den_mpz_t());
  q.x = x.get_num() * (q.w / x.get_den());
  q.y = y.get_num() * (q.w / y.get_den());
  q.z = z.get_num() * (q.w / z.get_den());
  q.rounded = roundedCoordinates(p);
  return q;
}

// q - p times the positive factor wp wq.
wholeVector_s difference(const wholePoint_s& p, const wholePoint_s& q) {
  return {q.x * p.w - p.x * q.w, q.y * p.w - p.y * q.w, q.z * p.w - p.z * q.w};
}

wholeVector_s cross(const wholeVector_s& u, const wholeVector_s& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

mpz_class dot(const wholeVector_s& u, const wholeVector_s& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

bool isZero(const wholeVector_s& u) { return sgn(u.x) == 0 && sgn(u.y) == 0 && sgn(u.z) == 0; }

// Whether d is off the plane of a, b and c by far more than rounding the
// points and the arithmetic could make up.
bool clearlyOffPlane(const wholePoint_s& a, const wholePoint_s& b, const wholePoint_s& c, const wholePoint_s& d) {
  double reach = 1;
  for (const wholePoint_s* p : {&a, &b, &c, &d})
    for (double x : p->rounded) reach = std::max(reach, std::fabs(x));
  auto minus = [&](const wholePoint_s& p) {
    return vec3d_s{p.rounded[0] - a.rounded[0], p.rounded[1] - a.rounded[1], p.rounded[2] - a.rounded[2]};
  };
  const vec3d_s u = minus(b), v = minus(c), w = minus(d);
  const double lu = length(u), lv = length(v), lw = length(w);
  return std::fabs(dot(cross(u, v), w)) > 1e-12 * (reach * (lv * lw + lu * lw + lu * lv) + lu * lv * lw);
}

// Whether c and d lie strictly on opposite sides of the line a-b, all four in one plane.
bool oppositeSides(const wholePoint_s& a, const wholePoint_s& b, const wholePoint_s& c, const wholePoint_s& d) {
  const wholeVector_s ab = difference(a, b), n = cross(ab, difference(a, c)), m = cross(ab, difference(a, d));
  return !isZero(n) && !isZero(m) && sgn(dot(n, m)) < 0;
}

// Whether the edge a-b between the triangles (a, b, c) and (b, a, d) of one
// flat region gives way to c-d: when d lies inside the circle through a, b
// and c. On the circle, as if each vertex were lifted by an amount that
// shrinks without bound along the vertex order: the diagonal away from the
// first of the four stays. So every flat region ends in one triangulation,
// whatever it started from.
bool delaunayFlip(const std::vector<wholePoint_s>& p, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const wholePoint_s &pa = p[a], &pb = p[b], &pc = p[c], &pd = p[d];
  if (clearlyOffPlane(pa, pb, pc, pd)) return false;
  const wholeVector_s B = difference(pa, pb), C = difference(pa, pc), D = difference(pa, pd), n = cross(B, C);
  // Only a strictly convex quadrilateral of one side of the surface can change its diagonal.
  if (sgn(dot(n, D)) != 0 || !oppositeSides(pa, pb, pc, pd) || !oppositeSides(pc, pd, pa, pb)) return false;
  // With D = βB + γC in the plane and o the circle's centre (o·B = |B|²/2,
  // o·C = |C|²/2), d lies inside when |D|² - β|B|² - γ|C|² < 0; times |n|²
  // and the factors that the differences carry, in integers.
  const mpz_class inside = dot(D, D) * dot(n, n) * pb.w * pc.w - dot(cross(D, C), n) * dot(B, B) * pc.w * pd.w -
                           dot(cross(B, D), n) * dot(C, C) * pb.w * pd.w;
  if (sgn(inside) != 0) return sgn(inside) < 0;
  return std::min(a, b) < std::min(c, d);
}

// A triangle by the rounded positions of its corners, from the least one on.
using TriangleKey = std::array<double, 9>;

TriangleKey keyOf(const std::array<const Exact::Point_3*, 3>& corners) {
  std::array<std::array<double, 3>, 3> p;
  for (int k = 0; k < 3; k++)
    p[k] = roundedCoordinates(*corners[k]);
  std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
  TriangleKey key;
  for (int k = 0; k < 9; k++) key[k] = p[k / 3][k % 3];
  return key;
}

// Each triangle of the parts, to the number of its part from 1.
std::map<TriangleKey, int> trianglesOf(const std::vector<const ExactMesh*>& parts) {
  std::map<TriangleKey, int> partOf;
  for (size_t i = 0; i < parts.size(); i++)
    for (auto f : parts[i]->faces()) {
      std::array<const Exact::Point_3*, 3> corners;
      int k = 0;
      for (auto v : CGAL::vertices_around_face(parts[i]->halfedge(f), *parts[i])) corners[k++] = &parts[i]->point(v);
      partOf.emplace(keyOf(corners), int(i + 1));
    }
  return partOf;
}

// Flips the edges of flat regions until every region is triangulated as
// above. An edge between two triangles kept from one part is looked at only
// when a flip reaches it: booleans and hulls made that part in this form
// already, and any other part is a function of the input alone.
void delaunayFlatRegions(const std::vector<Exact::Point_3>& points, std::vector<Corners>& triangles,
                         const std::map<TriangleKey, int>& partOf) {
  std::vector<wholePoint_s> whole;
  for (const Exact::Point_3& p : points) whole.push_back(wholePoint(p));
  edgeOwners_c owners;
  std::vector<int> part(triangles.size(), 0);
  for (uint32_t t = 0; t < triangles.size(); t++) {
    const Corners& c = triangles[t];
    owners.enter(triangles, t);
    auto it = partOf.find(keyOf({&points[c[0]], &points[c[1]], &points[c[2]]}));
    if (it != partOf.end()) part[t] = it->second;
  }
  std::vector<std::pair<uint32_t, uint32_t>> pending;
  for (uint32_t t = 0; t < triangles.size(); t++)
    for (int k = 0; k < 3; k++) {
      const uint32_t a = triangles[t][k], b = triangles[t][(k + 1) % 3];
      if (part[t] == 0 || !owners.has(b, a) || part[owners.at(b, a)] != part[t]) pending.emplace_back(a, b);
    }
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (!owners.has(a, b) || !owners.has(b, a)) continue;
    const uint32_t t1 = owners.at(a, b), t2 = owners.at(b, a);
    const uint32_t c = thirdCorner(triangles[t1], a, b), d = thirdCorner(triangles[t2], a, b);
    if (owners.has(c, d) || owners.has(d, c) || !delaunayFlip(whole, a, b, c, d)) continue;
    owners.erase(a, b);
    owners.erase(b, a);
    triangles[t1] = {a, d, c};
    triangles[t2] = {d, b, c};
    owners.enter(triangles, t1);
    owners.enter(triangles, t2);
    pending.insert(pending.end(), {{a, d}, {d, b}, {b, c}, {c, a}});
  }
}

// A boolean's result or a hull in a form that depends on its surface alone:
// the corefinement meets the intersections, and the hull its border edges,
// in an order that follows where their data lies on the heap, and that
// order decides how they triangulate flat faces and number what they make.
// Here the vertices come in lexicographic order, each flat region is
// triangulated as in delaunayFlip and the triangles come sorted, each from
// its least vertex. The parts are the solids, in this form, that the mesh
// was made of.
ExactMesh canonicalForm(const ExactMesh& mesh, const std::vector<const ExactMesh*>& parts) {
  std::vector<ExactMesh::Vertex_index> order(mesh.vertices().begin(), mesh.vertices().end());
  std::sort(order.begin(), order.end(), [&](ExactMesh::Vertex_index u, ExactMesh::Vertex_index v) {
    return CGAL::compare_xyz(mesh.point(u), mesh.point(v)) == CGAL::SMALLER;
  });
  std::vector<uint32_t> rank(mesh.number_of_vertices());
  std::vector<Exact::Point_3> points;
  for (ExactMesh::Vertex_index v : order) {
    rank[v.idx()] = uint32_t(points.size());
    points.push_back(mesh.point(v));
  }
  std::vector<Corners> triangles;
  for (auto f : mesh.faces()) {
    Corners t;
    int k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) t[k++] = rank[v.idx()];
    triangles.push_back(t);
  }
  delaunayFlatRegions(points, triangles, trianglesOf(parts));
  for (Corners& t : triangles) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  std::sort(triangles.begin(), triangles.end());
  ExactMesh out;
  for (const Exact::Point_3& p : points) out.add_vertex(p);
  for (const Corners& t : triangles)
    out.add_face(ExactMesh::Vertex_index(t[0]), ExactMesh::Vertex_index(t[1]), ExactMesh::Vertex_index(t[2]));
  return out;
}

}  // namespace
