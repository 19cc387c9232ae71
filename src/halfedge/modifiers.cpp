/*
 * Copies a mesh with its flat patches simplified, and also scales meshes and cuts polygons into
 * triangles. Faces are first grouped into regions by a flood fill across twins. A region of one
 * face is copied; a larger one has its boundary traced, projected to two coordinates, joined with
 * its holes into one polygon and clipped ear by ear. If one of these steps fails, the region's
 * faces are copied instead, so new triangles reach the result only after all steps have passed.
 */
#include "modifiers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "polyhedron.h"
#include "vertexlist.h"

namespace {

typedef std::pair<double, double> point2;

// (a - o) x (b - o).
double cross(const point2& o, const point2& a, const point2& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Zero counts as neither sign, so touching is no crossing. Bridges rely on this: they end at
// corners, where the adjoining edges would otherwise block them.
bool oppositeSigns(double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// Whether segment A-B crosses segment P-Q at a point inside both; touching
// or collinear segments do not cross.
bool crossesProperly(const point2& A, const point2& B, const point2& P, const point2& Q) {
  return oppositeSigns(cross(P, Q, A), cross(P, Q, B)) && oppositeSigns(cross(A, B, P), cross(A, B, Q));
}

// Whether a point of the polygon other than the corners themselves lies in
// or on the triangle U, V, W.
bool pointInEar(const std::vector<int>& polygon, const std::vector<point2>& points, const point2& U,
                const point2& V, const point2& W, double tolerance) {
  for (int idx : polygon) {
    const point2& P = points[idx];
    // Compared by coordinates, not index: a bridge puts a corner into the polygon twice, and loops
    // that touch hold separate points at one place. Such a copy would otherwise block the ear.
    if (P == U || P == V || P == W) continue;
    if (cross(U, V, P) >= -tolerance && cross(V, W, P) >= -tolerance && cross(W, U, P) >= -tolerance) return true;
  }
  return false;
}

void copyTags(Face* to, const Face* from) {
  to->flags = from->flags;
  to->color = from->color;
  to->cell = from->cell;
  to->facet = from->facet;
}

// A region's boundary: one closed vertex chain per loop, its plane points
// (shared by all loops) and the signed area of each loop.
struct regionOutline {
  std::vector<std::vector<const Vertex*>> loops;
  std::vector<point2> points;
  std::vector<const Vertex*> pointVertices;
  std::vector<std::vector<int>> loopPoints;
  std::vector<double> areas;
  // Hole loops count negative, so this is the net area: an outer loop of 4 and a hole of -1 give
  // 3.
  double total = 0;
  size_t outer = 0;
};

class coplanarMerger {
public:
  explicit coplanarMerger(const Polyhedron& mesh)
      : mesh(mesh), res(new Polyhedron), vertices(res), regionOf(mesh.numFaces(), -1) {}

  Polyhedron* run() {
    for (int i = 0; i < mesh.numFaces(); ++i) {
      const Face* f = mesh.face(i);
      if (!f->hole() && regionOf[i] < 0) regions.push_back(growCoplanarRegion(f));
    }
    for (const auto& region : regions) {
      if (region.size() == 1)
        copyFace(region[0]);
      else
        mergeRegion(region);
    }
    return res;
  }

private:
  bool inRegion(const Face* f, int region) const { return regionOf[f->index()] == region; }

  std::vector<const Face*> growCoplanarRegion(const Face* seed) {
    const int number = int(regions.size());
    const Vector3Df n = seed->normal();
    // Points p of the seed's plane satisfy n * p = d. Candidates are measured against the seed,
    // not their neighbour, so small angles cannot add up across a gently curved surface.
    const float d = n * seed->edge()->dst()->position();
    std::vector<const Face*> region, stack{seed};
    regionOf[seed->index()] = number;
    while (!stack.empty()) {
      const Face* f = stack.back();
      stack.pop_back();
      region.push_back(f);
      const HalfEdge* h = f->edge();
      do {
        const Face* G = h->twin() ? h->twin()->face() : nullptr;
        if (G && !G->hole() && regionOf[G->index()] < 0 && inPlane(G, n, d)) {
          // Marked when pushed, not when popped, so a face reached over two edges enters the
          // region once.
          regionOf[G->index()] = number;
          stack.push_back(G);
        }
        h = h->next();
      } while (h != f->edge());
    }
    return region;
  }

  static bool inPlane(const Face* G, const Vector3Df& n, float d) {
    // Both tests are negated so that a NaN rejects the face. The normal test also turns away a
    // face folded back onto the plane, whose corners alone would pass.
    if (!(double(n * G->normal()) > 0.999999)) return false;
    const HalfEdge* h = G->edge();
    do {
      if (!(std::fabs(double(n * h->dst()->position()) - double(d)) <= 1e-5)) return false;
      h = h->next();
    } while (h != G->edge());
    return true;
  }

  void mergeRegion(const std::vector<const Face*>& region) {
    const int facesBefore = res->numFaces();
    regionOutline outline;
    std::vector<int> triangles;
    // Each step needs the results of the one before, and none adds to res, so a failure leaves
    // nothing to undo before the faces are copied.
    if (traceRegionLoops(region, outline) && projectLoops(region[0]->normal(), outline) &&
        triangulate(outline, triangles)) {
      for (size_t t = 0; t < triangles.size(); t += 3) {
        // One corner after the other, so the new vertices are numbered in
        // corner order.
        std::vector<int> corners;
        for (size_t k = t; k < t + 3; ++k) corners.push_back(vertexIndex(outline.pointVertices[triangles[k]]));
        copyTags(res->addFace(corners), region[0]);
      }
      return;
    }
    zx_check(res->numFaces() == facesBefore, "res->numFaces() == facesBefore");
    for (const Face* f : region) copyFace(f);
  }

  // The boundary loops of the region; false when they do not close or a
  // loop has fewer than 3 vertices.
  bool traceRegionLoops(const std::vector<const Face*>& region, regionOutline& outline) const {
    const int number = regionOf[region[0]->index()];
    // Directed boundary edges under the index of their start vertex; a multimap, because an
    // outline that touches itself has several edges starting at one vertex.
    std::multimap<int, std::pair<const Vertex*, const Vertex*>> boundary;
    for (const Face* f : region) {
      const HalfEdge* h = f->edge();
      do {
        const Face* G = h->twin() ? h->twin()->face() : nullptr;
        if (!(G && !G->hole() && inRegion(G, number))) {
          const Vertex* start = h->prev()->dst();
          boundary.emplace(start->index(), std::make_pair(start, h->dst()));
        }
        h = h->next();
      } while (h != f->edge());
    }
    if (boundary.empty()) return false;
    while (!boundary.empty()) {
      const Vertex* start = boundary.begin()->second.first;
      const Vertex* u = start;
      std::vector<const Vertex*> loop;
      do {
        // Takes one remaining edge that starts at u and uses it up: 3-5, 5-8, 8-3 give the loop 3,
        // 5, 8. Finding none means an open chain.
        const auto entry = boundary.lower_bound(u->index());
        if (entry == boundary.end() || entry->first != u->index()) return false;
        loop.push_back(u);
        u = entry->second.second;
        boundary.erase(entry);
      } while (u != start);
      if (loop.size() < 3) return false;
      outline.loops.push_back(loop);
    }
    return true;
  }

  // Projects the loops onto the coordinate plane that faces N best and
  // finds the outer loop; false when the areas do not make one outer loop
  // around holes.
  static bool projectLoops(const Vector3Df& N, regionOutline& outline) {
    const float ax = std::fabs(N.x()), ay = std::fabs(N.y()), az = std::fabs(N.z());
    int a, b;
    // Dropping the largest component of N keeps the outline from collapsing to a line. The kept
    // axes swap when that component is negative, so a loop counterclockwise about N stays
    // counterclockwise: for N = (0, 0, -1), the corners (0,0,0), (0,1,0), (1,0,0) become (0,0),
    // (1,0), (0,1).
    if (ax >= ay && ax >= az) {
      a = N.x() < 0 ? 2 : 1;
      b = N.x() < 0 ? 1 : 2;
    } else if (ay >= az) {
      a = N.y() < 0 ? 0 : 2;
      b = N.y() < 0 ? 2 : 0;
    } else {
      a = N.z() < 0 ? 1 : 0;
      b = N.z() < 0 ? 0 : 1;
    }
    for (const auto& loop : outline.loops) {
      std::vector<int> indices;
      double sum = 0;
      for (size_t i = 0; i < loop.size(); ++i) {
        const Vector3Df& p = loop[i]->position();
        indices.push_back(int(outline.points.size()));
        outline.points.emplace_back(p[a], p[b]);
        outline.pointVertices.push_back(loop[i]);
      }
      for (size_t i = 0; i < indices.size(); ++i) {
        const point2& p = outline.points[indices[i]];
        const point2& q = outline.points[indices[(i + 1) % indices.size()]];
        sum += p.first * q.second - p.second * q.first;
      }
      outline.loopPoints.push_back(indices);
      outline.areas.push_back(sum / 2);
      outline.total += sum / 2;
    }
    if (outline.total <= 0) return false;
    for (size_t l = 1; l < outline.areas.size(); ++l)
      if (outline.areas[l] > outline.areas[outline.outer]) outline.outer = l;
    if (outline.areas[outline.outer] <= 0) return false;
    // Holes run the other way round, so their areas must be negative; another loop of zero or
    // positive area would be a second outline or a degenerate one.
    for (size_t l = 0; l < outline.areas.size(); ++l)
      if (l != outline.outer && outline.areas[l] >= 0) return false;
    return true;
  }

  // The outer loop with every hole joined to it by a bridge; false when a
  // hole cannot be reached.
  static bool bridgeHoles(const regionOutline& outline, std::vector<int>& polygon) {
    polygon = outline.loopPoints[outline.outer];
    std::vector<size_t> holes;
    for (size_t l = 0; l < outline.loops.size(); ++l)
      if (l != outline.outer) holes.push_back(l);
    for (size_t h = 0; h < holes.size(); ++h) {
      const std::vector<int>& hole = outline.loopPoints[holes[h]];
      double best = 0;
      int bestP = -1, bestJ = -1;
      for (size_t p = 0; p < polygon.size(); ++p)
        for (size_t j = 0; j < hole.size(); ++j) {
          const point2& A = outline.points[polygon[p]];
          const point2& B = outline.points[hole[j]];
          const double d = (A.first - B.first) * (A.first - B.first) + (A.second - B.second) * (A.second - B.second);
          // The cheap distance test goes first. On a tie the pair found first stays.
          if (bestP >= 0 && !(d < best)) continue;
          if (bridgeCrosses(outline, polygon, holes, h, A, B)) continue;
          best = d;
          bestP = int(p);
          bestJ = int(j);
        }
      if (bestP < 0) return false;
      // Splices the hole in after corner bestP and repeats both bridge ends, so the bridge is
      // walked once each way and adds no area. Polygon 0 1 2 3 and hole 4 5 6 with bestP = 1 and
      // bestJ = 2 give 0 1 6 4 5 6 1 2 3.
      std::vector<int> joined(polygon.begin(), polygon.begin() + bestP + 1);
      for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(bestJ + k) % hole.size()]);
      joined.insert(joined.end(), polygon.begin() + bestP, polygon.end());
      polygon.swap(joined);
    }
    return true;
  }

  // Whether segment A-B crosses an edge of the polygon or of hole h or a
  // later one.
  static bool bridgeCrosses(const regionOutline& outline, const std::vector<int>& polygon,
                            const std::vector<size_t>& holes, size_t h, const point2& A, const point2& B) {
    auto crossesLoop = [&](const std::vector<int>& loop) {
      for (size_t k = 0; k < loop.size(); ++k)
        if (crossesProperly(A, B, outline.points[loop[k]], outline.points[loop[(k + 1) % loop.size()]])) return true;
      return false;
    };
    if (crossesLoop(polygon)) return true;
    // Earlier holes are already part of the polygon. Later ones must be tested now, or this bridge
    // could cut through them.
    for (size_t later = h; later < holes.size(); ++later)
      if (crossesLoop(outline.loopPoints[holes[later]])) return true;
    return false;
  }

  // Triangles over the outline's points; false when the triangulation
  // fails or does not cover the outline's area.
  bool triangulate(const regionOutline& outline, std::vector<int>& triangles) const {
    std::vector<int> polygon;
    if (!bridgeHoles(outline, polygon)) return false;
    const double S = outline.areas[outline.outer];
    // Both limits grow with the outer area, so that large and small outlines are treated alike: S
    // = 4 gives a tolerance of 4e-12 and a convexity of 4e-7.
    if (!earClipTriangulate(polygon, outline.points, triangles, std::max(1e-20, 1e-12 * S), 1e-7 * S)) return false;
    double area = 0;
    for (size_t t = 0; t < triangles.size(); t += 3)
      area += cross(outline.points[triangles[t]], outline.points[triangles[t + 1]], outline.points[triangles[t + 2]]) / 2;
    if (std::fabs(area - outline.total) > 1e-4 * outline.total) return false;
    for (size_t t = 0; t < triangles.size(); t += 3) {
      const Vector3Df& U = outline.pointVertices[triangles[t]]->position();
      const Vector3Df& V = outline.pointVertices[triangles[t + 1]]->position();
      const Vector3Df& W = outline.pointVertices[triangles[t + 2]]->position();
      // Tested on the 3D positions: a sliver with a tiny positive area in the projection can still
      // have a zero cross product, and so no usable normal.
      if (((V - U) ^ (W - U)).squaredModule() == 0) return false;
    }
    return true;
  }

  int vertexIndex(const Vertex* v) {
    const Vector3Df& p = v->position();
    return vertices.get(p.x(), p.y(), p.z());
  }

  // Starts at the corner where f->edge() ends. In the new face edge() ends at the first corner
  // given, so the copy keeps its starting corner.
  void copyFace(const Face* f) {
    std::vector<int> corners;
    const HalfEdge* h = f->edge();
    do {
      corners.push_back(vertexIndex(h->dst()));
      h = h->next();
    } while (h != f->edge());
    copyTags(res->addFace(corners), f);
  }

  const Polyhedron& mesh;
  Polyhedron* res;
  // Initialized from res, so it must stay declared after it.
  vertexList_c vertices;
  std::vector<int> regionOf;
  std::vector<std::vector<const Face*>> regions;
};

}  // namespace

