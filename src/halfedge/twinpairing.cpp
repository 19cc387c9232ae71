#include "twinpairing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stack>

#include "polyhedron.h"

bool operator<(const heInfo& a, const heInfo& b) { return a.angle < b.angle; }

void projectOntoXY(const Vector3Df& p, const Vector3Df& d, float& u, float& v) {
  const float t = -p.z() / d.z();
  u = p.x() + t * d.x();
  v = p.y() + t * d.y();
}

void projectOntoZX(const Vector3Df& p, const Vector3Df& d, float& u, float& v) {
  const float t = -p.y() / d.y();
  u = p.z() + t * d.z();
  v = p.x() + t * d.x();
}

void projectOntoYZ(const Vector3Df& p, const Vector3Df& d, float& u, float& v) {
  const float t = -p.x() / d.x();
  u = p.y() + t * d.y();
  v = p.z() + t * d.z();
}

void Polyhedron::finalize() {
  check(false);
  pairTwins();
  check(false);
  std::map<std::pair<int, int>, HalfEdge*> connections;
  findUnmatchedHalfEdges(this, connections);
  if (!connections.empty()) ::closeSurface(this, connections);
  check(true);
}

void Polyhedron::closeSurface() {
  std::map<std::pair<int, int>, HalfEdge*> connections;
  findUnmatchedHalfEdges(this, connections);
  if (!connections.empty()) ::closeSurface(this, connections);
}

void Polyhedron::pairTwins() {
  // The source of every half-edge, read off the face loops in one walk
  // each; a half-edge that no face's loop reaches walks its own.
  const int n = numHalfEdges();
  std::vector<int> source(n, -1);
  for (const Face* f : _faces) {
    const HalfEdge* he = f->edge();
    if (!he) continue;
    do {
      source[he->next()->index()] = he->dst()->index();
      he = he->next();
    } while (he != f->edge());
  }
  for (int i = 0; i < n; ++i)
    if (source[i] < 0) source[i] = _halfEdges[i]->prev()->dst()->index();
  // The half-edges under their lower vertex, each vertex's in index order
  // (a counting sort); a group is the half-edges of one vertex that share
  // the higher vertex too.
  std::vector<int> low(n), high(n), connections(n), place(numVertices() + 1, 0);
  for (int i = 0; i < n; ++i) {
    const int a = source[i], b = _halfEdges[i]->dst()->index();
    low[i] = std::min(a, b);
    high[i] = std::max(a, b);
    place[low[i] + 1]++;
  }
  for (size_t v = 1; v < place.size(); ++v) place[v] += place[v - 1];
  const std::vector<int> lowStart(place);
  for (int i = 0; i < n; ++i) connections[place[low[i]]++] = i;

  // Groups are handled in the order of their lowest half-edge index.
  std::vector<bool> handled(n, false);
  std::vector<HalfEdge*> group;
  for (int i = 0; i < n; ++i) {
    if (handled[i]) continue;
    group.clear();
    for (int k = lowStart[low[i]]; k < lowStart[low[i] + 1]; ++k) {
      const int j = connections[k];
      if (high[j] != high[i]) continue;
      handled[j] = true;
      group.push_back(_halfEdges[j]);
    }
    if (group.size() == 1) continue;
    if (group.size() == 2) {
      HalfEdge* he = group[0];
      HalfEdge* he2 = group[1];
      zx_check(he != he2, "he != he2");
      he->_twin = he2;
      he2->_twin = he;
    } else if (group.size() % 2) {
      zx_te("0", std::source_location::current());
    } else {
      pairByAngle(group);
    }
  }
  zx_check(connections.size() <= (unsigned)numHalfEdges(), "connections.size() <= (unsigned)numHalfEdges()");
}

void Polyhedron::pairByAngle(const std::vector<HalfEdge*>& group) {
  const HalfEdge* h0 = group[0];
  const Vector3Df& target = h0->dst()->position();
  const Vector3Df d = h0->prev()->dst()->position() - target;
  void (*project)(const Vector3Df&, const Vector3Df&, float&, float&);
  bool flip;
  if (std::fabs(double(d.z())) > 0.0001) {
    project = projectOntoXY;
    flip = d.z() < 0;
  } else if (std::fabs(double(d.y())) > 0.0001) {
    project = projectOntoZX;
    flip = d.y() < 0;
  } else {
    project = projectOntoYZ;
    flip = d.x() < 0;
  }
  float U, V;
  project(target, d, U, V);

  // Every angle is a legal reference, -1 as well, so whether there is one
  // is kept apart.
  bool haveRef = false;
  float ref = 0;
  std::vector<heInfo> info;
  for (HalfEdge* h : group) {
    float u, v;
    project(h->next()->dst()->position(), d, u, v);
    float alpha = std::atan2(v - V, u - U);
    if (flip) alpha = -alpha;
    if (!haveRef) {
      ref = alpha;
      haveRef = true;
    }
    float rel = alpha - ref;
    while (rel < 0) rel = float(rel + 6.283185307179586);
    info.push_back({h, rel});
  }
  std::sort(info.begin(), info.end());
  for (size_t i = 0; i + 1 < info.size(); i += 2) {
    zx_check(info[i].h->prev()->dst() == info[i + 1].h->dst(), "info[i].h->prev()->dst() == info[i+1].h->dst()");
    zx_check(info[i + 1].h->prev()->dst() == info[i].h->dst(), "info[i+1].h->prev()->dst() == info[i].h->dst()");
    info[i].h->_twin = info[i + 1].h;
    info[i + 1].h->_twin = info[i].h;
  }
}

