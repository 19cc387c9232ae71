/*
 * Turns a solid's triangle mesh into flat faces and convex polygons, and builds a solid again from
 * the simplified triangles. extractPlanarFaces copies the mesh, cleans it twice, groups connected
 * triangles of one plane and re-triangulates each group from its boundary; a group that fails a
 * check keeps its own triangles. rebuildManifold later flips slivers away and falls back first to
 * the cleaned source triangles, then to the caller's solid. In between, the working tables refer
 * to triangles and vertices by number, so they hold only until the mesh is next renumbered.
 */
#include "planarmesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "unionfind.h"
#include "vector3.h"

namespace {

// The distances and areas here are absolute, in the units of the vertices, and do not scale with
// the model. AREA_TOLERANCE, CONVEXITY and SLIVER are multiplied by a size where they are used.
const double COLLAPSE_DISTANCE = 2e-6;
const double NO_NORMAL = 1e-300;
const double PLANE_HEIGHT = 1e-4;
const double SAME_NORMAL = 0.999999;
const double ON_PLANE = 1e-6;
const double INDEPENDENT_NORMAL = 0.1;
const double SNAP_DISTANCE = 1e-5;
const double OUTER_LOOP_AREA = 1e-14;
const double AREA_TOLERANCE = 1e-9;
const double PIECE_AREA = 1e-18;
const double CONVEXITY = 1e-12;
const double FACE_AREA = 2e-10;
// Booleans with the slightly turned kernels leave strips of slivers about
// 1e-10 high along creases; snapping lays them onto the crease, where the
// two sides of the strip touch. The flips must take such slivers away too.
const double SLIVER = 1e-8;
// The smallest doubled area of a triangle of a finished mesh.
const double NO_AREA = 1e-14;
const int MAX_FLIP_PASSES = 8;
const uint64_t NONE = std::numeric_limits<uint64_t>::max();

using Edge = std::pair<uint64_t, uint64_t>;
using EdgeTable = std::map<Edge, uint64_t>;

// The points p with dot(normal, p) equal to offset. The normal has unit length, so the difference
// from offset is a distance.
struct plane_s {
  vec3d_s normal;
  double offset;
};

// The height stands on the longest edge: doubled area divided by that edge. A 3-4-5 triangle has
// area 6 and height 12 / 5 = 2.4. A triangle too small for a direction gets the zero vector as its
// normal.
struct triangleMeasure_s {
  double area;
  vec3d_s normal;
  double height;
};

// The starting state of a union-find: every element is its own root.
std::vector<uint64_t> ownRoots(size_t n) {
  std::vector<uint64_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  return parent;
}

Edge triangleEdge(const std::vector<uint64_t>& triangles, uint64_t t, int k) {
  return {triangles[3 * t + k], triangles[3 * t + (k + 1) % 3]};
}

void mapTriangleEdges(EdgeTable& table, const std::vector<uint64_t>& triangles, uint64_t t) {
  for (int k = 0; k < 3; k++) table[triangleEdge(triangles, t, k)] = t;
}

// Maps each directed edge to its triangle. Neighbours with the same orientation run along their
// common edge in opposite directions, which is why across() looks up the reversed pair. If a
// directed edge occurs twice, the later triangle replaces the earlier one.
EdgeTable edgeTableOf(const std::vector<uint64_t>& triangles) {
  EdgeTable table;
  for (uint64_t t = 0; t < triangles.size() / 3; t++) mapTriangleEdges(table, triangles, t);
  return table;
}

// The triangle on the other side of the directed edge, NONE when there is none.
uint64_t across(const EdgeTable& table, const Edge& e) {
  auto it = table.find({e.second, e.first});
  return it == table.end() ? NONE : it->second;
}

std::array<vec3d_s, 3> cornersOf(const planarMesh_s& record, const std::vector<uint64_t>& triangles, uint64_t t) {
  return {record.vertices[triangles[3 * t]], record.vertices[triangles[3 * t + 1]],
          record.vertices[triangles[3 * t + 2]]};
}

vec3d_s doubledArea(const std::array<vec3d_s, 3>& p) { return cross(p[1] - p[0], p[2] - p[0]); }

double longestEdge(const std::array<vec3d_s, 3>& p) {
  return std::max({length(p[1] - p[0]), length(p[2] - p[1]), length(p[0] - p[2])});
}

bool onPlane(const vec3d_s& p, const plane_s& plane) { return std::fabs(dot(plane.normal, p) - plane.offset) <= ON_PLANE; }

bool triangleOnPlane(const planarMesh_s& record, uint64_t t, const plane_s& plane) {
  for (const vec3d_s& p : cornersOf(record, record.sourceTriangles, t))
    if (!onPlane(p, plane)) return false;
  return true;
}

// The working tables of one extraction, filled by the cleaning passes.
struct extraction_s {
  // Refers to the caller's record, so the cleaning passes change vertices and source triangles in
  // place.
  planarMesh_s& record;
  std::vector<plane_s> planes;
  std::vector<triangleMeasure_s> measures;
  std::vector<int64_t> trianglePlane;  // -1: none
  EdgeTable edges;

