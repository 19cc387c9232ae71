/*
 * Turns the outline polygons of a mesh into triangles over the existing vertices. Polygons are
 * cleaned, and coplanar neighbours are merged into faces with one outer loop and possibly holes.
 * Vertices that are straight in all faces are then left out of the loops. A face without preset
 * triangles is projected to a plane, its holes are spliced into one ring, and ears are clipped off
 * that ring until it is used up. The steps pass vertex indices along, and a failure travels back
 * as a text in err.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <utility>

#include "cubemesh.h"

using cubeMesh::vec3;

namespace {

// A distance in the units of the vertex coordinates, whereas WEDGE_TOLERANCE is compared with
// cross products of unit vectors and so bounds the sine of an angle.
constexpr double PLANE_TOLERANCE = 1e-6;
constexpr double WEDGE_TOLERANCE = 1e-7;
// The spacing of floats just above 1.
constexpr double FLOAT_STEP = 0x1p-23;

vec3 operator-(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator+(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator*(const vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(const vec3& a, const vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const vec3& a) { return std::sqrt(dot(a, a)); }

// Plane coordinates of a face.
struct pt2 {
  double u, v;
};
pt2 operator-(const pt2& a, const pt2& b) { return {a.u - b.u, a.v - b.v}; }
double cross2(const pt2& a, const pt2& b) { return a.u * b.v - a.v * b.u; }
double dot2(const pt2& a, const pt2& b) { return a.u * b.u + a.v * b.v; }
double length2(const pt2& a) { return std::sqrt(dot2(a, a)); }
// The clamped length turns a zero vector into a zero vector instead of dividing by zero.
pt2 unit2(const pt2& a) {
  const double l = std::max(length2(a), 1e-300);
  return {a.u / l, a.v / l};
}
bool coincide(const pt2& a, const pt2& b) {
  return std::fabs(a.u - b.u) < PLANE_TOLERANCE && std::fabs(a.v - b.v) < PLANE_TOLERANCE;
}
// Signed distance of p from the line through a and b, positive on the left.
double sideOf(const pt2& a, const pt2& b, const pt2& p) {
  // For a = (0,0), b = (2,0) and p = (1,3) the cross product is 6 and the length 2, giving the
  // distance 3. When a and b are equal the result is 0.
  return cross2(b - a, p - a) / std::max(length2(b - a), 1e-300);
}

struct workPolygon_s {
  std::vector<int> outline;
  std::vector<int> triangles;  // vertex indices; non-empty for passed-through polygons
};

struct planarFace_s {
  // After groupFaces the outer loop stands first and the holes follow; the triangulator relies on
  // this.
  std::vector<std::vector<int>> loops;
  vec3 normal;
  std::vector<int> presetTriangles;
};

using edgeMap_t = std::map<std::pair<int, int>, int>;

// Sum of p_i × p_j over the edges of a loop.
vec3 crossSum(const std::vector<vec3>& points, const std::vector<int>& loop) {
  // For a closed planar loop this is the unit normal times twice the area. Its sign against the
  // face normal therefore tells an outer loop from a hole.
  vec3 s = {0, 0, 0};
  for (size_t i = 0; i < loop.size(); i++) s = s + cross(points[loop[i]], points[loop[(i + 1) % loop.size()]]);
  return s;
}

vec3 newellNormal(const std::vector<vec3>& points, const std::vector<int>& loop) {
  // Newell's sum also works for concave outlines and points along the normal around which the loop
  // runs counterclockwise. An outline without area gives the zero vector, which callers must test
  // with isZero.
  vec3 n = {0, 0, 0};
  for (size_t i = 0; i < loop.size(); i++) {
    const vec3& a = points[loop[i]];
    const vec3& b = points[loop[(i + 1) % loop.size()]];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double l = length(n);
  return l >= 1e-14 ? n * (1 / l) : vec3{0, 0, 0};
}

bool isZero(const vec3& a) { return a.x == 0 && a.y == 0 && a.z == 0; }

template <class F>
void forEachEdge(const std::vector<int>& loop, F f) {
  for (size_t i = 0; i < loop.size(); i++) f(loop[i], loop[(i + 1) % loop.size()]);
}

// Step 1: repeated indices go, degenerate polygons are dropped.
bool cleanPolygons(const std::vector<facePolygon_s>& polygons, const std::vector<vec3>& points,
                   std::vector<workPolygon_s>& work, std::string& err) {
  for (const facePolygon_s& p : polygons) {
    workPolygon_s w;
    for (int v : p.outline)
      if (w.outline.empty() || w.outline.back() != v) w.outline.push_back(v);
    while (w.outline.size() > 1 && w.outline.back() == w.outline.front()) w.outline.pop_back();
    if (!p.presetTriangles.empty()) {
      // Preset triangles index positions in the original outline, not in the shortened one, so
      // they are translated to vertex indices through p.outline. Triangles in which a vertex
      // repeats are skipped, and a polygon left with none disappears.
      for (size_t t = 0; t + 2 < p.presetTriangles.size(); t += 3) {
        const int a = p.outline[p.presetTriangles[t]], b = p.outline[p.presetTriangles[t + 1]],
                  c = p.outline[p.presetTriangles[t + 2]];
        if (a != b && b != c && a != c) w.triangles.insert(w.triangles.end(), {a, b, c});
      }
      if (!w.triangles.empty()) work.push_back(std::move(w));
      continue;
    }
    if (w.outline.size() < 3) continue;
    // A polygon whose Newell sum vanishes is dropped silently, unless the plain cross product sum
    // still gives it a noticeable area; that is reported as an error.
    if (!isZero(newellNormal(points, w.outline))) {
      work.push_back(std::move(w));
    } else if (length(crossSum(points, w.outline)) > 1e-12) {
      err = "a degenerate polygon";
      return false;
    }
  }
  return true;
}

class unionFind_c {
public:
  explicit unionFind_c(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int x) {
    while (parent[x] != x) {
      // Path halving: the node is hung under its grandparent on the way up, which keeps later
      // lookups short.
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  }
  void join(int a, int b) {
    const int ra = find(a), rb = find(b);
    if (ra != rb) parent[ra] = rb;
  }

private:
  std::vector<int> parent;
};

// Step 3: the outline loops of one group of coplanar polygons, or its
// members one by one when the boundary is not simple.
bool groupFaces(const std::vector<int>& members, const std::vector<workPolygon_s>& work,
                const std::vector<vec3>& normals, const std::vector<vec3>& points, const edgeMap_t& edges,
                unionFind_c& sets, std::vector<planarFace_s>& faces, std::string& err) {
  const int root = sets.find(members[0]);
  std::map<int, int> successor;
  bool simple = true;
  for (int m : members)
    forEachEdge(work[m].outline, [&](int a, int b) {
      // An edge that a member of the same group runs in the opposite direction is interior and
      // vanishes. Squares 0-1-2-3 and 1-4-5-2 share 1-2, so the single loop 0-1-4-5-2-3 remains.
      auto reverse = edges.find({b, a});
      if (reverse != edges.end() && sets.find(reverse->second) == root) return;
      // Two boundary edges leaving the same vertex mean that the outline touches itself there, and
      // a successor map cannot tell which one to follow. The members are then emitted unmerged.
      if (!successor.emplace(a, b).second) simple = false;
    });
  if (!simple) {
    for (int m : members) faces.push_back({{work[m].outline}, normals[m], {}});
    return true;
  }
  const vec3& normal = normals[members[0]];
  std::vector<std::vector<int>> loops;
  std::map<int, bool> visited;
  for (const auto& [start, next] : successor) {
    if (visited[start]) continue;
    std::vector<int> loop;
    int cur = start;
    // Follows the successors until a visited vertex or a dead end. Unless that vertex is the
    // start, the chain ran into another loop or stopped, and the face is rejected below.
    while (!visited[cur]) {
      visited[cur] = true;
      loop.push_back(cur);
      auto it = successor.find(cur);
      if (it == successor.end()) break;
      cur = it->second;
    }
    if (cur != start) {
      err = "a face outline does not close";
      return false;
    }
    loops.push_back(std::move(loop));
  }
  int outer = -1;
  // Outer loops run counterclockwise about the normal and give a positive sum, holes run clockwise
  // and give a negative one. Exactly one positive loop is accepted.
  for (size_t i = 0; i < loops.size(); i++)
    if (dot(crossSum(points, loops[i]), normal) > 0) {
      if (outer >= 0) {
        err = "a face with two outer loops";
        return false;
      }
      outer = int(i);
    }
  if (outer < 0) {
    err = "a face without an outer loop";
    return false;
  }
  std::swap(loops[0], loops[outer]);
  faces.push_back({std::move(loops), normal, {}});
  return true;
}

// Step 2 and 3: coplanar neighbours become faces; polygons with preset
// triangles come first, each on its own.
bool mergeFaces(const std::vector<workPolygon_s>& work, const std::vector<vec3>& points,
                std::vector<planarFace_s>& faces, std::string& err) {
  std::vector<vec3> normals(work.size(), vec3{0, 0, 0});
  edgeMap_t edges;
  for (size_t i = 0; i < work.size(); i++) {
    // Polygons with preset triangles stay out of the edge map, so they never merge, and their
    // neighbours keep the shared edge as boundary.
    if (!work[i].triangles.empty()) continue;
    normals[i] = newellNormal(points, work[i].outline);
    bool twice = false;
    // Consistently oriented neighbours use a shared edge once in each direction. The same
    // direction twice would make the owner of the edge ambiguous.
    forEachEdge(work[i].outline, [&](int a, int b) { twice = twice || !edges.emplace(std::pair{a, b}, int(i)).second; });
    if (twice) {
      err = "a directed edge occurs twice";
      return false;
    }
  }
  unionFind_c sets(work.size());
  for (const auto& [edge, owner] : edges) {
    auto reverse = edges.find({edge.second, edge.first});
    // The normals have unit length, so the dot product is the cosine of the angle between them;
    // this bound allows about 4.5e-5 radians. Oppositely facing polygons give -1 and stay apart.
    if (reverse != edges.end() && dot(normals[owner], normals[reverse->second]) >= 0.999999999)
      sets.join(owner, reverse->second);
  }
  std::map<int, std::vector<int>> groups;
  for (size_t i = 0; i < work.size(); i++) {
    if (work[i].triangles.empty())
      groups[sets.find(int(i))].push_back(int(i));
    else
      faces.push_back({{work[i].outline}, vec3{0, 0, 0}, work[i].triangles});
  }
  for (const auto& [root, members] : groups)
    if (!groupFaces(members, work, normals, points, edges, sets, faces, err)) return false;
  return true;
}

// Step 4, marking: a vertex stays when it is a corner in any face.
std::vector<char> markCorners(const std::vector<planarFace_s>& faces, const std::vector<vec3>& points) {
  std::vector<char> corner(points.size(), 0);
  // The decision is made over all faces together. If one face dropped a vertex that its neighbour
  // still uses as a corner, the triangles on the two sides of the edge would no longer share their
  // edges.
  for (const planarFace_s& f : faces)
    for (const std::vector<int>& loop : f.loops)
      for (size_t i = 0; i < loop.size(); i++) {
        const vec3& prev = points[loop[(i + loop.size() - 1) % loop.size()]];
        const vec3& cur = points[loop[i]];
        const vec3& next = points[loop[(i + 1) % loop.size()]];
        const vec3 d = next - prev;
        const double l = length(d), t = dot(cur - prev, d);
        // Straight means that cur lies strictly between its neighbours and within the tolerance of
        // their line. With prev at 0, cur at 1 and next at 3 on an axis, t = 3 lies between 0 and
        // 9; with cur at 4, t = 12, a spike that counts as a corner. Preset faces keep all their
        // vertices because their triangles refer to them.
        const bool straight = f.presetTriangles.empty() && l >= 1e-12 && t > 0 && t < l * l &&
                              length(cross(cur - prev, d)) / l <= PLANE_TOLERANCE;
        if (!straight) corner[loop[i]] = 1;
      }
  return corner;
}

// Steps 5 to 9 for one face without preset triangles.
class planeTriangulator_c {
public:
  planeTriangulator_c(const planarFace_s& face, const std::vector<vec3>& points) : face(face) {
    const vec3& n = face.normal;
    // Picks the coordinate axis least aligned with the normal, so that its projection into the
    // plane is not close to zero. With v = n × u, loops that are counterclockwise about the normal
    // stay counterclockwise in (u, v); a normal of (0,0,1) gives u = (1,0,0) and v = (0,1,0).
    vec3 ref = std::fabs(n.x) <= std::fabs(n.y) ? vec3{1, 0, 0} : vec3{0, 1, 0};
    if (std::fabs(n.z) < std::fabs(dot(ref, n))) ref = {0, 0, 1};
    vec3 u = ref - n * dot(ref, n);
    u = u * (1 / std::max(length(u), 1e-300));
    const vec3 v = cross(n, u);
    for (const std::vector<int>& loop : face.loops) {
      std::vector<int> local;
      for (int g : loop) {
        local.push_back(int(plane.size()));
        plane.push_back({dot(points[g], u), dot(points[g], v)});
        global.push_back(g);
      }
      loops.push_back(std::move(local));
    }
  }

  // Appends the face's triangles, or gives the reason it fails.
  const char* triangulate(std::vector<int>& triangles) {
    ring = loops[0];
    std::vector<size_t> holes;
    for (size_t i = 1; i < loops.size(); i++)
      if (loops[i].size() > 2) holes.push_back(i);
    // Bridges run towards larger u. Taking the holes that reach farthest first makes them part of
    // the ring before a hole to their left needs them as a target.
    std::stable_sort(holes.begin(), holes.end(), [&](size_t a, size_t b) { return maxU(loops[a]) > maxU(loops[b]); });
    for (size_t h : holes)
      if (const char* failure = bridgeHole(loops[h])) return failure;
    std::vector<int> cut;
    if (const char* failure = clipEars(cut)) return failure;
    if (const char* failure = checkArea(cut)) return failure;
    // Clipping works on local points; vertex indices are written only after the area check, so a
    // failing face appends nothing.
    for (int i : cut) triangles.push_back(global[i]);
    return nullptr;
  }

  size_t loopCount() const { return loops.size(); }
  size_t pointCount() const { return plane.size(); }

private:
  const planarFace_s& face;
  std::vector<pt2> plane;   // local points
  std::vector<int> global;  // local point to vertex index
  std::vector<std::vector<int>> loops;
  std::vector<int> ring;

  // Positions wrap around, so callers may pass i + 1 or i + ring.size() - 1. The ring must not be
  // empty.
  const pt2& at(size_t ringPos) const { return plane[ring[ringPos % ring.size()]]; }
  const pt2& before(size_t ringPos) const { return at(ringPos + ring.size() - 1); }

  double maxU(const std::vector<int>& loop) const {
    double m = -1e300;
    for (int i : loop) m = std::max(m, plane[i].u);
    return m;
  }

  // Tells whether direction t points into the interior at a ring position, that is, between the
  // outgoing edge and, turning counterclockwise, the edge back to the previous point. Bridges put
  // the same point into the ring several times, and this test picks the copy that faces the right
  // way.
  bool wedgeAllows(size_t pos, const pt2& t) const {
    const pt2 n = at(pos + 1) - at(pos), p = before(pos) - at(pos);
    if (length2(n) == 0 || length2(p) == 0) return false;
    const pt2 nu = unit2(n), pu = unit2(p);
    const double w = cross2(nu, pu), s1 = cross2(nu, t), s2 = cross2(t, pu);
    // At a convex or straight corner t must lie on the inner side of both edges; at a reflex
    // corner one of them is enough. With next (1,0) and previous (0,1), w is 1 and t = (0.7,0.7)
    // gives 0.7 twice, so it is allowed.
    if (w > WEDGE_TOLERANCE || (dot2(nu, pu) < 0 && std::fabs(w) <= WEDGE_TOLERANCE))
      return s1 > -WEDGE_TOLERANCE && s2 > -WEDGE_TOLERANCE;
    return s1 >= WEDGE_TOLERANCE || s2 >= WEDGE_TOLERANCE;
  }

  // Whether p lies inside the segment a-b, away from both ends.
  static bool insideSegment(const pt2& a, const pt2& b, const pt2& p) {
    const double l = length2(b - a);
    if (l < PLANE_TOLERANCE) return false;
    // t is the fraction along the segment, and t * l and (1 - t) * l are the distances from its
    // ends. For a = (0,0), b = (4,0), p = (1,0) they are 1 and 3.
    const double t = dot2(p - a, b - a) / (l * l);
    return t * l > PLANE_TOLERANCE && (1 - t) * l > PLANE_TOLERANCE && std::fabs(sideOf(a, b, p)) < PLANE_TOLERANCE;
  }

  // Splits ring edges at hole vertices lying on them. Such a hole then has a coinciding ring point
  // and can be joined there without casting a ray.
  void insertTouchingHoleVertices(const std::vector<int>& hole) {
    for (int h : hole)
      for (size_t i = 0; i < ring.size(); i++)
        if (insideSegment(at(i), at(i + 1), plane[h])) {
          ring.insert(ring.begin() + i + 1, h);
          break;
        }
  }

  // The ring position the hole is bridged to, or -1.
  long bridgeTarget(const std::vector<int>& hole, size_t m, const char*& failure) const {
    const pt2& M = plane[hole[m]];
    const pt2 toNext = unit2(plane[hole[(m + 1) % hole.size()]] - M);
    // A hole that already touches the ring at M is joined at that point, provided the copy's wedge
    // contains the start of the hole's outgoing edge.
    for (size_t i = 0; i < ring.size(); i++)
      if (coincide(at(i), M) && wedgeAllows(i, toNext)) return long(i);
    double x = 1e300;
    long hit = -1;
    for (size_t i = 0; i < ring.size(); i++) {
      const pt2 &a = at(i), &b = at(i + 1);
      // The ray from M towards larger u considers only edges rising in v, since those have the
      // interior on their left, where M lies. The half-open range counts a vertex shared by two
      // rising edges once.
      if (!(a.v <= M.v && M.v < b.v)) continue;
      // For a = (4,0), b = (6,4) and M = (1,1) the crossing is at 4 + 1/4 * 2 = 4.5.
      const double cx = a.u + (M.v - a.v) / (b.v - a.v) * (b.u - a.u);
      if (cx >= M.u - PLANE_TOLERANCE && cx < x) {
        x = cx;
        hit = long(i);
      }
    }
    if (hit < 0) {
      failure = "hole outside the outline";
      return -1;
    }
    const pt2 I = {x, M.v};
    const size_t ia = size_t(hit), ib = (size_t(hit) + 1) % ring.size();
    // The candidate is the end of the hit edge with the larger u, unless the ray meets one end
    // directly. Ring points inside the triangle M, I, P may hide it from M and are searched below.
    size_t p = at(ib).u >= at(ia).u ? ib : ia;
    if (length2(I - at(ia)) < PLANE_TOLERANCE)
      p = ia;
    else if (length2(I - at(ib)) < PLANE_TOLERANCE)
      p = ib;
    const pt2 P = at(p);
    pt2 best = P;
    bool replaced = false;
    double bestAngle = 1e300, bestDistance = 1e300;
    // P can lie above or below the ray; multiplying by this sign lets the same three side tests
    // serve both cases.
    const double orientation = cross2(I - M, P - M) < 0 ? -1 : 1;
    for (size_t q = 0; q < ring.size(); q++) {
      const pt2& Q = at(q);
      // Skipping copies of the current best point also keeps replaced false when merely another
      // copy of P turns up.
      if (Q.u < M.u - PLANE_TOLERANCE || coincide(Q, best) || coincide(Q, M)) continue;
      if (sideOf(before(q), Q, at(q + 1)) >= -PLANE_TOLERANCE) continue;  // not reflex
      const bool inTriangle = orientation * sideOf(M, I, Q) >= -PLANE_TOLERANCE &&
                              orientation * sideOf(I, P, Q) >= -PLANE_TOLERANCE &&
                              orientation * sideOf(P, M, Q) >= -PLANE_TOLERANCE;
      const bool inBox = Q.u <= std::max(P.u, I.u) + PLANE_TOLERANCE &&
                         Q.v >= std::min(P.v, M.v) - PLANE_TOLERANCE && Q.v <= std::max(P.v, M.v) + PLANE_TOLERANCE;
      if (!inTriangle || !inBox) continue;
      const double angle = std::atan2(std::fabs(Q.v - M.v), Q.u - M.u);
      const double distance = dot2(Q - M, Q - M);
      // The point with the smallest angle to the ray is the one M can see; among equal angles the
      // nearest one wins, as it would hide the others.
      if (angle < bestAngle - 1e-9 || (std::fabs(angle - bestAngle) <= 1e-9 && distance < bestDistance)) {
        best = Q;
        bestAngle = angle;
        bestDistance = distance;
        replaced = true;
      }
    }
    const pt2 toHole = unit2(M - best);
    for (size_t i = 0; i < ring.size(); i++) {
      if (!coincide(at(i), best)) continue;
      // The end of the edge the ray really hit needs no wedge test. Any other copy must face the
      // hole, or the bridge would cross the ring.
      if ((!replaced && i == p) || wedgeAllows(i, toHole)) return long(i);
    }
    failure = "no bridge target copy faces the hole";
    return -1;
  }

  // Step 6 for one hole: splices it into the ring.
  const char* bridgeHole(const std::vector<int>& hole) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); i++)
      if (plane[hole[i]].u > plane[hole[m]].u) m = i;
    // Must come before bridgeTarget, because inserting points shifts the ring positions it
    // returns.
    insertTouchingHoleVertices(hole);
    const char* failure = nullptr;
    const long target = bridgeTarget(hole, m, failure);
    if (target < 0) return failure;
    // The bridge is walked in both directions, so its two ends appear twice. Ring a b c d with
    // target b and hole x y z starting at y becomes a b y z x y b c d.
    std::vector<int> spliced(ring.begin(), ring.begin() + target + 1);
    for (size_t i = 0; i <= hole.size(); i++) spliced.push_back(hole[(m + i) % hole.size()]);
    spliced.insert(spliced.end(), ring.begin() + target, ring.end());
    ring = std::move(spliced);
    return nullptr;
  }

  bool edgeEntersShrunkTriangle(const pt2& A, const pt2& B, const pt2 (&t)[3]) const {
    double lo = 0, hi = 1;
    // Clips the segment against the three sides, each moved inwards by the tolerance, so edges
    // that merely touch the triangle do not count. The triangle must be counterclockwise. With fa
    // = -1 and fb = 3 the segment enters at -1 / -4 = 0.25 of its length.
    for (int e = 0; e < 3; e++) {
      const double fa = sideOf(t[e], t[(e + 1) % 3], A) - PLANE_TOLERANCE;
      const double fb = sideOf(t[e], t[(e + 1) % 3], B) - PLANE_TOLERANCE;
      if (fa <= 0 && fb <= 0) return false;
      if (fa < 0) lo = std::max(lo, fa / (fa - fb));
      if (fb < 0) hi = std::min(hi, fa / (fa - fb));
    }
    return lo < hi;
  }

  int windingAround(const pt2& p) const {
    // Adds up the signed angles under which p sees the ring edges. A counterclockwise outline
    // around p gives 1, a clockwise hole takes 1 away, and the two directions of a bridge cancel.
    double angle = 0;
    for (size_t i = 0; i < ring.size(); i++) {
      const pt2 a = at(i) - p, b = at(i + 1) - p;
      angle += std::atan2(cross2(a, b), dot2(a, b));
    }
    return int(std::lround(angle / (2 * M_PI)));
  }

  // Whether the triangle lies inside the ring, judged at its centroid.
  bool insideRing(const pt2 (&t)[3]) const {
    const pt2 centroid = {(t[0].u + t[1].u + t[2].u) / 3, (t[0].v + t[1].v + t[2].v) / 3};
    return windingAround(centroid) == 1;
  }

  bool isEar(size_t i) const {
    const pt2 t[3] = {before(i), at(i), at(i + 1)};
    // The corner must lie to the right of the line from its predecessor to its successor by more
    // than the tolerance, which makes it convex in a counterclockwise ring.
    if (sideOf(t[0], t[2], t[1]) >= -PLANE_TOLERANCE) return false;
    const size_t n = ring.size();
    for (size_t j = 0; j < n; j++) {
      if (j == (i + n - 1) % n || j == i || j == (i + 1) % n) continue;
      // Cutting here would leave a ring point in the middle of the new edge.
      if (insideSegment(t[0], t[2], at(j))) return false;
    }
    for (size_t j = 0; j < n; j++) {
      if (j == (i + n - 1) % n || j == i) continue;  // the two edges that meet at E1
      if (edgeEntersShrunkTriangle(at(j), at(j + 1), t)) return false;
    }
    return insideRing(t);
  }

  // A needle whose corner lies closer to the line between its ends than the
  // tolerance fails the ear test above. It is still an ear when no other ring
  // point lies inside it or within the tolerance of it, and its corners stand
  // far enough off its longest side that rounding them to floats cannot turn
  // it over.
  bool isThinEar(size_t i) const {
    const pt2 t[3] = {before(i), at(i), at(i + 1)};
    const double longest = std::max({length2(t[1] - t[0]), length2(t[2] - t[1]), length2(t[0] - t[2])});
    double largest = 1;
    for (const pt2& p : t) largest = std::max({largest, std::fabs(p.u), std::fabs(p.v)});
    // The cross product is the longest side times the height above it, so this demands a height of
    // more than 2 * FLOAT_STEP * largest. With coordinates up to 1 that is about 2.4e-7, still
    // below PLANE_TOLERANCE.
    if (!(cross2(t[1] - t[0], t[2] - t[0]) > 2 * FLOAT_STEP * largest * longest)) return false;
    const size_t n = ring.size();
    for (size_t j = 0; j < n; j++) {
      if (j == (i + n - 1) % n || j == i || j == (i + 1) % n) continue;
      const pt2& q = at(j);
      // Bridging repeats points, and copies of the triangle's own corners do not obstruct it.
      if (coincide(q, t[0]) || coincide(q, t[1]) || coincide(q, t[2])) continue;
      if (sideOf(t[0], t[1], q) >= -PLANE_TOLERANCE && sideOf(t[1], t[2], q) >= -PLANE_TOLERANCE &&
          sideOf(t[2], t[0], q) >= -PLANE_TOLERANCE)
        return false;
    }
    return insideRing(t);
  }

  bool ringOnALine() const {
    const pt2& first = at(0);
    // The point farthest from the first one fixes the line, which keeps the side test from resting
    // on a very short segment. If all points coincide, the distances are 0 and the answer is true.
    size_t far = 0;
    for (size_t i = 1; i < ring.size(); i++)
      if (length2(at(i) - first) > length2(at(far) - first)) far = i;
    for (size_t i = 0; i < ring.size(); i++)
      if (std::fabs(sideOf(first, at(far), at(i))) > PLANE_TOLERANCE) return false;
    return true;
  }

  bool degenerateAt(size_t i) const {
    const pt2 &e0 = before(i), &e1 = at(i), &e2 = at(i + 1);
    // Covers edges without length as well as spikes that return to the point they came from; both
    // enclose no area.
    return coincide(e0, e1) || coincide(e1, e2) || coincide(e0, e2);
  }

  // The first thin ear, or -1; only for a ring that has no other ear and no
  // degenerate corner left.
  long thinEar() const {
    for (size_t i = 0; i < ring.size(); i++)
      if (isThinEar(i)) return long(i);
    return -1;
  }

  // Step 7.
  const char* clipEars(std::vector<int>& cut) {
    while (ring.size() > 3) {
      long degenerate = -1;
      long ear = -1;
      // Takes the first proper ear and remembers the first degenerate corner on the way. That
      // corner is removed, without a triangle, only when no ear exists. Each round shortens the
      // ring by one, so the loop ends.
      for (size_t i = 0; i < ring.size() && ear < 0; i++) {
        if (degenerate < 0 && degenerateAt(i)) {
          degenerate = long(i);
          continue;
        }
        if (isEar(i)) ear = long(i);
      }
      if (ear < 0 && degenerate < 0) {
        // What is left has no area to cover, so the triangles cut so far are complete.
        if (ringOnALine()) return nullptr;
        ear = thinEar();
        if (ear < 0) return "no valid ear";
      }
      if (ear >= 0) {
        const size_t i = size_t(ear);
        cut.insert(cut.end(), {ring[(i + ring.size() - 1) % ring.size()], ring[i], ring[(i + 1) % ring.size()]});
        ring.erase(ring.begin() + ear);
      } else {
        ring.erase(ring.begin() + degenerate);
      }
    }
    // The last three points form a triangle only if they pass the same convexity test as an ear; a
    // flatter remainder adds nothing.
    if (ring.size() == 3 && sideOf(at(0), at(2), at(1)) < -PLANE_TOLERANCE) cut.insert(cut.end(), ring.begin(), ring.end());
    return nullptr;
  }

  // Step 8.
  const char* checkArea(const std::vector<int>& cut) const {
    // Holes run clockwise and count negatively: an outline of area 9 with a hole of area 1 gives
    // 8, and the triangles may then differ by 8e-6. Faces smaller than 1 use the absolute bound
    // 1e-6.
    double faceArea = 0;
    for (const std::vector<int>& loop : loops)
      for (size_t i = 0; i < loop.size(); i++) faceArea += cross2(plane[loop[i]], plane[loop[(i + 1) % loop.size()]]) / 2;
    double cutArea = 0;
    for (size_t t = 0; t < cut.size(); t += 3)
      cutArea += cross2(plane[cut[t + 1]] - plane[cut[t]], plane[cut[t + 2]] - plane[cut[t]]) / 2;
    if (std::fabs(faceArea - cutArea) > std::max(std::fabs(faceArea), 1.0) * 1e-6) return "area mismatch";
    return nullptr;
  }
};

}  // namespace

// On false, err holds the reason and the triangles must not be used: they are the old ones if
// cleaning or merging failed, and possibly a partial set after that. The vertex list is only read,
// so vertices that end up in no triangle stay in it.
bool triangulateFaces(const std::vector<facePolygon_s>& polygons, cubeMesh::mesh_s& mesh, std::string& err) {
  const std::vector<vec3>& points = mesh.vertices;
  std::vector<workPolygon_s> work;
  if (!cleanPolygons(polygons, points, work, err)) return false;
  std::vector<planarFace_s> faces;
  if (!mergeFaces(work, points, faces, err)) return false;
  const std::vector<char> corner = markCorners(faces, points);
  mesh.triangles.clear();
  for (planarFace_s& f : faces) {
    for (std::vector<int>& loop : f.loops) {
      // Trimming must precede the triangulator, which copies the loops when it is built. A loop
      // left with fewer than three corners encloses nothing and fails the whole mesh.
      std::erase_if(loop, [&](int v) { return !corner[v]; });
      if (loop.size() < 3) {
        err = "a face loop lost its corners";
        return false;
      }
    }
    if (!f.presetTriangles.empty()) {
      mesh.triangles.insert(mesh.triangles.end(), f.presetTriangles.begin(), f.presetTriangles.end());
      continue;
    }
    // The triangulator keeps a reference to the face, so f must outlive it.
    planeTriangulator_c t(f, points);
    if (const char* failure = t.triangulate(mesh.triangles)) {
      char text[160];
      std::snprintf(text, sizeof text, "a face of %zu loops, %zu vertices would not triangulate: %s", t.loopCount(),
                    t.pointCount(), failure);
      err = text;
      return false;
    }
  }
  return true;
}
