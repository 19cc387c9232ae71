#include "holefilling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "loopset.h"
#include "polyhedron.h"

namespace {

bool isStrip(const Face* f) { return (f->flags & (FACE_BEVEL | FACE_GAP)) != 0; }

bool hasOpenEdge(const Face* f) {
  const HalfEdge* e = f->edge();
  do {
    if (!e->twin()) return true;
    e = e->next();
  } while (e != f->edge());
  return false;
}

struct triangle_s {
  Vector3Df a, b, c;
};

// The solid as it was before the rework, as triangles, with a grid of
// buckets over them so that a test looks only at the triangles near its
// point or ray. Every triangle goes into each bucket that its slightly
// enlarged box meets, so the tests find what a test of every triangle finds.
class solidSnapshot_c {
public:
  void add(const Vector3Df& a, const Vector3Df& b, const Vector3Df& c) { triangles.push_back({a, b, c}); }
  void buildBuckets();

  // Whether q lies inside: an odd number of triangles cross the ray from q
  // along +x, the ray moved off any shared edge a little.
  bool inside(const Vector3Df& q) const;
  // Whether the first triangle that the ray from p along d meets (beyond
  // 1e-5) lies farther than reach; false when it meets none.
  bool firstHitBeyond(const Vector3Df& p, const Vector3Df& d, float reach) const;

private:
  static bool crossesAlongX(const triangle_s& t, const Vector3Df& q, float y, float z);
  static bool hit(const triangle_s& t, const Vector3Df& p, const Vector3Df& d, float& distance);
  int bucketOf(int axis, double v) const { return int(std::floor((v - low[axis]) / size)); }
  int bucket(int x, int y, int z) const { return x + count[0] * (y + count[1] * z); }
  template <class BucketOf>
  void sortByBucket(std::vector<std::array<double, 6>>& boxes, BucketOf bucketOf);
  static uint8_t planesOf(const triangle_s& t);
  // Marks triangle i as seen in the current test; false when it was.
  bool firstVisit(int i) const;