void findUnmatchedHalfEdges(Polyhedron* mesh, std::map<std::pair<int, int>, HalfEdge*>& connections) {
  for (int i = 0; i < mesh->numHalfEdges(); ++i) {
    HalfEdge* he = mesh->halfEdge(i);
    if (he->twin()) {
      zx_check(he->twin()->twin() == he, "he->twin()->twin() == he");
      continue;
    }
    const int a = he->prev()->dst()->index(), b = he->dst()->index();
    zx_check(a != b, "a != b");
    const std::pair<int, int> idx(a, b);
    zx_check(connections.end() == connections.find(idx), "connections.end() == connections.find(idx)");
    zx_check(connections.end() == connections.find(std::pair<int, int>(b, a)),
             "connections.end() == connections.find ( pair<int,int> ( b, a ) )");
    connections[idx] = he;
  }
}

namespace {

// The open half-edges of one opening, walked back from its first entry,
// with the vertices of the part of the opening not yet closed.
class openingWalk {
public:
  openingWalk(Polyhedron* mesh, std::map<std::pair<int, int>, HalfEdge*>& connections)
      : mesh(mesh), connections(connections) {}

  void close(int a, int b, HalfEdge* he) {
    s.push(b);
    s.push(a);
    visited.insert(a);
    visited.insert(b);
    zx_check(visited.size() == s.size(), "visited.size() == s.size()");
    int v;
    do {
      he = previousOpenHalfEdge(he);
      v = he->prev()->dst()->index();
      if (visited.count(v))
        closeLoop(v);
      else
        visited.insert(v);
      s.push(v);
      zx_check(visited.size() == s.size(), "visited.size() == s.size()");
    } while (v != b);
  }

private:
  // Turns around the vertex at which he starts, across the faces that meet
  // there, to the incoming half-edge without twin. A turn that meets a
  // half-edge twice goes round a fan without opening and would never end.
  static HalfEdge* previousOpenHalfEdge(HalfEdge* he) {
    std::set<const HalfEdge*> turn;
    he = he->prev();
    while (he->twin()) {
      zx_check(turn.end() == turn.find(he), "turn.end() == turn.find ( he )");
      turn.insert(he);
      he = he->twin()->prev();
    }
    zx_check(he->face(), "e->face()");
    return he;
  }

  // Closes the loop of the opening that returns to v with a hole face.
  void closeLoop(int v) {
    std::vector<int> corners{v};
    zx_check(s.top() != v, "s.top() != v");
    while (s.top() != v) {
      const int prev = s.top();
      s.pop();
      corners.push_back(prev);
      zx_check(visited.end() != visited.find(prev), "visited.end() != visited.find ( prev )");
      visited.erase(prev);
      zx_check(visited.size() == s.size(), "visited.size() == s.size()");
    }
    s.pop();
    std::reverse(corners.begin(), corners.end());
    Face* f = mesh->addFace(corners);
    f->setHole(true);
    HalfEdge* he = f->edge();
    do {
      pairWithOpening(he);
      he = he->prev();
    } while (he != f->edge());
  }

  void pairWithOpening(HalfEdge* he) {
    const int a = he->prev()->dst()->index(), b = he->dst()->index();
    zx_check(a != b, "a != b");
    const auto ridx = connections.find(std::pair<int, int>(b, a));
    zx_check(connections.end() != ridx, "connections.end() != connections.find ( ridx )");
    HalfEdge* t = ridx->second;
    connections.erase(ridx);
    zx_check(t, "t");
    zx_check(t != he, "t != he");
    zx_check(t->dst() != he->dst(), "t->dst() != he->dst()");
    t->setTwin(he);
    he->setTwin(t);
    zx_check(he->src()->index() == a, "he->src()->index() == a");
  }

  Polyhedron* mesh;
  std::map<std::pair<int, int>, HalfEdge*>& connections;
  std::stack<int> s;
  std::set<int> visited;
};

}  // namespace

void closeSurface(Polyhedron* mesh, std::map<std::pair<int, int>, HalfEdge*>& connections) {
  fprintf(stderr, "closeSurface with %zu unmatched half-edges\n", connections.size());
  while (!connections.empty()) {
    const auto first = connections.begin();
    openingWalk(mesh, connections).close(first->first.first, first->first.second, first->second);
  }
}