  uint64_t triangleCount() const { return record.sourceTriangles.size() / 3; }
};

// Merges vertex pairs closer than the collapse distance whose edge is an
// ordinary one (exactly two common neighbours), keeping the first position.
std::vector<uint64_t> collapseShortEdges(const planarMesh_s& record) {
  const std::vector<uint64_t>& tris = record.sourceTriangles;
  std::vector<std::set<uint64_t>> neighbours(record.vertices.size());
  for (uint64_t t = 0; t < tris.size() / 3; t++)
    for (int k = 0; k < 3; k++) {
      const Edge e = triangleEdge(tris, t, k);
      neighbours[e.first].insert(e.second);
      neighbours[e.second].insert(e.first);
    }
  std::vector<uint64_t> parent = ownRoots(record.vertices.size());
  for (uint64_t t = 0; t < tris.size() / 3; t++)
    for (int k = 0; k < 3; k++) {
      const Edge e = triangleEdge(tris, t, k);
      // Earlier merges may have absorbed either end, so roots are compared, at the positions that
      // were kept.
      const uint64_t a = findRoot(parent, e.first), b = findRoot(parent, e.second);
      if (a == b || length(record.vertices[a] - record.vertices[b]) > COLLAPSE_DISTANCE) continue;
      size_t common = 0;
      for (uint64_t x : neighbours[a])
        if (x != b && neighbours[b].count(x)) common++;
      // On a closed surface an ordinary edge has just the far corners of its two triangles as
      // common neighbours. Merging across any other edge could pinch the surface together.
      if (common != 2) continue;
      const std::set<uint64_t> ofB = neighbours[b];
      for (uint64_t x : ofB) {
        neighbours[x].erase(b);
        if (x != a) {
          neighbours[x].insert(a);
          neighbours[a].insert(x);
        }
      }
      neighbours[a].erase(b);
      neighbours[b].clear();
      parent[b] = a;
    }
  return parent;
}

// Renumbers the vertices by their roots and drops triangles that lost a corner.
void compact(planarMesh_s& record, std::vector<uint64_t>& parent) {
  // Roots are numbered as they are first met. If vertex 2 of four was merged into 0, the new
  // numbers are 0, 1, 0, 2: triangle (0, 1, 2) becomes (0, 1, 0) and is dropped, while (0, 1, 3)
  // becomes (0, 1, 2).
  std::vector<uint64_t> number(record.vertices.size(), NONE), renumbered(record.vertices.size());
  std::vector<vec3d_s> vertices;
  for (uint64_t i = 0; i < record.vertices.size(); i++) {
    const uint64_t r = findRoot(parent, i);
    if (number[r] == NONE) {
      number[r] = vertices.size();
      vertices.push_back(record.vertices[r]);
    }
    renumbered[i] = number[r];
  }
  std::vector<uint64_t> triangles;
  for (size_t t = 0; t < record.sourceTriangles.size(); t += 3) {
    const uint64_t a = renumbered[record.sourceTriangles[t]], b = renumbered[record.sourceTriangles[t + 1]],
                   c = renumbered[record.sourceTriangles[t + 2]];
    if (a != b && b != c && c != a) triangles.insert(triangles.end(), {a, b, c});
  }
  record.vertices = std::move(vertices);
  record.sourceTriangles = std::move(triangles);
}

void measureTriangles(extraction_s& x) {
  x.measures.assign(x.triangleCount(), {});
  for (uint64_t t = 0; t < x.triangleCount(); t++) {
    const auto p = cornersOf(x.record, x.record.sourceTriangles, t);
    const vec3d_s c = doubledArea(p);
    const double L = length(c), longest = longestEdge(p);
    // The two conditions avoid dividing by zero or by a vanishing length when corners coincide or
    // lie on one line.
    x.measures[t] = {L / 2, L > NO_NORMAL ? (1 / L) * c : vec3d_s{0, 0, 0}, longest == 0 ? 0 : L / longest};
  }
}

// The planes of the triangles tall enough to define one, largest triangles first.
void listPlanes(extraction_s& x) {
  x.planes.clear();
  std::vector<uint64_t> order(x.triangleCount());
  std::iota(order.begin(), order.end(), 0);
  // The first of several nearly equal planes is the one kept, so the largest triangle defines it.
  // The stable sort leaves triangles of equal area in mesh order, which keeps the result
  // repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint64_t a, uint64_t b) { return x.measures[a].area > x.measures[b].area; });
  for (uint64_t t : order) {
    // The normal of a very flat triangle depends on tiny errors in its corners, so it may not
    // define a plane.
    if (x.measures[t].height < PLANE_HEIGHT) continue;
    const vec3d_s n = x.measures[t].normal;
    const double d = dot(n, x.record.vertices[x.record.sourceTriangles[3 * t]]);
    // The normals are compared with their sign, so the two sides of a thin wall stay separate
    // planes even when they nearly coincide.
    const bool known = std::any_of(x.planes.begin(), x.planes.end(), [&](const plane_s& p) {
      return dot(p.normal, n) > SAME_NORMAL && std::fabs(p.offset - d) < ON_PLANE;
    });
    if (!known) x.planes.push_back({n, d});
  }
}

void assignPlanes(extraction_s& x) {
  x.trianglePlane.assign(x.triangleCount(), -1);
  for (uint64_t t = 0; t < x.triangleCount(); t++) {
    // Lies below every cosine, so the first plane that holds all three corners is accepted; later
    // ones replace it only if their normal agrees better with the triangle's.
    double best = -2;
    for (size_t j = 0; j < x.planes.size(); j++) {
      const double d = dot(x.planes[j].normal, x.measures[t].normal);
      if (d > best && triangleOnPlane(x.record, t, x.planes[j])) {
        best = d;
        x.trianglePlane[t] = int64_t(j);
      }
    }
  }
  // A triangle on no plane of its own takes the plane of a neighbour it lies on.
  for (bool changed = true; changed;) {
    changed = false;
    for (uint64_t t = 0; t < x.triangleCount(); t++) {
      if (x.trianglePlane[t] != -1) continue;
      for (int k = 0; k < 3; k++) {
        const uint64_t u = across(x.edges, triangleEdge(x.record.sourceTriangles, t, k));
        if (u == NONE || x.trianglePlane[u] == -1 || !triangleOnPlane(x.record, t, x.planes[x.trianglePlane[u]]))
          continue;
        x.trianglePlane[t] = x.trianglePlane[u];
        changed = true;
        break;
      }
    }
  }
}

// Solves G λ = r for a system of at most three unknowns, partial pivoting.
std::vector<double> solve(std::vector<std::vector<double>> g, std::vector<double> r) {
  // Elimination works on the by-value copies. The caller passes the dot products of independent
  // normals, so no pivot comes out as zero.
  const size_t k = r.size();
  for (size_t col = 0; col < k; col++) {
    size_t pivot = col;
    for (size_t row = col + 1; row < k; row++)
      if (std::fabs(g[row][col]) > std::fabs(g[pivot][col])) pivot = row;
    std::swap(g[col], g[pivot]);
    std::swap(r[col], r[pivot]);
    for (size_t row = col + 1; row < k; row++) {
      const double f = g[row][col] / g[col][col];
      for (size_t c = col; c < k; c++) g[row][c] -= f * g[col][c];
      r[row] -= f * r[col];
    }
  }
  std::vector<double> lambda(k);
  for (size_t row = k; row-- > 0;) {
    double s = r[row];
    for (size_t c = row + 1; c < k; c++) s -= g[row][c] * lambda[c];
    lambda[row] = s / g[row][row];
  }
  return lambda;
}

// Moves a vertex onto the nearest point of up to three independent planes
// through it, when that point is near enough.
void snapVertex(const std::vector<plane_s>& planes, vec3d_s& p) {
  std::vector<vec3d_s> directions;
  std::vector<const plane_s*> chosen;
  for (const plane_s& plane : planes) {
    // Three independent planes already fix a point. The list starts with the planes of the largest
    // triangles, so these have the first say.
    if (chosen.size() == 3) break;
    if (!onPlane(p, plane)) continue;
    // Removes from the normal what the chosen directions already cover. The remaining length tells
    // how independent the plane is: a parallel or opposite plane leaves 0, and below 0.1, about 6
    // degrees from one chosen plane, the intersection would be poorly determined.
    vec3d_s rest = plane.normal;
    for (const vec3d_s& e : directions) rest = rest - dot(plane.normal, e) * e;
    const double len = length(rest);
    if (len < INDEPENDENT_NORMAL) continue;
    directions.push_back((1 / len) * rest);
    chosen.push_back(&plane);
  }
  if (chosen.empty()) return;
  const size_t k = chosen.size();
  std::vector<std::vector<double>> g(k, std::vector<double>(k));
  std::vector<double> r(k);
  for (size_t i = 0; i < k; i++) {
    // The nearest point is p plus a weighted sum of the normals, and these equations put it on
    // every chosen plane. With the single plane z = 1 and p at z = 1.0000005, r is -0.0000005, the
    // weight is the same, and p lands at z = 1.
    for (size_t j = 0; j < k; j++) g[i][j] = dot(chosen[i]->normal, chosen[j]->normal);
    r[i] = chosen[i]->offset - dot(chosen[i]->normal, p);
  }
  const std::vector<double> lambda = solve(g, r);
  vec3d_s moved = p;
  for (size_t i = 0; i < k; i++) moved = moved + lambda[i] * chosen[i]->normal;
  // Planes that meet at a small angle can intersect far from a point that is close to both; such a
  // vertex stays where it is.
  if (length(moved - p) <= SNAP_DISTANCE) p = moved;
}

// The order matters: compacting renumbers vertices and triangles, so measures, planes and edges
// are made after it. Snapping comes last and moves positions only, which leaves the edge table and
// the plane numbers usable.
void clean(extraction_s& x) {
  std::vector<uint64_t> parent = collapseShortEdges(x.record);
  compact(x.record, parent);
  measureTriangles(x);
  listPlanes(x);
  x.edges = edgeTableOf(x.record.sourceTriangles);
  assignPlanes(x);
  for (vec3d_s& p : x.record.vertices) snapVertex(x.planes, p);
}

// Triangles of one plane joined across their edges; each group in increasing order.
std::vector<std::vector<uint64_t>> faceGroups(const extraction_s& x) {
  // Joins neighbours that share a plane number. Two separate areas of one plane become two groups,
  // and a triangle without a plane stays alone.
  std::vector<uint64_t> parent = ownRoots(x.triangleCount());
  for (uint64_t t = 0; t < x.triangleCount(); t++) {
    if (x.trianglePlane[t] == -1) continue;
    for (int k = 0; k < 3; k++) {
      const uint64_t u = across(x.edges, triangleEdge(x.record.sourceTriangles, t, k));
      if (u == NONE || x.trianglePlane[u] != x.trianglePlane[t]) continue;
      const uint64_t ru = findRoot(parent, u), rt = findRoot(parent, t);
      if (ru != rt) parent[rt] = ru;
    }
  }
  // Groups are ordered by their lowest triangle, which is also the front element that callers use
  // to look up the group's plane.
  std::map<uint64_t, size_t> groupOfRoot;
  std::vector<std::vector<uint64_t>> groups;
  for (uint64_t t = 0; t < x.triangleCount(); t++) {
    const auto [it, fresh] = groupOfRoot.emplace(findRoot(parent, t), groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(t);
  }
  return groups;
}

void collectTriangleCorners(planarMesh_s& record, const std::vector<uint64_t>& group) {
  for (uint64_t t : group) {
    const auto p = cornersOf(record, record.sourceTriangles, t);
    // Every triangle goes into the mesh, however small, because leaving one out would open a hole.
    // Only the list of faces skips those of negligible area.
    for (int k = 0; k < 3; k++) record.triangles.push_back(record.sourceTriangles[3 * t + k]);
    if (length(doubledArea(p)) >= FACE_AREA) record.faces.push_back({p[0], p[1], p[2]});
  }
}

// The area is signed: positive for a loop that runs counter-clockwise seen from the tip of n,
// negative for a hole. For the unit square the cross products add up to 2, giving 1.
double loopArea(const planarMesh_s& record, const std::vector<uint64_t>& loop, const vec3d_s& n) {
  vec3d_s sum{0, 0, 0};
  for (size_t i = 0; i < loop.size(); i++)
    sum = sum + cross(record.vertices[loop[i]], record.vertices[loop[(i + 1) % loop.size()]]);
  return 0.5 * dot(n, sum);
}

bool areasMatch(double a, double groupArea) {
  // The tolerance is relative for areas above 1 and absolute below: a group of area 100 may differ
  // by 1e-7, one of area 0.01 by 1e-9.
  return std::fabs(a - groupArea) <= AREA_TOLERANCE * std::max(groupArea, 1.0);
}

// Walks the group's boundary into closed loops of vertex numbers, turning
// as far left as possible where several boundary edges leave one vertex.
// False when a walk gets stuck.
bool boundaryLoops(const extraction_s& x, const std::vector<uint64_t>& group, const vec3d_s& n,
                   std::vector<std::vector<uint64_t>>& loops) {
  const std::set<uint64_t> members(group.begin(), group.end());
  std::multimap<uint64_t, uint64_t> boundary;
  for (uint64_t t : group)
    for (int k = 0; k < 3; k++) {
      const Edge e = triangleEdge(x.record.sourceTriangles, t, k);
      // An edge belongs to the boundary when no triangle of the group lies across it. NONE is
      // never a member, so an edge without any neighbour counts too.
      if (!members.count(across(x.edges, e))) boundary.emplace(e.first, e.second);
    }
  std::set<Edge> used;
  for (const auto& [start, firstTo] : boundary) {
    if (used.count({start, firstTo})) continue;
    std::vector<uint64_t> loop;
    Edge e{start, firstTo};
    for (;;) {
      used.insert(e);
      loop.push_back(e.first);
      if (e.second == start) break;
      const vec3d_s e1 = x.record.vertices[e.second] - x.record.vertices[e.first];
      uint64_t next = NONE;
      double bestTurn = -std::numeric_limits<double>::infinity();
      const auto [from, to] = boundary.equal_range(e.second);
      for (auto it = from; it != to; ++it) {
        if (used.count({it->first, it->second})) continue;
        const vec3d_s e2 = x.record.vertices[it->second] - x.record.vertices[it->first];
        // The signed angle between the edges seen along n: a left turn is positive, straight on is
        // 0, a right turn is negative. The face lies to the left of its boundary, so the leftmost
        // edge stays with the same corner of the face where several corners touch at one vertex.
        const double turn = std::atan2(dot(n, cross(e1, e2)), dot(e1, e2));
        if (next == NONE || turn > bestTurn) {
          bestTurn = turn;
          next = it->second;
        }
      }
      if (next == NONE) return false;
      e = {e.second, next};
    }
    loops.push_back(std::move(loop));
  }
  return true;
}

double signedArea2d(const std::vector<vec2d_s>& q, const std::array<uint64_t, 3>& t) {
  return 0.5 * ((q[t[1]].x - q[t[0]].x) * (q[t[2]].y - q[t[0]].y) - (q[t[1]].y - q[t[0]].y) * (q[t[2]].x - q[t[0]].x));
}

// Joins the triangles of one flat face into convex polygons of 2-D point numbers.
std::vector<std::vector<uint64_t>> convexPieces(const std::vector<vec2d_s>& q,
                                                const std::vector<std::array<uint64_t, 3>>& triangles) {
  std::vector<std::vector<uint64_t>> polygons;
  for (const auto& t : triangles) {
    const double a = signedArea2d(q, t);
    if (std::fabs(2 * a) < PIECE_AREA) continue;
    // All polygons are made counter-clockwise, so two neighbours hold their common edge in
    // opposite directions. The search for a partner below depends on this.
    polygons.push_back(a < 0 ? std::vector<uint64_t>{t[0], t[2], t[1]} : std::vector<uint64_t>{t[0], t[1], t[2]});
  }
  std::vector<bool> alive(polygons.size(), true);
  std::map<Edge, size_t> owner;
  // Adds or removes all directed edges of polygon p. It reads the polygon as it stands, so old
  // edges must be removed before the polygon is replaced.
  auto enter = [&](size_t p, bool add) {
    const auto& poly = polygons[p];
    for (size_t i = 0; i < poly.size(); i++) {
      const Edge e{poly[i], poly[(i + 1) % poly.size()]};
      if (add)
        owner[e] = p;
      else
        owner.erase(e);
    }
  };
  for (size_t p = 0; p < polygons.size(); p++) enter(p, true);
  auto convex = [&](const std::vector<uint64_t>& c) {
    // A repeated corner means the two polygons touch in more than their common edge, so the joined
    // outline is not a simple one.
    if (std::set<uint64_t>(c.begin(), c.end()).size() != c.size()) return false;
    double s = 0;
    for (uint64_t i : c) s = std::max(s, std::fabs(q[i].x) + std::fabs(q[i].y));
    for (size_t i = 0; i < c.size(); i++) {
      const vec2d_s a = q[c[(i + c.size() - 1) % c.size()]], b = q[c[i]], d = q[c[(i + 1) % c.size()]];
      // At each corner the outline must not turn right. The small allowance grows with the square
      // of the coordinates, so points on a straight edge pass in spite of rounding.
      if ((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x) < -CONVEXITY * s * s) return false;
    }
    return true;
  };
  // Each merge retires one polygon, so the passes come to an end. A merged polygon gets its next
  // chance in the following pass.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t p = 0; p < polygons.size(); p++) {
      if (!alive[p]) continue;
      const std::vector<uint64_t> P = polygons[p];
      for (size_t i = 0; i < P.size(); i++) {
        const uint64_t a = P[i], b = P[(i + 1) % P.size()];
        auto it = owner.find({b, a});
        if (it == owner.end() || it->second == p || !alive[it->second]) continue;
        const size_t qi = it->second;
        const std::vector<uint64_t>& Q = polygons[qi];
        // P from b round to a, then Q from after a up to before b.
        std::vector<uint64_t> candidate;
        // With P = (0, 1, 2), Q = (0, 2, 3) and the common edge from a = 2 to b = 0, P gives 0, 1,
        // 2 and Q adds 3, so the candidate is the quadrilateral (0, 1, 2, 3).
        for (size_t j = 0; j < P.size(); j++) candidate.push_back(P[(i + 1 + j) % P.size()]);
        const size_t at = size_t(std::find(Q.begin(), Q.end(), a) - Q.begin());
        for (size_t j = 1; Q[(at + j) % Q.size()] != b; j++) candidate.push_back(Q[(at + j) % Q.size()]);
        if (!convex(candidate)) continue;
        enter(p, false);
        enter(qi, false);
        polygons[p] = std::move(candidate);
        // The retired polygon keeps its slot, because owner refers to polygons by index.
        alive[qi] = false;
        enter(p, true);
        merged = true;
        break;
      }
    }
  }
  std::vector<std::vector<uint64_t>> pieces;
  for (size_t p = 0; p < polygons.size(); p++)
    if (alive[p]) pieces.push_back(polygons[p]);
  return pieces;
}

