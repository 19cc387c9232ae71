/*
 * Derives what a half-edge does not store from its twin and next links, and checks those links for
 * consistency. The source is the twin's end, so tangent(), midpoint(), normal() and isBoundary()
 * need a twin, while prev() and check(false) get by with the loop alone.
 */
#include "halfedge.h"

#include "face.h"
#include "loopset.h"
#include "vertex.h"

HalfEdge* HalfEdge::prev() const {
  zx_check(_next, "he");
  HalfEdge* he = _next;
  // Goes round the whole loop, so the cost grows with the face: in a triangle a, b, c, a.prev()
  // passes b and stops at c.
  while (he->_next != this) {
    he = he->_next;
    zx_check(he, "he->next()");
  }
  return he;
}

Vector3Df HalfEdge::tangent() const { return _dst->position() - _twin->dst()->position(); }

Vector3Df HalfEdge::midpoint() const { return (_twin->dst()->position() + _dst->position()) / 2; }

Vector3Df HalfEdge::normal() const { return (_twin->dst()->normal() + _dst->normal()) / 2; }

bool HalfEdge::isBoundary() const { return _face->hole() || _twin->face()->hole(); }

bool HalfEdge::check(bool holesFilled) const {
  zx_check(_next, "he");
  // Round the loop to the predecessor. A walk that meets a half-edge twice
  // would never come back here.
  walkGuard<const HalfEdge*> visited(this);
  const HalfEdge* p = this;
  for (const HalfEdge* e = _next; e != this; e = e->_next) {
    zx_check(e, "he->next()");
    zx_check(visited.step(e), "visited.end() == visited.find ( e )");
    p = e;
  }
  if (holesFilled) {
    zx_check(_twin, "twin()");
    zx_check(_twin != this, "twin() != this");
    zx_check(_twin->_twin == this, "twin()->twin() == this");
    zx_check(p->_dst == _twin->_dst, "prev()->dst() == twin()->dst()");
    zx_check(p->_dst == src(), "prev()->dst() == src()");
    const HalfEdge* after = _twin->_next;
    // src() reads through the twin, so both links are tested before after->src() is called.
    const bool afterHasSource = after && after->_twin;
    zx_check(afterHasSource && p->_dst == after->src(), "prev()->dst() == twin()->next()->src()");
    zx_check(src() == after->src(), "src() == twin()->next()->src()");
    zx_check(src() != _dst, "src() != dst()");
  }
  zx_check(_face != 0, "face() != 0");
  zx_check(_dst != 0, "dst() != 0");
  zx_check(!(*_dst == *p->_dst), "! ( * dst() == * prev()->dst() )");
  // No vertex may occur twice in a loop: corners 3, 5, 7, 5 fail at the second 5. This walk relies
  // on the first one having come back to its start.
  loopSet<int> iVisited;
  const HalfEdge* e = this;
  do {
    zx_check(iVisited.insert(e->_dst->index()), "iVisited.end() == iVisited.find ( e->dst()->index() )");
    e = e->_next;
  } while (e != this);
  return true;
}
