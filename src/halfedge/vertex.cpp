/*
 * Answers questions about a vertex by walking the ring of half-edges that leave it. The circulator
 * steps through twin and next or prev links, and findOutgoing runs one full turn with a predicate,
 * on which the neighbour, valence and boundary queries rest. A vertex without an edge has no ring,
 * so the edge pointer is tested before a circulator is made.
 */
#include "vertex.h"

#include "face.h"
#include "halfedge.h"

template <class V, class H>
Vertex::circulator<V, H>::circulator(V* base) : _base(base), _here(base->edge()) {}

template <class V, class H>
Vertex::circulator<V, H>& Vertex::circulator<V, H>::operator++() {
  zx_check(_here->check(), "_here->check()");
  zx_check(_here->twin()->dst() == _base, "_here->twin()->dst() == _base");
  // The twin ends at this vertex, so the half-edge after it in its face leaves the vertex again;
  // operator-- follows the same links backwards.
  _here = _here->twin()->next();
  return *this;
}

template <class V, class H>
Vertex::circulator<V, H>& Vertex::circulator<V, H>::operator--() {
  zx_check(_here->check(), "_here->check()");
  zx_check(_here->prev()->dst() == _base, "_here->prev()->dst() == _base");
  _here = _here->prev()->twin();
  return *this;
}

// The member templates are defined in this source file, so other files can link only against the
// instantiations named here.
template class Vertex::circulator<Vertex, HalfEdge>;
template class Vertex::circulator<const Vertex, const HalfEdge>;

template <class Pred>
HalfEdge* Vertex::findOutgoing(Pred pred) const {
  if (!_edge) return nullptr;
  const_edge_circulator e(this);
  const const_edge_circulator start = e;
  do {
    // The half-edges are the mesh's, not part of this vertex's constness.
    if (pred(*e)) return const_cast<HalfEdge*>(*e);
    ++e;
  } while (e != start);
  return nullptr;
}

int Vertex::valence() const {
  int n = 0;
  // Answering false each time keeps the walk from stopping early, so n counts the whole ring.
  findOutgoing([&](const HalfEdge*) {
    ++n;
    return false;
  });
  return n;
}

HalfEdge* Vertex::edgeTo(int idx) const {
  return findOutgoing([&](const HalfEdge* he) { return he->dst()->index() == idx; });
}

HalfEdge* Vertex::edgeAdjacentTo(const Face* f) const {
  return findOutgoing([&](const HalfEdge* he) { return he->face() == f; });
}

bool Vertex::adjacent(const Vertex* w) const {
  return findOutgoing([&](const HalfEdge* he) { return he->dst() == w; });
}

bool Vertex::isBoundary() const {
  // An isolated vertex counts as boundary.
  return !_edge || findOutgoing([](const HalfEdge* he) { return he->isBoundary(); });
}

Vector3Df Vertex::normal() const {
  if (!_edge) return Vector3Df();
  Vector3Df N;
  const_edge_circulator e(this);
  const const_edge_circulator start = e;
  do {
    zx_check(this != (*e)->dst(), "this != (*e)->dst()");
    const Vector3Df t1 = e->tangent();
    ++e;
    // After the step, e lies in the face of the previous half-edge's twin, the one between both
    // tangents. t1 therefore has to be read before the step and the hole test made after it.
    if (!e->face()->hole()) {
      const Vector3Df t2 = e->tangent();
      const float a = float(t1.angle(t2));
      if (a > VERY_LITTLE) N += (t2 ^ t1) * a;
    }
  } while (e != start);
  N.normalize();
  return N;
}

bool Vertex::check(bool holesFilled) const {
  zx_check(_index >= 0, "_index >= 0");
  // Without filled holes only the index is checked, as the walk below needs complete twin and next
  // links.
  if (!holesFilled || !_edge) return true;
  const_edge_circulator c(this);
  const const_edge_circulator start = c;
  do {
    const HalfEdge* heSentinel = *c;
    zx_check(heSentinel->twin() && heSentinel->twin()->dst() == this, "heSentinel->twin()->dst() == this");
    const HalfEdge* he = heSentinel;
    do {
      zx_check(he->dst(), "he->dst()");
      zx_check(he->face(), "he->face()");
      zx_check(he->next(), "he->next()");
      zx_check(he->twin(), "he->twin()");
      zx_check(he->twin()->twin(), "he->twin()->twin()");
      zx_check(he == he->twin()->twin(), "he == he->twin()->twin()");
      he = he->next();
    } while (he != heSentinel);
    ++c;
  } while (c != start);
  return true;
}