// Re-triangulates one flat face from its boundary and cuts it into convex
// pieces; false when the face must keep its own triangles.
bool rebuildFace(extraction_s& x, const std::vector<uint64_t>& group) {
  // Nothing is written to the record until every check has passed, so after false the caller can
  // still add the group's own triangles.
  planarMesh_s& record = x.record;
  const vec3d_s n = x.planes[x.trianglePlane[group.front()]].normal;
  std::vector<std::vector<uint64_t>> loops;
  if (!boundaryLoops(x, group, n, loops) || loops.empty()) return false;
  bool outer = false;
  double area = 0, groupArea = 0;
  for (const auto& loop : loops) {
    if (loop.size() < 3) return false;
    const double a = loopArea(record, loop, n);
    if (2 * a > OUTER_LOOP_AREA) outer = true;
    area += a;
  }
  for (uint64_t t : group) groupArea += 0.5 * length(doubledArea(cornersOf(record, record.sourceTriangles, t)));
  // Holes count as negative, so the loops must add up to the area of the triangles: an outline of
  // 4 with a hole of 1 must enclose triangles of area 3. A mismatch means the loops do not
  // describe the face.
  if (!outer || !areasMatch(area, groupArea)) return false;
  // Project along the axis the plane leans on least.
  const double c[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
  const int h = c[1] < c[0] ? (c[2] < c[1] ? 2 : 1) : (c[2] < c[0] ? 2 : 0);
  vec3d_s axis{h == 0 ? 1.0 : 0.0, h == 1 ? 1.0 : 0.0, h == 2 ? 1.0 : 0.0};
  // Lays the axis into the plane. Since it is the one with the smallest part along n, at least
  // about 0.8 of its length remains and the division below is well behaved. u, v and n form a
  // right-handed system, so counter-clockwise loops remain so in 2-D.
  axis = axis - dot(axis, n) * n;
  const vec3d_s u = (1 / length(axis)) * axis, v = cross(n, u);
  std::vector<std::vector<vec2d_s>> polygons;
  std::vector<vec2d_s> points;
  std::vector<uint64_t> vertexOf;
  for (const auto& loop : loops) {
    polygons.emplace_back();
    for (uint64_t vertex : loop) {
      const vec2d_s q{dot(record.vertices[vertex], u), dot(record.vertices[vertex], v)};
      polygons.back().push_back(q);
      points.push_back(q);
      // Points are numbered through all loops in turn, and this list leads back to the mesh
      // vertices. A vertex that occurs in two loops gets two points.
      vertexOf.push_back(vertex);
    }
  }
  std::vector<std::array<uint64_t, 3>> triangles;
  if (!triangulate(polygons, triangles) || triangles.empty()) return false;
  double triangulated = 0;
  // The areas are added with their signs, so a triangle turned the wrong way makes the check fail
  // instead of cancelling out unseen.
  for (const auto& t : triangles) triangulated += signedArea2d(points, t);
  if (!areasMatch(triangulated, groupArea)) return false;
  // The new triangles use boundary vertices only, so vertices inside the face drop out. Vertices
  // on straight edges remain in the loops, as the neighbouring faces still use them.
  for (const auto& t : triangles)
    for (uint64_t i : t) record.triangles.push_back(vertexOf[i]);
  for (const auto& piece : convexPieces(points, triangles)) {
    record.faces.emplace_back();
    for (uint64_t i : piece) record.faces.back().push_back(record.vertices[vertexOf[i]]);
  }
  return true;
}

// Passes every vertex of the record, including those that the triangles no longer mention.
solid_c planarMeshToManifold(const planarMesh_s& record, const std::vector<uint64_t>& triangles) {
  solidMesh_s mesh;
  for (const vec3d_s& p : record.vertices) mesh.vertProperties.insert(mesh.vertProperties.end(), {p.x, p.y, p.z});
  mesh.triVerts = triangles;
  return solid_c(mesh);
}

// The cross product of two edges vanishes in the float arithmetic of the
// half-edge mesh, which would leave a face without a normal there.
bool vanishesInFloats(const vec3d_s& p0, const vec3d_s& p1, const vec3d_s& p2) {
  // The corners are rounded before subtracting, as floats near 1 are about 1e-7 apart: corners
  // that differ in double precision may coincide here.
  auto f = [](const vec3d_s& v) { return Vector3Df(float(v.x), float(v.y), float(v.z)); };
  return ((f(p1) - f(p0)) ^ (f(p2) - f(p0))).squaredModule() == 0;
}

bool degenerate(const std::array<vec3d_s, 3>& p) {
  const double e = longestEdge(p);
  // The doubled area is the longest edge times the height on it, so this asks whether the height
  // is below 1e-8 of that edge: with an edge of 10, below 1e-7. A triangle shrunk to a point fails
  // the comparison but is caught by the second test.
  return SLIVER * e * e > length(doubledArea(p)) || vanishesInFloats(p[0], p[1], p[2]);
}

// Flips the longest edge of a degenerate triangle when the neighbour across
// it lies in one plane with the triangle's far corner. True when flipped.
bool flipDegenerate(planarMesh_s& record, EdgeTable& table, uint64_t t) {
  std::vector<uint64_t>& tris = record.triangles;
  const auto p = cornersOf(record, tris, t);
  if (!degenerate(p)) return false;
  const double l01 = length(p[1] - p[0]), l12 = length(p[2] - p[1]), l20 = length(p[0] - p[2]);
  // Picks the corner opposite the longest edge, which then runs from u to v.
  const int far = (l01 > l12 && l01 > l20) ? 2 : (l20 > l12 ? 1 : 0);
  const uint64_t O = tris[3 * t + far], u = tris[3 * t + (far + 1) % 3], v = tris[3 * t + (far + 2) % 3];
  auto it = table.find({v, u});
  if (it == table.end() || it->second == t) return false;
  const uint64_t N = it->second;
  uint64_t w = NONE;
  for (int k = 0; k < 3; k++)
    if (tris[3 * N + k] != u && tris[3 * N + k] != v) w = tris[3 * N + k];
  // N is t turned over: flipping would give both a repeated corner.
  if (w == O) return false;
  const vec3d_s &pu = record.vertices[u], &pv = record.vertices[v], &pw = record.vertices[w];
  const vec3d_s normal = cross(pv - pu, pw - pu);
  const double len = length(normal);
  // The far corner must lie in the neighbour's plane, or the flip would change the surface. A
  // neighbour without a normal gives no plane to compare with.
  if (len < NO_NORMAL || std::fabs(dot((1 / len) * normal, record.vertices[O] - pu)) > ON_PLANE) return false;
  // The old edges must leave the table while the triangles still hold their old corners.
  for (uint64_t triangle : {t, N})
    for (int k = 0; k < 3; k++) table.erase(triangleEdge(tris, triangle, k));
  // The quadrilateral O, u, w, v gets the diagonal between O and w in place of u to v. Its four
  // outer edges keep their direction, so the entries of the surrounding triangles stay right.
  const uint64_t rewritten[6] = {u, w, O, w, v, O};
  std::copy(rewritten, rewritten + 3, tris.begin() + 3 * t);
  std::copy(rewritten + 3, rewritten + 6, tris.begin() + 3 * N);
  mapTriangleEdges(table, tris, t);
  mapTriangleEdges(table, tris, N);
  return true;
}

bool sound(const solid_c& s) { return s.status() == solid_c::NO_ERROR && !s.isEmpty(); }

}  // namespace