  std::vector<triangle_s> triangles;
  double low[3] = {0, 0, 0}, size = 1;
  int count[3] = {0, 0, 0};
  std::vector<int> start, members;  // bucket b holds members[start[b]] .. members[start[b + 1] - 1]
  // Per member, bit a set when its triangle lies in a plane of constant
  // coordinate a (its corners agree exactly in a). A ray along another axis
  // lies in such a plane: its determinant comes out exactly 0, and the edge
  // products of the test along x never share one strict sign, so the tests
  // along the axes pass such triangles by unread.
  std::vector<uint8_t> memberPlanes;
  mutable std::vector<unsigned> seen;
  mutable unsigned visit = 0;
};

void solidSnapshot_c::buildBuckets() {
  if (triangles.empty()) return;
  double lo[3], hi[3];
  std::vector<std::array<double, 6>> boxes;
  boxes.reserve(triangles.size());
  for (size_t i = 0; i < triangles.size(); i++) {
    const triangle_s& t = triangles[i];
    std::array<double, 6> box;
    double extent = 0;
    for (int a = 0; a < 3; a++) {
      box[a] = std::min({t.a[a], t.b[a], t.c[a]});
      box[3 + a] = std::max({t.a[a], t.b[a], t.c[a]});
      extent = std::max(extent, box[3 + a] - box[a]);
    }
    // Room for the tolerances of the tests and for rounding.
    const double margin = 1e-3 * extent + 1e-4;
    for (int a = 0; a < 3; a++) {
      box[a] -= margin;
      box[3 + a] += margin;
      lo[a] = i == 0 ? box[a] : std::min(lo[a], box[a]);
      hi[a] = i == 0 ? box[3 + a] : std::max(hi[a], box[3 + a]);
    }
    boxes.push_back(box);
  }
  const double volume = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
  const double longest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  size = std::max(std::cbrt(volume / double(triangles.size())), longest / 128);
  for (int a = 0; a < 3; a++) {
    low[a] = lo[a];
    count[a] = std::max(1, int(std::ceil((hi[a] - lo[a]) / size)));
  }
  auto cellOf = [&](const std::array<double, 6>& box, int a, int side) {
    return std::clamp(bucketOf(a, box[3 * side + a]), 0, count[a] - 1);
  };
  auto forEachBucket = [&](const std::array<double, 6>& box, auto&& f) {
    int from[3], to[3];
    for (int a = 0; a < 3; a++) {
      from[a] = cellOf(box, a, 0);
      to[a] = cellOf(box, a, 1);
    }
    for (int z = from[2]; z <= to[2]; z++)
      for (int y = from[1]; y <= to[1]; y++)
        for (int x = from[0]; x <= to[0]; x++) f(bucket(x, y, z));
  };
  start.assign(size_t(count[0]) * count[1] * count[2] + 1, 0);
  sortByBucket(boxes, [&](const std::array<double, 6>& box) {
    return bucket(cellOf(box, 0, 0), cellOf(box, 1, 0), cellOf(box, 2, 0));
  });
  for (const auto& box : boxes) forEachBucket(box, [&](int b) { start[b + 1]++; });
  for (size_t b = 1; b < start.size(); b++) start[b] += start[b - 1];
  members.resize(start.back());
  memberPlanes.resize(start.back());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (size_t i = 0; i < boxes.size(); i++) {
    const uint8_t planes = planesOf(triangles[i]);
    forEachBucket(boxes[i], [&](int b) {
      memberPlanes[fill[b]] = planes;
      members[fill[b]++] = int(i);
    });
  }
  seen.assign(triangles.size(), 0);
}

template <class BucketOf>
void solidSnapshot_c::sortByBucket(std::vector<std::array<double, 6>>& boxes, BucketOf bucketOf) {
  // A counting sort on the first bucket of each box. The tests count and
  // compare hits, which does not depend on the order of the triangles, but
  // neighbours close in memory make the walks through the buckets cheaper.
  std::vector<int> first(triangles.size()), place(start.size(), 0);
  for (size_t i = 0; i < boxes.size(); i++) place[(first[i] = bucketOf(boxes[i])) + 1]++;
  for (size_t b = 1; b < place.size(); b++) place[b] += place[b - 1];
  std::vector<triangle_s> sortedTriangles(triangles.size());
  std::vector<std::array<double, 6>> sortedBoxes(boxes.size());
  for (size_t i = 0; i < boxes.size(); i++) {
    const int to = place[first[i]]++;
    sortedTriangles[to] = triangles[i];
    sortedBoxes[to] = boxes[i];
  }
  triangles.swap(sortedTriangles);
  boxes.swap(sortedBoxes);
}

uint8_t solidSnapshot_c::planesOf(const triangle_s& t) {
  uint8_t planes = 0;
  for (int a = 0; a < 3; a++)
    if (t.a[a] == t.b[a] && t.a[a] == t.c[a]) planes |= uint8_t(1 << a);
  return planes;
}

bool solidSnapshot_c::firstVisit(int i) const {
  if (seen[i] == visit) return false;
  seen[i] = visit;
  return true;
}

bool solidSnapshot_c::crossesAlongX(const triangle_s& t, const Vector3Df& q, float y, float z) {
  const float c1 = (t.b.y() - t.a.y()) * (z - t.a.z()) - (t.b.z() - t.a.z()) * (y - t.a.y());
  const float c2 = (t.c.y() - t.b.y()) * (z - t.b.z()) - (t.c.z() - t.b.z()) * (y - t.b.y());
  const float c3 = (t.a.y() - t.c.y()) * (z - t.c.z()) - (t.a.z() - t.c.z()) * (y - t.c.y());
  if (!((c1 > 0 && c2 > 0 && c3 > 0) || (c1 < 0 && c2 < 0 && c3 < 0))) return false;
  // c1 weighs the corner opposite a-b, and so on.
  const float x = (c2 * t.a.x() + c3 * t.b.x() + c1 * t.c.x()) / (c1 + c2 + c3);
  return x > q.x();
}

bool solidSnapshot_c::inside(const Vector3Df& q) const {
  const float y = q.y() + 1.1e-4f, z = q.z() + 1.7e-4f;
  if (triangles.empty()) return false;
  const int by = bucketOf(1, y), bz = bucketOf(2, z);
  if (by < 0 || by >= count[1] || bz < 0 || bz >= count[2]) return false;
  visit++;
  unsigned crossings = 0;
  for (int bx = std::max(0, bucketOf(0, q.x())); bx < count[0]; bx++) {
    const int b = bucket(bx, by, bz);
    for (int k = start[b]; k < start[b + 1]; k++)
      // In a plane of constant y or z the three edge products cannot share one strict sign.
      if (!(memberPlanes[k] & 6) && firstVisit(members[k]) && crossesAlongX(triangles[members[k]], q, y, z))
        crossings++;
  }
  return crossings % 2 == 1;
}

bool solidSnapshot_c::hit(const triangle_s& t, const Vector3Df& p, const Vector3Df& d, float& distance) {
  const Vector3Df e1 = t.b - t.a, e2 = t.c - t.a;
  const Vector3Df s = d ^ e2;
  const float det = e1 * s;
  if (std::fabs(det) < 1e-9) return false;
  const float inv = 1 / det;
  const Vector3Df o = p - t.a;
  const float u = (o * s) * inv;
  if (u < -1e-4f || u > 1.0001f) return false;
  const Vector3Df r = o ^ e1;
  const float v = (d * r) * inv;
  if (v < -1e-4f || u + v > 1.0001f) return false;
  distance = (e2 * r) * inv;
  return distance > 1e-5f;
}

bool solidSnapshot_c::firstHitBeyond(const Vector3Df& p, const Vector3Df& d, float reach) const {
  if (triangles.empty()) return false;
  // The part of the ray inside the buckets' box.
  double enter = 0, leave = HUGE_VAL;
  for (int a = 0; a < 3; a++) {
    const double lo = low[a], hi = low[a] + count[a] * size;
    if (d[a] == 0) {
      if (p[a] < lo || p[a] > hi) return false;
      continue;
    }
    double t0 = (lo - p[a]) / d[a], t1 = (hi - p[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return false;
  // A ray along an axis lies in every plane of constant other coordinate.
  uint8_t parallel = 0;
  for (int a = 0; a < 3; a++)
    if (d[(a + 1) % 3] == 0 && d[(a + 2) % 3] == 0) parallel = uint8_t(7 & ~(1 << a));
  // Through the buckets in the order the ray meets them; a hit belongs to
  // the bucket its point lies in, so once the nearest hit so far lies before
  // the bucket's end no later bucket can hold a nearer one.
  int b[3], step[3];
  double next[3], delta[3];
  for (int a = 0; a < 3; a++) {
    b[a] = std::clamp(bucketOf(a, p[a] + d[a] * enter), 0, count[a] - 1);
    step[a] = d[a] > 0 ? 1 : d[a] < 0 ? -1 : 0;
    const double edge = low[a] + (b[a] + (step[a] > 0 ? 1 : 0)) * size;
    next[a] = step[a] ? (edge - p[a]) / d[a] : HUGE_VAL;
    delta[a] = step[a] ? size / std::fabs(d[a]) : HUGE_VAL;
  }
  visit++;
  bool found = false;
  float nearest = 0;
  for (;;) {
    const int here = bucket(b[0], b[1], b[2]);
    for (int k = start[here]; k < start[here + 1]; k++) {
      float t;
      if ((memberPlanes[k] & parallel) || !firstVisit(members[k]) || !hit(triangles[members[k]], p, d, t)) continue;
      // A hit within reach settles it: the first hit cannot lie beyond.
      if (t <= reach) return false;
      if (!found || t < nearest) {
        found = true;
        nearest = t;
      }
    }
    const int a = next[0] <= next[1] && next[0] <= next[2] ? 0 : next[1] <= next[2] ? 1 : 2;
    if (found && nearest <= next[a]) break;
    b[a] += step[a];
    if (b[a] < 0 || b[a] >= count[a]) break;
    next[a] += delta[a];
  }
  return found && nearest > reach;
}

// The steps of one hole filling, in the order run() takes them.
class holeFiller_c {
public:
  holeFiller_c(Polyhedron& mesh, bool mergeStrips) : mesh(mesh), mergeStrips(mergeStrips) {}

  void run() {
    snapshotSolid();
    mergeStripFaces();
    removeLooseStripFaces();
    pairOpenHalfEdges();
    traceOpenLoops();
    mesh.finalize();
  }

private:
  void snapshotSolid();
  void mergeStripFaces();
  void mergeStripAt(Face* M, HalfEdge* e, std::set<Face*>& erase);
  void removeLooseStripFaces();
  void pairOpenHalfEdges();
  void traceOpenLoops();
  void fillOpenLoop(std::vector<Vertex*>& polygon, int flags, uint8_t color);
  bool chooseEar(const std::vector<Vertex*>& polygon, int& start, int& size) const;
  bool earFitsSolid(const std::vector<Vector3Df>& ear) const;
  Face* addFace(const std::vector<int>& corners, int flags, uint8_t color);

  Polyhedron& mesh;
  const bool mergeStrips;
  // The fan triangles of every non-hole face before anything changed.
  solidSnapshot_c solid;
  // Open half-edges under (start vertex index, end vertex index).
  std::map<std::pair<int, int>, HalfEdge*> openEdges;
};

Face* holeFiller_c::addFace(const std::vector<int>& corners, int flags, uint8_t color) {
  Face* f = mesh.addFace(corners);
  f->flags = flags;
  f->facet = -1;
  f->color = color;
  return f;
}

void holeFiller_c::snapshotSolid() {
  std::vector<Vector3Df> w;
  for (int i = 0; i < mesh.numFaces(); i++) {
    const Face* f = mesh.face(i);
    if (f->hole() || !f->edge()) continue;
    w.clear();
    const HalfEdge* e = f->edge();
    do {
      w.push_back(e->dst()->position());
      e = e->next();
    } while (e != f->edge());
    const size_t n = w.size();
    for (size_t k = 2; k < n; k++) solid.add(w[1], w[k], w[(k + 1) % n]);
  }
  solid.buildBuckets();
}

void holeFiller_c::mergeStripFaces() {
  std::set<Face*> erase;
  // Faces appended meanwhile are strip faces and are skipped.
  for (int i = 0; i < mesh.numFaces(); i++) {
    Face* M = mesh.face(i);
    if (isStrip(M) || !M->edge()) continue;
    HalfEdge* e = M->edge();
    do {
      mergeStripAt(M, e, erase);
      e = e->next();
    } while (e != M->edge());
  }
  if (!erase.empty()) eraseFaces(&mesh, erase);
}

void holeFiller_c::mergeStripAt(Face* M, HalfEdge* e, std::set<Face*>& erase) {
  if (!e->twin()) return;
  std::set<Face*> strip;
  int flags = 0;
  // Across strip faces from one edge to the opposite one, until a plain
  // face. An open edge, or a half-edge met twice (possible only where twins
  // are not mutual), leaves the strip unmerged.
  loopSet<const HalfEdge*> walked;
  walked.insert(e);
  HalfEdge* h = e;
  HalfEdge* t = nullptr;
  for (;;) {
    t = h->twin();
    if (!t) return;
    Face* F = t->face();
    if (!isStrip(F)) break;
    h = t->next()->next();
    if (!walked.insert(h)) return;
    if (F->flags & FACE_VISITED) continue;
    F->flags |= FACE_VISITED;
    if (mergeStrips) strip.insert(F);
    flags |= F->flags;
    F->color = M->color;
  }
  if (strip.size() < 2) return;

  const Face* far = t->face();
  const Vector3Df nM = M->normal(), nF = far->normal();
  const float d = nF * nM - 1;
  // src(t) is the end of the half-edge that t is the twin of.
  const Vertex* corners[4] = {e->dst(), e->src(), t->dst(), h->dst()};
  const Vector3Df& P0 = corners[0]->position();
  const Vector3Df& P1 = corners[1]->position();
  const Vector3Df& P2 = corners[2]->position();
  const Vector3Df& P3 = corners[3]->position();
  const bool coplanar = std::fabs(d) < 1e-5;
  if (!coplanar && ((P2 - P1) * nM > 1e-4 || (P3 - P0) * nM > 1e-4 || (P1 - P2) * nF > 1e-4 || (P0 - P3) * nF > 1e-4))
    return;
  erase.insert(strip.begin(), strip.end());
  addFace({corners[0]->index(), corners[1]->index(), corners[2]->index(), corners[3]->index()},
          coplanar ? flags & ~FACE_AUXILIARY : flags, M->color);
}

void holeFiller_c::removeLooseStripFaces() {
  for (;;) {
    std::vector<Face*> selected;  // in index order
    for (int i = 0; i < mesh.numFaces(); i++) {
      Face* f = mesh.face(i);
      if (f->flags & FACE_VISITED) continue;
      if (f->flags & FACE_BEVEL) {
        if (f->edge() && hasOpenEdge(f)) selected.push_back(f);
      } else if (f->flags & FACE_GAP) {
        selected.push_back(f);
      }
    }
    if (selected.empty()) return;
    eraseFacesInOrder(&mesh, selected);
  }
}

void holeFiller_c::pairOpenHalfEdges() {
  for (int i = 0; i < mesh.numHalfEdges(); i++) {
    HalfEdge* h = mesh.halfEdge(i);
    if (h->twin()) continue;
    const int s = h->prev()->dst()->index(), v = h->dst()->index();
    auto back = openEdges.find({v, s});
    if (back != openEdges.end()) {
      back->second->setTwin(h);
      h->setTwin(back->second);
      openEdges.erase(back);
    } else {
      openEdges.emplace(std::make_pair(s, v), h);
    }
  }
}

void holeFiller_c::traceOpenLoops() {
  // Per vertex index, of several open half-edges leaving it, the one to
  // the lowest end; the loops only add vertices, which no loop reaches.
  const int numVertices = mesh.numVertices();
  std::vector<HalfEdge*> loopStart(numVertices, nullptr);
  for (const auto& [key, h] : openEdges)
    if (!loopStart[key.first]) loopStart[key.first] = h;
  std::vector<bool> traced(numVertices, false);
  std::vector<Vertex*> path;
  for (int first = 0; first < numVertices; first++) {
    if (!loopStart[first]) continue;
    int u = first;
    HalfEdge* h = loopStart[first];
    bool closed = true;
    while (!traced[u]) {
      traced[u] = true;
      Vertex* vertex = mesh.vertex(u);
      path.push_back(vertex);
      vertex->setEdge(h);
      u = h->dst()->index();
      h = loopStart[u];
      if (!h) {
        // A chain that does not come round is left to finalize.
        closed = false;
        break;
      }
    }
    if (closed && !path.empty()) {
      std::reverse(path.begin(), path.end());
      int flags = 0;
      uint8_t color = 0;
      for (const Vertex* v : path) {
        const Face* f = v->edge()->face();
        flags |= f->flags;
        if (color == 0) color = f->color;
      }
      fillOpenLoop(path, flags, color);
    }
    path.clear();
  }
}

void holeFiller_c::fillOpenLoop(std::vector<Vertex*>& polygon, int flags, uint8_t color) {
  while (polygon.size() >= 3) {
    const int n = int(polygon.size());
    int start = 0, size = 0;
    if (chooseEar(polygon, start, size)) {
      std::vector<Vector3Df> ear;
      std::vector<int> corners;
      for (int k = 0; k < size; k++) {
        ear.push_back(polygon[(start + k) % n]->position());
        corners.push_back(polygon[(start + k) % n]->index());
      }
      if (earFitsSolid(ear)) {
        addFace(corners, flags, color);
        // The inner corners leave the polygon, the later position first.
        std::vector<int> inner{(start + 1) % n};
        if (size == 4) inner.push_back((start + 2) % n);
        std::sort(inner.rbegin(), inner.rend());
        for (int i : inner) polygon.erase(polygon.begin() + i);
        continue;
      }
    }
    // No ear that fits: a fan around a new centre vertex.
    Vector3Df sum;
    for (const Vertex* v : polygon) sum += v->position();
    const int centre = mesh.addVertex(sum / float(n))->index();
    for (int j = 0; j < n; j++) addFace({polygon[j]->index(), polygon[(j + 1) % n]->index(), centre}, flags, color);
    return;
  }
}

bool holeFiller_c::chooseEar(const std::vector<Vertex*>& polygon, int& start, int& size) const {
  const int n = int(polygon.size());
  if (n == 3) {
    start = 0;
    size = 3;
    return true;
  }
  auto P = [&](int k) -> const Vector3Df& { return polygon[k % n]->position(); };
  int fallback = -1;
  for (int i = 0; i < n; i++) {
    Vector3Df N = (P(i + 1) - P(i)) ^ (P(i + 2) - P(i));
    if (N.squaredModule() < 1e-10) return false;
    N.normalize();
    const float a = N * polygon[(i + 1) % n]->edge()->face()->normal();
    const float b = N * polygon[(i + 2) % n]->edge()->face()->normal();
    const float q = N * (P(i + 3) - P(i));
    if (std::fabs(a - 1) < 1e-5 && std::fabs(b - 1) < 1e-5) {
      start = i;
      size = std::fabs(q) < 1e-5 ? 4 : 3;
      return true;
    }
    if (std::fabs(q) < 1e-5) fallback = i;
  }
  if (fallback < 0) return false;
  start = fallback;
  size = 4;
  return true;
}

bool holeFiller_c::earFitsSolid(const std::vector<Vector3Df>& ear) const {
  const size_t k = ear.size();
  Vector3Df m;
  for (const Vector3Df& a : ear) m += a;
  m /= float(k);
  Vector3Df nrm = (ear[1] - ear[0]) ^ (ear[2] - ear[0]);
  const float length = std::sqrt(nrm * nrm);
  if (length == 0) return true;
  nrm /= length;
  float shortest = 0;
  for (size_t j = 0; j < k; j++) {
    const Vector3Df side = ear[(j + 1) % k] - ear[j];
    const float l = std::sqrt(side * side);
    if (j == 0 || l < shortest) shortest = l;
  }
  const float eps = 0.08f * shortest, reach = 1.5f * shortest;
  for (size_t j = 0; j <= k; j++) {
    const Vector3Df p = j == 0 ? m : (m + ear[j - 1]) * 0.5f;
    // A sample refuses the ear when it lies outside the solid and its ray
    // inwards first meets the solid beyond reach; the cheaper ray goes first.
    if (solid.firstHitBeyond(p, nrm * -1.0f, reach) && !solid.inside(p - nrm * eps)) return false;
  }
  return true;
}

}  // namespace

void fillPolyhedronHoles(Polyhedron& mesh, bool mergeStrips) { holeFiller_c(mesh, mergeStrips).run(); }
