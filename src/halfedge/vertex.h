#ifndef ZARVIX_VERTEX_H
#define ZARVIX_VERTEX_H

#include <cstdint>

#include "vector3.h"

class Face;
class HalfEdge;
class Polyhedron;

// A mesh vertex: its position, one outgoing half-edge and its index in the
// mesh's vertex list.
class Vertex {
public:
  // Walks the outgoing half-edges of one vertex, starting at its edge(); a
  // walk ends when it comes back to its start. Every step checks the
  // half-edge it leaves, so it needs the twins of a finalized mesh.
  template <class V, class H>
  class circulator {
  public:
    explicit circulator(V* base);
    H* operator*() const { return _here; }
    H* operator->() const { return _here; }
    circulator& operator++();
    circulator& operator--();
    bool operator==(const circulator& o) const { return _base == o._base && _here == o._here; }
    bool operator!=(const circulator& o) const { return !(*this == o); }

  private:
    V* _base;
    H* _here;
  };
  typedef circulator<Vertex, HalfEdge> edge_circulator;
  typedef circulator<const Vertex, const HalfEdge> const_edge_circulator;

  const Vector3Df& position() const { return _position; }
  void setPosition(const Vector3Df& p) { _position = p; }
  HalfEdge* edge() const { return _edge; }
  void setEdge(HalfEdge* he) { _edge = he; }
  int index() const { return _index; }
  bool operator==(const Vertex& v) const { return _index == v._index; }

  int valence() const;
  HalfEdge* edgeTo(int idx) const;
  HalfEdge* edgeAdjacentTo(const Face* f) const;
  bool adjacent(const Vertex* w) const;
  bool isBoundary() const;
  // Angle-weighted normal of the faces around the vertex, hole faces left out.
  Vector3Df normal() const;
  bool check(bool holesFilled) const;

private:
  friend class Polyhedron;
  Vertex(const Vector3Df& position, int index) : _position(position), _edge(nullptr), _index(index) {}

  // The first outgoing half-edge for which the predicate holds, or null.
  template <class Pred>
  HalfEdge* findOutgoing(Pred pred) const;

  Vector3Df _position;
  HalfEdge* _edge;
  int32_t _index;
};

#endif
