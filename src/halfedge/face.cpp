/*
 * Answers questions about a face by walking its ring of half-edges, each standing for the corner
 * it ends at. The queries other than normal() go through findInLoop(), which stops at the first
 * match; size() and centroid() pass a predicate that accepts nothing, so they see the whole ring.
 */
#include "face.h"

#include <cmath>

#include "halfedge.h"
#include "vertex.h"

template <class Pred>
HalfEdge* Face::findInLoop(Pred pred, const char* emptyText) const {
  zx_check(_edge, emptyText);
  HalfEdge* he = _edge;
  do {
    if (pred(he)) return he;
    he = he->next();
  } while (he != _edge);
  return nullptr;
}

int Face::size() const {
  int n = 0;
  findInLoop(
      [&](const HalfEdge*) {
        ++n;
        return false;
      },
      "*e");
  return n;
}

Vector3Df Face::centroid() const {
  Vector3Df sum;
  int n = 0;
  findInLoop(
      [&](const HalfEdge* he) {
        sum += he->dst()->position();
        ++n;
        return false;
      },
      "*e");
  return sum / float(n);
}

Vector3Df Face::normal() const {
  const HalfEdge* he = _edge;
  zx_check(he, "he");
  const HalfEdge* he2 = he->next();
  zx_check(he2, "he2");
  const HalfEdge* he3 = he2->next();
  zx_check(he3, "he3");
  // Ends of three successive half-edges: (0,0,0), (1,0,0), (1,1,0) give (0,0,1), so the normal
  // points to the side from which the corners run counter-clockwise.
  const Vector3Df& p0 = he->dst()->position();
  Vector3Df N = (he2->dst()->position() - p0) ^ (he3->dst()->position() - p0);
  N.normalize();
  zx_check(!std::isnan(N.x()), "!std::isnan(N.x())");
  return N;
}

bool Face::contains(const HalfEdge* he) const {
  return findInLoop([&](const HalfEdge* e) { return e == he; }, "*e");
}

bool Face::contains(const Vertex* v) const {
  return findInLoop([&](const HalfEdge* e) { return e->dst() == v; }, "*e");
}

HalfEdge* Face::toVertex(int idx) const {
  return findInLoop([&](const HalfEdge* e) { return e->dst()->index() == idx; }, "*e");
}

HalfEdge* Face::toVertex(const Vertex* v) const { return toVertex(v->index()); }

HalfEdge* Face::fromVertex(int idx) const {
  // In the ring 5, 7, 9, idx 7 finds 5-7 and returns its successor 7-9.
  HalfEdge* he = toVertex(idx);
  return he ? he->next() : nullptr;
}

HalfEdge* Face::fromVertex(const Vertex* v) const { return fromVertex(v->index()); }

bool Face::adjacent(const Face* f) const {
  return findInLoop([&](const HalfEdge* e) { return e->twin() && e->twin()->face() == f; }, "*eit");
}

bool Face::degenerate() const {
  // The twin's end is this edge's source; unlike adjacent(), this needs a twin on each half-edge
  // it visits.
  return findInLoop([&](const HalfEdge* e) { return e->dst() == e->twin()->dst(); }, "*eit");
}