bool faceWithoutArea(const vec3d_s& p0, const vec3d_s& p1, const vec3d_s& p2) {
  // Uses an absolute limit on the doubled area, unlike the flips, which compare the height with
  // the longest edge.
  return length(cross(p1 - p0, p2 - p0)) < NO_AREA || vanishesInFloats(p0, p1, p2);
}

void extractPlanarFaces(const solid_c& solid, planarMesh_s& out) {
  out = planarMesh_s{};
  const solidMesh_s mesh = solid.mesh();
  for (size_t v = 0; v < mesh.vertexCount(); v++) out.vertices.push_back(mesh.vertex(v));
  out.sourceTriangles = mesh.triVerts;
  extraction_s x{out, {}, {}, {}, {}};
  clean(x);
  // The second pass works on the snapped positions: it merges vertices that snapping brought
  // together and derives the planes afresh.
  clean(x);
  for (const auto& group : faceGroups(x))
    if (x.trianglePlane[group.front()] == -1 || !rebuildFace(x, group)) collectTriangleCorners(out, group);
}

solid_c rebuildManifold(planarMesh_s& record, const solid_c& fallback) {
  // With no triangles recorded there is nothing to rebuild.
  if (record.triangles.empty()) return fallback;
  EdgeTable table = edgeTableOf(record.triangles);
  // Flipping one sliver can leave another, so passes repeat until one changes nothing. The limit
  // ends the case where flips keep undoing each other. They alter record.triangles in place but
  // not record.faces.
  for (int pass = 0; pass < MAX_FLIP_PASSES; pass++) {
    bool flipped = false;
    for (uint64_t t = 0; t < record.triangles.size() / 3; t++) flipped |= flipDegenerate(record, table, t);
    if (!flipped) break;
  }
  const solid_c rebuilt = planarMeshToManifold(record, record.triangles);
  if (sound(rebuilt)) return rebuilt;
  // The source triangles have been cleaned but neither re-triangulated nor flipped, so they can
  // still form a solid when the simplified ones do not.
  const solid_c source = planarMeshToManifold(record, record.sourceTriangles);
  return sound(source) ? source : fallback;
}