Polyhedron* mergeCoplanarFaces(const Polyhedron& mesh) { return coplanarMerger(mesh).run(); }

bool earClipTriangulate(std::vector<int>& polygon, const std::vector<point2>& points, std::vector<int>& triangles,
                        double tolerance, double convexity) {
  // Stays put after a clip, since the next corner moves up into the freed place: the square 0, 1,
  // 2, 3 gives 0 1 2 and then 0 2 3.
  size_t i = 0;
  bool relaxed = false;
  while (polygon.size() >= 3) {
    const double threshold = relaxed ? tolerance : convexity;
    const size_t n = polygon.size();
    bool clipped = false;
    for (size_t k = 0; k < n && !clipped; ++k) {
      const size_t iv = (i + 1) % n;
      const point2& U = points[polygon[i % n]];
      const point2& V = points[polygon[iv]];
      const point2& W = points[polygon[(i + 2) % n]];
      if (cross(U, V, W) > threshold && !pointInEar(polygon, points, U, V, W, tolerance)) {
        // Must come before the erase, which shifts the entries behind iv.
        triangles.insert(triangles.end(), {polygon[i % n], polygon[iv], polygon[(i + 2) % n]});
        polygon.erase(polygon.begin() + iv);
        clipped = true;
      } else {
        ++i;
      }
    }
    // A full round without an ear switches to the lower limit, and a second one in a row gives up.
    // Each clip returns to the strict limit, so flat ears are cut only when no clear one is left.
    if (clipped)
      relaxed = false;
    else if (relaxed)
      return false;
    else
      relaxed = true;
  }
  return true;
}

void scalePolyhedron(Polyhedron& mesh, float factor) { scalePolyhedron(mesh, factor, factor, factor); }

// Loop order is untouched, so an odd number of negative factors turns the surface inside out.
void scalePolyhedron(Polyhedron& mesh, float fx, float fy, float fz) {
  for (int i = 0; i < mesh.numVertices(); ++i) {
    Vertex* v = mesh.vertex(i);
    const Vector3Df& p = v->position();
    v->setPosition(Vector3Df(p.x() * fx, p.y() * fy, p.z() * fz));
  }
}
